/*
 * Sets the organisation and application names a default QSettings resolves to, and empties that
 * store when the sandbox is made and destroyed.
 */
#include "settingssandbox.h"

#include <QCoreApplication>
#include <QSettings>

SettingsSandbox::SettingsSandbox()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora Engineering"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Service"));
    clear();
}

SettingsSandbox::~SettingsSandbox()
{
    clear();
}

void SettingsSandbox::clear()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}
