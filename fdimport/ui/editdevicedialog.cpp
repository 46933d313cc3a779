/*
 * Edits the address and last imported document of one registry record, found by serial through
 * DeviceDatabase::instance(). setDevice() fills the fields, and the accept button runs validate(),
 * which checks the address is not another device's, updates the record and saves, closing the
 * dialog only when that succeeds.
 */
#include "editdevicedialog.h"

#include "import/replyfields.h"
#include "registry/devicedatabase.h"
#include "widgets/messagebox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A dotted quad of values 0 to 255 without leading zeros, then a colon and a port of one to five
// digits.
const QString AddressPattern = QStringLiteral(
    "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])"
    ":[0-9]{1,5}$");

} // namespace

EditDeviceDialog::EditDeviceDialog(QWidget* parent)
    : QDialog(parent),
      serialLabel(new QLabel(QStringLiteral("n/a"), this)),
      fdNumberLabel(new QLabel(QStringLiteral("n/a"), this)),
      addressEdit(new QLineEdit(this)),
      documentEdit(new QLineEdit(QStringLiteral("0"), this))
{
    setWindowTitle(QStringLiteral("Редактирование данных о ККТ"));
    // The serials come from the device and the registry file: shown as text, never as markup.
    serialLabel->setTextFormat(Qt::PlainText);
    fdNumberLabel->setTextFormat(Qt::PlainText);
    addressEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(AddressPattern), addressEdit));
    documentEdit->setValidator(new QIntValidator(0, 999999, documentEdit));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Зав.номер ККТ:"), serialLabel);
    form->addRow(QStringLiteral("Зав.номер ФН:"), fdNumberLabel);
    form->addRow(QStringLiteral("IP адрес:"), addressEdit);
    form->addRow(QStringLiteral("Посл.прочитанный ФД:"), documentEdit);

    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    buttons->addButton(QStringLiteral("Записать"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    // accepted goes to validate(), not accept(), so the dialog stays open when a check fails.
    connect(buttons, &QDialogButtonBox::accepted, this, &EditDeviceDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void EditDeviceDialog::setDevice(const QByteArray& serial)
{
    DeviceDatabase* db = DeviceDatabase::instance();
    const int index = db->indexOfSerial(serial);
    // An unknown serial leaves the fields as they were: "n/a" labels and "0" in a new dialog.
    if (index < 0)
        return;
    const DeviceRecord& record = db->devices().at(index);
    serialLabel->setText(replyfields::latin1Text(record.serial));
    fdNumberLabel->setText(replyfields::latin1Text(record.fdNumber));
    addressEdit->setText(replyfields::latin1Text(record.ipAddress));
    documentEdit->setText(QString::number(record.lastImported));
}

void EditDeviceDialog::validate()
{
    DeviceDatabase* db = DeviceDatabase::instance();
    const QByteArray serial = serialLabel->text().trimmed().toLatin1();
    const QByteArray address = addressEdit->text().trimmed().toLatin1();
    const int i = db->indexOfSerial(serial);
    const int j = db->indexOfAddress(address);
    // j equal to i is the device's own address; example: device 2 keeping its address gives i = j
    // = 2 and passes, while an address held by device 5 stops here.
    if (j != -1 && j != i) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("IP адрес закреплен за другой ККТ"));
        return;
    }
    if (i < 0) {
        // The record went away meanwhile: there is nothing to write to.
        MessageBox::critical(this, windowTitle(), db->errorText(DeviceDatabase::NotFound));
        return;
    }
    // A copy of the stored record, so fdNumber and the stored counters stay as they are.
    DeviceRecord record = db->devices().at(i);
    record.serial = serial;
    record.ipAddress = address;
    bool ok = false;
    const uint document = documentEdit->text().toUInt(&ok, 10);
    // An empty field fails toUInt() and gives 0; the validator keeps typed values within 0 to
    // 999999.
    record.lastImported = ok ? document : 0;
    // update() fails only on NotFound, ruled out above; when save() fails, its error is shown, the
    // dialog stays open and the edit remains in the list unsaved.
    if (db->update(record) && !db->save()) {
        MessageBox::critical(this, windowTitle(), db->errorString());
        return;
    }
    accept();
}
