// The local goods table: replacing a device's rows in one transaction, the texts of the
// table's real refusals, and reading a table model whole.
#include "goods/goodstablemodel.h"
#include "goodsexchange/goodstable.h"
#include "goodstest.h"
#include "testenv.h"

#include <QSqlTableModel>
#include <QtTest>

using namespace goods;
using namespace goodstest;

namespace {

// A row with only code, name and department; the name is built from the code, so rows differ by
// code alone.
GoodsRow row(const QString& intcode, int dept = 1)
{
    GoodsRow r;
    r.intcode = intcode;
    r.name = QStringLiteral("Товар ") + intcode;
    r.deptId = dept;
    return r;
}

// Codes of one device in rowid order, i.e. the order of insertion, against which
// replaceDeviceGoods' order is checked.
QStringList codesOf(qint64 devId)
{
    QStringList codes;
    for (const QVariantList& r :
         rowsOf(velmora::db::database(),
                QStringLiteral("select intcode from goods where dev_id=%1 order by rowid").arg(devId)))
        codes << r.first().toString();
    return codes;
}

} // namespace

// init builds a new store for every test, so a trigger or a closed connection left by one test is
// gone for the next.
class TestGoodsTable : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStore> store;

private slots:
    void init()
    {
        store = std::make_unique<TempStore>();
        QVERIFY(addDevice(1) && addDevice(2));
        // Device 1 starts with a and b, device 2 with c; each test shows which of them survive.
        QVERIFY(execSql(velmora::db::database(),
                        "insert into goods(dev_id, intcode, dept_id) values (1, 'a', 1), (1, 'b', 1), (2, 'c', 1)"));
    }
    void cleanup() { store.reset(); }

    void refusedRowsAreCountedAndTheRestStored()
    {
        // The second "1" repeats a code and "" has none; these are the two refused rows, and the
        // other three keep their order.
        const ReplaceResult result =
            replaceDeviceGoods(1, Generation::ApiUnitCode, {row("1"), row("2"), row("1"), row(""), row("3")});
        QCOMPARE(result.status, ReplaceResult::Done);
        QCOMPARE(result.refused, 2);
        // The old rows a and b of device 1 are replaced, not merged with the new ones.
        QCOMPARE(codesOf(1), (QStringList{"1", "2", "3"}));
        // Only the named device's rows are touched.
        QCOMPARE(codesOf(2), QStringList{"c"});
        // rollback() fails when no transaction is open, so false here shows that
        // replaceDeviceGoods closed its transaction.
        QVERIFY(!velmora::db::database().rollback()); // nothing left open
    }

    void failedDeleteKeepsTheOldRows()
    {
        // A trigger that aborts every delete on goods makes the replacement fail at its delete
        // step.
        QVERIFY(execSql(velmora::db::database(),
                        "create trigger keep before delete on goods begin select raise(abort, 'kept'); end"));
        const ReplaceResult result = replaceDeviceGoods(1, Generation::RecordTable, {row("1")});
        QCOMPARE(result.status, ReplaceResult::DeleteFailed);
        // The old rows stay, and nothing from the new list is stored.
        QCOMPARE(codesOf(1), (QStringList{"a", "b"}));
        // Even after the failed delete, no transaction is left open.
        QVERIFY(!velmora::db::database().rollback());
    }

    void noConnectionChangesNothing()
    {
        // With the connection closed, replaceDeviceGoods reports DatabaseFailed.
        velmora::db::close();
        const ReplaceResult result = replaceDeviceGoods(1, Generation::RecordTable, {row("1")});
        QCOMPARE(result.status, ReplaceResult::DatabaseFailed);
    }

    // The window's model refuses rows exactly as the table does; the texts come from those
    // real refusals.
    void refusalTexts_data()
    {
        QTest::addColumn<QString>("intcode");
        QTest::addColumn<QVariant>("dept");
        QTest::addColumn<QString>("text");
        // A null QString means the code is never set, so the column stays NULL.
        QTest::newRow("no internal code") << QString() << QVariant(1) << "Некорректное значение в поле Вн.код";
        QTest::newRow("no department") << "9" << QVariant() << "Не установлено обязательное поле Отдел";
        // "a" is already stored for device 1; a repeated code has no text of its own and falls to
        // the generic database error.
        QTest::newRow("a repeated internal code") << "a" << QVariant(1) << "Ошибка БД";
    }
    void refusalTexts()
    {
        QFETCH(QString, intcode);
        QFETCH(QVariant, dept);
        QFETCH(QString, text);
        QSqlTableModel model(nullptr, velmora::db::database());
        model.setTable(QStringLiteral("goods"));
        // OnFieldChange writes edits of stored rows at once, but the row inserted below stays
        // pending, as isDirty then confirms.
        model.setEditStrategy(QSqlTableModel::OnFieldChange);
        model.setFilter(QStringLiteral("dev_id=1"));
        QVERIFY(model.select());
        // A row added in the window: pending until the model is submitted.
        const int r = model.rowCount();
        QVERIFY(model.insertRows(r, 1));
        QVERIFY(model.setData(model.index(r, model.fieldIndex("dev_id")), 1));
        if (!intcode.isNull())
            QVERIFY(model.setData(model.index(r, model.fieldIndex("intcode")), intcode));
        if (dept.isValid())
            QVERIFY(model.setData(model.index(r, model.fieldIndex("dept_id")), dept));
        QVERIFY(model.isDirty());
        // submitAll fails on every data row, and dbErrorText turns the model's lastError into the
        // window's text.
        QVERIFY(!model.submitAll());
        QCOMPARE(dbErrorText(model.lastError()), text);
    }

    void otherErrorsAreDatabaseErrors()
    {
        // An empty error and an unrelated statement error both fall to the generic text.
        QCOMPARE(dbErrorText(QSqlError()), QStringLiteral("Ошибка БД"));
        QCOMPARE(dbErrorText(QSqlError("", "no such column: goods.intcode", QSqlError::StatementError, "1")),
                 QStringLiteral("Ошибка БД"));
    }

    // The goods window's model in step with its select, without pending edits, is read with
    // its own statement: the model's order, ties included, without the model loading them.
    // Once it wrote an edit it keeps where the table shows it, the model is read instead.
    void storedRowsInTheModelsOrder()
    {
        QVERIFY(execSql(velmora::db::database(), "delete from goods"));
        // Inserts 600 rows all named 'same', more than the model loads in its first fetch, as
        // canFetchMore shows below; price i / 4.0 gives row 300 a price of 75.
        QVERIFY(execSql(velmora::db::database(),
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                        "insert into goods(dev_id, intcode, name, dept_id, price, excise, goods_tag, unit_id, country) "
                        "select 1, i, 'same', 2, i / 4.0, 0.5, 407, 796, 643 from n"));
        // Sorted by name descending, 'first' comes after every 'same', so row 300 ends up last
        // while the other 599 tie.
        QVERIFY(execSql(velmora::db::database(), "update goods set name = 'first' where intcode = '300'"));
        GoodsTableModel model(nullptr, velmora::db::database());
        model.setTable(QStringLiteral("goods"));
        model.setEditStrategy(QSqlTableModel::OnFieldChange);
        model.setFilter(QStringLiteral("dev_id=1"));
        model.setSort(model.fieldIndex(QStringLiteral("name")), Qt::DescendingOrder);
        QVERIFY(model.select());
        bool stored = false;
        // stored is set when rowsOfModel read the rows with its own statement instead of through
        // the model.
        const QList<GoodsRow> rows = rowsOfModel(&model, &stored);
        QVERIFY(stored);
        // The model still has rows to fetch, so rowsOfModel did not load them into it.
        QVERIFY(model.canFetchMore());
        QCOMPARE(rows.size(), 600);
        QCOMPARE(rows.last().name, QStringLiteral("first"));
        QCOMPARE(rows.last().price, 75.0);
        QCOMPARE(rows.last().excise, 0.5);
        QCOMPARE(rows.last().goodsTag, 407u);
        QCOMPARE(rows.last().unitId, 796);
        QCOMPARE(rows.last().country, 643);
        // Columns the insert left out come back empty.
        QVERIFY(rows.last().unit.isEmpty() && rows.last().barcode.isEmpty());
        // Once the model holds every row, its order, ties included, must match the statement's row
        // by row.
        while (model.canFetchMore())
            model.fetchMore();
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(rows.at(row).intcode,
                     model.index(row, model.fieldIndex(QStringLiteral("intcode"))).data().toString());

        // The first row renamed so that the statement would sort it last: written at once,
        // it stays first in the table, and so in the rows read.
        QVERIFY(model.setData(model.index(0, model.fieldIndex(QStringLiteral("name"))), QStringLiteral("a")));
        // The edit was written at once, so nothing is pending. Yet the model keeps the row at
        // index 0, where a new descending sort would put 'a' after 'first'.
        QVERIFY(!model.isDirty());
        const QList<GoodsRow> after = rowsOfModel(&model, &stored);
        // The model's order no longer matches its select, so rowsOfModel reads the model instead.
        QVERIFY(!stored);
        QCOMPARE(after.size(), 600);
        QCOMPARE(after.first().name, QStringLiteral("a"));
        QCOMPARE(after.first().intcode, rows.first().intcode);
        // A new select puts the table and the statement in step again.
        QVERIFY(model.select());
        // After the new select, 'a' sorts last and the own statement is used again.
        QCOMPARE(rowsOfModel(&model, &stored).last().name, QStringLiteral("a"));
        QVERIFY(stored);
    }

    void modelRowsAreReadWholeWithPendingEdits()
    {
        QVERIFY(execSql(velmora::db::database(), "delete from goods"));
        // One transaction around the 600 inserts. Codes are padded to four digits so that text
        // order equals numeric order, making 0599 the first row when sorted descending.
        QVERIFY(velmora::db::database().transaction());
        for (int i = 0; i < 600; ++i)
            QVERIFY(execSql(velmora::db::database(),
                            QStringLiteral("insert into goods(dev_id, intcode, dept_id, price, goods_tag) "
                                           "values (1, '%1', 2, 1.5, 407)")
                                .arg(i, 4, 10, QLatin1Char('0'))));
        QVERIFY(velmora::db::database().commit());
        QSqlTableModel model(nullptr, velmora::db::database());
        model.setTable(QStringLiteral("goods"));
        // OnManualSubmit keeps the edit below pending instead of writing it to the store.
        model.setEditStrategy(QSqlTableModel::OnManualSubmit);
        model.setSort(model.fieldIndex(QStringLiteral("intcode")), Qt::DescendingOrder);
        QVERIFY(model.select());
        QVERIFY(model.canFetchMore());
        // Row 1 holds code 0598; its name changes only in the model.
        model.setData(model.index(1, model.fieldIndex(QStringLiteral("name"))), QStringLiteral("edited"));

        // With a pending edit and rows still unfetched, all 600 rows still come back, the pending
        // name included.
        const QList<GoodsRow> rows = rowsOfModel(&model);
        QCOMPARE(rows.size(), 600);
        QCOMPARE(rows.first().intcode, QStringLiteral("0599"));
        QCOMPARE(rows.last().intcode, QStringLiteral("0000"));
        QCOMPARE(rows[1].name, QStringLiteral("edited"));
        QCOMPARE(rows[1].deptId, 2);
        QCOMPARE(rows[1].price, 1.5);
        QCOMPARE(rows[1].goodsTag, 407u);
        QVERIFY(rows[1].barcode.isEmpty());
        // A NULL unit_id reads as 0 and a NULL barcode as an empty string.
        QCOMPARE(rows[1].unitId, 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestGoodsTable)
#include "tst_goodstable.moc"
