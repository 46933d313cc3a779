#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Named device profiles under the group "profiles".
class DeviceProfile : public QObject
{
    Q_OBJECT

public:
    static void remove(const QString& name);
    // Empty params or system remove their key instead of storing an empty value.
    static void save(const QString& name, const QString& version, uint goodsCap, const QByteArray& params,
                     const QByteArray& system);
    static void load(const QString& name, QString& version, int& goodsCap, QByteArray& params, QByteArray& system);
    static void setGoods(const QString& name, const QByteArray& goods);
    static QByteArray goods(const QString& name);
};
