#include "commandgetstate.h"

#include "core/codepages.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"

#include <QTextCodec>

namespace velmora::lib {

int CommandGetState::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    return setPacket(6, QByteArray());
}

Json CommandGetState::parse(const QByteArray& body)
{
    VLOG_DEBUG(QStringLiteral("get state begin"));
    Json data = deviceStateToJson(body);
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // Names and addresses are kept in the device's code page; numbers, taxpayer IDs and the
    // automaton number are plain ASCII. Without the codec the bytes go as they are.
    QTextCodec* cp1251 = codepages::windows1251();
    const struct {
        quint16 tag;
        bool cp1251;
    } fields[] = {
        {tags::CompanyName, true},  {tags::CompanyInn, false}, {tags::SaleAddress, true},
        {tags::SaleLocation, true}, {tags::OfdName, true},     {tags::OfdInn, false},
        {tags::FnsSite, true},      {tags::SenderEmail, true}, {tags::AutomatNumber, false},
    };
    for (const auto& field : fields)
        parser.setJsonField(data, field.tag, field.cp1251 ? cp1251 : nullptr);
    return data;
}

} // namespace velmora::lib
