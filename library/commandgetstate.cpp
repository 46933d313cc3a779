#include "commandgetstate.h"

#include "codepages.h"

#include <logging.h>
#include <tlvparser.h>

#include <QTextCodec>

int CommandGetState::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    return setPacket(6, QByteArray());
}

Json CommandGetState::parse(const QByteArray& body)
{
    VLOG_DEBUG(QStringLiteral("get state begin"));
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    for (quint16 tag : {23, 26, 49, 27, 25, 24, 28})
        parser.setJsonField(data, tag);
    // Names and addresses are kept in the device's code page; numbers, taxpayer IDs and the
    // automaton number are plain ASCII. Without the codec the bytes go as they are.
    QTextCodec* cp1251 = codepages::windows1251();
    const struct {
        quint16 tag;
        bool cp1251;
    } fields[] = {{91, true},  {92, false}, {93, true}, {94, true}, {95, true},
                  {96, false}, {97, true},  {98, true}, {99, false}, {139, false}};
    for (const auto& field : fields)
        parser.setJsonField(data, field.tag, field.cp1251 ? cp1251 : nullptr);
    return data;
}
