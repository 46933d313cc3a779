/*
 * Shows a device's serial number and organisation INN, and lets the registration number and the
 * fiscal-drive number be edited and written straight to the device. setData fills the fields and
 * points the controller at the device. The write button runs validate, which checks the
 * registration number on Russian devices and then sends an edit request through a NetQueryObject.
 * When that finishes, the dialog closes as accepted. The country read from the configuration picks
 * the Kazakh or the Russian captions.
 */
#include "registrationexpert.h"

#include "common/checks.h"
#include "common/netqueryobject.h"
#include "core/logging.h"
#include "iconlabel.h"
#include "model/bomconfigfactory.h"
#include "net/netqueryeditregistration.h"
#include "regicons.h"
#include "registrationblock.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString BoldLabel = QStringLiteral("QLabel { font-weight: bold; }");

} // namespace

RegistrationExpert::RegistrationExpert(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QDialog(parent),
      replyTimeoutMs(NetQuery::DefaultReplyTimeout),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion)),
      regNumber(new QLineEdit(this)),
      fdNumber(new QLineEdit(this)),
      serial(new QLabel(this)),
      inn(new IconLabel(1, this))
{
    // Country 1 is the Kazakh variant, which renames the drive-number caption and the write
    // button; validate reads the country again and checks the number only for country 0.
    const bool kz = config->country == 1;
    // Plain text, so a serial number from the device is never read as markup.
    serial->setTextFormat(Qt::PlainText);
    serial->setStyleSheet(BoldLabel);
    inn->textLabel()->setStyleSheet(BoldLabel);
    fdCaption = new QLabel(kz ? QStringLiteral("ИНМ:") : QStringLiteral("НФН:"), this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Заводской номер ККТ:"), serial);
    form->addRow(QStringLiteral("ИНН организации:"), inn);
    form->addRow(QStringLiteral("РНМ:"), regNumber);
    form->addRow(fdCaption, fdNumber);

    write = new QPushButton(
        kz ? QStringLiteral(" РНМ и ИНМ выгрузить в ККТ ") : QStringLiteral(" РНМ и НФН выгрузить в ККТ "), this);
    connect(write, &QPushButton::clicked, this, &RegistrationExpert::validate);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(write);
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch();
    setWindowTitle(QStringLiteral("Правка регистрационных данных ККТ"));
}

RegistrationExpert::~RegistrationExpert() = default;

void RegistrationExpert::setData(qint64 deviceId, const QString& serialNumber, const QString& orgInn,
                                 const QString& storedInn, const RegistrationData& registration, const QString& address)
{
    Q_UNUSED(deviceId)
    regNumber->setText(registration.regNumber);
    fdNumber->setText(registration.fdSerial);
    serial->setText(serialNumber);
    inn->setText(orgInn);
    // An edited INN that differs from the stored one gets a warning icon; an equal one leaves the
    // icon as it was.
    if (orgInn != storedInn)
        inn->setIcon(warningPixmap());
    controller.setDevice(address, serialNumber);
}

void RegistrationExpert::validate()
{
    VLOG_FUNC();
    const QString number = regNumber->text();
    // An empty number skips the check and is written as it is. The check uses the serial number
    // and INN as the labels show them, so it matches what setData put there.
    if (config->country == 0 && !number.isEmpty()
        && !isValidRegNumber(number.toUtf8().constData(), serial->text().toUtf8().constData(),
                             inn->text().toUtf8().constData())) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Некорректное значение регистрационного номера ККТ"));
        return;
    }
    const QString title = QStringLiteral("Редактирование регистрационных данных");
    auto* runner = new NetQueryObject(this);
    // The dialog closes, as accepted and after a notice, only on finished.
    connect(runner, &NetQueryObject::finished, this, [this, title]() {
        MessageBox::information(this, title, QStringLiteral("Задача выполнена"));
        done(QDialog::Accepted);
    });
    NetQueryEditRegistration* query = controller.editRegistration(editRegistrationBody(number, fdNumber->text()));
    // The timeout is set before run, so the attempt starts with it already in place.
    query->setReplyTimeout(replyTimeoutMs);
    runner->run(query, this, title, true);
}
