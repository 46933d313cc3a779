// Every query's reply machine fed a device-chosen sequence of replies (status, body, or
// bytes that are no frame at all) without a socket: no reply may read outside its buffers,
// loop without asking for a further reply, or crash.
#include "core/packet.h"
#include "core/tlv.h"
#include "net/netqueryapideletegoods.h"
#include "net/netqueryapiimportfiscal.h"
#include "net/netqueryapiimportreg.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryapiwritegoods.h"
#include "net/netqueryclosearchive.h"
#include "net/netquerycloseshift.h"
#include "net/netqueryconfirmationstate.h"
#include "net/netqueryconfirmnotification.h"
#include "net/netqueryeditregistration.h"
#include "net/netqueryfixzgoods.h"
#include "net/netquerygetfdstate.h"
#include "net/netquerygetinfo.h"
#include "net/netquerygetstate.h"
#include "net/netqueryimportnotification.h"
#include "net/netquerynotificationstate.h"
#include "net/netqueryreadconfig.h"
#include "net/netqueryreaddocument.h"
#include "net/netqueryreadgoods.h"
#include "net/netqueryreadlogo.h"
#include "net/netqueryreadpages.h"
#include "net/netqueryreadshift.h"
#include "net/netqueryreadshiftdocuments.h"
#include "net/netqueryregistration.h"
#include "net/netqueryreset.h"
#include "net/netquerysetdatetime.h"
#include "net/netqueryupdate.h"
#include "net/netqueryupdateboot.h"
#include "net/netquerywriteconfig.h"
#include "net/netquerywritegoods.h"
#include "net/netquerywritelogo.h"

#include <functional>
#include <memory>

namespace {

// An interface that hides the query type, so one loop can feed replies to any Probe through a
// unique_ptr.
class Feeder
{
public:
    virtual ~Feeder() = default;
    virtual void feed(const QByteArray& frame) = 0;
    virtual bool ended() const = 0;
};

// Hands a frame to the query's reply machine as the base does for a whole reply.
template <typename Query>
class Probe : public Query, public Feeder
{
public:
    // Extra arguments go to the query's own constructor. setup then gives it a fixed loopback
    // host, port 1, serial "0001" and the caller's input. prepare runs before the first feed, so
    // the reply machine starts from its initial state.
    template <typename... Args>
    explicit Probe(const QByteArray& input, Args... args) : Query(args...)
    {
        this->setup(QStringLiteral("127.0.0.1"), 1, QStringLiteral("0001"), input);
        this->prepare();
    }
    // The buffer is replaced rather than appended to, so each feed is exactly one reply, whatever
    // bytes it holds.
    void feed(const QByteArray& frame) override
    {
        this->buffer = frame;
        this->process();
    }
    bool ended() const override { return this->isEnded(); }
};

// kind % 31 covers cases 0 to 29 plus the default, which is the thirty-first query. items cuts the
// input into 8-byte pieces and drops any remainder: a 20-byte input gives two items, and the last
// 4 bytes are unused.
std::unique_ptr<Feeder> makeQuery(int kind, const QByteArray& input)
{
    QList<QByteArray> items;
    for (int i = 0; i < input.size() / 8; ++i)
        items << input.mid(i * 8, 8);
    switch (kind % 31) {
    case 0:
        return std::make_unique<Probe<NetQueryGetInfo>>(input);
    case 1:
        return std::make_unique<Probe<NetQueryGetState>>(input);
    case 2:
        return std::make_unique<Probe<NetQueryRegistration>>(input);
    case 3:
        return std::make_unique<Probe<NetQueryReset>>(input);
    case 4:
        return std::make_unique<Probe<NetQueryEditRegistration>>(input);
    case 5:
        return std::make_unique<Probe<NetQueryCloseShift>>(input, quint16(1), true);
    case 6:
        return std::make_unique<Probe<NetQueryCloseArchive>>(input, quint16(1), false);
    case 7:
        return std::make_unique<Probe<NetQuerySetDateTime>>(input, QDateTime::fromSecsSinceEpoch(0));
    case 8:
        return std::make_unique<Probe<NetQueryGetFdState>>(input);
    case 9:
        return std::make_unique<Probe<NetQueryReadGoods>>(input);
    case 10:
        return std::make_unique<Probe<NetQueryReadShift>>(input);
    case 11:
        return std::make_unique<Probe<NetQueryReadLogo>>(input);
    case 12:
        return std::make_unique<Probe<NetQueryReadConfig>>(input);
    case 13:
        // The record count follows the input size: 300 bytes give 2.
        return std::make_unique<Probe<NetQueryWriteGoods>>(input, quint16(input.size() / 128));
    case 14:
        return std::make_unique<Probe<NetQueryWriteLogo>>(input);
    case 15:
        return std::make_unique<Probe<NetQueryWriteConfig>>(input);
    case 16:
        return std::make_unique<Probe<NetQueryFixZGoods>>(input);
    case 17:
        return std::make_unique<Probe<NetQueryUpdate>>(input);
    case 18:
        return std::make_unique<Probe<NetQueryUpdateBoot>>(input);
    case 19:
        // Pages are asked from 0 up to the input size.
        return std::make_unique<Probe<NetQueryReadPages>>(input, quint16(0), quint16(input.size()));
    case 20:
        // The second argument stays in 0 to 6.
        return std::make_unique<Probe<NetQueryApiReadGoods>>(input, quint16(1), quint16(input.size() % 7));
    case 21:
        return std::make_unique<Probe<NetQueryApiWriteGoods>>(input, items, true);
    case 22:
        return std::make_unique<Probe<NetQueryApiDeleteGoods>>(input, quint16(1), quint16(0));
    case 23:
        return std::make_unique<Probe<NetQueryApiImportFiscal>>(input, 5);
    case 24:
        return std::make_unique<Probe<NetQueryReadDocument>>(input, quint32(16), quint32(0));
    case 25:
        return std::make_unique<Probe<NetQueryApiImportReg>>(input, 1);
    case 26:
        return std::make_unique<Probe<NetQueryNotificationState>>(input, quint8(1));
    case 27:
        return std::make_unique<Probe<NetQueryConfirmationState>>(input);
    case 28:
        return std::make_unique<Probe<NetQueryImportNotification>>(input, quint8(0));
    case 29:
        return std::make_unique<Probe<NetQueryConfirmNotification>>(input, 7, quint16(0x1234));
    default:
        return std::make_unique<Probe<NetQueryReadShiftDocuments>>(input, quint16(1), quint32(900), quint32(100));
    }
}

// A reply frame around a status and a body, as the device would send it.
QByteArray replyFrame(quint16 status, const QByteArray& body)
{
    QByteArray area;
    tlv::appendUInt(area, 7, 0, 2);
    tlv::appendUInt(area, 8, status, 2);
    if (!body.isEmpty())
        tlv::append(area, 9, body);
    QByteArray frame("\xEF\xBE", 2);
    // The length field is the area size plus four, matching the four CRC bytes appended below. It
    // is written low byte first: an area of 20 bytes gives 24, sent as 0x18, 0x00.
    const int length = area.size() + 4;
    frame.append(char(length & 0xFF));
    frame.append(char((length >> 8) & 0xFF));
    frame += area;
    // The CRC covers the two leading bytes, the length and the area, and is appended low byte
    // first.
    const quint32 crc = crc32(frame.constData(), frame.size());
    for (int i = 0; i < 4; ++i)
        frame.append(char((crc >> (8 * i)) & 0xFF));
    return frame;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // Bytes 0 to 2 choose the query, the input size and the fill byte, so shorter inputs are
    // skipped.
    if (size < 3)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(bytes), int(qMin<size_t>(size, 1 << 16)));
    // The query input is the second byte times 16, all filled with the third byte: 3 gives a
    // 48-byte input.
    const int inputSize = quint8(in[1]) * 16;
    std::unique_ptr<Feeder> query = makeQuery(quint8(in[0]), QByteArray(inputSize, char(in[2])));
    // Replies: a control byte (status in the low bits, raw bytes when the top bit is set),
    // a length byte, then that many body bytes.
    int pos = 3;
    // At most 300 replies are fed. Feeding stops early once the query reports it has ended, or
    // when fewer than two bytes are left for a control byte and a length byte.
    for (int replies = 0; replies < 300 && !query->ended() && pos + 2 <= in.size(); ++replies) {
        const quint8 control = quint8(in[pos]);
        // Bit 6 multiplies the length byte by 8, so 10 becomes 80. mid clips the body to what is
        // left, and pos moves by the bytes actually taken, so the loop always advances.
        const int length = quint8(in[pos + 1]) * (control & 0x40 ? 8 : 1);
        const QByteArray body = in.mid(pos + 2, length);
        pos += 2 + body.size();
        // With bit 7 set, the body goes in as raw bytes with no frame. Otherwise the low three
        // bits give a status from 0 to 7 inside a valid frame.
        query->feed(control & 0x80 ? body : replyFrame(control & 0x07, body));
    }
    return 0;
}
