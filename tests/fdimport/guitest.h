#pragma once

// Shared set-up of the import tool's window tests: the process-wide registry opened afresh
// over a data folder of the test, an ICMP echo that answers as the test says, and reply
// bodies of the fake register.
#include "core/appidentity.h"
#include "fakeregister.h"
#include "registry/devicedatabase.h"
#include "scriptedecho.h"
#include "widgets/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

namespace guitest {

// Every echo is answered with the code the test set (0: reachable).
inline scriptedecho::Answer& echo()
{
    return scriptedecho::answer();
}

inline void installEcho()
{
    scriptedecho::install();
}

inline QString dataFolder()
{
    return AppIdentity::dataDir(QCoreApplication::applicationName());
}

inline QString registryFile()
{
    return dataFolder() + QStringLiteral("/devices/devices.json");
}

// Forgets the registry object and its file, and writes the given file (none for null).
inline void resetRegistry(const QByteArray& fileBytes = QByteArray())
{
    delete DeviceDatabase::instance();
    QDir(dataFolder() + QStringLiteral("/devices")).removeRecursively();
    if (!fileBytes.isNull()) {
        QDir().mkpath(dataFolder() + QStringLiteral("/devices"));
        QFile f(registryFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fileBytes);
    }
}

// Registers the devices through a freshly opened registry.
inline void registerDevices(const QList<DeviceRecord>& devices)
{
    resetRegistry();
    DeviceDatabase* db = DeviceDatabase::instance();
    QVERIFY(db->open(dataFolder()));
    for (const DeviceRecord& d : devices)
        QVERIFY(db->add(d));
}

inline DeviceRecord device(const QByteArray& serial, const QByteArray& address,
                           const QByteArray& fdNumber = QByteArray())
{
    DeviceRecord r;
    r.serial = serial;
    r.ipAddress = address;
    r.fdNumber = fdNumber;
    return r;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reply bodies (tags of the device protocol, written here on their own).
inline QByteArray infoBody(quint16 version, quint16 build, const QByteArray& serial)
{
    return faketlv::u16(1, version) + faketlv::u16(2, build) + faketlv::text(6, serial);
}

inline QByteArray fdStateBody(const QByteArray& fdSerial, quint32 lastDoc, quint8 regCount = 1)
{
    return faketlv::text(24, fdSerial) + faketlv::u32(16, lastDoc) + faketlv::u8(88, regCount);
}

} // namespace guitest
