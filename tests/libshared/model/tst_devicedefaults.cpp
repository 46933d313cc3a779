#include "model/devconfig.h"
#include "model/devicedefaults.h"
#include "model/devusers.h"
#include "testenv.h"

#include <QSettings>
#include <QtTest>

// The users' password of a new image comes from the program's settings, with the factory
// value as the default. The value is read once, so this runs in its own process.
class TestDeviceDefaults : public QObject
{
    Q_OBJECT

private slots:
    void passwordFromSettings();
};

void TestDeviceDefaults::passwordFromSettings()
{
    QCOMPARE(QByteArray(DeviceDefaults::FactoryUserPassword), QByteArray("864"));
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora Engineering"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Service"));
    QSettings().setValue(QStringLiteral("device-defaults/user-password"), QStringLiteral("2905331"));

    BomTextConvRu conv;
    const DevUsers users(&conv);
    // Cut to the six bytes of the device field.
    QCOMPARE(QByteArray(users.users.at(0).password, 6), QByteArray("290533"));
    const DevConfig61 config(&conv);
    QCOMPARE(QByteArray(config.codeA, 7), QByteArray("290533\0", 7));
}

VELMORA_TEST_GUILESS_MAIN(TestDeviceDefaults)
#include "tst_devicedefaults.moc"
