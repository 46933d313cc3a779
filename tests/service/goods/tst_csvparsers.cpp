// The goods CSV importer family: the importer a header line picks, the rows each writes
// through a table model, its signals, and the rollback of a file cut short by an error.
#include "csv.h"
#include "goods/csvparserbase.h"
#include "goodscsvtest.h"
#include "goodstest.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QSqlTableModel>
#include <QtTest>

using namespace goodstest;

namespace {

// An import's signals, in the order they came.
struct Recorder {
    // Each entry is one signal as text: "progress N", "finish N", "dberror" or "cancelled", so a
    // whole import compares as one list.
    QStringList events;

    // The lambdas capture this with no context object, so the Recorder must outlive every emission
    // of the watched parser; in import() both die at the end of the call.
    void watch(CsvParserBase* parser)
    {
        QObject::connect(parser, &CsvParserBase::progress,
                         [this](int v) { events << QStringLiteral("progress %1").arg(v); });
        QObject::connect(parser, &CsvParserBase::finish,
                         [this](int e) { events << QStringLiteral("finish %1").arg(e); });
        QObject::connect(parser, &CsvParserBase::dberror,
                         [this](const QSqlError&) { events << QStringLiteral("dberror"); });
        QObject::connect(parser, &CsvParserBase::cancelled, [this]() { events << QStringLiteral("cancelled"); });
    }
};

} // namespace

class TestCsvParsers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStore> store;
    // Set to OnManualSubmit in initTestCase, so edits stay in the model until submitted; the tests
    // also read rowCount() to see that a rolled-back import leaves no rows in the model.
    std::unique_ptr<QSqlTableModel> model;

    // Imports a whole file with the importer its header line picks.
    QStringList import(const QByteArray& data, bool stopOnError = false)
    {
        // The header is the first line that is not blank.
        QString header;
        // Blank lines before the header are skipped here as well, so the factory sees the same
        // header the importer reads; with no non-blank line the header stays empty.
        for (const QByteArray& line : data.split('\n'))
            if (!line.trimmed().isEmpty()) {
                header = QString::fromUtf8(line);
                break;
            }
        // create() returns null when no importer fits the header; that case yields the single
        // event "no importer" instead of signals.
        const QSharedPointer<CsvParserBase> parser = CsvParserBase::create(header);
        if (!parser)
            return {QStringLiteral("no importer")};
        Recorder recorder;
        recorder.watch(parser.data());
        // The 1 matches the device added in initTestCase; stopOnError chooses between skipping a
        // refused row and abandoning the file, as databaseRefusals shows.
        parser->import(QStringLiteral("goods.csv"), data, model.get(), 1, stopOnError);
        return recorder.events;
    }

private slots:
    // The store is created first so that the model is built on its database.
    void initTestCase()
    {
        store = std::make_unique<TempStore>();
        QVERIFY(addDevice(1));
        model = std::make_unique<QSqlTableModel>(nullptr, velmora::db::database());
        model->setTable(QStringLiteral("goods"));
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    }
    void cleanupTestCase()
    {
        // The model goes before the store because it holds the store's database connection.
        model.reset();
        store.reset();
    }
    void init()
    {
        // Each test function starts with an empty goods table, and select() drops rows the model
        // cached from the previous test.
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from goods")));
        QVERIFY(model->select());
    }

    // Each row gives a header, the class create() should pick, and the nine column names the
    // importer reads: the five required ones in the header's spelling, then tag, unit, excise and
    // country, empty where it reads none. For example "tag, okei" gives V3 with okei in the unit
    // slot, while unit, excise and okei together give V5, which reads okei and not unit. Names are
    // not trimmed, so " dept" fails like a missing dept.
    void factory_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("importer"); // class name, empty for none
        QTest::addColumn<QStringList>("columns");
        const QString base = QStringLiteral("name;intcode;barcode;price;dept");
        const QStringList required{"name", "intcode", "barcode", "price", "dept"};
        QTest::newRow("required only, capitals")
            << "NAME;INTCODE;BARCODE;PRICE;DEPT;country"
            << "CsvParserV1" << QStringList{"NAME", "INTCODE", "BARCODE", "PRICE", "DEPT", "", "", "", ""};
        QTest::newRow("tag") << base + ";tag;country"
                             << "CsvParserV2" << required + QStringList{"tag", "", "", ""};
        QTest::newRow("tag, unit") << base + ";tag;Unit"
                                   << "CsvParserV3" << required + QStringList{"tag", "Unit", "", ""};
        QTest::newRow("tag, okei: okei as the unit") << base + ";tag;okei"
                                                     << "CsvParserV3" << required + QStringList{"tag", "okei", "", ""};
        QTest::newRow("tag, unit, excise, country")
            << base + ";tag;unit;excise;country"
            << "CsvParserV4" << required + QStringList{"tag", "unit", "excise", ""};
        QTest::newRow("tag, unit, excise, okei")
            << base + ";tag;unit;excise;okei;country"
            << "CsvParserV5" << required + QStringList{"tag", "okei", "excise", "country"};
        QTest::newRow("tag, okei, excise, no country")
            << base + ";tag;okei;excise"
            << "CsvParserV5" << required + QStringList{"tag", "okei", "excise", ""};
        QTest::newRow("space next to a separator") << "name;intcode;barcode;price; dept"
                                                   << "" << QStringList{};
        QTest::newRow("no dept") << "name;intcode;barcode;price"
                                 << "" << QStringList{};
    }
    void factory()
    {
        QFETCH(QString, header);
        QFETCH(QString, importer);
        QFETCH(QStringList, columns);
        const QSharedPointer<CsvParserBase> parser = CsvParserBase::create(header);
        if (importer.isEmpty()) {
            QVERIFY(parser.isNull());
            return;
        }
        QVERIFY(parser);
        QCOMPARE(QString::fromLatin1(parser->metaObject()->className()), importer);
        // The shared pointer is the only owner: the importer has no QObject parent.
        QVERIFY(!parser->parent());
        QStringList got;
        for (const QByteArray& name : parser->columns())
            got << QString::fromUtf8(name);
        QCOMPARE(got, columns);
    }

    // Expected rows are storedGoods() output, fields joined by '|' in the order below; '-' marks a
    // column the importer did not write.
    void rows_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>(
            "expected"); // intcode, name, barcode, price, dept_id, goods_tag, unit, excise, country
        // Values are converted on the way: "12,5" becomes 12.5, an empty dept becomes 1 and a tag
        // of 0 is stored as 1.
        QTest::newRow("capitals import by the file's spelling")
            << QByteArray("NAME;INTCODE;BARCODE;PRICE;DEPT;TAG\nx;1;46;12,5;;0\n")
            << QStringList{"1|x|46|12.5|1|1|-|-|-"};
        QTest::newRow("V1: department 0 read as 1, item subject 1")
            << QByteArray("name;intcode;barcode;price;dept\nx;1;;1;0\n") << QStringList{"1|x||1|1|1|-|-|-"};
        // The okei "кг" wins over the unit column's "шт", the excise "0,5" becomes 0.5, and the
        // empty country is stored as 0 rather than left unwritten.
        QTest::newRow("V5: okei into unit, the unit column ignored, empty country 0")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit;excise;okei;country\nx;1;;1;2;3;шт;0,5;кг;\n")
            << QStringList{"1|x||1|2|3|кг|0.5|0"};
        QTest::newRow("V4: the country column not read")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit;excise;country\nx;1;;1;2;3;шт;1;643\n")
            << QStringList{"1|x||1|2|3|шт|1|-"};
        QTest::newRow("V3 with okei as its unit")
            << QByteArray("name;intcode;barcode;price;dept;tag;okei\nx;1;;1;2;3;л\n")
            << QStringList{"1|x||1|2|3|л|-|-"};
        QTest::newRow("V5 without a country column")
            << QByteArray("name;intcode;barcode;price;dept;tag;okei;excise\nx;1;;1;2;3;л;4\n")
            << QStringList{"1|x||1|2|3|л|4|-"};
        // Empty name, intcode and barcode stay empty strings, while the empty price and dept
        // become 0 and 1.
        QTest::newRow("empty texts stay empty texts")
            << QByteArray("name;intcode;barcode;price;dept\n;;;;\n") << QStringList{"|||0|1|1|-|-|-"};
        // A file with no data rows still finishes with error count 0 and stores nothing.
        QTest::newRow("header and blank lines only")
            << QByteArray("\n  \nname;intcode;barcode;price;dept\n\n \t\n") << QStringList{};
    }
    void rows()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, expected);
        // Fewer than 100 data lines never produce a progress signal, so a clean import emits only
        // "finish 0".
        QCOMPARE(import(data), QStringList{"finish 0"});
        QCOMPARE(
            storedGoods(QStringLiteral("intcode, name, barcode, price, dept_id, goods_tag, unit, excise, country")),
            expected);
    }

    void v1IgnoresTheTagColumn()
    {
        // Built directly rather than through create(), so the header's extra tag column reaches
        // V1, which still stores the tag 1 in place of the file's 7.
        CsvParserV1 parser("name", "intcode", "barcode", "price", "dept");
        parser.import(QStringLiteral("g.csv"), "name;intcode;barcode;price;dept;tag\nx;1;;1;1;7\n", model.get(), 1,
                      false);
        QCOMPARE(storedGoods(QStringLiteral("goods_tag")), QStringList{"1"});
    }

    void progressEvery100Lines()
    {
        QByteArray data = "name;intcode;barcode;price;dept\n";
        for (int i = 1; i <= 250; ++i)
            data += "n;" + QByteArray::number(i) + ";;1;1\n";
        QCOMPARE(import(data), (QStringList{"progress 100", "progress 200", "finish 0"}));
        QCOMPARE(storedGoods(QStringLiteral("count(*)")), QStringList{"250"});
    }

    void cancelBeforeImport()
    {
        CsvParserV1 parser("name", "intcode", "barcode", "price", "dept");
        Recorder recorder;
        recorder.watch(&parser);
        // Cancelling before import() still lets the first data row through: intcode 1 is stored,
        // row 2 is not, and the run ends with "finish 0" and no "cancelled" signal.
        parser.cancel();
        parser.import(QStringLiteral("g.csv"), "name;intcode;barcode;price;dept\na;1;;1;1\nb;2;;1;1\n", model.get(), 1,
                      false);
        QCOMPARE(recorder.events, QStringList{"finish 0"});
        QCOMPARE(storedGoods(QStringLiteral("intcode")), QStringList{"1"});
    }

    void databaseRefusals()
    {
        QVERIFY(execSql(velmora::db::database(),
                        QStringLiteral("insert into goods(dev_id, intcode, name, dept_id) values (1, 'OLD', 'o', 1)")));
        // Row b repeats intcode 1, which the database refuses; the OLD row inserted above is not
        // part of the file.
        const QByteArray data = "name;intcode;barcode;price;dept\na;1;;1;1\nb;1;;1;1\nc;2;;1;1\n";
        // Without stopOnError the refused row is skipped with no dberror signal, the other rows
        // are kept, and finish carries the error count 1.
        QCOMPARE(import(data), QStringList{"finish 1"});
        QCOMPARE(storedGoods(QStringLiteral("intcode, name")), (QStringList{"1|a", "2|c", "OLD|o"}));

        // Stop on the first refusal: the whole file goes, what was stored before stays.
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from goods where intcode <> 'OLD'")));
        // select() refreshes the model after the direct delete, so its rowCount starts at the
        // single OLD row.
        QVERIFY(model->select());
        // With stopOnError the first refusal sends dberror, row a is rolled back in the database
        // and in the model, and finish still reports 1.
        QCOMPARE(import(data, true), (QStringList{"dberror", "finish 1"}));
        QCOMPARE(storedGoods(QStringLiteral("intcode")), QStringList{"OLD"});
        QCOMPARE(model->rowCount(), 1);
    }

    // Format errors leave import() as the CSV library's exceptions; the rows read before the
    // faulty line are rolled back, and no signal is sent.
    void formatErrors_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty data") << QByteArray() << "header_missing";
        // The bad price is on the second data row, so row a is already written when the error is
        // thrown and must be rolled back.
        QTest::newRow("currency sign") << QByteArray("name;intcode;barcode;price;dept\na;1;;1;1\nb;2;;12,5р;1\n")
                                       << "no_digit";
        // The header's extra x column is accepted; only the second data row, with one field more,
        // throws, again after one good row.
        QTest::newRow("one field more than the header")
            << QByteArray("name;intcode;barcode;price;dept;x\na;1;;1;1;x\nb;2;;1;1;x;y\n") << "too_many_columns";
    }
    void formatErrors()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        CsvParserV1 parser("name", "intcode", "barcode", "price", "dept");
        Recorder recorder;
        recorder.watch(&parser);
        QString caught;
        // Specific CSV errors are caught before io::error::base; any other kind is reported
        // through what(), so an unexpected type shows up in the failed comparison.
        try {
            parser.import(QStringLiteral("g.csv"), data, model.get(), 1, false);
        } catch (const io::error::header_missing&) {
            caught = QStringLiteral("header_missing");
        } catch (const io::error::no_digit&) {
            caught = QStringLiteral("no_digit");
        } catch (const io::error::too_many_columns&) {
            caught = QStringLiteral("too_many_columns");
        } catch (const io::error::base& e) {
            caught = QString::fromUtf8(e.what());
        }
        QCOMPARE(caught, error);
        QCOMPARE(recorder.events, QStringList{});
        QCOMPARE(storedGoods(QStringLiteral("intcode")), QStringList{});
        QCOMPARE(model->rowCount(), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestCsvParsers)
#include "tst_csvparsers.moc"
