/*
 * Fills RegistrationData from stored JSON text, reading each field by its tag through a codec over
 * the main TLV dictionary.
 */
#include "registrationdata.h"

#include "core/json.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"

RegistrationData::RegistrationData(const QByteArray& text, bool tagNames)
{
    Q_UNUSED(tagNames)
    if (text.isEmpty())
        return;
    const Json json = velmora::parseJson(text);
    if (!json.is_object())
        return;
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    // Each field keeps only its own width: the stored state is the device's, not ours.
    devContext = quint16(codec.value<qint64>(json, tags::DevContext, 0));
    agents = quint8(codec.value<qint64>(json, tags::Agents, 0));
    fdMode = quint8(codec.value<qint64>(json, tags::FdMode, 0));
    fdExtMode = quint8(codec.value<qint64>(json, tags::FdExtMode, 0));
    taxcode = quint8(codec.value<qint64>(json, tags::Taxcode, 0));
    ffdVersion = quint8(codec.value<qint64>(json, tags::FfdVersion, 0));
    fdSerial = QString::fromStdString(codec.string(json, tags::FdSerial));
    regNumber = QString::fromStdString(codec.string(json, tags::Regnum));
}
