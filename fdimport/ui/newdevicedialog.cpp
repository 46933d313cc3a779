/*
 * Runs the add-device wizard and, on Finish, checks the entered address and serial against the
 * live device before the dialog may close. nextId sets up the parameters page for a wired or a
 * WiFi connection as the wizard leaves the interface page. accept then requires both fields, pings
 * the address, queries the device's information and passes the outcome to queryDeviceError or
 * queryDeviceCompleted. Only queryDeviceCompleted closes the dialog, so every failure leaves the
 * wizard open on its last page.
 */
#include "newdevicedialog.h"

#include "core/tags.h"
#include "import/firmwaregates.h"
#include "import/importchecks.h"
#include "import/replyfields.h"
#include "infoquery.h"
#include "interfacepage.h"
#include "intropage.h"
#include "net/netcontroller.h"
#include "net/netquery.h"
#include "paramspage.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

NewDeviceDialog::NewDeviceDialog(QWidget* parent)
    : QWizard(parent), controller(new NetController(this)), params(new ParamsPage(this))
{
    setPage(IntroPageId, new IntroPage(this));
    setPage(InterfacePageId, new InterfacePage(this));
    setPage(ParamsPageId, params);
    setButtonText(QWizard::FinishButton, QStringLiteral("Добавить"));
    setButtonText(QWizard::NextButton, QStringLiteral("Вперед"));
    setButtonText(QWizard::BackButton, QStringLiteral("Назад"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Отменить"));
    setWindowTitle(QStringLiteral("Новая ККТ"));
}

int NewDeviceDialog::nextId() const
{
    // The parameters page is prepared here, while leaving the interface page, so it already shows
    // the right controls when it appears.
    if (currentId() == InterfacePageId) {
        if (!field(QStringLiteral("isWifi")).toBool()) {
            params->setWiredMode(true);
            params->setSerialSearchVisible(true);
            params->showBrowseButton();
        } else {
            // In WiFi mode the browse button stays hidden and the page starts with the hint text
            // instead.
            params->setWiredMode(false);
            params->showWifiHint();
        }
    }
    return QWizard::nextId();
}

void NewDeviceDialog::accept()
{
    // Both values are stored before any check, so the public fields hold the last Finish attempt
    // even when it is refused; the address has commas read as dots and the serial is trimmed.
    address = params->ipAddr().toLatin1();
    serial = params->serial().toLatin1();
    if (address.isEmpty()) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Заполните поле <IP адрес>"));
        return;
    }
    if (serial.isEmpty()) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Заполните поле <Заводской номер>"));
        return;
    }
    const QString addressText = QString::fromLatin1(address);
    // A failed ping keeps the wizard open without querying the device.
    if (!reachability::check(this, windowTitle(), addressText, reachability::Echo::Send,
                             reachability::Notice::NotAnswering))
        return;
    const InfoOutcome outcome = queryDeviceInfo(this, controller, addressText);
    // A cancelled query ends quietly, with no message and the wizard still open.
    if (outcome.cancelled)
        return;
    // A non-zero code is shown as the number together with its text.
    if (outcome.code != 0)
        queryDeviceError(outcome.code, NetQuery::errorText(outcome.code));
    else
        queryDeviceCompleted(outcome.response);
}

void NewDeviceDialog::queryDeviceCompleted(QByteArray response)
{
    const Json reply = replyfields::parse(response);
    if (reply.is_null()) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Ошибка разбора ответа ККТ"));
        return;
    }
    // A non-empty refusal means the firmware lacks the document import, and the text is shown
    // exactly as returned.
    const QString refusal = firmwareRefusal(reply, supportsDocumentImport);
    if (!refusal.isEmpty()) {
        MessageBox::warning(this, windowTitle(), refusal);
        return;
    }
    const QByteArray reported = replyfields::text(reply, tags::Serial);
    // The bytes are compared exactly: an entered "0012" against a reported "12" is refused.
    if (reported != serial) {
        MessageBox::warning(this, windowTitle(),
                            QStringLiteral("По адресу %1 отвечает ККТ с зав.номером %2")
                                .arg(QString::fromLatin1(address), replyfields::latin1Text(reported)));
        return;
    }
    // The base accept is called directly so that this override's checks do not run a second time.
    QDialog::accept();
}

void NewDeviceDialog::queryDeviceError(int error, QString message)
{
    MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка обращения к ККТ: %1\n%2").arg(error).arg(message));
}
