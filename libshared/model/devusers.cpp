#include "devusers.h"

#include "blockio.h"
#include "devicedefaults.h"

#include <cstring>

const QStringList& defaultUserNames()
{
    static const QStringList names = [] {
        QStringList n;
        for (int i = 1; i <= 10; ++i)
            n.append(QString::fromUtf8("Кассир %1").arg(i));
        for (int i = 1; i <= 4; ++i)
            n.append(QString::fromUtf8("Ст. кассир %1").arg(i));
        for (int i = 1; i <= 2; ++i)
            n.append(QString::fromUtf8("Админ. %1").arg(i));
        return n;
    }();
    return names;
}

const QStringList& defaultUserCodes()
{
    static const QStringList codes = {
        "2587964218132", "2587964218149", "2587964218156", "2587964218163", "2587964218170", "2587964218187",
        "2587964218194", "2587964218200", "2587964218217", "2587964218224", "2587964218231", "2587964218248",
        "2587964218255", "2587964218262", "2587964218279", "2587964218286",
    };
    return codes;
}

DevUsers::DevUsers(BomTextConv* conv)
{
    const QByteArray password = DeviceDefaults::userPassword();
    for (int i = 0; i < Count; ++i) {
        DevUser u(conv);
        toDeviceText(u.conv, defaultUserNames().at(i), u.shortName, sizeof u.shortName);
        const QByteArray code = defaultUserCodes().at(i).toLatin1();
        std::memcpy(u.userCode, code.constData(), size_t(qMin<int>(code.size(), sizeof u.userCode)));
        std::memcpy(u.password, password.constData(), size_t(qMin<int>(password.size(), sizeof u.password)));
        u.rights = i < 10 ? 1 : i < 14 ? 2 : 3;
        u.jobTitle = 1;
        // Only the first administrator is active, the default cashier of the settings block.
        u.flags = i == 14 ? 5 : 1;
        users.append(u);
    }
}

void DevUsers::read(const QByteArray& image)
{
    const QByteArray r = le::slice(image, Offset, 2048);
    for (int i = 0; i < users.size() && i < Count; ++i) {
        DevUser& u = users[i];
        const int at = i * RecordSize;
        blockio::readRaw(r, at, u.shortName, sizeof u.shortName);
        blockio::readRaw(r, at + 15, u.userCode, sizeof u.userCode);
        blockio::readRaw(r, at + 29, u.userInn, sizeof u.userInn);
        blockio::readRaw(r, at + 42, u.fullName, sizeof u.fullName);
        blockio::readRaw(r, at + 107, u.password, sizeof u.password);
        u.rights = le::u8(r, at + 114);
        u.jobTitle = le::u8(r, at + 115);
        u.flags = blockio::u16(r, at + 116);
    }
}

void DevUsers::write(QByteArray& image)
{
    for (int i = 0; i < Count; ++i) {
        const DevUser u = i < users.size() ? users.at(i) : DevUser();
        const int at = Offset + i * RecordSize;
        blockio::writeRaw(image, at, u.shortName, sizeof u.shortName);
        blockio::writeZero(image, at + 14, 1);
        blockio::writeRaw(image, at + 15, u.userCode, sizeof u.userCode);
        blockio::writeZero(image, at + 28, 1);
        blockio::writeRaw(image, at + 29, u.userInn, sizeof u.userInn);
        blockio::writeZero(image, at + 41, 1);
        blockio::writeRaw(image, at + 42, u.fullName, sizeof u.fullName);
        blockio::writeZero(image, at + 106, 1);
        blockio::writeRaw(image, at + 107, u.password, sizeof u.password);
        blockio::writeZero(image, at + 113, 1);
        blockio::put(image, at + 114, u.rights, 1);
        blockio::put(image, at + 115, u.jobTitle, 1);
        blockio::put(image, at + 116, u.flags, 2);
    }
}

QStringList DevUsers::names() const
{
    QStringList out;
    for (const DevUser& u : users) {
        const QString full = fromDeviceText(u.conv, u.fullName, sizeof u.fullName);
        out.append(full.isEmpty() ? fromDeviceText(u.conv, u.shortName, sizeof u.shortName) : full);
    }
    return out;
}
