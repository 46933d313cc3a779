/*
 * Builds a column of service-operation buttons and runs each operation on the device chosen by
 * setDevice. setDevice loads the card, builds the firmware bundle from the card's version and
 * points the shared NetController at the card's address and serial. placeButtons then enables the
 * buttons from the card and the bundle's UI switches. Each slot returns early when there is no
 * card. Network operations run through a NetQueryObject owned by the widget, and the other
 * operations open modal dialogs. A firmware dialog that reports an update makes the widget emit
 * requestUpdatingConfig.
 */
#include "devicetoolswidget.h"

#include "closearchivedialog.h"
#include "closeshiftdialog.h"
#include "common/netqueryobject.h"
#include "datetimedialog.h"
#include "devicecard/devicecard.h"
#include "fdstatedialog.h"
#include "firmwaretools.h"
#include "model/bomconfigfactory.h"
#include "model/deviceparams.h"
#include "net/netquerygetfdstate.h"
#include "net/netqueryreset.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString ResetTitle = QStringLiteral("Перезагрузка ККТ");
const QString FdStateTitle = QStringLiteral("Получить состояние ФН");

} // namespace

DeviceToolsWidget::DeviceToolsWidget(QWidget* parent) : QWidget(parent)
{
    // Each button gets padding and its clicked signal tied to the given member slot; the widget is
    // its parent, so nothing deletes it by hand.
    auto make = [this](const QString& caption, void (DeviceToolsWidget::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setStyleSheet(QStringLiteral("padding: 4px"));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    firmwareButton = make(QStringLiteral("Обновление ПО ККТ"), &DeviceToolsWidget::updateFirmware);
    resetButton = make(ResetTitle, &DeviceToolsWidget::resetDevice);
    fdStateButton = make(FdStateTitle, &DeviceToolsWidget::getFdState);
    dateTimeButton = make(QStringLiteral("Установка даты/времени"), &DeviceToolsWidget::setDateTime);
    closeShiftButton = make(QStringLiteral("Закрытие смены"), &DeviceToolsWidget::closeShift);
    closeArchiveButton = make(QStringLiteral("Закрытие архива"), &DeviceToolsWidget::closeArchive);

    // The column stays empty until placeButtons fills it; the stretching second grid column keeps
    // the buttons at their natural width on the left.
    column = new QVBoxLayout;
    auto* grid = new QGridLayout(this);
    grid->addLayout(column, 0, 0);
    grid->setColumnStretch(1, 1);
}

DeviceToolsWidget::~DeviceToolsWidget() = default;

void DeviceToolsWidget::setDevice(qlonglong deviceId)
{
    // A card that cannot be read is reported here and never leaves the window.
    try {
        card = DeviceCard::load(deviceId);
    } catch (const DeviceException& e) {
        MessageBox::critical(this, QStringLiteral("Загрузка конфигурации ККТ"), e.message);
    }
    if (card) {
        const DeviceVersion& version = card->version;
        // A new bundle replaces the earlier one whenever a card is held, built from major, minor,
        // build and the country taken from the version flags.
        config = BomConfigFactory::instance()->create(version.major, version.minor, version.build,
                                                      countryFromFlags(version.flags), 0);
        // resetDevice uses the controller's host rather than the card, so the controller must be
        // retargeted here whenever the card changes.
        controller.setDevice(card->ipAddr(), card->serial());
    }
    placeButtons();
}

void DeviceToolsWidget::placeButtons()
{
    // Buttons are added only on the first call; later calls only recompute the enabled states, so
    // setDevice can run again without duplicating buttons.
    if (!placed) {
        for (QPushButton* b :
             {firmwareButton, resetButton, fdStateButton, dateTimeButton, closeShiftButton, closeArchiveButton})
            column->addWidget(b);
        column->addStretch(1);
        placed = true;
    }
    // Without a card nothing can run; the switches of the device's firmware decide the rest.
    const bool loaded = card != nullptr;
    // Without a bundle, the date/time, shift and archive buttons stay disabled even when a card is
    // held.
    const BomUiConfig* ui = config ? config->uiConfig.get() : nullptr;
    firmwareButton->setEnabled(loaded);
    resetButton->setEnabled(loaded);
    fdStateButton->setEnabled(loaded);
    dateTimeButton->setEnabled(loaded && ui && ui->canSetDateTime());
    closeShiftButton->setEnabled(loaded && ui && ui->canCloseShift());
    closeArchiveButton->setEnabled(loaded && ui && ui->canCloseArchive());
}

void DeviceToolsWidget::getFdState()
{
    if (!card)
        return;
    const QString address = card->ipAddr();
    // The fiscal-drive state and the reboot always check, whatever the skip-ping setting says.
    if (!reachability::check(this, FdStateTitle, address, reachability::Echo::Send))
        return;
    // The controller is aimed at the same address that the reachability check just tested.
    controller.setDevice(address, card->serial());
    auto* runner = new NetQueryObject(this);
    // Each reply opens a new parentless modal dialog that lives only for this call.
    connect(runner, &NetQueryObject::finished, this, [](const QByteArray& reply) {
        FdStateDialog dialog(nullptr);
        dialog.setState(reply);
        dialog.exec();
    });
    runner->run(controller.getFdState(), this, FdStateTitle, true);
}

void DeviceToolsWidget::resetDevice()
{
    if (!card)
        return;
    // The host comes from the controller as setDevice set it, not from a new read of the card.
    const QString host = controller.host();
    if (!reachability::check(this, ResetTitle, host, reachability::Echo::Send))
        return;
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, windowTitle(), QStringLiteral("Команда на перезагрузку ККТ отправлена"));
    });
    runner->run(controller.reset(), this, ResetTitle, true);
}

void DeviceToolsWidget::setDateTime()
{
    if (!card)
        return;
    DateTimeDialog dialog(this);
    dialog.setDevice(card->ipAddr(), card->serial());
    dialog.exec();
}

QStringList DeviceToolsWidget::deviceUsers() const
{
    // Callers must check card first. Missing params or missing users give an empty list, and the
    // close dialogs then get no names.
    const std::unique_ptr<DeviceParams> params = card->params();
    return params && params->users ? params->users->names() : QStringList();
}

void DeviceToolsWidget::closeShift()
{
    if (!card)
        return;
    CloseShiftDialog dialog(this);
    dialog.setDevice(card->serial(), card->ipAddr(), deviceUsers());
    dialog.exec();
}

void DeviceToolsWidget::closeArchive()
{
    if (!card)
        return;
    CloseArchiveDialog dialog(this);
    dialog.setDevice(card->serial(), card->ipAddr(), deviceUsers());
    dialog.exec();
}

void DeviceToolsWidget::updateFirmware()
{
    if (!card)
        return;
    // The card's version is the dialog's starting identity. isUpdated is true only after a
    // finished firmware upload, and only then is the configuration reload requested.
    FirmwareTools dialog(card->version, nullptr);
    dialog.setDevice(card->serial(), card->ipAddr());
    dialog.exec();
    if (dialog.isUpdated())
        emit requestUpdatingConfig();
}
