#include "datetimedialog.h"

#include "clock.h"
#include "deviceclock.h"
#include "messagebox.h"
#include "netquerygetstate.h"
#include "netqueryobject.h"
#include "netquerysetdatetime.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const SetTitle = "Установка даты/времени на ККТ";
}

DateTimeDialog::DateTimeDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(SetTitle));

    deviceTime = new QLabel(this);
    deviceTime->setTextFormat(Qt::PlainText);
    auto* refresh = new QPushButton(QStringLiteral("Обновить"), this);
    refresh->setAutoDefault(false);
    connect(refresh, &QPushButton::clicked, this, &DateTimeDialog::loadDateTime);
    dateTimeEdit = new QDateTimeEdit(this);
    dateTimeEdit->setTimeSpec(Qt::UTC);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текущие дата/время:"), deviceTime);
    form->addRow(refresh);
    form->addRow(QStringLiteral("Установить дату/время:"), dateTimeEdit);

    auto* setButton = new QPushButton(QStringLiteral(" Установить дату/время на ККТ "), this);
    setButton->setAutoDefault(false);
    connect(setButton, &QPushButton::clicked, this, &DateTimeDialog::validate);
    auto* closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(setButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch(1);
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
        if (seconds != 0)
            deviceTime->setText(deviceclock::text(seconds));
    });
    runner->run(controller.getState(), this, QStringLiteral("Запрос даты/времени ККТ"), true);
}

void DateTimeDialog::validate()
{
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, QString::fromUtf8(SetTitle), QStringLiteral("Задача выполнена"));
        done(QDialog::Accepted);
    });
    runner->run(controller.setDateTime(dateTimeEdit->dateTime()), this, QString::fromUtf8(SetTitle), true);
}
