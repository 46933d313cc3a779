/*
 * Wraps one QSettings handle; each static accessor builds a temporary AppSettings, scopes the key
 * with beginGroup, and the destructor deletes the handle on return.
 */
#include "appsettings.h"

#include <QSettings>

AppSettings::AppSettings(QObject* parent) : QObject(parent), settings(new QSettings()) {}

AppSettings::~AppSettings()
{
    delete settings;
}

QVariant AppSettings::value(const QString& group, const QString& key, const QVariant& fallback)
{
    // Example: group "net" and key "port" read the stored key "net/port".
    AppSettings app;
    app.settings->beginGroup(group);
    const QVariant value = app.settings->value(key, fallback);
    app.settings->endGroup();
    return value;
}

void AppSettings::setValue(const QString& group, const QString& key, const QVariant& value)
{
    AppSettings app;
    app.settings->beginGroup(group);
    app.settings->setValue(key, value);
    app.settings->endGroup();
}
