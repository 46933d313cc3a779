// Goods in the API form (read, write, delete), fiscal document import and the document
// memory reads (one document, a shift's documents), against the fake register's models.
#include "fakemodelsdocuments.h"
#include "fakemodelsfiscal.h"
#include "fakemodelsgoods.h"
#include "fakemodelspaged.h"
#include "net/netcontroller.h"
#include "net/netqueryapideletegoods.h"
#include "net/netqueryapiimportfiscal.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryapiwritegoods.h"
#include "net/netqueryreaddocument.h"
#include "net/netqueryreadshiftdocuments.h"
#include "querytest.h"
#include "testenv.h"

#include <QTextCodec>

// Registering these types lets them be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<quint16>)

namespace {

using IdList = QList<int>;

// Builds one goods entry as the read replies carry it: a tag-130 item wrapping the tag-129 goods
// id, followed by any extra fields.
QByteArray entry(quint16 id, const QByteArray& rest = QByteArray())
{
    return faketlv::item(130, faketlv::u16(129, id) + rest);
}

// Collects goods_id from each element of the response's "data" array, in order. A response without
// an array there, such as {"data":null}, gives an empty list.
QList<int> goodsIds(const QByteArray& response)
{
    QList<int> ids;
    const Json json = velmora::parseJson(response);
    if (json.is_object() && json["data"].is_array())
        for (const Json& item : json["data"])
            ids << item["goods_id"].get<int>();
    return ids;
}

// Builds the expected shift-read response: an array of {data: base64, type} objects. No documents
// gives an empty QByteArray rather than "[]", matching the "first of another shift" row.
QByteArray documentsJson(const QList<QPair<int, QByteArray>>& docs)
{
    if (docs.isEmpty())
        return QByteArray();
    Json array = Json::array();
    for (const auto& doc : docs)
        array.push_back(Json{{"data", doc.second.toBase64().toStdString()}, {"type", doc.first}});
    return velmora::dumpJsonBytes(array);
}

} // namespace

class TestApiQueries : public QObject
{
    Q_OBJECT

private:
    // init() makes both objects fresh for every test. cleanup() resets the controller first, so it
    // is gone before the fake register it talks to.
    std::unique_ptr<FakeRegister> fake;
    std::unique_ptr<NetController> controller;

    // An empty optional installs the info reply without that field, so the query sees no goods
    // count.
    void installInfo(std::optional<quint16> goodsCount, std::optional<quint16> activeGoods = {})
    {
        FakeInfoModel model;
        model.goodsCount = goodsCount;
        model.activeGoods = activeGoods;
        model.install(*fake);
    }

private slots:
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        // A zero from start() fails the test before any query runs.
        QVERIFY(fake->start() != 0);
        controller = std::make_unique<NetController>();
        // This serial is the one later expected on each goods, import and document request.
        controller->setDevice(fake->address(), QStringLiteral("00012345"));
    }
    void cleanup()
    {
        controller.reset();
        fake.reset();
    }

    // ---- goods read ----

    void goodsReadWalksRangesFromTheStore()
    {
        // Capacity 1000 and 7 active goods, with the store answering 3 entries per reply, force
        // three goods requests.
        installInfo(1000, 7);
        FakeGoodsStore store;
        store.perReply = 3;
        for (quint16 id = 1; id <= 7; ++id)
            store.put(id, faketlv::u64(37, id * 100));
        store.install(*fake);
        const QueryRun run = runQuery(controller->apiReadGoods(1, 0));
        QCOMPARE(run.result, 0);
        // The entries of one reply come last first.
        QCOMPARE(goodsIds(run.response), (IdList{3, 2, 1, 6, 5, 4, 7}));
        QList<QPair<int, int>> ranges;
        for (const FakeRequest& r : fake->requests(401)) {
            const QByteArray range = r.value(131);
            QCOMPARE(range.size(), 12);
            // Within the tag-131 range, offset 4 holds the start id and offset 10 the count still
            // wanted. After each reply the start moves past the highest id and the count drops by
            // the entries received: {1,7}, then {4,4}, then {7,1}.
            ranges << qMakePair(int(le16(range, 4)), int(le16(range, 10)));
            QCOMPARE(r.serial, QByteArray("00012345"));
        }
        QCOMPARE(ranges, (QList<QPair<int, int>>{{1, 7}, {4, 4}, {7, 1}}));
        // The info request (command 1) goes out without the serial, unlike the goods requests.
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        // Progress reports the entries read so far against the active goods count: 3, 6 and 7 of
        // 7.
        QCOMPARE(run.progress, (QList<QPair<int, int>>{{3, 7}, {6, 7}, {7, 7}}));
    }

    void goodsEntryFields()
    {
        // Names and units travel as Windows-1251 bytes and must come back as UTF-8 text in the
        // JSON.
        QTextCodec* cp1251 = QTextCodec::codecForName("Windows-1251");
        const QByteArray fields =
            faketlv::text(41, cp1251->fromUnicode(QStringLiteral("Хлеб"))) + faketlv::text(40, "A1")
            + faketlv::text(133, "4600000000001") + faketlv::text(134, cp1251->fromUnicode(QStringLiteral("шт")))
            + faketlv::u8(142, 0) + faketlv::u64(37, 4500) + faketlv::u64(137, 1) + faketlv::u8(36, 2)
            + faketlv::u8(118, 1) + faketlv::u8(119, 3) + faketlv::u16(143, 643) + faketlv::u8(200, 5);
        // The second, empty reply ends the walk after the single entry.
        fake->enqueue(401, FakeReply::ok(entry(12, fields)));
        fake->enqueue(401, FakeReply::ok());
        const QueryRun run = runQuery(controller->apiReadGoods(1, 0));
        QCOMPARE(run.result, 0);
        // Keys come out sorted. The tag mapping is 41 name, 40 intcode, 133 barcode, 134 unit, 142
        // unit_id, 37 price, 137 excise, 36 dept_id, 118 item_attr, 119 item_attr_ext and 143
        // country. Tag 200 has no key.
        const QString expected =
            QStringLiteral("{\"data\":[{\"barcode\":\"4600000000001\",\"country\":643,\"dept_id\":2,\"excise\":1,"
                           "\"goods_id\":12,\"intcode\":\"A1\",\"item_attr\":1,\"item_attr_ext\":3,\"name\":\"Хлеб\","
                           "\"price\":4500,\"unit\":\"шт\",\"unit_id\":0}]}");
        QCOMPARE(QString::fromUtf8(run.response), expected);
    }

    void goodsReadStopsAndSteps_data()
    {
        QTest::addColumn<quint16>("count");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<IdList>("ids");
        QTest::addColumn<IdList>("starts");
        QTest::addColumn<bool>("countTag");
        // One empty reply ends the walk with "data" null. With count 0 the range holds only the
        // start, 6 bytes instead of 12.
        QTest::newRow("no goods") << quint16(0) << QList<QByteArray>{QByteArray()} << IdList() << IdList{1} << false;
        // Asking for 5 but receiving 8 still keeps all 8 entries and sends no further request.
        QTest::newRow("more than asked for")
            << quint16(5)
            << QList<QByteArray>{entry(1) + entry(2) + entry(3) + entry(4) + entry(5) + entry(6) + entry(7) + entry(8)}
            << IdList{8, 7, 6, 5, 4, 3, 2, 1} << IdList{1} << true;
        // Ids 7, 3 and 12 move the next start to 13, one past the highest, not past the last.
        QTest::newRow("highest number moves the start")
            << quint16(0) << QList<QByteArray>{entry(7) + entry(3) + entry(12), QByteArray()} << IdList{12, 3, 7}
            << IdList{1, 13} << false;
        // The start 1 reply gives 5, so the next start is 6. The following reply gives 2, below
        // the start, so the start only steps by one to 7.
        QTest::newRow("numbers below the start") << quint16(0) << QList<QByteArray>{entry(5), entry(2), QByteArray()}
                                                 << IdList{5, 2} << IdList{1, 6, 7} << false;
        // An entry whose tag 8 is 2 is left out of the response, yet its id 4 still moves the next
        // start to 4.
        QTest::newRow("refused entries left out")
            << quint16(0) << QList<QByteArray>{entry(4, faketlv::u8(8, 2)) + entry(3, faketlv::u8(8, 0)), QByteArray()}
            << IdList{3} << IdList{1, 4} << false;
        // Id 65535 leaves no higher start, so the queued reply with id 1 is never requested.
        QTest::newRow("the last goods number ends the walk")
            << quint16(0) << QList<QByteArray>{entry(65535), entry(1)} << IdList{65535} << IdList{1} << false;
    }
    void goodsReadStopsAndSteps()
    {
        QFETCH(quint16, count);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(IdList, ids);
        QFETCH(IdList, starts);
        QFETCH(bool, countTag);
        for (const QByteArray& body : replies)
            fake->enqueue(401, FakeReply::ok(body));
        // A nonzero count adds the count field to every range, which is what countTag expects.
        const QueryRun run = runQuery(controller->apiReadGoods(1, count));
        QCOMPARE(run.result, 0);
        if (ids.isEmpty())
            QCOMPARE(run.response, QByteArray(R"({"data":null})"));
        QCOMPARE(goodsIds(run.response), ids);
        IdList sent;
        for (const FakeRequest& r : fake->requests(401)) {
            const QByteArray range = r.value(131);
            sent << int(le16(range, 4));
            QCOMPARE(range.size(), countTag ? 12 : 6);
        }
        QCOMPARE(sent, starts);
    }

    void goodsReadDropsEntriesOnFailure()
    {
        fake->enqueue(401, FakeReply::ok(entry(1)));
        fake->enqueue(401, FakeReply::withStatus(2));
        const QueryRun run = runQuery(controller->apiReadGoods(1, 0));
        // A status-2 reply on the second request gives result 3 and discards the entry already
        // read.
        QCOMPARE(run.result, 3);
        QVERIFY(run.response.isEmpty());
    }

    // ---- goods write and delete ----

    void goodsWriteGoesInBatches()
    {
        installInfo(100);
        FakeGoodsStore store;
        store.put(500, faketlv::u64(37, 1));
        store.install(*fake);
        QList<QByteArray> items;
        for (quint16 id = 1; id <= 25; ++id)
            items << faketlv::u16(129, id) + faketlv::item(41, QByteArray(90, 'n'));
        // Each item is 100 bytes, so the first batch's list of 10 takes 1040 bytes, 104 per entry
        // once each is wrapped.
        QCOMPARE(items.first().size(), 100);
        const QueryRun run = runQuery(controller->apiWriteGoods(items, true));
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        QList<int> perBatch;
        for (const FakeGoodsStore::Batch& b : store.batches())
            perBatch << b.entries;
        // Batches hold at most 10 entries: 25 items go out as 10, 10 and 5.
        QCOMPARE(perBatch, (QList<int>{10, 10, 5}));
        QCOMPARE(store.batches().value(0).listBytes, 1040);
        QCOMPARE(store.entries().size(), 25);
        // The delete flag empties the store before writing, so goods 500 is gone and only the 25
        // new entries remain.
        QVERIFY(!store.entries().contains(500));
        const QList<FakeRequest> sent = fake->requests(402);
        // In the first batch the tag-136 flag of value 1 comes before the tag-132 list. Later
        // batches carry no flag.
        QCOMPARE(sent[0].items.value(0).first, quint16(136));
        QCOMPARE(sent[0].items.value(0).second, QByteArray(1, '\1'));
        QCOMPARE(sent[0].items.value(1).first, quint16(132));
        QVERIFY(!sent[1].has(136));
        QVERIFY(!sent[2].has(136));
        QCOMPARE(sent[1].serial, QByteArray("00012345"));
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        QCOMPARE(run.progress, (QList<QPair<int, int>>{{10, 25}, {20, 25}, {25, 25}}));
    }

    void goodsWriteCases_data()
    {
        QTest::addColumn<QList<QByteArray>>("items");
        QTest::addColumn<std::optional<quint16>>("capacity");
        QTest::addColumn<bool>("deleteBefore");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("listSizes"); // the tag-132 size of each batch; -1 without
        // The listSizes column holds the tag-132 size of each batch sent, or -1 for a batch
        // without one. An empty list sends no batch and still succeeds.
        QTest::newRow("empty list") << QList<QByteArray>() << std::optional<quint16>(10) << true << 0 << QList<int>();
        // Three items over a capacity of 2 give result 3 with nothing written.
        QTest::newRow("over capacity") << QList<QByteArray>{"a", "b", "c"} << std::optional<quint16>(2) << false << 3
                                       << QList<int>();
        // Without a capacity field the limit is not checked: three 1-byte items go as one list of
        // 15 = 3 × 5.
        QTest::newRow("no capacity tag") << QList<QByteArray>{"a", "b", "c"} << std::optional<quint16>() << false << 0
                                         << QList<int>{15};
        QTest::newRow("one large entry") << QList<QByteArray>{QByteArray(2000, 'e')} << std::optional<quint16>()
                                         << false << 0 << QList<int>{2004};
        // Empty items still send one batch carrying the delete flag but no list.
        QTest::newRow("all empty, delete first")
            << QList<QByteArray>{"", "", ""} << std::optional<quint16>() << true << 0 << QList<int>{-1};
        // 1004 + 65004 bytes would not fit one length field, so the two entries go in separate
        // batches.
        QTest::newRow("a list never outgrows its length")
            << QList<QByteArray>{QByteArray(1000, 'a'), QByteArray(65000, 'b')} << std::optional<quint16>() << false
            << 0 << QList<int>{1004, 65004};
        // 65531 bytes plus the 4 wrapping bytes fill a whole request, so the write is refused with
        // result 3. Even the small first item is not sent.
        QTest::newRow("an entry beyond one request is refused")
            << QList<QByteArray>{"a", QByteArray(65531, 'b')} << std::optional<quint16>() << true << 3 << QList<int>();
    }
    void goodsWriteCases()
    {
        QFETCH(QList<QByteArray>, items);
        QFETCH(std::optional<quint16>, capacity);
        QFETCH(bool, deleteBefore);
        QFETCH(int, result);
        QFETCH(QList<int>, listSizes);
        installInfo(capacity);
        const QueryRun run = runQuery(controller->apiWriteGoods(items, deleteBefore));
        QCOMPARE(run.result, result);
        QList<int> sizes;
        const QList<FakeRequest> batches = fake->requests(402);
        for (int i = 0; i < batches.size(); ++i) {
            sizes << (batches[i].has(132) ? batches[i].value(132).size() : -1);
            // The delete flag stands in the first batch only, and only when asked for.
            QCOMPARE(batches[i].has(136), deleteBefore && i == 0);
        }
        QCOMPARE(sizes, listSizes);
        // The info request is sent exactly once in every row, including those that write nothing.
        QCOMPARE(fake->requests(1).size(), 1);
    }

    void goodsDelete_data()
    {
        QTest::addColumn<quint16>("count");
        QTest::addColumn<std::optional<quint16>>("tableSize");
        QTest::addColumn<QByteArray>("range");
        // Deleting 3 goods from id 2 removes 2, 3 and 4. A count of 0 deletes from 2 to the end,
        // whether or not the table size is known.
        QTest::newRow("given count") << quint16(3) << std::optional<quint16>(500) << hex("8100020002000500020003 00");
        QTest::newRow("whole table") << quint16(0) << std::optional<quint16>(500) << hex("810002000200050002 00f401");
        QTest::newRow("table size unknown") << quint16(0) << std::optional<quint16>() << hex("8100020002 00");
    }
    void goodsDelete()
    {
        QFETCH(quint16, count);
        QFETCH(std::optional<quint16>, tableSize);
        QFETCH(QByteArray, range);
        installInfo(tableSize);
        FakeGoodsStore store;
        for (quint16 id = 1; id <= 6; ++id)
            store.put(id, QByteArray());
        store.install(*fake);
        const QueryRun run = runQuery(controller->apiDeleteGoods(2, count));
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        const FakeRequest request = fake->requests(403).value(0);
        QCOMPARE(request.body, faketlv::item(131, range));
        QCOMPARE(request.serial, QByteArray("00012345"));
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        QCOMPARE(store.entries().keys(), count == 3 ? (QList<quint16>{1, 5, 6}) : (QList<quint16>{1}));
    }

    // ---- fiscal document import ----

    void importCopiesTheDocument_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("continuations");
        // 250 bytes in chunks of 100 take the opening request plus 2 continuations. 300 bytes fit
        // one chunk of 400, so no continuation is sent.
        QTest::newRow("three parts") << 250 << 100 << 2;
        QTest::newRow("one closing part") << 300 << 400 << 0;
    }
    void importCopiesTheDocument()
    {
        QFETCH(int, size);
        QFETCH(int, chunk);
        QFETCH(int, continuations);
        FakeFiscalQueue queue;
        queue.chunk = chunk;
        // Each byte holds its index, so a wrong order or a lost chunk shows up in the base64
        // comparison.
        QByteArray document(size, '\0');
        for (int i = 0; i < size; ++i)
            document[i] = char(i);
        queue.add(7, document);
        queue.install(*fake);
        const QueryRun run = runQuery(controller->apiImportFiscal(7));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"data":")") + document.toBase64() + "\"}");
        const FakeRequest open = fake->requests(404).value(0);
        QCOMPARE(open.body, hex("1400040007000000"));
        QCOMPARE(open.serial, QByteArray("00012345"));
        QCOMPARE(fake->requests(405).size(), continuations);
    }

    void importOfAMissingDocumentHasNoData()
    {
        FakeFiscalQueue queue;
        queue.install(*fake);
        const QueryRun run = runQuery(controller->apiImportFiscal(99));
        // An unknown document number gives result 4 and no continuation requests.
        QCOMPARE(run.result, 4);
        QCOMPARE(NetQuery::errorText(run.result), QStringLiteral("Нет данных"));
        QCOMPARE(fake->requests(405).size(), 0);
    }

    void importJoinsBodiesAndSkipsBusyOnes()
    {
        fake->enqueue(404, FakeReply::ok(QByteArray(100, 'a')));
        // The status-1 reply's body is not kept, and the same frame is sent again. The status-5
        // reply then ends the document with result 0.
        fake->enqueue(405, FakeReply::withStatus(1, "busy body"));
        fake->enqueue(405, FakeReply::ok(QByteArray(50, 'b')));
        fake->enqueue(405, FakeReply::withStatus(5));
        const QueryRun run = runQuery(controller->apiImportFiscal(1));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response,
                 QByteArray(R"({"data":")") + (QByteArray(100, 'a') + QByteArray(50, 'b')).toBase64() + "\"}");
        const QList<FakeRequest> next = fake->requests(405);
        QCOMPARE(next.size(), 3);
        QCOMPARE(next[0].frame, next[1].frame);
    }

    void importFailuresReturnNothing_data()
    {
        QTest::addColumn<bool>("endless");
        QTest::addColumn<int>("result");
        // A failing status gives result 3. A document that never ends stops with result 2 once
        // MaxDocumentBytes is passed, and both drop the bytes already read.
        QTest::newRow("status 2") << false << 3;
        QTest::newRow("a document without end") << true << 2;
    }
    void importFailuresReturnNothing()
    {
        QFETCH(bool, endless);
        QFETCH(int, result);
        fake->enqueue(404, FakeReply::ok(QByteArray(100, 'a')));
        if (endless)
            fake->setHandler(405, [](const FakeRequest&) { return FakeReply::ok(QByteArray(60000, 'x')); });
        else
            fake->enqueue(405, FakeReply::withStatus(2, "x"));
        const QueryRun run = runQuery(controller->apiImportFiscal(1));
        QCOMPARE(run.result, result);
        QVERIFY(run.response.isEmpty());
        if (endless)
            QVERIFY(fake->requests(405).size() <= NetQueryApiImportFiscal::MaxDocumentBytes / 60000 + 1);
    }

    // ---- document memory ----

    void shiftDocumentsInMemoryOrder_data()
    {
        QTest::addColumn<quint32>("first");
        QTest::addColumn<quint32>("last");
        // Each document sits at its address with type 1 + address / 100. Only the one at 300
        // belongs to shift 6; the rest belong to shift 5.
        QTest::addColumn<QList<quint32>>("addresses"); // documents returned, in order
        QTest::addColumn<QList<quint32>>("asked");     // addresses of the first pieces asked for
        // The read stops before the last address, so 300 is never asked for.
        QTest::newRow("100 to 300") << 100u << 300u << QList<quint32>{100, 200} << QList<quint32>{100, 200};
        // The document at 300 belongs to shift 6, so it is asked for but left out, and the read
        // stops there.
        QTest::newRow("runs into another shift")
            << 100u << 900u << QList<quint32>{100, 200} << QList<quint32>{100, 200, 300};
        // The memory is 1000 long: after 900 the request for 1000 returns the document at 0, and
        // the read stops before 200.
        QTest::newRow("wraps round") << 800u << 200u << QList<quint32>{800, 900, 0, 100}
                                     << QList<quint32>{800, 900, 1000, 100};
        // Stop address 0: once round the memory, back to the first document read.
        QTest::newRow("round to the first document")
            << 100u << 0u << QList<quint32>{100, 200} << QList<quint32>{100, 200, 300};
        // First and last both 0 read the single document at 0.
        QTest::newRow("from and to 0") << 0u << 0u << QList<quint32>{0} << QList<quint32>{0};
        // The first document already belongs to another shift, so the response is empty.
        QTest::newRow("first of another shift") << 300u << 600u << QList<quint32>() << QList<quint32>{300};
    }
    void shiftDocumentsInMemoryOrder()
    {
        QFETCH(quint32, first);
        QFETCH(quint32, last);
        QFETCH(QList<quint32>, addresses);
        QFETCH(QList<quint32>, asked);
        FakeDocumentMemory memory(1000, 16);
        QMap<quint32, QPair<int, QByteArray>> docs;
        for (quint32 address : {0u, 100u, 200u, 300u, 800u, 900u}) {
            const QByteArray bytes =
                FakeDocumentMemory::documentOfShift(address == 300 ? 6 : 5, 10 + int(address / 100));
            const quint16 type = quint16(1 + address / 100);
            memory.add(address, type, 100, bytes);
            docs.insert(address, qMakePair(int(type), bytes));
        }
        memory.install(*fake);
        auto* query = controller->readShiftDocuments(5, first, last);
        // wraps() is expected exactly when the first address lies above the last.
        QCOMPARE(query->wraps(), first > last);
        const QueryRun run = runQuery(query);
        QCOMPARE(run.result, 0);
        QList<QPair<int, QByteArray>> expected;
        for (quint32 address : addresses)
            expected << docs.value(address);
        QCOMPARE(run.response, documentsJson(expected));
        QList<quint32> firstPieces;
        for (const FakeDocumentMemory::Asked& a : memory.asked()) {
            // A piece at position 0 starts a document, so firstPieces lists the documents whose
            // reading began.
            if (a.position == 0)
                firstPieces << a.address;
        }
        QCOMPARE(firstPieces, asked);
        // Shift reads emit no progress signals.
        QVERIFY(run.progress.isEmpty());
    }

    void documentPiecesFollowThePosition()
    {
        // Each reply's tag 46 gives the position for the next request, 5 and then 9. The third
        // reply has none and ends the document. Address, type and size come from the first reply
        // only.
        fake->enqueue(13, FakeReply::ok(faketlv::u32(44, 4096) + faketlv::u16(47, 1) + faketlv::u16(48, 120)
                                        + faketlv::u16(46, 5) + faketlv::item(12, "abc")));
        fake->enqueue(13, FakeReply::ok(faketlv::u16(46, 9) + faketlv::item(12, "def")));
        fake->enqueue(13, FakeReply::ok(faketlv::item(12, "g")));
        const QueryRun run = runQuery(controller->readDocument(0x1000, 0x2000));
        QCOMPARE(run.result, 0);
        const QByteArray expected =
            "{\"addr\":4096,\"data\":\"" + QByteArray("abcdefg").toBase64() + "\",\"size\":120,\"type\":1}";
        QCOMPARE(run.response, expected);
        const QList<FakeRequest> sent = fake->requests(13);
        QCOMPARE(sent.size(), 3);
        // The three requests differ only in their position field: 0, then 5, then 9.
        QCOMPARE(sent[0].body, hex("2c0004000010000 02d00040000200000 2e0002000000"));
        QCOMPARE(sent[1].body, hex("2c00040000100000 2d00040000200000 2e0002000500"));
        QCOMPARE(sent[2].body, hex("2c00040000100000 2d00040000200000 2e0002000900"));
    }

    void shiftReadEndsWhenTheAddressDoesNotAdvance_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("requests");
        // Every reply names address 100. A size of 0 stops the read after one request. With size
        // 50 the second reply's address falls behind the one asked for, so the read stops after
        // two. Each reply's document is still returned.
        QTest::newRow("size 0") << faketlv::u32(44, 100) + faketlv::u16(48, 0) << 1;
        QTest::newRow("address behind the one asked for") << faketlv::u32(44, 100) + faketlv::u16(48, 50) << 2;
    }
    void shiftReadEndsWhenTheAddressDoesNotAdvance()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, requests);
        const QByteArray bytes = FakeDocumentMemory::documentOfShift(5);
        fake->setHandler(13, [=](const FakeRequest&) { return FakeReply::ok(reply + faketlv::item(12, bytes)); });
        const QueryRun run = runQuery(controller->readShiftDocuments(5, 100, 900));
        QCOMPARE(run.result, 0);
        QCOMPARE(fake->requests(13).size(), requests);
        QCOMPARE(velmora::parseJson(run.response).size(), size_t(requests));
    }

    void shiftReadKeepsWhatAReplyLeavesOut()
    {
        // Only the first reply names type and size; the later ones keep them, and a reply
        // without an address keeps the address asked for.
        const QByteArray doc = FakeDocumentMemory::documentOfShift(5);
        fake->enqueue(13, FakeReply::ok(faketlv::u32(44, 100) + faketlv::u16(47, 3) + faketlv::u16(48, 100)
                                        + faketlv::item(12, doc)));
        fake->enqueue(13, FakeReply::ok(faketlv::u32(44, 200) + faketlv::item(12, doc)));
        fake->enqueue(13, FakeReply::ok(faketlv::item(12, doc)));
        const QueryRun run = runQuery(controller->readShiftDocuments(5, 100, 400));
        QCOMPARE(run.result, 0);
        // Type 3 and size 100 from the first reply carry over to the later documents.
        QCOMPARE(run.response, documentsJson({{3, doc}, {3, doc}, {3, doc}}));
        QList<quint32> asked;
        for (const FakeRequest& r : fake->requests(13))
            asked << quint32(r.uintValue(44));
        // The second reply's address 200 gives the next ask, 300. The third reply has no address,
        // so 300 stands, and 300 + 100 reaches the last address 400.
        QCOMPARE(asked, (QList<quint32>{100, 200, 300}));
    }

    void documentWithoutEndIsCut()
    {
        // Every reply points at position 1 and never ends the document, so the read must stop at
        // MaxDocumentBytes with result 2.
        fake->setHandler(13, [](const FakeRequest&) {
            return FakeReply::ok(faketlv::u16(46, 1) + faketlv::item(12, QByteArray(60000, 'd')));
        });
        const QueryRun run = runQuery(controller->readDocument(0, 0));
        QCOMPARE(run.result, 2);
        QVERIFY(fake->requests(13).size() <= NetQueryReadDocument::MaxDocumentBytes / 60000 + 1);
    }

    void shiftReadDropsDocumentsOnFailure()
    {
        FakeDocumentMemory memory(1000, 64);
        memory.add(100, 1, 100, FakeDocumentMemory::documentOfShift(5));
        memory.install(*fake);
        fake->enqueue(13, FakeReply::ok(faketlv::u32(44, 100) + faketlv::u16(48, 100)
                                        + faketlv::item(12, FakeDocumentMemory::documentOfShift(5))));
        // A status-3 reply on the second read gives result 3 and discards the document already
        // read.
        fake->enqueue(13, FakeReply::withStatus(3));
        const QueryRun run = runQuery(controller->readShiftDocuments(5, 100, 900));
        QCOMPARE(run.result, 3);
        QVERIFY(run.response.isEmpty());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestApiQueries)
#include "tst_apiqueries.moc"
