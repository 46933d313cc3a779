#include "appsettings.h"

#include <QSettings>

AppSettings::AppSettings(QObject* parent) : QObject(parent), settings(new QSettings()) {}

AppSettings::~AppSettings()
{
    delete settings;
}

namespace {

QVariant readValue(const QString& group, const QString& key, const QVariant& fallback)
{
    AppSettings app;
    app.settings->beginGroup(group);
    const QVariant value = app.settings->value(key, fallback);
    app.settings->endGroup();
    return value;
}

void writeValue(const QString& group, const QString& key, const QVariant& value)
{
    AppSettings app;
    app.settings->beginGroup(group);
    app.settings->setValue(key, value);
    app.settings->endGroup();
}

// A value that is empty is not stored: the key goes.
void writeOrRemove(QSettings* settings, const QString& key, const QByteArray& value)
{
    if (value.isEmpty())
        settings->remove(key);
    else
        settings->setValue(key, value);
}

const QString kColumnsWidth = QStringLiteral("columns-width");
const QString kProfiles = QStringLiteral("profiles");

} // namespace

QString DeptTableSettings::columnsWidth()
{
    return readValue(QStringLiteral("dept-table"), kColumnsWidth, QString()).toString();
}

void DeptTableSettings::setColumnsWidth(const QString& widths)
{
    writeValue(QStringLiteral("dept-table"), kColumnsWidth, widths);
}

QString GoodsTableSettings::columnsWidth()
{
    return readValue(QStringLiteral("goods-table"), kColumnsWidth, QString()).toString();
}

void GoodsTableSettings::setColumnsWidth(const QString& widths)
{
    writeValue(QStringLiteral("goods-table"), kColumnsWidth, widths);
}

QString UserTableSettings::columnsWidth()
{
    return readValue(QStringLiteral("user-table"), kColumnsWidth, QString()).toString();
}

void UserTableSettings::setColumnsWidth(const QString& widths)
{
    writeValue(QStringLiteral("user-table"), kColumnsWidth, widths);
}

bool UploadSettings::rebootAfterUploadConfig()
{
    return readValue(QStringLiteral("upload-settings"), QStringLiteral("reboot-after-upload-config"),
                     true).toBool();
}

void UploadSettings::setRebootAfterUploadConfig(bool reboot)
{
    writeValue(QStringLiteral("upload-settings"), QStringLiteral("reboot-after-upload-config"), reboot);
}

bool NetworkSettings::skipPing()
{
    return readValue(QStringLiteral("network-settings"), QStringLiteral("skip-ping"), false).toBool();
}

void NetworkSettings::setSkipPing(bool skip)
{
    writeValue(QStringLiteral("network-settings"), QStringLiteral("skip-ping"), skip);
}

void DeviceProfile::remove(const QString& name)
{
    // An empty key would remove every profile of the group.
    if (name.isEmpty())
        return;
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->remove(name);
    app.settings->endGroup();
}

void DeviceProfile::save(const QString& name, const QString& version, uint goodsCap,
                         const QByteArray& params, const QByteArray& system)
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

void DeviceProfile::load(const QString& name, QString& version, int& goodsCap, QByteArray& params,
                         QByteArray& system)
{
    AppSettings app;
    app.settings->beginGroup(kProfiles);
    app.settings->beginGroup(name);
    version = app.settings->value(QStringLiteral("version")).toString();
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
