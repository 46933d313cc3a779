/*
 * Turns a JSON script into handlers and reply queues on a FakeRegister, and renders received
 * requests back as JSON for a log. installChecked first checks every reply entry through reply(),
 * items() and item(), which validate each key and build TLV bytes. It also resolves every other
 * top-level key to a registered model, all before it touches the fake. Only then do models install
 * handlers, followed by per-command entries, which are queued or fixed by setHandler when
 * repeated, and a shared AnyQueue behind the default handler for entries without a command. The
 * model registry is a static map guarded by its own mutex.
 */
#include "fakescript.h"

#include <QFile>
#include <QTextCodec>

#include <cctype>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace fakescript {

namespace {

// A function-local static, so the table is built on first use. registerModel and installChecked
// touch it only under modelsLock.
std::map<std::string, Model>& models()
{
    // Built-in stateful models go here: {"key", function}.
    static std::map<std::string, Model> table;
    return table;
}

std::mutex& modelsLock()
{
    static std::mutex m;
    return m;
}

// Stores the message when the caller gave somewhere to put it and always returns false, so callers
// can write return fail(...).
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Dumps on one line, replacing invalid UTF-8 instead of throwing, and cuts the text to 120
// characters for error messages.
QString where(const Json& j)
{
    return QString::fromStdString(j.dump(-1, ' ', false, Json::error_handler_t::replace)).left(120);
}

// The result is inverted: true means a key outside known was found and the error is set; false
// means every key is known.
bool unknownKeys(const Json& obj, const std::set<std::string>& known, QString* error)
{
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!known.count(it.key()))
            return !fail(error,
                         QStringLiteral("unknown key \"%1\" in %2").arg(QString::fromStdString(it.key()), where(obj)));
    return false;
}

// Accepts only a non-negative integral JSON number no larger than max; floats, strings and
// negatives give false. *out is written before the max check, so it may hold a value even when
// false is returned.
bool unsignedOf(const Json& v, quint64 max, quint64* out)
{
    if (v.is_number_unsigned()) {
        *out = v.get<quint64>();
    } else if (v.is_number_integer() && v.get<qint64>() >= 0) {
        *out = quint64(v.get<qint64>());
    } else {
        return false;
    }
    return *out <= max;
}

// Checks the range for a width in bytes. For example, width 2 gives lim 32768, so -32768 to 32767
// pass. Width 8 returns early because shifting by 63 into the sign bit would overflow qint64.
// Unsigned JSON values above the qint64 maximum are refused before conversion.
bool signedOf(const Json& v, int width, qint64* out)
{
    if (v.is_number_unsigned()) {
        if (v.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        *out = qint64(v.get<quint64>());
    } else if (v.is_number_integer()) {
        *out = v.get<qint64>();
    } else {
        return false;
    }
    if (width == 8)
        return true;
    const qint64 lim = qint64(1) << (8 * width - 1);
    return *out >= -lim && *out < lim;
}

// Emits the low width bytes of v, least significant first. A negative value cast to quint64 comes
// out as two's complement, so -1 at width 2 gives FF FF.
QByteArray le(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// Spaces, colons, newlines and tabs are skipped, so "de:ad be" reads as three bytes. Any other
// non-hex character or an odd digit count fails, and an empty string succeeds with an empty array.
bool hexOf(const Json& v, QByteArray* out)
{
    if (!v.is_string())
        return false;
    QByteArray digits;
    for (char ch : v.get<std::string>()) {
        if (ch == ' ' || ch == ':' || ch == '\n' || ch == '\t')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(ch)))
            return false;
        digits.append(ch);
    }
    if (digits.size() % 2)
        return false;
    *out = QByteArray::fromHex(digits);
    return true;
}

// A missing key succeeds and leaves *out untouched, so callers set defaults beforehand. A present
// value must fit an int and be at least min.
bool intOf(const Json& obj, const char* key, int min, int* out, QString* error)
{
    if (!obj.contains(key))
        return true;
    quint64 v = 0;
    if (!unsignedOf(obj[key], quint64(std::numeric_limits<int>::max()), &v) || int(v) < min)
        return fail(error, QStringLiteral("\"%1\" must be a count in %2").arg(QLatin1String(key), where(obj)));
    *out = int(v);
    return true;
}

// Same contract as intOf: a missing key keeps the caller's default, and only a JSON boolean is
// accepted.
bool boolOf(const Json& obj, const char* key, bool* out, QString* error)
{
    if (!obj.contains(key))
        return true;
    if (!obj[key].is_boolean())
        return fail(error, QStringLiteral("\"%1\" must be true or false in %2").arg(QLatin1String(key), where(obj)));
    *out = obj[key].get<bool>();
    return true;
}

// Validates one item object and appends its TLV encoding to out. The item needs exactly one value
// key, a tag from 0 to 65535, and codec only together with text. An "items" value recurses through
// items(), so the nesting depth follows the JSON.
bool item(const Json& it, QByteArray* out, QString* error)
{
    if (!it.is_object())
        return fail(error, QStringLiteral("an item must be an object: %1").arg(where(it)));
    static const std::set<std::string> valueKeys = {"u8",  "u16", "u32",  "u64", "i8",     "i16",
                                                    "i32", "i64", "text", "hex", "base64", "items"};
    // tag and codec are allowed keys but not value kinds, hence the separate copy.
    std::set<std::string> known = valueKeys;
    known.insert("tag");
    known.insert("codec");
    if (unknownKeys(it, known, error))
        return false;
    quint64 tag = 0;
    if (!it.contains("tag") || !unsignedOf(it["tag"], 0xFFFF, &tag))
        return fail(error, QStringLiteral("an item needs a \"tag\" from 0 to 65535: %1").arg(where(it)));
    std::string kind;
    // Walks all value keys so that a second one is reported instead of ignored.
    for (const auto& k : valueKeys) {
        if (!it.contains(k))
            continue;
        if (!kind.empty())
            return fail(error, QStringLiteral("an item takes one value: %1").arg(where(it)));
        kind = k;
    }
    if (kind.empty())
        return fail(error, QStringLiteral("an item needs a value: %1").arg(where(it)));
    if (it.contains("codec") && kind != "text")
        return fail(error, QStringLiteral("\"codec\" goes with \"text\" only: %1").arg(where(it)));
    const Json& v = it[kind];
    QByteArray value;
    static const std::map<std::string, int> widths = {{"u8", 1}, {"u16", 2}, {"u32", 4}, {"u64", 8},
                                                      {"i8", 1}, {"i16", 2}, {"i32", 4}, {"i64", 8}};
    const auto numeric = widths.find(kind);
    if (numeric != widths.end()) {
        const int width = numeric->second;
        const char first = kind[0];
        if (first == 'u') {
            quint64 n = 0;
            // Width 8 is special-cased because shifting a 64-bit 1 by 64 bits is undefined; u16
            // gives a max of 65535.
            const quint64 max = width == 8 ? std::numeric_limits<quint64>::max() : (quint64(1) << (8 * width)) - 1;
            if (!unsignedOf(v, max, &n))
                return fail(
                    error,
                    QStringLiteral("value out of range for \"%1\": %2").arg(QString::fromStdString(kind), where(it)));
            value = le(n, width);
        } else {
            qint64 n = 0;
            if (!signedOf(v, width, &n))
                return fail(
                    error,
                    QStringLiteral("value out of range for \"%1\": %2").arg(QString::fromStdString(kind), where(it)));
            value = le(quint64(n), width);
        }
    } else if (kind == "text") {
        if (!v.is_string())
            return fail(error, QStringLiteral("\"text\" must be a string: %1").arg(where(it)));
        const QString s = QString::fromStdString(v.get<std::string>());
        if (it.contains("codec")) {
            const Json& c = it["codec"];
            // A codec that is not a string is treated like an unknown codec name.
            QTextCodec* codec =
                c.is_string() ? QTextCodec::codecForName(QByteArray::fromStdString(c.get<std::string>())) : nullptr;
            if (!codec)
                return fail(error, QStringLiteral("unknown \"codec\": %1").arg(where(it)));
            value = codec->fromUnicode(s);
        } else {
            value = s.toUtf8();
        }
    } else if (kind == "hex") {
        if (!hexOf(v, &value))
            return fail(error, QStringLiteral("\"hex\" must be pairs of hex digits: %1").arg(where(it)));
    } else if (kind == "base64") {
        if (!v.is_string())
            return fail(error, QStringLiteral("\"base64\" must be a string: %1").arg(where(it)));
        // The abort option makes malformed Base64 come back as a failed result instead of partly
        // decoded bytes.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(v.get<std::string>()),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(error, QStringLiteral("\"base64\" does not decode: %1").arg(where(it)));
        value = *decoded;
    } else {
        if (!items(v, &value, error))
            return false;
    }
    // The limit applies to the encoded bytes, so text is measured after recoding. For example,
    // 70000 ASCII characters fail here.
    if (value.size() > 0xFFFF)
        return fail(error, QStringLiteral("an item value exceeds 65535 bytes (tag %1)").arg(tag));
    out->append(faketlv::item(quint16(tag), value));
    return true;
}

// The requests nothing else answers, by the entries without a command.
struct AnyQueue {
    // entries and repeat are parallel vectors: repeat[i] tells whether entries[i] stays. next
    // indexes the entry that answers next and moves past non-repeating entries only. lock
    // serialises calls coming from different connections.
    std::mutex lock;
    std::vector<FakeReply> entries;
    std::vector<bool> repeat;
    size_t next = 0;
};

} // namespace

// Replaces any model already registered under key; only scripts installed afterwards see the new
// model.
void registerModel(const std::string& key, Model model)
{
    std::lock_guard<std::mutex> g(modelsLock());
    models()[key] = std::move(model);
}

// Builds into a local buffer, so out is left unchanged when any item fails.
bool items(const Json& list, QByteArray* out, QString* error)
{
    if (!list.is_array())
        return fail(error, QStringLiteral("items must be an array: %1").arg(where(list)));
    QByteArray bytes;
    for (const Json& it : list)
        if (!item(it, &bytes, error))
            return false;
    *out = bytes;
    return true;
}

// Fields not named in the entry keep FakeReply's defaults. command and repeat pass the key check
// here, but installChecked reads them.
bool reply(const Json& entry, FakeReply* out, QString* error)
{
    if (!entry.is_object())
        return fail(error, QStringLiteral("a reply must be an object: %1").arg(where(entry)));
    static const std::set<std::string> known = {
        "command", "kind", "status",   "extended", "reply_command",  "omit_command", "body",  "body_hex",
        "raw_hex", "busy", "delay_ms", "chunks",   "chunk_pause_ms", "close_after",  "repeat"};
    if (unknownKeys(entry, known, error))
        return false;
    FakeReply r;
    if (entry.contains("kind")) {
        static const std::map<std::string, FakeReply::Kind> kinds = {
            {"answer", FakeReply::Answer}, {"bad_magic", FakeReply::BadMagic}, {"bad_crc", FakeReply::BadCrc},
            {"close", FakeReply::Close},   {"silent", FakeReply::Silent},      {"raw", FakeReply::Raw}};
        const Json& k = entry["kind"];
        const auto found = k.is_string() ? kinds.find(k.get<std::string>()) : kinds.end();
        if (found == kinds.end())
            return fail(error, QStringLiteral("unknown \"kind\" in %1").arg(where(entry)));
        r.kind = found->second;
    }
    quint64 n = 0;
    if (entry.contains("status")) {
        // A null status clears the optional, so the reply is sent without the status tag.
        if (entry["status"].is_null())
            r.status.reset();
        else if (unsignedOf(entry["status"], 0xFFFF, &n))
            r.status = quint16(n);
        else
            return fail(error, QStringLiteral("\"status\" must be 0 to 65535 or null in %1").arg(where(entry)));
    }
    if (entry.contains("extended")) {
        if (!unsignedOf(entry["extended"], 0xFFFFFFFFu, &n))
            return fail(error, QStringLiteral("\"extended\" must be a u32 in %1").arg(where(entry)));
        r.extended = quint32(n);
    }
    if (entry.contains("reply_command")) {
        if (!unsignedOf(entry["reply_command"], 0xFFFF, &n))
            return fail(error, QStringLiteral("\"reply_command\" must be a u16 in %1").arg(where(entry)));
        r.command = quint16(n);
    }
    if (entry.contains("body") && entry.contains("body_hex"))
        return fail(error, QStringLiteral("\"body\" and \"body_hex\" exclude each other in %1").arg(where(entry)));
    if (entry.contains("body") && !items(entry["body"], &r.body, error))
        return false;
    if (entry.contains("body_hex") && !hexOf(entry["body_hex"], &r.body))
        return fail(error, QStringLiteral("\"body_hex\" must be pairs of hex digits in %1").arg(where(entry)));
    // Checked once for either body source; each item is limited on its own, but their sum can
    // still exceed the limit.
    if (r.body.size() > 0xFFFF)
        return fail(error, QStringLiteral("the body exceeds 65535 bytes in %1").arg(where(entry)));
    if (entry.contains("raw_hex") && !hexOf(entry["raw_hex"], &r.raw))
        return fail(error, QStringLiteral("\"raw_hex\" must be pairs of hex digits in %1").arg(where(entry)));
    if (entry.contains("chunks")) {
        const Json& c = entry["chunks"];
        if (!c.is_array())
            return fail(error, QStringLiteral("\"chunks\" must be an array in %1").arg(where(entry)));
        for (const Json& size : c) {
            // Zero and sizes above 0xFFFFFF are refused, which also keeps int(n) from overflowing.
            if (!unsignedOf(size, 0xFFFFFF, &n) || n == 0)
                return fail(error, QStringLiteral("\"chunks\" must hold positive sizes in %1").arg(where(entry)));
            r.chunks.append(int(n));
        }
    }
    if (!intOf(entry, "busy", 0, &r.busy, error) || !intOf(entry, "delay_ms", 0, &r.delayMs, error)
        || !intOf(entry, "chunk_pause_ms", 0, &r.chunkPauseMs, error)
        || !boolOf(entry, "omit_command", &r.omitCommand, error) || !boolOf(entry, "close_after", &r.closeAfter, error))
        return false;
    *out = r;
    return true;
}

static bool installChecked(const Json& script, FakeRegister& fake, QString* error);

// Any exception, such as one from a model, ends as a false return with the fake cleared instead of
// escaping to the caller.
bool install(const Json& script, FakeRegister& fake, QString* error)
{
    // The checks above keep the JSON library from throwing; a model may still do so.
    try {
        return installChecked(script, fake, error);
    } catch (const std::exception& e) {
        fake.clear();
        return fail(error, QStringLiteral("bad script: %1").arg(QString::fromLocal8Bit(e.what())));
    }
}

// Works in three phases: it validates all replies into local Entries, resolves every other
// top-level key to a model, then runs the models and installs the entries. A failure in the first
// two phases returns before the fake changes; a failing model clears the fake.
static bool installChecked(const Json& script, FakeRegister& fake, QString* error)
{
    if (!script.is_object())
        return fail(error, QStringLiteral("the script must be a JSON object"));

    struct Entry {
        std::optional<quint16> command;
        FakeReply reply;
        bool repeat = false;
    };
    std::vector<Entry> entries;
    if (script.contains("replies")) {
        const Json& list = script["replies"];
        if (!list.is_array())
            return fail(error, QStringLiteral("\"replies\" must be an array"));
        for (const Json& e : list) {
            Entry entry;
            if (!reply(e, &entry.reply, error))
                return false;
            quint64 n = 0;
            if (e.contains("command")) {
                if (!unsignedOf(e["command"], 0xFFFF, &n))
                    return fail(error, QStringLiteral("\"command\" must be a u16 in %1").arg(where(e)));
                entry.command = quint16(n);
            }
            if (!boolOf(e, "repeat", &entry.repeat, error))
                return false;
            entries.push_back(entry);
        }
    }

    // Models are copied out together with pointers into script, so the lock is released before any
    // model runs. A model that calls registerModel would otherwise block on the same mutex.
    std::vector<std::pair<Model, const Json*>> chosen;
    {
        std::lock_guard<std::mutex> g(modelsLock());
        for (auto it = script.begin(); it != script.end(); ++it) {
            if (it.key() == "replies")
                continue;
            const auto m = models().find(it.key());
            if (m == models().end())
                return fail(error, QStringLiteral("unknown model \"%1\"").arg(QString::fromStdString(it.key())));
            chosen.emplace_back(m->second, &it.value());
        }
    }
    // Models first, so that a repeated entry of a command takes the command over from them.
    for (const auto& [model, settings] : chosen) {
        if (!model(*settings, fake, error)) {
            fake.clear();
            return false;
        }
    }

    // Example for command 5 with entries A, B (repeat) and C: A is enqueued, B becomes the handler
    // and 5 is settled, and C is skipped.
    std::set<quint16> settled; // commands whose repeated entry has been reached
    auto any = std::make_shared<AnyQueue>();
    for (const Entry& e : entries) {
        if (!e.command) {
            if (any->repeat.empty() || !any->repeat.back()) { // nothing after a repeated one
                any->entries.push_back(e.reply);
                any->repeat.push_back(e.repeat);
            }
            continue;
        }
        const quint16 cmd = *e.command;
        if (settled.count(cmd))
            continue;
        if (e.repeat) {
            const FakeReply r = e.reply;
            fake.setHandler(cmd, [r](const FakeRequest&) { return r; });
            settled.insert(cmd);
        } else {
            fake.enqueue(cmd, e.reply);
        }
    }
    // The default handler is set only when at least one commandless entry exists; otherwise it is
    // left as it is.
    if (!any->entries.empty()) {
        fake.setDefaultHandler([any](const FakeRequest&) {
            std::lock_guard<std::mutex> g(any->lock);
            // Once the queue is used up, every further unmatched request gets FakeReply::ok().
            if (any->next >= any->entries.size())
                return FakeReply::ok();
            const FakeReply r = any->entries[any->next];
            if (!any->repeat[any->next])
                ++any->next;
            return r;
        });
    }
    return true;
}

bool installFile(const QString& path, FakeRegister& fake, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    const QByteArray text = f.readAll();
    // Parses with exceptions turned off; a syntax error yields a discarded value instead of
    // throwing.
    const Json script = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (script.is_discarded())
        return fail(error, QStringLiteral("%1 is not valid JSON").arg(path));
    return install(script, fake, error);
}

Json requestToJson(const FakeRequest& request)
{
    // Each TLV item becomes its tag and its value in hex, and the body and frame are also written
    // as hex.
    Json items = Json::array();
    for (const auto& it : request.items)
        items.push_back({{"tag", it.first}, {"hex", it.second.toHex().toStdString()}});
    return Json{{"connection", request.connection},
                {"frameOk", request.frameOk},
                {"command", request.command},
                {"hasSerial", request.hasSerial},
                {"serial", request.serial.toStdString()},
                {"clientVersion", request.clientVersion},
                {"hasBody", request.hasBody},
                {"body", request.body.toHex().toStdString()},
                {"items", items},
                {"frame", request.frame.toHex().toStdString()}};
}

std::string requestLogLine(const FakeRequest& request)
{
    // A serial is digits on a sound request; garbage must not break the log line.
    return requestToJson(request).dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace fakescript
