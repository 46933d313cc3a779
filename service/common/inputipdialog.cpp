/*
 * Asks for a device address in a modal dialog whose line edit has a validator built from
 * kAddressPattern. OK runs validate, which splits the text with DeviceAddress::splitWritten.
 * validate refuses a bad port, then requires a complete IPv4 address or host name before it
 * accepts. getAddress builds and fills the dialog and returns the text only when the dialog is
 * accepted.
 */
#include "inputipdialog.h"

#include "core/deviceaddress.h"
#include "widgets/messagebox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegExp>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const char* const kAddressPattern = "^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}"
                                    "([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5]):[0-9]{1,5}$";

bool isCompleteHost(const QString& host)
{
    static const QRegularExpression ipv4(QStringLiteral("^(([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}"
                                                        "([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$"));
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]*$"));
    static const QRegularExpression hostName(QStringLiteral(
        "^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    if (host.isEmpty())
        return false;
    // Digits and dots alone are an IPv4 address or nothing: "192.168.1" is not a name.
    if (digitsAndDots.match(host).hasMatch())
        return ipv4.match(host).hasMatch();
    // A name is dot-separated labels of 1 to 63 letters, digits or hyphens, none starting or
    // ending with a hyphen, and at most 253 characters in all.
    return host.size() <= 253 && hostName.match(host).hasMatch();
}

} // namespace

InputIpDialog::InputIpDialog(QWidget* parent) : QDialog(parent), label(new QLabel(this)), edit(new QLineEdit(this))
{
    // Closing this dialog as the last window does not quit the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    edit->setValidator(
        new QRegExpValidator(QRegExp(QString::fromLatin1(kAddressPattern), Qt::CaseSensitive, QRegExp::RegExp), edit));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputIpDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
}

void InputIpDialog::validate()
{
    const DeviceAddress::Written<QString> written = DeviceAddress::splitWritten(edit->text());
    if (written.portRefused) {
        MessageBox::critical(this, QStringLiteral("Проверка IP адреса"), QStringLiteral("Некорректный номер порта"));
        return;
    }
    // The validator lets a half-typed address through; only a whole one is confirmed.
    if (!isCompleteHost(written.host)) {
        MessageBox::critical(this, QStringLiteral("Проверка IP адреса"), QStringLiteral("Некорректный адрес ККТ"));
        return;
    }
    accept();
}

QString InputIpDialog::getAddress(QWidget* parent, const QString& title, const QString& label, const QString& text,
                                  const QString& placeholder)
{
    InputIpDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.label->setText(label);
    dialog.edit->setPlaceholderText(placeholder);
    dialog.edit->setText(text);
    // exec blocks until validate accepts the text or the user cancels.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.edit->text();
}
