#pragma once

// What the import procedure and dialog tests share: a recorder of a procedure's signals,
// the fiscal drive's documents as the fake register hands them out, and the archives as
// their formats describe them, written out here on their own.
#include "fakemodelsnotifications.h"
#include "fakeregister.h"
#include "guitest.h"
#include "import/importsession.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTextCodec>

#include <atomic>
#include <functional>
#include <memory>

namespace fixtures {

// Everything a procedure reports, in order.
struct RunLog {
    QObject context;
    QStringList lines;
    QList<bool> starts; // stoppable, per run
    int withdrawn = 0;
    QList<ImportSession::Outcome> outcomes;
    QStringList endings;

    void watch(ImportSession* session)
    {
        QObject::connect(session, &ImportSession::logLine, &context, [this](const QString& l) { lines << l; });
        QObject::connect(session, &ImportSession::runStarted, &context, [this](bool s) { starts << s; });
        QObject::connect(session, &ImportSession::stopWithdrawn, &context, [this]() { ++withdrawn; });
        QObject::connect(session, &ImportSession::finished, &context,
                         [this](ImportSession::Outcome o, const QString& m) {
                             outcomes << o;
                             endings << m;
                         });
    }
    int ends() const { return outcomes.size(); }
    QStringList tail(int n) const { return lines.mid(qMax(0, lines.size() - n)); }
};

inline QByteArray le(quint32 v, int width)
{
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// ---- fiscal documents ----

const QByteArray RegData = "REGDATA";

// A document of the drive: type 3, a body of one TLV carrying its number.
inline QByteArray document(quint32 number, const QByteArray& extra = QByteArray())
{
    const QByteArray body = faketlv::u32(1040, number) + extra;
    return le(3, 2) + le(quint32(body.size()), 2) + body;
}

// A receipt item with (or without) a marking code.
inline QByteArray item(bool marked)
{
    QByteArray fields = faketlv::text(1030, "goods");
    if (marked)
        fields += faketlv::item(1162, QByteArray::fromHex("444d0001"));
    return faketlv::item(1059, fields);
}

inline QByteArray archiveBytes(quint16 regType, const QList<QByteArray>& documents)
{
    QList<QByteArray> blocks = {le(regType, 2) + le(quint32(RegData.size()), 2) + RegData};
    blocks += documents;
    QByteArray out = "CRPT" + le(quint32(blocks.size()), 4);
    quint32 offset = 0;
    for (const QByteArray& b : blocks) {
        out += le(offset, 4);
        offset += quint32(b.size());
    }
    for (const QByteArray& b : blocks)
        out += b;
    return out;
}

// The drive's documents behind commands 404 and 405, 60 bytes a reply.
class DocumentDrive
{
public:
    QMap<quint32, QByteArray> documents; // what the drive still delivers
    // Changes the first reply to a document (404) before it is sent.
    std::function<FakeReply(quint32 id, FakeReply reply)> tweak;

    void install(FakeRegister& fake)
    {
        fake.setHandler(404, [this](const FakeRequest& r) { return handle(r); });
        fake.setHandler(405, [this](const FakeRequest& r) { return handle(r); });
    }
    QList<quint32> openedIds()
    {
        QMutexLocker lock(&mutex);
        return opened;
    }

private:
    FakeReply handle(const FakeRequest& r)
    {
        QMutexLocker lock(&mutex);
        if (r.command == 404) {
            const quint32 id = quint32(r.uintValue(20));
            opened.append(id);
            pending = documents.value(id);
            FakeReply reply = pending.size() > 60 ? FakeReply::ok(pending.left(60)) : FakeReply::withStatus(5, pending);
            pending.remove(0, 60);
            lock.unlock();
            return tweak ? tweak(id, reply) : reply;
        }
        const QByteArray part = pending.left(60);
        pending.remove(0, part.size());
        return pending.isEmpty() ? FakeReply::withStatus(5, part) : FakeReply::ok(part);
    }

    QMutex mutex;
    QList<quint32> opened; // every document asked for (404)
    QByteArray pending;
};

// A register of a supported firmware whose drive holds the documents of `drive` up to
// `lastDocument` and registration data RegData.
struct DocumentDevice {
    std::unique_ptr<FakeRegister> fake = std::make_unique<FakeRegister>();
    DocumentDrive drive;
    std::atomic<quint32> lastDocument{100};

    explicit DocumentDevice(const QByteArray& serial, const QByteArray& fdSerial)
    {
        fake->start();
        drive.install(*fake);
        fake->setHandler(
            1, [serial](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x303B, 120, serial)); });
        fake->setHandler(104, [this, fdSerial](const FakeRequest&) {
            return FakeReply::ok(guitest::fdStateBody(fdSerial, lastDocument));
        });
        fake->setHandler(406, [](const FakeRequest&) { return FakeReply::withStatus(5, RegData); });
    }
    // Stops the fake before the drive its handlers use goes.
    ~DocumentDevice() { fake.reset(); }
};

// ---- marking notifications ----

const QByteArray FdSerial = "9999078900001234";
const QByteArray RegNumber = "0000000001012345";

inline QByteArray padded(const QByteArray& bytes, int width)
{
    return bytes.left(width) + QByteArray(qMax(0, width - bytes.size()), ' ');
}

// The notification archive of the confirmed (number, record) pairs.
inline QByteArray umtArchive(const QList<QPair<quint32, QByteArray>>& confirmed, qint8 ffd,
                             const QByteArray& regNumber = RegNumber)
{
    QTextCodec* cp866 = QTextCodec::codecForName("IBM866");
    QByteArray header = padded(cp866->fromUnicode(QStringLiteral("Отчет о реализации маркированного товара")), 66);
    header += padded("Velmora FDImport 3.9.58 (x32)", 256);
    header += padded(regNumber, 20);
    header += padded(FdSerial, 16);
    header += char(ffd);
    header += le(confirmed.first().first, 4) + le(confirmed.last().first, 4) + le(quint32(confirmed.size()), 4);
    QByteArray body;
    for (const auto& c : confirmed)
        body += le(201, 2) + le(quint32(c.second.size()), 2) + c.second;
    return header + le(faketlv::crc(header + body), 4) + body;
}

// A register of a supported firmware whose drive holds marking notifications, the drive
// handing them out 7 bytes a piece.
struct NotificationDevice {
    std::unique_ptr<FakeRegister> fake = std::make_unique<FakeRegister>();
    FakeNotificationDrive drive;
    // (number, record) of each notification added, in order.
    QList<QPair<quint32, QByteArray>> notes;
    // Runs when the first notification of a run is opened.
    std::function<void()> onFirstDownload;
    // Answers the count-th confirmation (410, from 1) in place of the drive; null: the drive.
    std::function<FakeReply(const FakeRequest&, int count)> onConfirmation;
    std::atomic<int> confirmations{0};

    NotificationDevice(const QByteArray& serial, qint8 ffd)
    {
        fake->start();
        drive.chunk = 7;
        drive.install(*fake);
        fake->setHandler(
            1, [serial](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x3040, 120, serial)); });
        fake->setHandler(6, [](const FakeRequest&) { return FakeReply::ok(faketlv::text(28, RegNumber)); });
        fake->setHandler(104, [ffd](const FakeRequest&) {
            return FakeReply::ok(guitest::fdStateBody(FdSerial, 10) + faketlv::u8(125, quint8(ffd)));
        });
        fake->setHandler(408, [this](const FakeRequest& r) {
            if (r.uintValue(148) == 1 && onFirstDownload)
                onFirstDownload();
            return drive.handle(r);
        });
        fake->setHandler(410, [this](const FakeRequest& r) {
            const int count = ++confirmations;
            return onConfirmation ? onConfirmation(r, count) : drive.handle(r);
        });
    }
    // Stops the fake before the drive its handlers use goes.
    ~NotificationDevice() { fake.reset(); }

    void addNote(quint32 number, const QByteArray& content)
    {
        const QByteArray record = FakeNotificationDrive::record(content);
        notes.append({number, record});
        drive.add(number, record);
    }
};

} // namespace fixtures
