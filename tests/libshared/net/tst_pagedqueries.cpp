// Page-wise transfers: the device-driven reads (goods, shifts, logo), the configuration read,
// the page writes (goods, logo, configuration), goods repair, firmware and boot-loader upload
// and the memory page read, against the fake register's device models.
#include "fakemodelsfirmware.h"
#include "fakemodelspaged.h"
#include "net/netcontroller.h"
#include "net/netqueryfixzgoods.h"
#include "net/netqueryreadconfig.h"
#include "net/netqueryreadgoods.h"
#include "net/netqueryreadlogo.h"
#include "net/netqueryreadpages.h"
#include "net/netqueryreadshift.h"
#include "net/netqueryupdate.h"
#include "net/netqueryupdateboot.h"
#include "net/netquerywriteconfig.h"
#include "net/netquerywritegoods.h"
#include "net/netquerywritelogo.h"
#include "querytest.h"
#include "testenv.h"

#include <functional>

using PageList = QList<QPair<int, int>>;
using QueryMaker = std::function<NetQuery*(NetController*)>;
// Lets factories and optional tag values be QTest data columns. Each factory takes the controller
// so that the query is built from the controller made in init for that row.
Q_DECLARE_METATYPE(QueryMaker)
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<quint32>)
Q_DECLARE_METATYPE(std::optional<quint16>)

namespace {

// Predictable bytes (i * 7 + seed) mod 256, so a wrong offset or a dropped page shows up in the
// comparison. For example, pattern(3) is 00 07 0e. A different seed gives a different image of the
// same size.
QByteArray pattern(int size, int seed = 0)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + seed) & 0xFF);
    return out;
}

// The body of a page request: the page number under tag 11, written with u16le after the tag and
// length bytes. The reads compare each request against it.
QByteArray pageBody(quint16 page)
{
    return hex("0b000200") + u16le(page);
}

} // namespace

class TestPagedQueries : public QObject
{
    Q_OBJECT

private:
    // A fresh fake register for each row, which the controller below is pointed at.
    std::unique_ptr<FakeRegister> fake;
    // Made in init with the fake's address and the serial "00012345"; every query in this class is
    // built from it.
    std::unique_ptr<NetController> controller;

    // Builds an information model whose page size is the only field set. An empty optional leaves
    // the tag out of the reply, which the "no tag" rows use.
    FakeInfoModel info(std::optional<quint32> pageSize)
    {
        FakeInfoModel model;
        model.pageSize = pageSize;
        return model;
    }

private slots:
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        controller = std::make_unique<NetController>();
        controller->setDevice(fake->address(), QStringLiteral("00012345"));
    }
    // Dropped in the reverse order of creation: the controller first, then the register it talks
    // to.
    void cleanup()
    {
        controller.reset();
        fake.reset();
    }

    // ---- device-driven page reads ----

    void pagedReadJoinsThePagesTheDeviceNames_data()
    {
        // Each row pairs the command a paged table is installed on with the controller call that
        // reads it.
        QTest::addColumn<quint16>("command");
        QTest::addColumn<QueryMaker>("make");
        QTest::newRow("goods") << quint16(10) << QueryMaker([](NetController* c) { return (NetQuery*)c->readGoods(); });
        QTest::newRow("shifts") << quint16(12)
                                << QueryMaker([](NetController* c) { return (NetQuery*)c->readShift(); });
        QTest::newRow("logo") << quint16(17) << QueryMaker([](NetController* c) { return (NetQuery*)c->readLogo(); });
    }
    // A 1280-byte table in pages of 300 takes five pages: four of 300 and one of 80. Progress
    // reports the next page after each step, and the last report is (0, 5) rather than (5, 5).
    void pagedReadJoinsThePagesTheDeviceNames()
    {
        QFETCH(quint16, command);
        QFETCH(QueryMaker, make);
        const QByteArray table = pattern(1280);
        FakePagedTable model(table, 300);
        model.install(*fake, command);
        const QueryRun run = runQuery(make(controller.get()));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"data":")") + table.toBase64() + "\"}");
        QCOMPARE(model.pagesAsked(), (QList<quint16>{0, 1, 2, 3, 4}));
        QCOMPARE(run.progress, (QList<QPair<int, int>>{{1, 5}, {2, 5}, {3, 5}, {4, 5}, {0, 5}}));
        const QList<FakeRequest> sent = fake->requests(command);
        // Requests are recorded in order, so request i must name page i.
        for (int i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i].body, pageBody(quint16(i)));
            QCOMPARE(sent[i].serial, QByteArray("00012345"));
        }
        // All five pages go over one connection.
        QCOMPARE(fake->connections(), 1);
    }

    // Each row scripts the goods replies in order. Tag 11 names the next page, tag 10 is what the
    // rows call the count, and tag 12 carries the data. progressPos is the position of each
    // progress report.
    void pagedReadFollowsTheReplyTags_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QList<quint16>>("pagesAsked");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("progressPos");
        // Without a next-page tag the first page is the last, and progress reports 0 once.
        QTest::newRow("no next tag") << QList<QByteArray>{faketlv::item(12, "abc")} << QList<quint16>{0}
                                     << QByteArray("abc") << QList<int>{0};
        // A next page of 0 ends the read even though a count of 3 is present.
        QTest::newRow("next 0") << QList<QByteArray>{faketlv::u16(11, 0) + faketlv::u16(10, 3)
                                                     + faketlv::item(12, "abc")}
                                << QList<quint16>{0} << QByteArray("abc") << QList<int>{0};
        // A page without data still counts. The replies name page 2, then 7 with "x", then none
        // with "yz", so the pages asked are 0, 2, 7 and the data is "xyz".
        QTest::newRow("no count, page without data")
            << QList<QByteArray>{faketlv::u16(11, 2), faketlv::u16(11, 7) + faketlv::item(12, "x"),
                                 faketlv::item(12, "yz")}
            << QList<quint16>{0, 2, 7} << QByteArray("xyz") << QList<int>{2, 7, 0};
        // A four-byte next page is reported in full (0x10003) by progress, while the page read
        // back from the request, cut to 16 bits, is 3. A one-byte next page of 5 is followed like
        // any other.
        QTest::newRow("wide and narrow next page")
            << QList<QByteArray>{faketlv::u32(11, 0x00010003) + faketlv::item(12, "a"),
                                 faketlv::u8(11, 5) + faketlv::item(12, "b"), faketlv::item(12, "c")}
            << QList<quint16>{0, 3, 5} << QByteArray("abc") << QList<int>{0x10003, 5, 0};
        // There is no check against a page named twice: page 1 is read again, and both of its data
        // parts are kept.
        QTest::newRow("a page named twice is read twice")
            << QList<QByteArray>{faketlv::u16(11, 1) + faketlv::item(12, "a"),
                                 faketlv::u16(11, 1) + faketlv::item(12, "b"), faketlv::item(12, "c")}
            << QList<quint16>{0, 1, 1} << QByteArray("abc") << QList<int>{1, 1, 0};
        // A reply with only a count ends the read with success and an empty string as the data.
        QTest::newRow("no data at all") << QList<QByteArray>{faketlv::u16(10, 1)} << QList<quint16>{0} << QByteArray()
                                        << QList<int>{0};
    }
    void pagedReadFollowsTheReplyTags()
    {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QList<quint16>, pagesAsked);
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, progressPos);
        for (const QByteArray& body : replies)
            fake->enqueue(10, FakeReply::ok(body));
        const QueryRun run = runQuery(controller->readGoods());
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"data":")") + data.toBase64() + "\"}");
        QList<quint16> asked;
        for (const FakeRequest& r : fake->requests(10))
            asked << quint16(r.uintValue(11));
        QCOMPARE(asked, pagesAsked);
        QList<int> positions;
        for (const auto& p : run.progress)
            positions << p.first;
        QCOMPARE(positions, progressPos);
    }

    // The second of two shift pages fails in a different way in each row. The first page's "first"
    // must not appear in the response.
    void pagedReadDropsEverythingOnFailure_data()
    {
        QTest::addColumn<FakeReply>("second");
        QTest::addColumn<int>("result");
        QTest::newRow("status") << FakeReply::withStatus(2) << 3;
        // A lambda called at once builds the six-times-busy reply inside the row expression.
        QTest::newRow("six busy") << [] {
            FakeReply r = FakeReply::ok();
            r.busy = 6;
            return r;
        }() << 3;
        QTest::newRow("broken frame") << FakeReply::make(FakeReply::BadCrc) << 2;
        QTest::newRow("connection closed") << FakeReply::make(FakeReply::Close) << 1;
    }
    void pagedReadDropsEverythingOnFailure()
    {
        QFETCH(FakeReply, second);
        QFETCH(int, result);
        fake->enqueue(12, FakeReply::ok(faketlv::u16(11, 1) + faketlv::item(12, "first")));
        fake->enqueue(12, second);
        const QueryRun run = runQuery(controller->readShift());
        QCOMPARE(run.result, result);
        QVERIFY(run.response.isEmpty());
    }

    // The handler names page 1 again forever, with 60000-byte pages. The read ends with a protocol
    // error on the page that takes it past MaxTotalBytes, so the request count is the number of
    // whole pages that fit plus one. The second runQuery argument raises the row's own time limit
    // for this long run.
    void pagedReadStopsAtTheByteBound()
    {
        // A device that names a further page for ever with full pages.
        const QByteArray page(60000, 'p');
        fake->setHandler(
            17, [page](const FakeRequest&) { return FakeReply::ok(faketlv::u16(11, 1) + faketlv::item(12, page)); });
        const QueryRun run = runQuery(controller->readLogo(), 60000);
        QCOMPARE(run.result, 2);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(17).size(), NetQueryPagedRead::MaxTotalBytes / page.size() + 1);
    }

    // 2000 bytes in pages of 100. The progress report with position 3 comes after pages 0 to 2,
    // and stop is called right inside it. The query is freed without finished, keeps none of the
    // three pages, and sends no fourth request, not even after a further 50 ms.
    void cancelledPagedReadKeepsNothing()
    {
        FakePagedTable model(pattern(2000), 100);
        model.install(*fake, 10);
        NetQuery* query = controller->readGoods();
        connect(query, &NetQuery::updated, query, [query](int pos) {
            if (pos == 3)
                query->stop();
        });
        const QueryRun run = runQuery(query);
        QVERIFY(run.cancelled);
        QVERIFY(run.freed);
        QCOMPARE(run.finishedCount, 0);
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(10).size(), 3);
        QTest::qWait(50);
        QCOMPARE(fake->requests(10).size(), 3);
    }

    // ---- configuration read ----

    void configurationReadCollectsInformationStateAndImage()
    {
        // The information reply gives version 0x4030 (16432) and page size 256 for hwinfo.
        fake->enqueue(1, FakeReply::ok(faketlv::u16(1, 0x4030) + faketlv::u16(22, 256)));
        // The state reply gives fd_serial and ffd_version. Tag 200 does not appear in the expected
        // text.
        fake->enqueue(6, FakeReply::ok(faketlv::text(24, "99") + faketlv::u8(124, 4) + faketlv::u8(200, 9)));
        const QByteArray image = pattern(700);
        // A 700-byte image in pages of 256 takes three image requests on command 7; progress and
        // the three relayed signals follow those pages.
        FakePagedTable model(image, 256);
        model.install(*fake, 7);
        QSignalSpy relayed(controller.get(), &NetController::updated);
        const QueryRun run = runQuery(controller->readConfig());
        QCOMPARE(run.result, 0);
        const QByteArray expected =
            "{\"config\":\"" + image.toBase64()
            + "\",\"hwinfo\":{\"page_size\":256,\"version\":16432},\"state\":{\"fd_serial\":\"99\",\"ffd_version\":4}}";
        QCOMPARE(run.response, expected);
        // The information request goes without a serial, while the state and image requests carry
        // the controller's.
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        QCOMPARE(fake->requests(6).value(0).serial, QByteArray("00012345"));
        QCOMPARE(fake->requests(7).value(0).serial, QByteArray("00012345"));
        QCOMPARE(run.progress, (QList<QPair<int, int>>{{1, 3}, {2, 3}, {0, 3}}));
        QCOMPARE(relayed.count(), 3);
        const QList<FakeRequest> all = fake->requests();
        // Five requests in all: information, state, then the three image pages.
        QCOMPARE(all.size(), 5);
        QCOMPARE(all[0].command, quint16(1));
        QCOMPARE(all[1].command, quint16(6));
        QCOMPARE(all[2].body, pageBody(0));
    }

    // Only the state reply is scripted, as two busy replies and then an empty success. Empty
    // replies still leave all three keys in the response: null for the two objects and an empty
    // string for the image.
    void configurationReadWithEmptyReplies()
    {
        FakeReply busyState = FakeReply::ok();
        busyState.busy = 2;
        fake->enqueue(6, busyState);
        const QueryRun run = runQuery(controller->readConfig());
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"config":"","hwinfo":null,"state":null})"));
        // The busy state request was repeated, not the information request.
        QCOMPARE(fake->requests(1).size(), 1);
        QCOMPARE(fake->requests(6).size(), 3);
        QCOMPARE(fake->requests(7).size(), 1);
    }

    // ---- page writes ----

    void configurationWriteSendsPagesOfFour_data()
    {
        // Writes go four pages per request. 5888 bytes in pages of 256 are 23 pages, so the writes
        // start at pages 0, 4, 8, 12, 16 and 20, and the last one carries three pages, 768 bytes.
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<quint32>("pageSize");
        QTest::addColumn<int>("pageSizeWidth");
        QTest::addColumn<QList<int>>("pageStarts");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("23 pages of 256") << 5888 << 256u << 2 << QList<int>{0, 4, 8, 12, 16, 20}
                                         << QList<int>{1024, 1024, 1024, 1024, 1024, 768};
        // With pages of 512, 5888 bytes are 11.5 pages, padded to 12, which makes three writes of
        // 2048.
        QTest::newRow("padded to pages of 512")
            << 5888 << 512u << 2 << QList<int>{0, 4, 8} << QList<int>{2048, 2048, 2048};
        // The same page size sent in a four-byte tag must give the same writes.
        QTest::newRow("page size in four bytes")
            << 5888 << 512u << 4 << QList<int>{0, 4, 8} << QList<int>{2048, 2048, 2048};
        // 100 bytes are padded up to one page of 128.
        QTest::newRow("page size in one byte") << 100 << 128u << 1 << QList<int>{0} << QList<int>{128};
        // An empty image sends no write at all and still succeeds.
        QTest::newRow("empty image") << 0 << 256u << 2 << QList<int>() << QList<int>();
    }
    void configurationWriteSendsPagesOfFour()
    {
        QFETCH(int, imageSize);
        QFETCH(quint32, pageSize);
        QFETCH(int, pageSizeWidth);
        QFETCH(QList<int>, pageStarts);
        QFETCH(QList<int>, lengths);
        FakeInfoModel model = info(pageSize);
        model.pageSizeWidth = pageSizeWidth;
        model.install(*fake);
        // The sink checks each write against the page size it is given and collects any rule it
        // sees broken in faults.
        FakePagedSink sink{int(pageSize)};
        sink.install(*fake, 8);
        const QByteArray image = pattern(imageSize);
        const QueryRun run = runQuery(controller->writeConfig(image));
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        // Unlike the goods write, the configuration write reports no progress.
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(sink.faults(), QStringList());
        const QList<FakePagedSink::Write> writes = sink.writes();
        QCOMPARE(writes.size(), pageStarts.size());
        for (int i = 0; i < writes.size(); ++i) {
            QCOMPARE(int(writes[i].page), pageStarts[i]);
            QCOMPARE(writes[i].length, lengths[i]);
            // Only the last write carries the final flag, and there it has a one-byte value;
            // earlier writes have no flag at all.
            QCOMPARE(writes[i].final, i == writes.size() - 1);
            QCOMPARE(writes[i].finalWidth, i == writes.size() - 1 ? 1 : 0);
        }
        // The expected image is padded with zeros to whole pages. For example, 5888 % 512 = 256,
        // so 256 zeros are added, giving 6144.
        QByteArray padded = image;
        if (padded.size() % int(pageSize))
            padded.append(QByteArray(int(pageSize) - padded.size() % int(pageSize), '\0'));
        QCOMPARE(sink.image(), padded);
        // The information request that supplies the page size goes without a serial.
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        for (const FakeRequest& r : fake->requests(8)) {
            QCOMPARE(r.serial, QByteArray("00012345"));
            // Page start, then the final flag where present, then the bytes.
            QCOMPARE(r.items.first().first, quint16(11));
            QCOMPARE(r.items.last().first, quint16(12));
        }
    }

    // A missing, zero or unusable page size refuses the configuration and logo writes alike.
    void writesWithoutAUsablePageSizeWriteNothing_data()
    {
        QTest::addColumn<QueryMaker>("make");
        QTest::addColumn<std::optional<quint32>>("pageSize");
        const QueryMaker config = [](NetController* c) { return (NetQuery*)c->writeConfig(QByteArray(600, 'c')); };
        const QueryMaker logo = [](NetController* c) { return (NetQuery*)c->writeLogo(QByteArray(600, 'l')); };
        QTest::newRow("config, no tag") << config << std::optional<quint32>();
        QTest::newRow("config, zero") << config << std::optional<quint32>(0);
        // Four pages of 16384 make 65536 bytes, more than one item of a single write can carry.
        QTest::newRow("config, four pages beyond one item") << config << std::optional<quint32>(16384);
        QTest::newRow("logo, no tag") << logo << std::optional<quint32>();
        QTest::newRow("logo, zero") << logo << std::optional<quint32>(0);
        QTest::newRow("logo, 65536 in four bytes") << logo << std::optional<quint32>(65536);
    }
    void writesWithoutAUsablePageSizeWriteNothing()
    {
        QFETCH(QueryMaker, make);
        QFETCH(std::optional<quint32>, pageSize);
        FakeInfoModel model = info(pageSize);
        model.pageSizeWidth = 4;
        model.install(*fake);
        const QueryRun run = runQuery(make(controller.get()));
        QCOMPARE(run.result, 3);
        // Only the information request goes out; the refusal comes before any data is written.
        QCOMPARE(fake->requests().size(), 1);
    }

    // A 300-byte logo with pages of 256 goes in one request: the page start, the final flag with a
    // one-byte value, and then 512 bytes, which is the logo followed by 212 zeros.
    void logoWriteCarriesTheOneByteFinalFlag()
    {
        info(256).install(*fake);
        const QByteArray logo = pattern(300);
        QCOMPARE(runQuery(controller->writeLogo(logo)).result, 0);
        const QList<FakeRequest> sent = fake->requests(16);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].body,
                 hex("0b0002000000") + hex("1d00010001") + hex("0c000002") + logo + QByteArray(212, '\0'));

        // 2048 bytes are eight pages, so two writes of four, and only the second is final.
        fake->clear();
        info(256).install(*fake);
        FakePagedSink sink(256);
        sink.install(*fake, 16);
        QCOMPARE(runQuery(controller->writeLogo(pattern(2048))).result, 0);
        QCOMPARE(sink.writes().size(), 2);
        QVERIFY(!sink.writes()[0].final);
        QVERIFY(sink.writes()[1].final);
        QCOMPARE(sink.faults(), QStringList());
    }

    // The second write meets two busy replies, so it is sent three times with the same frame, each
    // time naming page start 4.
    void busyDataRequestIsResentUnchanged()
    {
        info(256).install(*fake);
        FakePagedSink sink(256);
        sink.install(*fake, 16);
        fake->enqueue(16, FakeReply::ok());
        FakeReply busy = FakeReply::ok();
        busy.busy = 2;
        fake->enqueue(16, busy);
        QCOMPARE(runQuery(controller->writeLogo(pattern(2048))).result, 0);
        const QList<FakeRequest> sent = fake->requests(16);
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[1].frame, sent[2].frame);
        QCOMPARE(sent[2].frame, sent[3].frame);
        QCOMPARE(sent[3].uintValue(11), quint64(4));
    }

    // Ten records of 128 bytes with pages of 256 make five pages. A capacity below the record
    // count refuses the write before any data request; a capacity of 0 or a missing one is not
    // checked.
    void goodsWriteChecksCapacityAndReportsPages_data()
    {
        QTest::addColumn<std::optional<quint16>>("capacity");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("dataRequests");
        QTest::newRow("room for 1000") << std::optional<quint16>(1000) << 0 << 2;
        QTest::newRow("exactly full") << std::optional<quint16>(10) << 0 << 2;
        QTest::newRow("one too many") << std::optional<quint16>(9) << 3 << 0;
        QTest::newRow("capacity 0") << std::optional<quint16>(0) << 0 << 2;
        QTest::newRow("no capacity") << std::optional<quint16>() << 0 << 2;
    }
    void goodsWriteChecksCapacityAndReportsPages()
    {
        QFETCH(std::optional<quint16>, capacity);
        QFETCH(int, result);
        QFETCH(int, dataRequests);
        FakeInfoModel model = info(256);
        model.goodsCount = capacity;
        model.install(*fake);
        FakePagedSink sink(256);
        sink.install(*fake, 9);
        const QByteArray records = pattern(10 * 128);
        const QueryRun run = runQuery(controller->writeGoods(10, records));
        QCOMPARE(run.result, result);
        QCOMPARE(sink.writes().size(), dataRequests);
        if (result == 0) {
            QCOMPARE(sink.image(), records);
            // The first write carries four pages (1024 bytes) and the second one page from page 4.
            // The goods write never marks its last write as final.
            QCOMPARE(sink.writes()[0].length, 1024);
            QCOMPARE(int(sink.writes()[1].page), 4);
            QCOMPARE(sink.writes()[1].length, 256);
            QVERIFY(!sink.writes()[1].final);
            // Progress counts pages written out of five, after each write.
            QCOMPARE(run.progress, (QList<QPair<int, int>>{{4, 5}, {5, 5}}));
        }
    }

    // Without a usable page size the goods write still goes out, in parts of at most 1024 bytes,
    // and the last part is never padded.
    void goodsWriteWithoutPageSizeEnds_data()
    {
        QTest::addColumn<std::optional<quint32>>("pageSize");
        QTest::addColumn<int>("records");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("whole pages") << std::optional<quint32>() << 10 << QList<int>{1024, 256};
        // Eleven records are 1408 bytes: one part of 1024 and a tail of 384.
        QTest::newRow("short tail, not padded") << std::optional<quint32>() << 11 << QList<int>{1024, 384};
        QTest::newRow("half a page") << std::optional<quint32>(0) << 1 << QList<int>{128};
        // Page size 0 or 40000 sends the records in one short part: 128 bytes for one record, 384
        // for three.
        QTest::newRow("oversized page size") << std::optional<quint32>(40000) << 3 << QList<int>{384};
    }
    void goodsWriteWithoutPageSizeEnds()
    {
        QFETCH(std::optional<quint32>, pageSize);
        QFETCH(int, records);
        QFETCH(QList<int>, lengths);
        FakeInfoModel model = info(pageSize);
        model.pageSizeWidth = 4;
        model.install(*fake);
        const QByteArray bytes = pattern(records * 128);
        const QueryRun run = runQuery(controller->writeGoods(quint16(records), bytes));
        QCOMPARE(run.result, 0);
        QList<int> sent;
        QByteArray joined;
        for (const FakeRequest& r : fake->requests(9)) {
            sent << r.value(12).size();
            joined += r.value(12);
        }
        QCOMPARE(sent, lengths);
        // Joined, the parts must be exactly the records, with no padding bytes.
        QCOMPARE(joined, bytes);
    }

    // ---- goods repair ----

    void goodsRepairClearsTheFirstRecord()
    {
        // The repair reads goods page 0 and ignores the next page it names. It writes that page
        // back with the first 128-byte record zeroed. The status 1 reply to the write makes it
        // resend the same frame, so there are three requests in all.
        const QByteArray page = pattern(1024, 5);
        fake->enqueue(10, FakeReply::ok(faketlv::u16(11, 1) + faketlv::u16(10, 8) + faketlv::item(12, page)));
        fake->enqueue(9, FakeReply::withStatus(1));
        QCOMPARE(runQuery(controller->fixZGoods()).result, 0);
        const QList<FakeRequest> all = fake->requests();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].command, quint16(10));
        QCOMPARE(all[0].body, pageBody(0));
        QCOMPARE(all[1].command, quint16(9));
        QByteArray expected = page;
        expected.replace(0, 128, QByteArray(128, '\0'));
        QCOMPARE(all[1].body, pageBody(0) + hex("0c000004") + expected);
        QCOMPARE(all[2].frame, all[1].frame);
    }

    // Without at least one whole 128-byte record on the page, the repair fails with 3 and writes
    // nothing.
    void goodsRepairWithoutAWholeRecordWritesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no binary") << faketlv::u16(11, 0);
        QTest::newRow("127 bytes") << faketlv::item(12, QByteArray(127, 'g'));
    }
    void goodsRepairWithoutAWholeRecordWritesNothing()
    {
        QFETCH(QByteArray, body);
        fake->enqueue(10, FakeReply::ok(body));
        QCOMPARE(runQuery(controller->fixZGoods()).result, 3);
        QCOMPARE(fake->requests(9).size(), 0);
    }

    // ---- firmware and boot-loader upload ----

    void uploadSendsNumberedBlocks_data()
    {
        // Images go in blocks of 1024 with a short last block. The boot-loader upload starts with
        // command 303 instead of 301. An empty image sends no block and leaves the sink
        // incomplete.
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<bool>("boot");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("two whole blocks") << 2048 << false << QList<int>{1024, 1024};
        QTest::newRow("short last block") << 1500 << false << QList<int>{1024, 476};
        QTest::newRow("boot loader") << 1500 << true << QList<int>{1024, 476};
        QTest::newRow("empty image") << 0 << false << QList<int>();
    }
    void uploadSendsNumberedBlocks()
    {
        QFETCH(int, imageSize);
        QFETCH(bool, boot);
        QFETCH(QList<int>, lengths);
        FakeFirmwareSink sink;
        sink.install(*fake);
        const QByteArray image = pattern(imageSize, 3);
        NetQuery* query = boot ? (NetQuery*)controller->updateBoot(image) : (NetQuery*)controller->update(image);
        const QueryRun run = runQuery(query);
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(sink.faults(), QStringList());
        // The start request, 301 or 303, goes without a body.
        QCOMPARE(sink.startCommand(), quint16(boot ? 303 : 301));
        QCOMPARE(fake->requests(boot ? 303 : 301).value(0).hasBody, false);
        QCOMPARE(sink.image(), image);
        QCOMPARE(sink.complete(), !lengths.isEmpty());
        QList<int> sent;
        for (const FakeRequest& r : fake->requests(302))
            sent << r.value(12).size();
        QCOMPARE(sent, lengths);
        QList<QPair<int, int>> progress;
        // The total in each progress report is imageSize / 1024 in whole numbers. For example,
        // 1500 bytes report (1, 1) and then (2, 1).
        for (int i = 1; i <= lengths.size(); ++i)
            progress << qMakePair(i, imageSize / 1024);
        QCOMPARE(run.progress, progress);
    }

    // 5000 bytes make five blocks, the last of 904 bytes. The queued busy replies make both the
    // start request and block 3 go twice, with block 3's frame unchanged. Only the last block
    // carries the final flag, here with a two-byte value.
    void uploadBlockBytesAndResend()
    {
        const QByteArray image = pattern(5000, 9);
        fake->enqueue(302, FakeReply::ok());
        fake->enqueue(302, FakeReply::ok());
        fake->enqueue(302, FakeReply::ok());
        FakeReply busy = FakeReply::ok();
        busy.busy = 1;
        fake->enqueue(302, busy);
        fake->enqueue(301, busy);
        QCOMPARE(runQuery(controller->update(image)).result, 0);
        QCOMPARE(fake->requests(301).size(), 2);
        const QList<FakeRequest> blocks = fake->requests(302);
        QCOMPARE(blocks.size(), 6);
        QCOMPARE(blocks[3].body, hex("0b0002000300") + hex("0c000004") + image.mid(3072, 1024));
        QCOMPARE(blocks[4].frame, blocks[3].frame);
        QCOMPARE(blocks[5].body, hex("0b0002000400") + hex("1d0002000100") + hex("0c008803") + image.mid(4096));
    }

    // An image one byte over MaxImageSize fails at once with 3, and finished comes once without
    // any connection being made.
    void oversizedImageIsRefusedBeforeAnyRequest()
    {
        const QueryRun run = runQuery(controller->update(QByteArray(NetQueryUpdate::MaxImageSize + 1, 'f')));
        QCOMPARE(run.result, 3);
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(fake->connections(), 0);
    }

    // ---- memory pages ----

    void memoryPagesWalkTheRange_data()
    {
        // Pages are asked at most four per request, as (start, count) pairs.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("end");
        QTest::addColumn<std::optional<quint16>>("flash");
        QTest::addColumn<PageList>("asked");
        // Pages 0 to 10 are asked as (0, 4), (4, 4) and (8, 2).
        QTest::newRow("0 to 10") << 0 << 10 << std::optional<quint16>(4096) << PageList{{0, 4}, {4, 4}, {8, 2}};
        // With flash size 16 the range 58 to 100 ends at 64, so only (58, 4) and (62, 2) are
        // asked.
        QTest::newRow("lowered to the flash size")
            << 58 << 100 << std::optional<quint16>(16) << PageList{{58, 4}, {62, 2}};
        QTest::newRow("no flash size") << 3 << 6 << std::optional<quint16>() << PageList{{3, 3}};
        // An empty range still sends one request, for zero pages.
        QTest::newRow("empty range") << 5 << 5 << std::optional<quint16>(100) << PageList{{5, 0}};
    }
    void memoryPagesWalkTheRange()
    {
        QFETCH(int, first);
        QFETCH(int, end);
        QFETCH(std::optional<quint16>, flash);
        QFETCH(PageList, asked);
        FakeInfoModel model;
        model.flashSize = flash;
        model.serial = "5555";
        model.install(*fake);
        // The fake answers two bytes per page asked, each byte a letter picked by the start page,
        // so the expected data can be rebuilt from the requests alone.
        fake->setHandler(2, [](const FakeRequest& r) {
            return FakeReply::ok(
                faketlv::item(12, QByteArray(int(r.uintValue(10)) * 2, char('a' + r.uintValue(11) % 26))));
        });
        const QueryRun run = runQuery(controller->readPages(quint16(first), quint16(end)));
        QCOMPARE(run.result, 0);
        QList<QPair<int, int>> sent;
        QByteArray expected;
        QList<QPair<int, int>> progress;
        for (const FakeRequest& r : fake->requests(2)) {
            sent << qMakePair(int(r.uintValue(11)), int(r.uintValue(10)));
            QCOMPARE(r.serial, QByteArray("5555"));
            // Each page request body holds exactly the two values, start and count.
            QCOMPARE(r.body.size(), 12);
            expected += QByteArray(int(r.uintValue(10)) * 2, char('a' + r.uintValue(11) % 26));
        }
        QCOMPARE(sent, asked);
        QCOMPARE(run.response, QByteArray(R"({"data":")") + expected.toBase64() + "\"}");
        // The page requests carry the serial "5555" from the information reply instead of the
        // controller's. The information request itself carries none.
        QVERIFY(!fake->requests(1).value(0).hasSerial);
        const int last = asked.last().first + asked.last().second;
        // The last progress report is (pages read, pages read). For example, 58 to 64 gives (6,
        // 6).
        QCOMPARE(run.progress.last(), qMakePair(last - first, last - first));
    }

    void memoryPageRequestBody()
    {
        fake->enqueue(1, FakeReply::ok());
        QCOMPARE(runQuery(controller->readPages(8, 10)).result, 0);
        // The information reply here has no tags, so one request asks pages 8 and 9 as (8, 2).
        QCOMPARE(fake->requests(2).value(0).body, hex("0b00020008000a0002000200"));
        // Without a serial in the information reply the controller's serial stays.
        QCOMPARE(fake->requests(2).value(0).serial, QByteArray("00012345"));
    }

    void cancelledMemoryReadKeepsThePagesRead()
    {
        // Each request of four pages gets four bytes of the digit start / 4: "0000" for page 0 and
        // "1111" for page 4.
        fake->setHandler(2, [](const FakeRequest& r) {
            return FakeReply::ok(faketlv::item(12, QByteArray(4, char('0' + r.uintValue(11) / 4))));
        });
        NetQuery* query = controller->readPages(0, 40);
        // Progress reaches 8 after the second request. The stop is deferred with a zero timer, so
        // that step finishes first. Unlike the cancelled goods read, this query keeps the pages
        // read so far in its response.
        connect(query, &NetQuery::updated, query, [query](int pos) {
            if (pos == 8)
                QTimer::singleShot(0, query, &NetQuery::stop);
        });
        const QueryRun run = runQuery(query);
        QVERIFY(run.cancelled);
        QVERIFY(run.freed);
        QCOMPARE(run.finishedCount, 0);
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"data":")") + QByteArray("00001111").toBase64() + "\"}");
    }

    // A goods read of ten pages reports progress ten times, yet the controller relays none of it;
    // only the configuration read's progress reaches NetController::updated.
    void controllerRelaysProgressOnlyForTheConfigurationRead()
    {
        QSignalSpy relayed(controller.get(), &NetController::updated);
        FakePagedTable model(pattern(1000), 100);
        model.install(*fake, 10);
        const QueryRun run = runQuery(controller->readGoods());
        QCOMPARE(run.progress.size(), 10);
        QCOMPARE(relayed.count(), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPagedQueries)
#include "tst_pagedqueries.moc"
