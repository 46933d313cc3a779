/*
 * Registers a device card under the organisation chosen with setOrganization(). validate() picks
 * the path. With only a factory number, the card is stored offline with the default firmware
 * version. With an address, the device is pinged and, if it answers, asked for its information;
 * onQueryFinished() gets the answer. That answer's firmware must be supported and its serial must
 * match the typed one before store() writes the card with version and address. browse() only fills
 * the two edits from a discovered device.
 */
#include "registerdevicedialog.h"

#include "common/netqueryobject.h"
#include "common/networksettings.h"
#include "core/json.h"
#include "model/deviceversion.h"
#include "net/netcontroller.h"
#include "net/netquerygetinfo.h"
#include "store/bomdevice.h"
#include "store/bomdevicebyserial.h"
#include "store/bomorganization.h"
#include "store/database.h"
#include "widgets/browsedevicedialog.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

QFrame* sunkenLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A text field of a discovery answer: its bytes up to the first zero byte.
QString asciiField(const QByteArray& bytes)
{
    const int nul = bytes.indexOf('\0');
    // For the bytes "0012" followed by zero bytes, the field is "0012"; with no zero byte, all
    // bytes are taken.
    return QString::fromLatin1(nul < 0 ? bytes : bytes.left(nul));
}

} // namespace

RegisterDeviceDialog::RegisterDeviceDialog(QWidget* parent)
    : QDialog(parent),
      controller(new NetController(this)),
      organization(new BomOrganization(velmora::db::connectionName(), this))
{
    serialEdit = new QLineEdit(this);
    serialEdit->setMaxLength(16);
    addressEdit = new QLineEdit(this);
    const QString octet = QStringLiteral("([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])");
    addressEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(%1\\.){3}%1:[0-9]{1,5}$").arg(octet)), addressEdit));
    orgLabel = new QLabel(this);
    // Plain text, so an organisation name with markup characters is shown as typed.
    orgLabel->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Введите заводской номер ККТ"), this), 0, 0, 1, 3);
    grid->addWidget(serialEdit, 1, 0, 1, 3);
    grid->addWidget(sunkenLine(this), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("или"), this), 2, 1, Qt::AlignCenter);
    grid->addWidget(sunkenLine(this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Введите IP адрес ККТ"), this), 3, 0, 1, 3);
    grid->addWidget(addressEdit, 4, 0, 1, 3);
    grid->addWidget(orgLabel, 5, 0, 1, 3);

    auto* browseButton = new QPushButton(QStringLiteral("Обзор"), this);
    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setDefault(true);
    auto* closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(24);
    buttons->addWidget(browseButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    connect(browseButton, &QPushButton::clicked, this, &RegisterDeviceDialog::browse);
    connect(okButton, &QPushButton::clicked, this, &RegisterDeviceDialog::validate);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(QStringLiteral("Регистрация ККТ"));
}

void RegisterDeviceDialog::setOrganization(int id)
{
    organization->clear();
    organization->setId(id);
    organization->select();
    // When the organisation is not found, the label keeps its text and store() writes no card.
    if (organization->state == PerObject::Synced)
        orgLabel->setText(organization->name().toString());
}

void RegisterDeviceDialog::browse()
{
    BrowseDeviceDialog picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    const DeviceLocator::DeviceInfo device = picker.selectedDevice();
    // Both values come as fixed byte fields and are cut at their first zero byte.
    serialEdit->setText(asciiField(device.serial));
    addressEdit->setText(asciiField(device.ip));
}

void RegisterDeviceDialog::validate()
{
    const QString serial = serialEdit->text().trimmed();
    const QString address = addressEdit->text().trimmed();
    // Spaces alone count as empty, since both texts are trimmed.
    if (serial.isEmpty() && address.isEmpty()) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Введите заводской номер ККТ или IP адрес!"));
        return;
    }
    if (address.isEmpty()) {
        // No address means offline registration. The duplicate check happens here so that its
        // warning leaves the dialog open.
        if (!alreadyRegistered(serial))
            store(serial, defaultDeviceVersion(), QString());
        return;
    }

    const reachability::Echo echo = NetworkSettings::echo();
    const int pinged = reachability::ping(address, echo);
    // Any result but Reachable counts as no answer; the result goes into the notice text.
    if (pinged != PingChecker::Reachable) {
        const QString notice = reachability::text(reachability::Notice::NotAnswering, address, pinged, echo);
        // Without a factory number there is nothing to register offline, so the user only gets the
        // notice.
        if (serial.isEmpty()) {
            MessageBox::warning(this, windowTitle(), notice);
            return;
        }
        // The default answer is No, so Enter does not register a device that did not answer.
        if (MessageBox::question(this, windowTitle(), notice + QStringLiteral(". Зарегистрировать оффлайн?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes)
            store(serial, defaultDeviceVersion(), QString());
        return;
    }

    controller->setDevice(address, QString());
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, &RegisterDeviceDialog::onQueryFinished);
    // The answer is handled in onQueryFinished(), which is connected before the query runs so that
    // its finish is not missed.
    runner->run(controller->getInfo(), this, QStringLiteral("Запрос сведений о ККТ"), true);
}

void RegisterDeviceDialog::onQueryFinished(QByteArray response)
{
    DeviceVersion device;
    device.fromJson(velmora::parseJson(response));
    // Major 1, minor 4 and build 27 with debug set give "1.4.27d", the version stored with the
    // card.
    QString version = QStringLiteral("%1.%2.%3").arg(device.major).arg(device.minor).arg(device.build);
    if (device.debug)
        version += QLatin1Char('d');
    // The support check takes only the three numbers, not the debug flag.
    if (!isSupportedVersion(device.major, device.minor, device.build)) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Версия ККТ %1 не поддерживается").arg(version));
        return;
    }

    const QString deviceSerial = QString::fromStdString(device.serial);
    const QString serial = serialEdit->text().trimmed();
    const QString address = addressEdit->text().trimmed();
    if (serial.isEmpty()) {
        // The user confirms the number the device gave with a second "OK".
        serialEdit->setText(deviceSerial);
        return;
    }
    // The typed number, trimmed, and the number the device reports must be equal as text.
    if (serial != deviceSerial) {
        MessageBox::warning(this, windowTitle(),
                            QStringLiteral("По адресу %1 отвечает ККТ с зав.номером %2").arg(address, deviceSerial));
        return;
    }
    // Stored with the address the device answered at.
    store(serial, version, address);
}

bool RegisterDeviceDialog::alreadyRegistered(const QString& serial)
{
    // A lookup by serial; a Synced state means a card with that number exists.
    BomDeviceBySerial existing(velmora::db::connectionName());
    existing.setSerial(serial);
    existing.select();
    if (existing.state != PerObject::Synced)
        return false;
    MessageBox::warning(this, windowTitle(),
                        QStringLiteral("ККТ с заводским номером %1 уже зарегистрирован").arg(serial));
    return true;
}

void RegisterDeviceDialog::store(const QString& serial, const QString& version, const QString& address)
{
    // Checked again because the address path reaches here without the earlier check; a duplicate
    // found here is reported, and the dialog still ends accepted.
    if (alreadyRegistered(serial)) {
        accept();
        return;
    }
    BomDevice device(velmora::db::connectionName());
    // A card is stored only under an organisation that was found.
    if (organization->state == PerObject::Synced) {
        device.setSerial(serial);
        device.setVersion(version);
        device.setIpAddr(address);
        // The id is the one read by setOrganization(), taken from the stored record.
        device.setOrgId(organization->id().toLongLong());
        device.setModified(true);
        device.save();
    }
    if (device.state != PerObject::Synced) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка базы данных: ККТ не зарегистрирован."));
        return;
    }
    accept();
}
