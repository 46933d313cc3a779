/*
 * Builds a dialog that shows a serial number and a grouped token above an instruction and an OK
 * button; setToken fills both labels.
 */
#include "cloudtokendialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CloudTokenDialog::CloudTokenDialog(QWidget* parent)
    : QDialog(parent), serialLabel(new QLabel(this)), tokenLabel(new QLabel(this))
{
    // Serial numbers and tokens are shown as they are, never taken for markup.
    serialLabel->setTextFormat(Qt::PlainText);
    tokenLabel->setTextFormat(Qt::PlainText);
    serialLabel->setStyleSheet(QStringLiteral("QLabel { font-size: 14px; }"));
    tokenLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color: gray; color: white; font-size: 18px; font-weight: bold; }"));

    // OK is the only button, so accept is the only way to close the dialog by button.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(serialLabel, 0, Qt::AlignHCenter);
    layout->addWidget(tokenLabel, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("Введите токен в ККТ для завершения подключения"), this));
    layout->addSpacing(20);
    layout->addWidget(buttons);

    setWindowTitle(QStringLiteral("Подключение к облаку"));
}

void CloudTokenDialog::setToken(const QString& serial, const QString& token)
{
    // The serial goes in through arg, which does not scan its text for placeholders.
    serialLabel->setText(QStringLiteral("Заводской номер ККТ: %1").arg(serial));
    tokenLabel->setText(formatToken(token));
}

QString CloudTokenDialog::formatToken(const QString& token)
{
    QString grouped;
    // Example: "ABCDEFGHIJ" gives "ABCD EFGH IJ ", where the shorter last group also gets a
    // trailing blank; an empty token gives an empty string.
    for (int at = 0; at < token.size(); at += 4)
        grouped += token.mid(at, 4) + QLatin1Char(' ');
    return grouped;
}
