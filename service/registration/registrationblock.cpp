/*
 * Turns the registration data into the byte forms that the device and the cloud take: a fixed
 * block, the TLV command body that carries it, a JSON cloud task that wraps it, and the body of a
 * registration-data edit.
 */
#include "registrationblock.h"

#include "core/json.h"
#include "core/tags.h"
#include "core/tlv.h"

namespace {

// Writes the text as UTF-8 bytes and ends it with a zero byte, which marks where each string stops
// inside the block.
void appendText(QByteArray& out, const QString& text)
{
    out.append(text.toUtf8());
    out.append('\0');
}

} // namespace

QByteArray registrationBlock(const RegistrationParams& params, const QString& regNumber, const QString& inn)
{
    QByteArray block;
    // Only the low byte of each value goes in, so a value of 0x1FF is written as 0xFF.
    for (const quint32 value :
         {params.regReason, params.taxcode, params.fdMode, params.fdExtMode, params.agents, params.userNumber})
        block.append(char(quint8(value)));
    appendText(block, regNumber);
    appendText(block, inn);
    return block;
}

QByteArray registrationRequestBody(const QByteArray& block, quint32 regReasonExt)
{
    QByteArray body;
    if (!tlv::append(body, tags::Binary, block))
        return QByteArray();
    tlv::appendUInt(body, tags::RegReasonExt, regReasonExt, 4);
    return body;
}

QByteArray registrationTaskBody(const QByteArray& block)
{
    Json task = Json::object();
    task["task_type"] = RegistrationTaskType;
    task["body"] = block.toBase64().toStdString();
    return velmora::dumpJsonBytes(task);
}

QByteArray editRegistrationBody(const QString& regNumber, const QString& fdNumber)
{
    QByteArray body;
    appendText(body, regNumber);
    appendText(body, fdNumber);
    return body;
}
