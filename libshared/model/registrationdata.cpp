#include "registrationdata.h"

#include "json.h"
#include "tlvdictionary.h"
#include "tlvparser.h"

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
    devContext = quint16(codec.value<qint64>(json, 23, 0));
    agents = quint8(codec.value<qint64>(json, 25, 0));
    fdMode = quint8(codec.value<qint64>(json, 26, 0));
    fdExtMode = quint8(codec.value<qint64>(json, 49, 0));
    taxcode = quint8(codec.value<qint64>(json, 27, 0));
    ffdVersion = quint8(codec.value<qint64>(json, 124, 0));
    fdSerial = QString::fromStdString(codec.string(json, 24));
    regNumber = QString::fromStdString(codec.string(json, 28));
}
