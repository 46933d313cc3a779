#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSettings;

// One open handle on the per-user settings store of the program (organisation and
// application names as set at start-up). Preferences are never cached: every accessor
// below opens the store, touches one key and closes it again.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    explicit AppSettings(QObject* parent = nullptr);
    ~AppSettings() override;

    QSettings* settings;
};

// Column widths of the departments table of the configuration window.
class DeptTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};

// Column widths of the goods table of the goods window.
class GoodsTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};

// Column widths of the users table of the configuration window.
class UserTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};

class UploadSettings : public QObject
{
    Q_OBJECT

public:
    // Reboot the device after a configuration was written to it; true when never set.
    static bool rebootAfterUploadConfig();
    static void setRebootAfterUploadConfig(bool reboot);
};

class NetworkSettings : public QObject
{
    Q_OBJECT

public:
    // Skip the reachability check before device operations; false when never set.
    static bool skipPing();
    static void setSkipPing(bool skip);
};

// Named device profiles under the group "profiles".
class DeviceProfile : public QObject
{
    Q_OBJECT

public:
    static void remove(const QString& name);
    // Empty params or system remove their key instead of storing an empty value.
    static void save(const QString& name, const QString& version, uint goodsCap,
                     const QByteArray& params, const QByteArray& system);
    static void load(const QString& name, QString& version, int& goodsCap, QByteArray& params,
                     QByteArray& system);
    static void setGoods(const QString& name, const QByteArray& goods);
    static QByteArray goods(const QString& name);
};
