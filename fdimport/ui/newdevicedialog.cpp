#include "newdevicedialog.h"

#include "core/tags.h"
#include "import/firmwaregates.h"
#include "import/importchecks.h"
#include "import/replyfields.h"
#include "infoquery.h"
#include "net/netcontroller.h"
#include "net/netquery.h"
#include "paramspage.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QFormLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// The icons are compiled into the static library: naming them here keeps the linker from
// dropping them.
static void loadIcons()
{
    Q_INIT_RESOURCE(icons);
}

IntroPage::IntroPage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Информация для пользователя"));
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { font: 14px; }"));
    label->setText(QStringList{
        QStringLiteral("Обеспечьте подключение ККТ к вашей офисной интернет сети."),
        QStringLiteral("Кассу с Ethernet модулем подключите \"интернет\" проводом к офисному роутеру."),
        QStringLiteral("Кассу c WiFi модулем подключите к офисной WiFi сети."),
        QStringLiteral("Компьютер, на котором вы запустили программу, должен быть подключен к этой же сети."),
    }.join(QLatin1Char('\n')));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

InterfacePage::InterfacePage(QWidget* parent)
    : QWizardPage(parent),
      lanButton(new QRadioButton(QStringLiteral("Проводное подключение"), this)),
      wifiButton(new QRadioButton(QStringLiteral("Подключение через WiFi"), this))
{
    setTitle(QStringLiteral("Выбор интерфейса"));
    loadIcons();
    lanButton->setIcon(QIcon(QStringLiteral(":/icons/lan-96")));
    wifiButton->setIcon(QIcon(QStringLiteral(":/icons/wifi-96")));
    lanButton->setIconSize(QSize(96, 96));
    wifiButton->setIconSize(QSize(96, 96));
    lanButton->setChecked(true);
    auto* layout = new QFormLayout(this);
    layout->addRow(lanButton);
    layout->addRow(wifiButton);
    registerField(QStringLiteral("isLan"), lanButton);
    registerField(QStringLiteral("isWifi"), wifiButton);
}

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
    if (currentId() == InterfacePageId) {
        if (!field(QStringLiteral("isWifi")).toBool()) {
            params->setWiredMode(true);
            params->setSerialSearchVisible(true);
            params->showBrowseButton();
        } else {
            params->setWiredMode(false);
            params->showWifiHint();
        }
    }
    return QWizard::nextId();
}

void NewDeviceDialog::accept()
{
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
    if (!reachability::check(this, windowTitle(), addressText, false, reachability::Notice::NotAnswering))
        return;
    const InfoOutcome outcome = queryDeviceInfo(this, controller, addressText);
    if (outcome.cancelled)
        return;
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
    const QString refusal = firmwareRefusal(reply, supportsDocumentImport);
    if (!refusal.isEmpty()) {
        MessageBox::warning(this, windowTitle(), refusal);
        return;
    }
    const QByteArray reported = replyfields::text(reply, tags::Serial);
    if (reported != serial) {
        MessageBox::warning(this, windowTitle(),
                            QStringLiteral("По адресу %1 отвечает ККТ с зав.номером %2")
                                .arg(QString::fromLatin1(address), replyfields::latin1Text(reported)));
        return;
    }
    QDialog::accept();
}

void NewDeviceDialog::queryDeviceError(int error, QString message)
{
    MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка обращения к ККТ: %1\n%2").arg(error).arg(message));
}
