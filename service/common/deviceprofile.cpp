/*
 * Stores device profiles in the application settings, one subgroup per name under "profiles",
 * holding a version, a goods capacity and the params, system and goods blobs. Each method opens
 * its own AppSettings, enters the groups and leaves them in reverse order. save writes version,
 * capacity, params and system but leaves goods alone; setGoods and goods handle that key
 * separately.
 */
#include "deviceprofile.h"

#include "appsettings.h"

#include <QSettings>

namespace {

// A value that is empty is not stored: the key goes.
void writeOrRemove(QSettings* settings, const QString& key, const QByteArray& value)
{
    // An empty array and an absent key read back the same, as an empty array.
    if (value.isEmpty())
        settings->remove(key);
    else
        settings->setValue(key, value);
}

const QString kProfiles = QStringLiteral("profiles");

} // namespace

void DeviceProfile::remove(const QString& name)
{
    // An empty key would remove every profile of the group.
    if (name.isEmpty())
        return;
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    // Removing the name as a key inside the group deletes the whole subgroup with all its values.
    app.settings->remove(name);
    app.settings->endGroup();
}

void DeviceProfile::save(const QString& name, const QString& version, uint goodsCap, const QByteArray& params,
                         const QByteArray& system)
{
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->beginGroup(name);
    app.settings->setValue(QStringLiteral("version"), version);
    app.settings->setValue(QStringLiteral("goods-cap"), goodsCap);
    writeOrRemove(app.settings, QStringLiteral("params"), params);
    writeOrRemove(app.settings, QStringLiteral("system"), system);
    app.settings->endGroup();
    app.settings->endGroup();
}

void DeviceProfile::load(const QString& name, QString& version, int& goodsCap, QByteArray& params, QByteArray& system)
{
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->beginGroup(name);
    version = app.settings->value(QStringLiteral("version")).toString();
    // An unknown profile loads without error: goodsCap becomes 0 and every text and blob comes
    // back empty.
    goodsCap = app.settings->value(QStringLiteral("goods-cap")).toInt();
    params = app.settings->value(QStringLiteral("params")).toByteArray();
    system = app.settings->value(QStringLiteral("system")).toByteArray();
    app.settings->endGroup();
    app.settings->endGroup();
}

void DeviceProfile::setGoods(const QString& name, const QByteArray& goods)
{
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->beginGroup(name);
    // Empty goods removes the key, so goods() then returns an empty array.
    writeOrRemove(app.settings, QStringLiteral("goods"), goods);
    app.settings->endGroup();
    app.settings->endGroup();
}

QByteArray DeviceProfile::goods(const QString& name)
{
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->beginGroup(name);
    const QByteArray goods = app.settings->value(QStringLiteral("goods")).toByteArray();
    app.settings->endGroup();
    app.settings->endGroup();
    return goods;
}
