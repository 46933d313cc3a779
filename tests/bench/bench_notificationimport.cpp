// The marking-notification import of 10,000 notifications from the fake register's
// notification drive, as the import tool runs it (firmware gate, device and drive state,
// counters, one download per notification, then per notification the confirmation state,
// the record made durable and the confirmation, the archive and the closing counters),
// against a bare loop in the same process that runs the same requests over blocking POSIX
// sockets, one connection a request as the tool opens them, and makes each record durable
// with one synced append before its confirmation. The gap is what the procedure costs beyond
// the device exchange and one sync a record: its journal, its bookkeeping and the event loop.
// The journal must grow linearly: at most 16 bytes a notification and a constant.
#include "archive/notificationarchive.h"
#include "benchsupport.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"
#include "fakemodelsnotifications.h"
#include "fakeregister.h"
#include "import/notificationimport.h"
#include "import/notificationtempfile.h"
#include "registry/devicedatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The ratio is a release-build figure; under the sanitizers a few hundred notifications and
// one round keep the run brief.
#ifdef VELMORA_BENCH_SANITIZED
constexpr int Count = 300;
constexpr int Rounds = 1;
#else
constexpr int Count = 10000;
constexpr int Rounds = 3;
#endif
constexpr int ContentSize = 120;
// What the journal may take besides its 16 bytes a notification.
constexpr quint64 JournalConstant = 4096;

const QByteArray Serial = "00012345";
const QByteArray FdSerial = "9999078900001234";

using benchsupport::Clock;
using benchsupport::msSince;

QByteArray tlvBody(quint16 tag, quint64 value, int width)
{
    QByteArray body;
    tlv::appendUInt(body, tag, value, width);
    return body;
}

// A register of a supported firmware whose drive holds the notifications, each handed out in
// one piece.
struct Device {
    FakeRegister fake;
    FakeNotificationDrive drive;
    quint32 nextNumber = 1;

    Device()
    {
        fake.start();
        drive.chunk = 4096;
        drive.install(fake);
        fake.setHandler(1, [](const FakeRequest&) {
            return FakeReply::ok(faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::text(6, Serial));
        });
        fake.setHandler(6, [](const FakeRequest&) { return FakeReply::ok(faketlv::text(28, "0000000001012345")); });
        fake.setHandler(104, [](const FakeRequest&) {
            return FakeReply::ok(faketlv::text(24, FdSerial) + faketlv::u32(16, 10) + faketlv::u8(88, 1)
                                 + faketlv::u8(125, 4));
        });
    }

    // count new notifications; the first one's number.
    quint32 fill(int count)
    {
        const quint32 first = nextNumber;
        for (int i = 0; i < count; ++i) {
            QByteArray content(ContentSize, '\0');
            for (int j = 0; j < content.size(); ++j)
                content[j] = char((nextNumber * 7 + quint32(j)) & 0xFF);
            drive.add(nextNumber++, FakeNotificationDrive::record(content));
        }
        return first;
    }
};

// One request on a connection of its own; the reply's body, or null on any failure.
QByteArray ask(quint16 port, quint16 command, const QByteArray& body, int* status)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return QByteArray();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray reply;
    const QByteArray request = Packet::make(command, QString::fromLatin1(Serial), body);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        QByteArray buffer;
        int need = 0;
        while ((need = Packet::missing(buffer)) > 0) {
            const int had = buffer.size();
            buffer.resize(had + need);
            const ssize_t n = ::recv(fd, buffer.data() + had, size_t(need), 0);
            buffer.resize(had + int(qMax<ssize_t>(n, 0)));
            if (n <= 0)
                break;
        }
        PacketReply parsed;
        if (need == 0 && parsed.parse(std::move(buffer)) == Packet::Complete) {
            *status = parsed.response;
            reply = parsed.body.isNull() ? QByteArray("") : parsed.body;
        }
    }
    ::close(fd);
    return reply;
}

// The same requests as the import, without the procedure: the gate, the states and the
// counters, each notification downloaded, then per notification the confirmation state, one
// synced append of its record and the confirmation, and the closing counters. The number of
// notifications confirmed, -1 on a failure.
int bareLoop(Device& device, const QString& folder, double* ms)
{
    const auto start = Clock::now();
    const quint16 port = device.fake.port();
    int status = 0;
    for (quint16 command : {1, 6, 104})
        if (ask(port, command, QByteArray(), &status).isNull() || status != 0)
            return -1;
    if (ask(port, 107, tlvBody(tags::NotifyAction, 0, 1), &status).isNull() || status != 0)
        return -1;
    QList<QPair<quint32, QByteArray>> downloaded;
    for (;;) {
        const QByteArray body = ask(port, 408, tlvBody(tags::NotifyAction, downloaded.isEmpty() ? 1 : 0, 1), &status);
        if (body.isNull())
            return -1;
        if (status == 5)
            break;
        TLVParser parser;
        parser.parse(body);
        downloaded.append({quint32(parser.toUInt(tags::FirstUnconfNotify, 0)), parser.value(tags::NotifyData)});
    }
    const QByteArray records = QFile::encodeName(QDir(folder).filePath(QStringLiteral("bare._crpt")));
    const int file = ::open(records.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0)
        return -1;
    int confirmed = 0;
    for (const auto& n : qAsConst(downloaded)) {
        if (ask(port, 108, QByteArray(), &status).isNull() || status != 0)
            break;
        const QByteArray& record = n.second;
        if (::write(file, record.constData(), size_t(record.size())) != record.size() || ::fdatasync(file) != 0)
            break;
        const quint16 crc = quint16(quint8(record.at(2)) | (quint8(record.at(3)) << 8));
        if (ask(port, 410, tlvBody(tags::FirstUnconfNotify, n.first, 4) + tlvBody(tags::Crc16, crc, 2), &status)
                .isNull()
            || status != 0)
            break;
        ++confirmed;
    }
    ::close(file);
    ::unlink(records.constData());
    if (ask(port, 107, tlvBody(tags::NotifyAction, 1, 1), &status).isNull())
        return -1;
    *ms = msSince(start);
    return confirmed;
}

// The import as the tool runs it; the bytes of the archive it wrote, -1 on a failure.
qint64 procedureRun(const QString& folder, quint32 first, double* ms, quint64* journalBytes)
{
    NotificationImport import(Serial);
    QEventLoop loop;
    ImportSession::Outcome outcome = ImportSession::Failed;
    QObject::connect(&import, &ImportSession::finished, &loop, [&](ImportSession::Outcome o, const QString&) {
        outcome = o;
        loop.quit();
    });
    const quint64 journalBefore = NotificationTempFile::journalBytesWritten();
    const auto start = Clock::now();
    import.start(folder);
    if (import.isRunning())
        loop.exec();
    *ms = msSince(start);
    *journalBytes = NotificationTempFile::journalBytesWritten() - journalBefore;
    const QString archive =
        QDir(folder).absoluteFilePath(NotificationArchive::fileName(FdSerial, first, first + quint32(Count) - 1));
    if (outcome != ImportSession::Completed || !QFileInfo(archive).isFile())
        return -1;
    const qint64 size = QFileInfo(archive).size();
    QFile::remove(archive);
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    testenv::pin();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir data(testenv::root() + "/bench-XXXXXX");
    QTemporaryDir out(testenv::root() + "/out-XXXXXX");
    // The notes of the download go into the working folder.
    QDir::setCurrent(data.path());
    Device device;
    DeviceDatabase* registry = DeviceDatabase::instance();
    DeviceRecord record;
    record.serial = Serial;
    record.fdNumber = FdSerial;
    record.ipAddress = device.fake.address().toLatin1();
    if (!registry->open(data.path()) || !registry->add(record)) {
        std::printf("notification import: the registry could not be set up\n");
        return 1;
    }

    const qint64 expectedArchive =
        NotificationArchive::HeaderSize + NotificationArchive::CrcSize + qint64(Count) * (4 + 4 + ContentSize);
    double bare = std::numeric_limits<double>::max();
    double procedure = std::numeric_limits<double>::max();
    quint64 journal = 0;
    int result = 0;
    // Alternately, the best time of each.
    for (int round = 0; round < Rounds && result == 0; ++round) {
        double bareMs = 0;
        device.fill(Count);
        const int confirmed = bareLoop(device, out.path(), &bareMs);
        double procedureMs = 0;
        const quint32 first = device.fill(Count);
        const qint64 archive = procedureRun(out.path(), first, &procedureMs, &journal);
        if (confirmed != Count || archive != expectedArchive || !device.drive.unconfirmed().isEmpty()) {
            std::printf("notification import of %d notifications failed: bare loop confirmed %d, archive of %lld bytes "
                        "(%lld expected), %d left unconfirmed\n",
                        Count, confirmed, static_cast<long long>(archive), static_cast<long long>(expectedArchive),
                        int(device.drive.unconfirmed().size()));
            result = 1;
            break;
        }
        if (journal > JournalConstant + 16 * quint64(Count)) {
            std::printf("notification import: the journal took %llu bytes for %d notifications\n",
                        static_cast<unsigned long long>(journal), Count);
            result = 1;
            break;
        }
        bare = std::min(bare, bareMs);
        procedure = std::min(procedure, procedureMs);
    }
    if (result == 0)
        std::printf("notification import of %d notifications: bare loop (same requests, one synced append a record) "
                    "%.0f ms, import procedure %.0f ms; ratio %.2f (target at most 1.5); journal %llu bytes, "
                    "%.1f a notification (target at most 16 and %llu)\n",
                    Count, bare, procedure, procedure / bare, static_cast<unsigned long long>(journal),
                    double(journal) / Count, static_cast<unsigned long long>(JournalConstant));
    benchmark::Shutdown();
    return result;
}
