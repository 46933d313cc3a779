#include "devicedefaults.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

QByteArray& cached()
{
    static QByteArray value = [] {
        QByteArray v(DeviceDefaults::FactoryUserPassword);
        // Settings need the application's names; without an application object (tools
        // that only decode records) the factory value stands.
        if (QCoreApplication::instance()) {
            const QSettings settings;
            v = settings.value(QStringLiteral("device-defaults/user-password"), v).toString().toLatin1();
        }
        return v.left(6);
    }();
    return value;
}

} // namespace

QByteArray DeviceDefaults::userPassword()
{
    return cached();
}

void DeviceDefaults::setUserPassword(const QByteArray& password)
{
    cached() = password.left(6);
}
