/*
 * Turns JSON script settings into command handlers on a FakeRegister. Each model function checks
 * its settings object, builds a paged table, a document memory or a firmware sink from it, and
 * installs lambdas that forward requests to that model. The lambdas hold the models through
 * shared_ptr, so each model lives as long as its registered handlers. bytesOf and intOf read
 * optional fields with defaults and report the first problem through the error string.
 * registerModels adds the three builders to fakescript under their script names.
 */
#include "fakemodelcmd.h"

#include "fakemodelsdocuments.h"
#include "fakemodelsfirmware.h"
#include "fakemodelspaged.h"
#include "fakescript.h"

#include <QFile>
#include <QMutex>
#include <QSaveFile>

#include <memory>

namespace fakemodelcmd {

namespace {

using fakescript::Json;

// Stores the message only when the caller passed an error slot, and always yields false so callers
// can return it directly.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

bool bytesOf(const Json& settings, QByteArray* out, QString* error)
{
    // Precedence is items, then hex, then base64. When none of them is present the output is
    // cleared and the call succeeds with empty bytes.
    if (settings.contains("items"))
        return fakescript::items(settings["items"], out, error);
    if (settings.contains("hex") && settings["hex"].is_string()) {
        const QByteArray text = QByteArray::fromStdString(settings["hex"].get<std::string>());
        *out = QByteArray::fromHex(text);
        // fromHex skips characters it cannot read, so the bytes are turned back into hex and
        // compared with the text lowercased and stripped of spaces. For example, "0A 1b" becomes
        // "0a1b" and matches, while text with any other character fails the comparison.
        if (out->toHex() != text.toLower().replace(" ", ""))
            return fail(error, QStringLiteral("bad hex"));
        return true;
    }
    if (settings.contains("base64") && settings["base64"].is_string()) {
        *out = QByteArray::fromBase64(QByteArray::fromStdString(settings["base64"].get<std::string>()));
        return true;
    }
    out->clear();
    return true;
}

// An absent key yields the fallback. A present value that is not an integer (a float or a string)
// is an error rather than being converted.
bool intOf(const Json& settings, const char* key, qint64 fallback, qint64* out, QString* error)
{
    if (!settings.contains(key)) {
        *out = fallback;
        return true;
    }
    if (!settings[key].is_number_integer())
        return fail(error, QStringLiteral("\"%1\" must be an integer").arg(QLatin1String(key)));
    *out = settings[key].get<qint64>();
    return true;
}

bool shiftRecords(const Json& settings, FakeRegister& fake, QString* error)
{
    if (!settings.is_object())
        return fail(error, QStringLiteral("shift_records takes an object"));
    QByteArray records;
    qint64 pageSize = 0;
    // page_size defaults to 512 when absent, and the records may come from items, hex or base64.
    if (!bytesOf(settings, &records, error) || !intOf(settings, "page_size", 512, &pageSize, error))
        return false;
    if (pageSize <= 0)
        return fail(error, QStringLiteral("page_size must be positive"));
    auto table = std::make_shared<FakePagedTable>(records, int(pageSize));
    // The lambda copies the shared pointer, which keeps the table alive after this function
    // returns.
    fake.setHandler(12, [table](const FakeRequest& r) { return table->handle(r); });
    return true;
}

bool documentMemory(const Json& settings, FakeRegister& fake, QString* error)
{
    if (!settings.is_object())
        return fail(error, QStringLiteral("document_memory takes an object"));
    qint64 size = 0;
    qint64 piece = 0;
    // The defaults are a 0x100000-byte memory handed out in 64-byte pieces.
    if (!intOf(settings, "size", 0x100000, &size, error) || !intOf(settings, "piece", 64, &piece, error))
        return false;
    if (size <= 0 || piece <= 0)
        return fail(error, QStringLiteral("size and piece must be positive"));
    auto memory = std::make_shared<FakeDocumentMemory>(quint32(size), int(piece));
    // An absent documents key counts as an empty array, which leaves a memory that answers every
    // read with status 2.
    const Json documents = settings.value("documents", Json::array());
    if (!documents.is_array())
        return fail(error, QStringLiteral("documents must be an array"));
    for (const Json& doc : documents) {
        if (!doc.is_object())
            return fail(error, QStringLiteral("a document must be an object"));
        QByteArray bytes;
        qint64 address = 0;
        qint64 type = 0;
        if (!bytesOf(doc, &bytes, error) || !intOf(doc, "address", 0, &address, error)
            || !intOf(doc, "type", 0, &type, error))
            return false;
        qint64 docSize = 0;
        // The declared size defaults to the byte count but can differ from it; for example, size
        // 300 with 100 bytes is reported as 300 in every reply.
        if (!intOf(doc, "size", bytes.size(), &docSize, error))
            return false;
        memory->add(quint32(address), quint16(type), quint32(docSize), bytes);
    }
    fake.setHandler(13, [memory](const FakeRequest& r) { return memory->handle(r); });
    return true;
}

// Bundles the firmware model with its target file. The bundle's own mutex guards imageFile and
// written across handler calls, and written keeps the file from being written twice.
struct Sink {
    FakeFirmwareSink sink;
    QString imageFile;
    QMutex mutex;
    bool written = false;
};

bool firmwareSink(const Json& settings, FakeRegister& fake, QString* error)
{
    if (!settings.is_object())
        return fail(error, QStringLiteral("firmware_sink takes an object"));
    auto sink = std::make_shared<Sink>();
    if (settings.contains("image_file")) {
        if (!settings["image_file"].is_string())
            return fail(error, QStringLiteral("image_file must be a string"));
        sink->imageFile = QString::fromStdString(settings["image_file"].get<std::string>());
    }
    // One shared sink answers all three upload commands, so the start request and the blocks reach
    // the same state.
    for (quint16 command : {301, 302, 303}) {
        fake.setHandler(command, [sink](const FakeRequest& r) {
            const FakeReply reply = sink->sink.handle(r);
            QMutexLocker lock(&sink->mutex);
            // Checked after every request, so the first reply that leaves the sink complete
            // triggers the write. If open or commit fails, written stays false and a later request
            // that still finds the sink complete tries again.
            if (!sink->imageFile.isEmpty() && !sink->written && sink->sink.complete()) {
                // Written before the last block is answered, so the file is there when the
                // client learns that the upload has ended.
                QSaveFile file(sink->imageFile);
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(sink->sink.image());
                    // QSaveFile writes to a temporary file and renames it on commit, so the path
                    // never holds a partial image.
                    sink->written = file.commit();
                }
            }
            return reply;
        });
    }
    return true;
}

} // namespace

// Registers each builder under the key a script uses for it.
void registerModels()
{
    fakescript::registerModel("shift_records", shiftRecords);
    fakescript::registerModel("document_memory", documentMemory);
    fakescript::registerModel("firmware_sink", firmwareSink);
}

} // namespace fakemodelcmd
