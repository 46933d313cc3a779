#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QSettings;

// One open handle on the per-user settings store of the program (organisation and
// application names as set at start-up). Preferences are never cached: every accessor of
// the settings classes (DeptTableSettings, GoodsTableSettings, UserTableSettings,
// UploadSettings, NetworkSettings, DeviceProfile) opens the store, touches one key and
// closes it again.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    explicit AppSettings(QObject* parent = nullptr);
    ~AppSettings() override;

    // The key of the group as stored, or fallback when it is not.
    static QVariant value(const QString& group, const QString& key, const QVariant& fallback);
    static void setValue(const QString& group, const QString& key, const QVariant& value);

    QSettings* settings;
};
