/*
 * Wizard page with two radio buttons, wired connection preselected, each with a 96-pixel icon from
 * the compiled resources. Their checked states are registered as the wizard fields "isLan" and
 * "isWifi" for later pages to read.
 */
#include "interfacepage.h"

#include <QFormLayout>
#include <QIcon>
#include <QRadioButton>

// The icons are compiled into the static library: naming them here keeps the linker from
// dropping them.
static void loadIcons()
{
    Q_INIT_RESOURCE(icons);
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
    // Radio buttons with the same parent are exclusive, so exactly one of the two fields is true.
    registerField(QStringLiteral("isLan"), lanButton);
    registerField(QStringLiteral("isWifi"), wifiButton);
}
