/*
 * Builds the 16 default device users and moves them to and from the image as 118-byte records
 * packed from Offset. userFields lists each field's offset within a record once. It runs with a
 * blockio Reader in read and a Writer in write, so both directions share one layout.
 */
#include "devusers.h"

#include "blockio.h"
#include "devicedefaults.h"

#include <cstring>

const QStringList& defaultUserNames()
{
    static const QStringList names = [] {
        QStringList n;
        // Ten cashiers, four senior cashiers and two administrators give 16 names, one per user
        // index, matching Count.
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
        // At most the array's size is copied, so a longer text is cut and a shorter one leaves the
        // zero-initialised tail.
        std::memcpy(u.userCode, code.constData(), size_t(qMin<int>(code.size(), sizeof u.userCode)));
        std::memcpy(u.password, password.constData(), size_t(qMin<int>(password.size(), sizeof u.password)));
        // Indices 0 to 9 get 1, 10 to 13 get 2, and 14 and 15 get 3, in the same order as the
        // default names.
        u.rights = i < 10 ? 1 : i < 14 ? 2 : 3;
        u.jobTitle = 1;
        // Only the first administrator is active, the default cashier of the settings block.
        u.flags = i == 14 ? 5 : 1;
        users.append(u);
    }
}

namespace {

// One user record, described once for reading and writing; each text ends in a zero byte.
template <typename IO, typename User>
void userFields(IO& io, User& u)
{
    // Each text array is followed by its zero byte: shortName fills 0 to 13 and is ended at 14.
    // The flags at 116 close the 118-byte record.
    io(0, u.shortName);
    io.zero(14, 1);
    io(15, u.userCode);
    io.zero(28, 1);
    io(29, u.userInn);
    io.zero(41, 1);
    io(42, u.fullName);
    io.zero(106, 1);
    io(107, u.password);
    io.zero(113, 1);
    io(114, u.rights);
    io(115, u.jobTitle);
    io(116, u.flags);
}

} // namespace

void DevUsers::read(const QByteArray& image)
{
    const QByteArray r = le::slice(image, Offset, 2048);
    for (int i = 0; i < users.size() && i < Count; ++i) {
        blockio::Reader reader(r, i * RecordSize);
        userFields(reader, users[i]);
    }
}

void DevUsers::write(QByteArray& image)
{
    for (int i = 0; i < Count; ++i) {
        // A user missing from the list is written as a default DevUser, whose fields are all zero.
        const DevUser u = i < users.size() ? users.at(i) : DevUser();
        blockio::Writer writer(image, Offset + i * RecordSize);
        userFields(writer, u);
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
