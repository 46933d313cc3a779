/*
 * setDevice points the controller at the device and fills the edit. Refresh sends a state request
 * and shows the device time decoded from the reply. The set button sends the edit's value and
 * closes the dialog once the device confirms it.
 */
#include "datetimedialog.h"

#include "common/netqueryobject.h"
#include "core/clock.h"
#include "deviceclock.h"
#include "net/netquerygetstate.h"
#include "net/netquerysetdatetime.h"
#include "servicedialoglayout.h"
#include "widgets/messagebox.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace {
// The window title, the title of the set request and the title of its success message all use this
// text, so they stay the same.
const char* const SetTitle = "Установка даты/времени на ККТ";
}

DateTimeDialog::DateTimeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(SetTitle));

    deviceTime = new QLabel(this);
    deviceTime->setTextFormat(Qt::PlainText);
    auto* refresh = new QPushButton(QStringLiteral("Обновить"), this);
    // With auto-default off, pressing Enter while Refresh has focus does not start a state
    // request.
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &DateTimeDialog::loadDateTime);
    dateTimeEdit = new QDateTimeEdit(this);
    dateTimeEdit->setTimeSpec(Qt::UTC);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текущие дата/время:"), deviceTime);
    form->addRow(refresh);
    form->addRow(QStringLiteral("Установить дату/время:"), dateTimeEdit);

    QPushButton* setButton =
        layOutServiceDialog(this, form, QStringLiteral(" Установить дату/время на ККТ "), QStringLiteral("Закрыть"));
    connect(setButton, &QPushButton::clicked, this, &DateTimeDialog::validate);
}

void DateTimeDialog::setDevice(const QString& address, const QString& serial)
{
    controller.setDevice(address, serial);
    deviceTime->setText(QStringLiteral("не установлено"));
    dateTimeEdit->setDateTime(deviceclock::wallClockAsUtc(Clock::now()));
}

void DateTimeDialog::loadDateTime()
{
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray& reply) {
        const quint32 seconds = deviceclock::fromStateReply(reply);
        // A decoded value of 0 leaves the label unchanged, so a reply without a usable time keeps
        // "не установлено" or the previous reading.
        if (seconds != 0)
            deviceTime->setText(deviceclock::text(seconds));
    });
    runner->run(controller.getState(), this, QStringLiteral("Запрос даты/времени ККТ"), true);
}

void DateTimeDialog::validate()
{
    auto* runner = new NetQueryObject(this);
    // The reply's contents are not read; its arrival alone counts as success.
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, QString::fromUtf8(SetTitle), QStringLiteral("Задача выполнена"));
        done(QDialog::Accepted);
    });
    // The edit is read when the button is clicked, so any change the user made up to then is what
    // gets sent.
    runner->run(controller.setDateTime(dateTimeEdit->dateTime()), this, QString::fromUtf8(SetTitle), true);
}
