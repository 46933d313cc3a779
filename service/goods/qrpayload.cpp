/*
 * Builds the payload and image of the QR codes printed for agents and clients. Each record's texts
 * are encoded to Windows-1251 and appended as tag, length and bytes to a little-endian field list.
 * agentQrFields picks its fields by the agent's stored type; clientQrFields always writes the same
 * three. qrText wraps a list in a tagged container and Base64-encodes it behind the prefix and
 * version, makeQrCode turns that into a symbol and qrImage into a one-bit image. The QrSheetEntry
 * builders pair the fields with the labelled lines shown beside the code and record in fieldsFit
 * whether every field could be written.
 */
#include "qrpayload.h"

#include "core/tags.h"
#include "store/bomagent.h"
#include "store/bomclient.h"

#include <QTextCodec>

#include <vector>

namespace {

QByteArray cp1251(const QString& text)
{
    // The codec is looked up once, on the first call, and kept; C++11 initializes function-local
    // statics once even across threads.
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1251");
    return codec->fromUnicode(text);
}

QString textOf(const QVariant& value)
{
    // A null variant becomes an empty string, which writeQrField and labelledLines both treat as
    // an absent value.
    return value.isNull() ? QString() : value.toString();
}

// Any failed write, including writeQrField's WriteFailed, discards the partial list and returns an
// empty array, so a caller never encodes a truncated list.
QByteArray finished(const QDataStream& out, const QByteArray& fields, bool* fit)
{
    const bool ok = out.status() == QDataStream::Ok;
    if (fit)
        *fit = ok;
    return ok ? fields : QByteArray();
}

QDataStream& littleEndian(QDataStream& out)
{
    // QDataStream is big-endian by default and the format is little-endian; returning the stream
    // lets a << chain start on the call.
    out.setByteOrder(QDataStream::LittleEndian);
    return out;
}

} // namespace

QString agentTypeName(qint64 type)
{
    // The range check turns negative or unknown stored types into an empty name instead of an
    // out-of-range at().
    return type >= 0 && type < agentTypeNames().size() ? agentTypeNames().at(int(type)) : QString();
}

void writeQrField(QDataStream& out, qint16 tag, const QString& text)
{
    // An empty text writes no field at all, not a zero-length one, so absent values take no room
    // in the code.
    if (text.isEmpty())
        return;
    const QByteArray bytes = cp1251(text);
    // The limit applies to the encoded bytes, not the characters, because the length slot holds 16
    // bits and a longer length would wrap.
    if (bytes.size() > 0xFFFF) {
        out.setStatus(QDataStream::WriteFailed);
        return;
    }
    // For example, "AB" under tag T takes 6 bytes: T, the length 2, then 0x41 0x42, with no
    // terminator.
    out << qint16(tag) << quint16(bytes.size());
    out.writeRawData(bytes.constData(), bytes.size());
}

QByteArray qrText(const QByteArray& fields, qint16 containerTag, char version)
{
    QByteArray container;
    {
        QDataStream out(&container, QIODevice::WriteOnly);
        // The clamp keeps the header length within 16 bits. makeQrCode rejects longer lists before
        // calling this, so the clamp matters only to direct callers.
        littleEndian(out) << containerTag << quint16(qMin(fields.size(), 0xFFFF));
    }
    container += fields;
    // Worked example: 10 field bytes make a 14-byte container, which is 20 Base64 characters, so
    // the text is 24 bytes.
    return QByteArray("^~>") + version + container.toBase64();
}

qrcodegen::QrCode makeQrCode(const QByteArray& fields, qint16 containerTag, char version)
{
    // The check runs before qrText, so an oversized list raises the same exception as text no
    // symbol holds, and the clamped header never understates the list.
    if (fields.size() > 0xFFFF)
        throw qrcodegen::data_too_long("The field list exceeds a container");
    const QByteArray text = qrText(fields, containerTag, version);
    const std::vector<std::uint8_t> bytes(text.cbegin(), text.cend());
    const std::vector<qrcodegen::QrSegment> segments{qrcodegen::QrSegment::makeBytes(bytes)};
    // Passing -1 as the mask lets the encoder choose the best mask pattern.
    return qrcodegen::QrCode::encodeSegments(segments, qrcodegen::QrCode::Ecc::MEDIUM, qrcodegen::QrCode::MIN_VERSION,
                                             qrcodegen::QrCode::MAX_VERSION, -1, true);
}

QImage qrImage(const qrcodegen::QrCode& code)
{
    const int size = code.getSize();
    QImage image(size, size, QImage::Format_Mono);
    // Index 1 (black) is used for dark modules and index 0 (white) for light ones.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, code.getModule(x, y) ? 1 : 0);
    return image;
}

QByteArray agentQrFields(const BomAgent& agent, bool* fit)
{
    namespace doc = tags::doc;
    // A null or non-numeric type reads as 0 and is encoded as type 0.
    const qint64 type = agent.agentType().toLongLong();
    QByteArray fields;
    QDataStream out(&fields, QIODevice::WriteOnly);
    // The type field is written first for every agent, with a fixed length of 1 and the value type
    // + 1 cut to a byte. For example, type 2 gives 3, and -1 gives 0.
    littleEndian(out) << qint16(doc::AgentType) << quint16(1) << qint8(quint8(quint64(type) + 1));
    const auto put = [&out](quint16 tag, const QVariant& value) { writeQrField(out, qint16(tag), textOf(value)); };
    // The supplier's three fields follow the type-specific ones in each branch that has a known
    // type.
    const auto supplier = [&] {
        put(doc::ProviderName, agent.shipName());
        put(doc::ProviderPhone, agent.shipPhone());
        put(doc::ProviderInn, agent.shipInn());
    };
    // A stored type outside 0 to 6 matches no branch, so its list holds the type field alone.
    if (type == 0 || type == 1) {
        put(doc::TransferOpName, agent.name());
        put(doc::TransferOpInn, agent.inn());
        put(doc::TransferOpAddr, agent.address());
        put(doc::TransferOpPhone, agent.phone());
        put(doc::PaymentOpPhone, agent.phonePaymAgent());
        put(doc::PaymentOpAction, agent.actionPaymAgent());
        supplier();
    } else if (type == 2 || type == 3) {
        put(doc::PaymentReceptionOpPhone, agent.phonePaymOp());
        put(doc::PaymentOpPhone, agent.phonePaymAgent());
        supplier();
    } else if (type >= 4 && type <= 6) {
        supplier();
    }
    return finished(out, fields, fit);
}

QByteArray clientQrFields(const BomClient& client, bool* fit)
{
    QByteArray fields;
    QDataStream out(&fields, QIODevice::WriteOnly);
    // The byte order must be set even though nothing is written here, so that writeQrField's
    // headers come out little-endian.
    littleEndian(out);
    writeQrField(out, qint16(tags::doc::ClientName), textOf(client.name()));
    writeQrField(out, qint16(tags::doc::ClientInn), textOf(client.inn()));
    writeQrField(out, qint16(tags::doc::ClientContacts), textOf(client.contacts()));
    return finished(out, fields, fit);
}

namespace {

// The lines keep the given order, with each label joined directly to its text; labels are read as
// UTF-8.
QStringList labelledLines(const QList<QPair<const char*, QVariant>>& labelled)
{
    QStringList lines;
    for (const auto& [label, value] : labelled) {
        const QString text = textOf(value);
        if (!text.isEmpty())
            lines << QString::fromUtf8(label) + text;
    }
    return lines;
}

} // namespace

QrSheetEntry agentQrEntry(const BomAgent& agent)
{
    QrSheetEntry entry;
    entry.name = textOf(agent.name());
    // Falling back to the supplier's name still gives a name for messages about agents that carry
    // only supplier data.
    if (entry.name.isEmpty())
        entry.name = textOf(agent.shipName());
    entry.fields = agentQrFields(agent, &entry.fieldsFit);
    entry.containerTag = qint16(tags::doc::QrProtoAgent);
    // Agents always get a type line; an unknown type gives the bare label.
    entry.hasTypeLine = true;
    entry.typeLine = QStringLiteral("Вид агента: ") + agentTypeName(agent.agentType().toLongLong());
    // The lines list every non-empty attribute whatever the type, so the text can show values that
    // the code's fields leave out for that type.
    entry.lines = labelledLines({
        {"Наименование оператора перевода: ", agent.name()},
        {"ИНН оператора перевода: ", agent.inn()},
        {"Адрес оператора перевода: ", agent.address()},
        {"Телефон оператора перевода: ", agent.phone()},
        {"Телефон оператора по приему платежей: ", agent.phonePaymOp()},
        {"Телефон платежного агента: ", agent.phonePaymAgent()},
        {"Операция платежного агента: ", agent.actionPaymAgent()},
        {"Наименование поставщика: ", agent.shipName()},
        {"Телефон поставщика: ", agent.shipPhone()},
        {"ИНН поставщика: ", agent.shipInn()},
    });
    return entry;
}

QrSheetEntry clientQrEntry(const BomClient& client)
{
    QrSheetEntry entry;
    entry.name = textOf(client.name());
    entry.fields = clientQrFields(client, &entry.fieldsFit);
    entry.containerTag = qint16(tags::doc::QrProtoClient);
    entry.lines = labelledLines({
        {"Наименование: ", client.name()},
        {"ИНН: ", client.inn()},
        {"Телефон/email: ", client.contacts()},
    });
    return entry;
}
