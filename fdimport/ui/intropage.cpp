/*
 * Wizard page that shows, as one word-wrapped label, what the user must set up on the network
 * before the device can be reached.
 */
#include "intropage.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

IntroPage::IntroPage(QWidget* parent) : QWizardPage(parent)
{
    setTitle(QStringLiteral("Информация для пользователя"));
    auto* label = new QLabel(this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { font: 14px; }"));
    // The four instructions are joined with newlines into a single text, one instruction per line.
    label->setText(QStringList{
        QStringLiteral("Обеспечьте подключение ККТ к вашей офисной интернет сети."),
        QStringLiteral("Кассу с Ethernet модулем подключите \"интернет\" проводом к офисному роутеру."),
        QStringLiteral("Кассу c WiFi модулем подключите к офисной WiFi сети."),
        QStringLiteral("Компьютер, на котором вы запустили программу, должен быть подключен к этой же сети."),
    }
                       .join(QLatin1Char('\n')));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}
