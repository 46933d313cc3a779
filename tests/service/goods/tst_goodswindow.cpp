// The goods window as a user drives it: its table and actions, the database's refusals,
// the row guard, and its exchange with the fake register: the gates before it, the busy
// dialog during it and the boxes at its end.
#include "celleditors/comboboxitemdelegate.h"
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "fakemodelsgoods.h"
#include "fakemodelspaged.h"
#include "goods/goodswindow.h"
#include "goodstest.h"
#include "modal.h"
#include "settingssandbox.h"
#include "store/bommanager.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDriver>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sqlite3.h>

using namespace goodstest;

namespace {

// The serial given to the shown windows; in showsTheDevice's first row it appears in the title.
const QString Serial = QStringLiteral("00012345");

// Department names for the window's department column; with the default of 16, the combo box
// offers 16 entries that store 1 to 16.
QStringList departments(int count = 16)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Отдел %1").arg(i);
    return names;
}

// The expected texts are UTF-8 literals; this turns them into QStrings for comparison.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Owns one GoodsWindow for a test's scope and deletes it with the struct. Its finders return the
// first child of each type, so they assume one model, one view and at most one issue list.
struct Window {
    GoodsWindow* window = new GoodsWindow;

    ~Window() { delete window; }

    QSqlTableModel* model() const { return window->findChild<QSqlTableModel*>(); }
    QTableView* view() const { return window->findChild<QTableView*>(); }
    // Returns null until a check has run once, as fullCheckListsNumberedIssues asserts.
    IssueWidget* issues() const { return window->findChild<IssueWidget*>(); }
    int column(const char* name) const { return model()->fieldIndex(QString::fromLatin1(name)); }

    // Finds an action by its exact text, or returns null when none carries it.
    QAction* action(const char* text) const
    {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == QString::fromUtf8(text))
                return a;
        return nullptr;
    }
    void trigger(const char* text) const
    {
        QAction* a = action(text);
        // QVERIFY2 returns from trigger only. A missing or disabled action fails the test, but the
        // caller's remaining steps still run.
        QVERIFY2(a && a->isEnabled(), text);
        a->trigger();
    }

    // The column's values in the model's order.
    QStringList values(const char* name) const
    {
        // Reads only the rows the model has fetched; tests with many rows fetch the rest first.
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->index(r, column(name)).data(Qt::EditRole).toString();
        return out;
    }

    // A new row in the table, as the user types it.
    void addRow(const QString& intcode, const QVariant& dept = 1, const QString& name = QStringLiteral("Товар")) const
    {
        // Adding a row also submits the row added before it, which is how the tests below get a
        // row stored or refused.
        trigger("Добавить товар");
        // The added row is the model's last one.
        const int r = model()->rowCount() - 1;
        // A null code or an invalid department leaves that field unset, to provoke the table's
        // refusals.
        if (!intcode.isNull())
            model()->setData(model()->index(r, column("intcode")), intcode);
        model()->setData(model()->index(r, column("name")), name);
        if (dept.isValid())
            model()->setData(model()->index(r, column("dept_id")), dept);
    }
};

// Reads the stored goods directly from the database, ordered by internal code as text, independent
// of the window's model.
QStringList stored(qint64 devId, const char* column = "intcode")
{
    QStringList out;
    for (const QVariantList& r :
         rowsOf(velmora::db::database(), QStringLiteral("select %1 from goods where dev_id=%2 order by intcode")
                                             .arg(QLatin1String(column))
                                             .arg(devId)))
        out << r.first().toString();
    return out;
}

// Inserts one row straight into the store with a fixed price of 10. The defaults give department
// 1, goods_tag 1, no excise and no barcode.
bool addGoods(qint64 devId, const QString& intcode, const QString& name, int dept = 1, int tag = 1, double excise = 0,
              const QString& barcode = QString())
{
    // The device is there before its goods; the test's window gives it its version.
    if (!scalar(velmora::db::database(), QStringLiteral("select count(*) from device where id=%1").arg(devId)).toInt()
        && !addDevice(devId))
        return false;
    QSqlQuery q(velmora::db::database());
    q.prepare("insert into goods(dev_id, intcode, name, dept_id, goods_tag, price, excise, barcode) "
              "values (?, ?, ?, ?, ?, 10, ?, ?)");
    // A null barcode is bound as a null QVariant, so the column stays NULL rather than holding an
    // empty string.
    for (const QVariant& v :
         QVariantList{devId, intcode, name, dept, tag, excise, barcode.isNull() ? QVariant() : barcode})
        q.addBindValue(v);
    return q.exec();
}

// The number of SQL statements the store runs while f runs.
int statementsDuring(const std::function<void()>& f)
{
    // Reaches the connection's sqlite3 handle through the Qt driver. If the driver's handle is not
    // a sqlite3 pointer, -1 is returned and f never runs.
    const QVariant handle = velmora::db::database().driver()->handle();
    sqlite3* db = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
                      ? *static_cast<sqlite3* const*>(handle.constData())
                      : nullptr;
    if (!db)
        return -1;
    int count = 0;
    // Each SQLITE_TRACE_STMT event increments the counter passed as the context pointer. The
    // lambda captures nothing, so it converts to the C callback.
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* counter, void*, void*) {
            ++*static_cast<int*>(counter);
            return 0;
        },
        &count);
    f();
    // Removing the trace before returning keeps the callback from writing to count, a local, after
    // this function ends.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return count;
}

// Rows 1 to count of device 1 with internal codes and barcodes of their own, in one statement.
bool addManyGoods(int count)
{
    // Codes run from 1 to count, and each barcode is 'b' followed by the number. These barcodes
    // are unique but not valid, so every row gets a barcode issue unless a test clears them.
    return execSql(velmora::db::database(),
                   QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                  "insert into goods(dev_id, intcode, name, dept_id, goods_tag, price, barcode) "
                                  "select 1, i, 'Товар', 1, 1, 10, 'b' || i from n")
                       .arg(count));
}

// Every box shown since the last MessageBox::clear, as "title / text".
QStringList shownTexts()
{
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out << s.title + " / " + s.text;
    return out;
}

} // namespace

// One store serves all tests, made in initTestCase; settings and the fake register are made anew
// in init for each test.
class TestGoodsWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<FakeRegister> fake;

    // A stored device 1 of that version, its window shown with the fake register's address.
    std::unique_ptr<Window> open(const QString& version, const QString& serial = Serial)
    {
        // If device 1 exists, it is updated, so a test can add goods for it before open sets the
        // version; otherwise it is added.
        const QSqlDatabase db = velmora::db::database();
        if (scalar(db, "select count(*) from device where id=1").toInt()) {
            if (!execSql(db,
                         QStringLiteral("update device set version='%1', serial='%2' where id=1").arg(version, serial)))
                return nullptr;
        } else if (!addDevice(1, version, serial)) {
            return nullptr;
        }
        auto w = std::make_unique<Window>();
        // The window gets the fake register's address; unreachableDevice and rowLimitOfTheExport
        // show a window without one.
        w->window->show(1, departments(), serial, fake->address());
        return w;
    }

    // The device's information reply (goods capacity, goods in use) and its goods store.
    void installGoods(FakeGoodsStore& goodsStore, std::optional<quint16> capacity, std::optional<quint16> active = {})
    {
        // The capacity and goods count go into the fake's info reply as given, left unset when not
        // passed.
        FakeInfoModel info;
        info.goodsCount = capacity;
        info.activeGoods = active;
        info.install(*fake);
        goodsStore.install(*fake);
    }

private slots:
    void initTestCase()
    {
        // Classes are registered once, before the store is made and before any window is shown.
        BomManager::instance()->registerClasses();
        store = std::make_unique<TempStore>();
    }
    void cleanupTestCase() { store.reset(); }

    void init()
    {
        settings = std::make_unique<SettingsSandbox>();
        // Skipping the reachability ping lets the window talk to the fake; unreachableDevice and
        // rowLimitOfTheExport turn the ping back on.
        NetworkSettings::setSkipPing(true);
        // One store for all: every test starts from empty tables without triggers.
        QSqlDatabase db = velmora::db::database();
        // The wipe runs in one transaction. The triggers named refuse and keep come from the
        // import tests and would otherwise stay in the shared store.
        QVERIFY(db.transaction());
        for (const char* sql : {"drop trigger if exists refuse", "drop trigger if exists keep", "delete from goods",
                                "delete from profile", "delete from device", "delete from org"})
            QVERIFY(execSql(db, QString::fromLatin1(sql)));
        QVERIFY(db.commit());
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        // Queued answers and recorded boxes of the previous test are dropped.
        MessageBox::clear();
        FileDialog::clear();
    }
    void cleanup()
    {
        // Torn down before the checks: a failed row must not leave its register and
        // settings to the next.
        fake.reset();
        settings.reset();
        // A leftover queued answer means a box the test expected was never shown.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(FileDialog::pendingAnswers(), 0);
        MessageBox::clear();
    }

    // ---- the window and its table ----

    void showsTheDevice_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("repair");
        // Version 2.57.60 with the serial gives a titled window with the repair action; 2.60.80
        // without a serial gives the plain title and hides repair.
        QTest::newRow("record table, repair allowed") << "2.57.60" << Serial << "Номенклатура [ККТ 00012345]" << true;
        QTest::newRow("goods API, no repair") << "2.60.80"
                                              << ""
                                              << "Номенклатура" << false;
    }
    void showsTheDevice()
    {
        QFETCH(QString, version);
        QFETCH(QString, serial);
        QFETCH(QString, title);
        QFETCH(bool, repair);
        // "2" is added before "10", yet the table shows "10" first because codes sort as text.
        QVERIFY(addGoods(1, "2", "Б") && addGoods(1, "10", "А"));
        const auto w = open(version, serial);
        QCOMPARE(w->window->windowTitle(), title);
        QCOMPARE(w->action("Исправление")->isVisible(), repair);
        for (const char* a :
             {"Добавить товар", "Удалить товар", "Загрузка из ККТ", "Выгрузка в ККТ", "Удалить все", "Проверка"})
            QVERIFY2(w->action(a) && w->action(a)->isVisible() && w->action(a)->isEnabled(), a);
        QVERIFY(w->view()->isColumnHidden(w->column("dev_id")));
        QVERIFY(w->view()->isColumnHidden(w->column("unit")));
        QCOMPARE(w->model()->headerData(w->column("intcode"), Qt::Horizontal).toString(), utf8("Вн.код"));
        QCOMPARE(w->model()->headerData(w->column("goods_tag"), Qt::Horizontal).toString(), utf8("Признак"));
        // Sorted by internal code as text.
        QCOMPARE(w->values("intcode"), (QStringList{"10", "2"}));

        // Sixteen departments: sixteen entries, stored as 1 to 16.
        auto* dept = qobject_cast<ComboBoxItemDelegate*>(w->view()->itemDelegateForColumn(w->column("dept_id")));
        QVERIFY(dept);
        const QModelIndex cell = w->view()->model()->index(0, w->column("dept_id"));
        // The delegate's editor is made directly, off-screen, and owned here.
        std::unique_ptr<QWidget> editor(dept->createEditor(w->view()->viewport(), QStyleOptionViewItem(), cell));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->count(), 16);
        // Index 15, the sixteenth entry, stores department 16: each entry stores its index plus
        // one.
        box->setCurrentIndex(15);
        dept->setModelData(box, w->view()->model(), cell);
        QCOMPARE(w->model()->index(0, w->column("dept_id")).data().toInt(), 16);
    }

    void cardThatCannotBeLoaded()
    {
        // A version for which the window cannot load a configuration.
        QVERIFY(addDevice(1, "2.60.40"));
        Window w;
        // The box appears during show, so its answer must be queued before it.
        MessageBox::answerNext(QMessageBox::Ok);
        w.window->show(1, departments(), Serial, fake->address());
        QCOMPARE(shownTexts(),
                 QStringList{utf8("Загрузка конфигурации ККТ / Версия ПО ККТ 2.60.40 не поддерживается")});
        QCOMPARE(w.model()->rowCount(), 0);
        // The actions that would read or change the table are disabled.
        for (const char* a : {"Добавить товар", "Загрузка из ККТ", "Выгрузка в ККТ", "Удалить все", "Проверка"})
            QVERIFY2(!w.action(a)->isEnabled(), a);
    }

    void columnWidthsComeBack()
    {
        {
            // The width set in this window, once the window is gone, comes back in a window made
            // afterwards, which is never even shown.
            const auto w = open("3.64.120");
            w->view()->setColumnWidth(w->column("name"), 311);
        }
        Window other;
        QCOMPARE(other.view()->columnWidth(other.column("name")), 311);
    }

    // ---- edits and the database's refusals ----

    void refusedRowsKeepTheTableAsItIs_data()
    {
        QTest::addColumn<QString>("intcode");
        QTest::addColumn<QVariant>("dept");
        QTest::addColumn<QString>("message");
        // The same refusals and texts as the plain model in tst_goodstable, now shown by the
        // window in a box titled with its title.
        QTest::newRow("no internal code") << QString() << QVariant(1) << "Некорректное значение в поле Вн.код";
        QTest::newRow("no department") << "5" << QVariant() << "Не установлено обязательное поле Отдел";
        QTest::newRow("a repeated internal code") << "1" << QVariant(1) << "Ошибка БД";
    }
    void refusedRowsKeepTheTableAsItIs()
    {
        QFETCH(QString, intcode);
        QFETCH(QVariant, dept);
        QFETCH(QString, message);
        QVERIFY(addGoods(1, "1", "Хлеб"));
        const auto w = open("3.64.120");
        // The new row stays pending until the next add submits it.
        w->addRow(intcode, dept);
        QCOMPARE(w->model()->rowCount(), 2);
        MessageBox::answerNext(QMessageBox::Ok);
        // The second add submits the first row, which is refused, and adds no row: the count stays
        // 2 and the refused row stays pending.
        w->trigger("Добавить товар");
        QCOMPARE(shownTexts(), QStringList{w->window->windowTitle() + " / " + message});
        QCOMPARE(w->model()->rowCount(), 2);
        QVERIFY(w->model()->isDirty());
        // Nothing of the refused row reaches the store.
        QCOMPARE(stored(1), QStringList{"1"});
    }

    void addedRowsAreStored()
    {
        const auto w = open("3.64.120");
        w->addRow("7");
        // A new row puts the cursor on its internal code.
        QCOMPARE(w->view()->currentIndex().column(), w->column("intcode"));
        w->addRow("8");
        // Row 7 was stored when row 8 was added; row 8 is still pending.
        QCOMPARE(stored(1), QStringList{"7"});
        QVERIFY(w->window->submitPendingChanges(false));
        QCOMPARE(stored(1), (QStringList{"7", "8"}));
    }

    void closingWithARefusedRowAsks()
    {
        QVERIFY(addGoods(1, "1", "Хлеб"));
        const auto w = open("3.64.120");
        w->addRow("1");
        // Custom answer 1 is the second button, which keeps editing, so the close is refused.
        MessageBox::answerNextCustom(1); // go on editing
        QVERIFY(!w->window->close());
        QVERIFY(w->window->isVisible());
        // The box shows the database's refusal first, then asks whether to close.
        QCOMPARE(MessageBox::lastShown().text,
                 utf8("Ошибка БД\nНесохранённые изменения будут потеряны. Закрыть окно?"));
        QCOMPARE(MessageBox::lastShown().customButtons,
                 (QStringList{utf8("Отменить изменения"), utf8("Продолжить редактирование")}));
        QCOMPARE(w->model()->rowCount(), 2);

        // Answer 0 discards: the pending row is dropped and the window closes.
        MessageBox::answerNextCustom(0); // discard
        QVERIFY(w->window->close());
        QCOMPARE(w->model()->rowCount(), 1);
        QCOMPARE(stored(1), QStringList{"1"});
    }

    void closingStoresWhatTheDatabaseTakes()
    {
        const auto w = open("3.64.120");
        w->addRow("4");
        // A pending row that the database accepts is stored on close, with no box.
        QVERIFY(w->window->close());
        QCOMPARE(MessageBox::shown().size(), 0);
        QCOMPARE(stored(1), QStringList{"4"});
    }

    void removingSelectedRows_data()
    {
        QTest::addColumn<QList<int>>("selectedRows");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("current");
        // The third click lands on row 3 again, in another column: three selected cells over two
        // rows. After rows 3 and 5 go, row 2 is selected; after row 0 goes, row 0, now code 1, is
        // selected.
        QTest::newRow("rows 3 and 5") << QList<int>{3, 5, 3} << QStringList{"0", "1", "2", "4"} << 2;
        QTest::newRow("row 0") << QList<int>{0} << QStringList{"1", "2", "3", "4", "5"} << 0;
    }
    void removingSelectedRows()
    {
        QFETCH(QList<int>, selectedRows);
        QFETCH(QStringList, left);
        QFETCH(int, current);
        for (int i = 0; i < 6; ++i)
            QVERIFY(addGoods(1, QString::number(i), "x"));
        const auto w = open("3.64.120");
        // Click i goes to column 2 + i, so a repeated row still adds a distinct cell.
        QItemSelectionModel* selection = w->view()->selectionModel();
        // Clicks with the control key held: each cell becomes current and joins the selection.
        for (int i = 0; i < selectedRows.size(); ++i)
            selection->setCurrentIndex(w->view()->model()->index(selectedRows[i], 2 + i),
                                       i == 0 ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
        QCOMPARE(selection->selectedIndexes().size(), selectedRows.size());
        // Removing the selected rows asks no confirmation.
        w->trigger("Удалить товар");
        QCOMPARE(stored(1), left);
        QCOMPARE(selection->selectedRows().value(0).row(), current);
        QCOMPARE(MessageBox::shown().size(), 0);
    }

    void deletingAll()
    {
        QVERIFY(addGoods(1, "1", "a") && addGoods(1, "2", "b"));
        QVERIFY(addGoods(2, "3", "c"));
        const auto w = open("3.64.120");
        // Answering No leaves every row in place.
        MessageBox::answerNext(QMessageBox::No);
        w->trigger("Удалить все");
        QCOMPARE(w->model()->rowCount(), 2);
        MessageBox::answerNext(QMessageBox::Yes);
        w->trigger("Удалить все");
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(stored(1), QStringList());
        // Only device 1's goods are deleted; device 2 keeps its row.
        QCOMPARE(stored(2), QStringList{"3"});
        QCOMPARE(MessageBox::shown().last().text, utf8("Удалить ВСЕ записи номенклатуры для ККТ?"));
    }

    // ---- checks ----

    void fullCheckListsNumberedIssues()
    {
        // Row 1 has no name and department 0; row 2 is excisable (goods_tag 2) with an excise of
        // 5.
        QVERIFY(addGoods(1, "1", "", 0) && addGoods(1, "2", "Хлеб", 1, 2, 5));
        // fd_ext_mode 0 in the stored state leaves the excise mode off, so row 2 gets the level 2
        // warning. exciseModeComesFromTheStoredState stores 2 and gets none.
        QVERIFY(
            execSql(velmora::db::database(), "insert into profile(dev_id, state) values (1, '{\"fd_ext_mode\":0}')"));
        const auto w = open("2.60.80");
        QVERIFY(!w->issues());
        w->trigger("Проверка");
        QListWidget* list = w->issues()->list;
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        // Issues follow the rows, and within a row the rules' order: name, then department.
        QCOMPARE(texts, (QStringList{utf8("1. Наименование не задано"), utf8("1. Некорректный номер отдела"),
                                     utf8("2. Акцизный товар без акцизного режима ФН")}));
        // issueCount counts issues by level: two critical issues and one warning.
        QCOMPARE(w->issues()->issueCount(3), 2);
        QCOMPARE(w->issues()->issueCount(2), 1);

        // A click on a header sorts and numbers the issues anew.
        w->view()->horizontalHeader()->sectionClicked(w->column("name"));
        QCOMPARE(w->values("intcode"), (QStringList{"1", "2"}));
        QCOMPARE(list->item(0)->text(), utf8("1. Наименование не задано"));
        // Descending by name puts the nameless row second. After the next header click its issue
        // is renumbered 2, and the list starts with row 1's warning.
        w->view()->sortByColumn(w->column("name"), Qt::DescendingOrder);
        w->view()->horizontalHeader()->sectionClicked(w->column("name"));
        QCOMPARE(list->item(1)->text(), utf8("2. Наименование не задано"));
    }

    // Every issue leads to the row of the item it names, whatever the table's order: a row
    // added at the end and stored, an internal code edited in its cell, a sorted table whose
    // order an edit no longer follows. The file lists the rows in the table's order too.
    void issuesLeadToTheirItem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("issue");
        // In each case one issue is left, and its number is the item's place in the table as
        // shown, not in a fresh sort by code.
        QTest::newRow("a row added at the end") << "add"
                                                << "5"
                                                << "6. Наименование не задано";
        QTest::newRow("an internal code edited") << "intcode"
                                                 << "0"
                                                 << "6. Наименование не задано";
        QTest::newRow("sorted by name, then renamed") << "rename"
                                                      << "2"
                                                      << "2. Некорректный номер отдела";
    }
    void issuesLeadToTheirItem()
    {
        QFETCH(QString, change);
        QFETCH(QString, item);
        QFETCH(QString, issue);
        QTemporaryDir files;
        const QString names = QStringLiteral("АБВГД");
        int n = 0;
        // Codes 1, 2, 3, 4 and 6 are named А to Д; in the rename case code 2 gets department 0,
        // which is its only issue.
        for (const char* code : {"1", "2", "3", "4", "6"})
            QVERIFY(addGoods(1, code, names.at(n++), change == "rename" && QByteArray(code) == "2" ? 0 : 1));
        // In the intcode case, code 7 has no name and is the sixth row; its code is changed to 0
        // below.
        if (change == "intcode")
            QVERIFY(addGoods(1, "7", ""));
        const auto w = open("3.64.120");
        if (change == "add") {
            // Code 5, which a sort by code would put fifth, is added at the end with no name.
            // Saving to a file stores it, as isDirty then shows.
            w->addRow("5", 1, "");
            FileDialog::answerNext(files.filePath("stored.csv"));
            w->trigger("Сохранить в файл");
        } else if (change == "intcode") {
            // Row index 5 holds code 7. Changed to 0 and written at once, it stays in the sixth
            // row.
            QVERIFY(w->model()->setData(w->model()->index(5, w->column("intcode")), QStringLiteral("0")));
        } else {
            w->view()->sortByColumn(w->column("name"), Qt::AscendingOrder);
            // After the sort the first row is А, code 1. Renamed Я it would sort last, but it
            // stays first, so code 2 is still the second row.
            QVERIFY(w->model()->setData(w->model()->index(0, w->column("name")), QStringLiteral("Я")));
        }
        QVERIFY(!w->model()->isDirty());

        w->trigger("Проверка");
        QListWidget* list = w->issues()->list;
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), issue);
        // show moves the table's current cell to the issue's row.
        dynamic_cast<GoodsIssueItem*>(list->item(0))->show();
        QCOMPARE(w->view()->currentIndex().siblingAtColumn(w->column("intcode")).data().toString(), item);

        const QString path = files.filePath("goods.csv");
        FileDialog::answerNext(path);
        w->trigger("Сохранить в файл");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList saved;
        // Skips the header line; the second ';' field of each non-empty line is the code, compared
        // with the table's order.
        for (const QByteArray& line : file.readAll().split('\n').mid(1))
            if (!line.trimmed().isEmpty())
                saved << QString::fromUtf8(line.split(';').value(1));
        QCOMPARE(saved, w->values("intcode"));
    }

    // An edit written while the table has not loaded every row yet: each row stays in the
    // table once, and the check and the file see each once.
    void editBeforeEveryRowIsLoaded()
    {
        // 600 rows, more than the model's first fetch, as the next check confirms.
        QVERIFY(addDevice(1, "3.64.120") && addManyGoods(600));
        // Without barcodes, the only issue left is the emptied name.
        QVERIFY(execSql(velmora::db::database(), "update goods set barcode = null"));
        const auto w = open("3.64.120");
        QVERIFY(w->model()->canFetchMore());
        // Written at once while rows remain unfetched.
        QVERIFY(w->model()->setData(w->model()->index(0, w->column("name")), QString()));
        while (w->model()->canFetchMore())
            w->model()->fetchMore();
        // Fetching the rest after the write adds no second copy of the edited row.
        QCOMPARE(w->model()->rowCount(), 600);
        w->trigger("Проверка");
        QCOMPARE(w->issues()->list->count(), 1);
        QTemporaryDir files;
        FileDialog::answerNext(files.filePath("goods.csv"));
        w->trigger("Сохранить в файл");
        QFile file(files.filePath("goods.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A header plus 600 rows, each line ending in a newline.
        QCOMPARE(file.readAll().count('\n'), 601);
    }

    // The check judges a price or excise as the table shows it and the device receives it:
    // rounded half away from zero to hundredths.
    void checkJudgesTheShownValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("issue");
        // Traced through the rounding, 0.004 shows as 0.00 and passes, while 0.005 becomes 0.01, a
        // nonzero excise on goods_tag 1. -0.004 rounds to zero and -0.005 to -0.01, a negative
        // price. 42000000.004 becomes 42000000.00 and passes, while 42000000.005 becomes
        // 42000000.01, above the bound.
        QTest::newRow("excise 0.004") << "excise"
                                      << "0.004"
                                      << "";
        QTest::newRow("excise 0.005") << "excise"
                                      << "0.005"
                                      << "1. Ненулевой акциз для неакцизного товара";
        QTest::newRow("price -0.004") << "price"
                                      << "-0.004"
                                      << "";
        QTest::newRow("price -0.005") << "price"
                                      << "-0.005"
                                      << "1. Некорректная цена товара";
        QTest::newRow("price 42000000.004") << "price"
                                            << "42000000.004"
                                            << "";
        QTest::newRow("price 42000000.005") << "price"
                                            << "42000000.005"
                                            << "1. Некорректная цена товара";
    }
    void checkJudgesTheShownValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, issue);
        QVERIFY(addGoods(1, "1", "Хлеб"));
        // The value goes into the SQL unquoted, as a number.
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("update goods set %1 = %2").arg(field, value)));
        const auto w = open("3.64.120");
        w->trigger("Проверка");
        QStringList texts;
        for (int i = 0; i < w->issues()->list->count(); ++i)
            texts << w->issues()->list->item(i)->text();
        QCOMPARE(texts, issue.isEmpty() ? QStringList() : QStringList{issue});
    }

    // The full check asks the store the same few questions however many rows there are:
    // the repeated barcodes come from one grouped query, not from one query per row.
    void fullCheckIsLinear()
    {
        QVERIFY(addDevice(1, "3.64.120") && addManyGoods(20));
        const auto w = open("3.64.120");
        // The trigger runs the whole check; statementsDuring counts the statements the store runs
        // meanwhile.
        const int few = statementsDuring([&w] { w->trigger("Проверка"); });
        QVERIFY(execSql(velmora::db::database(), "delete from goods"));
        QVERIFY(addManyGoods(2000));
        // The model selects again so the window sees the 2000 new rows.
        QVERIFY(w->model()->select());
        const int many = statementsDuring([&w] { w->trigger("Проверка"); });
        // few > 0 also catches the -1 returned when the driver has no sqlite3 handle.
        QVERIFY2(few > 0 && few == many, qPrintable(QStringLiteral("%1 and %2 statements").arg(few).arg(many)));
        // The check does not load the rows into the table; its issues bring the user to them.
        QVERIFY(w->model()->canFetchMore());
        QListWidget* list = w->issues()->list;
        auto* last = dynamic_cast<GoodsIssueItem*>(list->item(list->count() - 1));
        // The last issue is on row index 1999, the 2000th row, which the model has not fetched
        // yet.
        QVERIFY(last && last->row == 1999);
        last->show();
        // show brings the model to that row and puts the cursor on its barcode cell.
        QCOMPARE(w->view()->currentIndex().row(), 1999);
        QCOMPARE(w->view()->currentIndex().column(), w->column("barcode"));
        // Repeated barcodes are still found: the invalid barcodes give rule 6 on every row,
        // rule 7 only on the two rows that share one.
        QVERIFY(
            execSql(velmora::db::database(), "update goods set barcode = '4006381333931' where intcode in ('7', '9')"));
        // Codes 7 and 9 now share a valid barcode.
        QVERIFY(w->model()->select());
        w->trigger("Проверка");
        QStringList repeated;
        for (int i = 0; i < w->issues()->list->count(); ++i)
            if (w->issues()->list->item(i)->text().endsWith(utf8("Поле Штрихкод содержит дублирующее значение")))
                repeated << w->issues()->list->item(i)->text();
        QCOMPARE(repeated.size(), 2);
    }

    void exciseModeComesFromTheStoredState()
    {
        QVERIFY(addGoods(1, "2", "Водка", 1, 2, 5));
        QVERIFY(
            execSql(velmora::db::database(), "insert into profile(dev_id, state) values (1, '{\"fd_ext_mode\":2}')"));
        const auto w = open("2.60.80");
        w->trigger("Проверка");
        // fd_ext_mode 2 turns the excise mode on, so the excisable row passes without a warning.
        QCOMPARE(w->issues()->list->count(), 0);
    }

    void rowGuardAsksBeforeTheCursorLeaves()
    {
        QVERIFY(addGoods(1, "1", "Хлеб"));
        const auto w = open("3.64.120");
        // The new row has no code.
        w->trigger("Добавить товар");
        QCOMPARE(w->model()->rowCount(), 2);
        const QModelIndex first = w->view()->model()->index(0, w->column("name"));

        MessageBox::answerNextCustom(1); // go on editing
        // Leaving the row runs the guard, whose critical box asks before the move.
        w->view()->setCurrentIndex(first);
        QCOMPARE(MessageBox::lastShown().text,
                 utf8("Внутренний код не задан\nУдалить некорретную строку или продолжить редактирование?"));
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QCOMPARE(w->model()->rowCount(), 2);
        // Keeping on editing puts the cursor back on the new row's code cell.
        QCOMPARE(w->view()->currentIndex().row(), 1);
        QCOMPARE(w->view()->currentIndex().column(), w->column("intcode"));

        MessageBox::answerNextCustom(0); // delete the row
        // Answer 0 removes the bad row, and the move goes through.
        w->view()->setCurrentIndex(first);
        QCOMPARE(w->model()->rowCount(), 1);
        // One box per attempt, two in all.
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(stored(1), QStringList{"1"});
    }

    // ---- import ----

    // The import's end in the window: the new rows re-read into the table, and the rows left
    // out counted in a warning titled after the window. Every generation's road into the table
    // is the procedure's (tst_goodsimport).
    void importShowsTheNewRowsAndTheRefusals()
    {
        QVERIFY(addGoods(1, "old", "Старый"));
        const auto w = open("3.64.120");
        // The table refuses one of the rows.
        QVERIFY(execSql(velmora::db::database(), "create trigger refuse before insert on goods when new.name = 'Брак' "
                                                 "begin select raise(abort, 'refused'); end"));
        FakeGoodsStore goodsStore;
        goodsStore.put(1, Item{"", "Хлеб", "", 1234599, 2, 4, 7, "", {}, {}, {}}.tlvs());
        goodsStore.put(2, Item{"80001", "Соль", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        goodsStore.put(3, Item{"9", "Брак", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        // The info reply has no capacity and three goods in use.
        installGoods(goodsStore, {}, 3);

        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Загрузка из ККТ");
        // The one refused row is counted in a warning titled with the window.
        QCOMPARE(shownTexts(), QStringList{w->window->windowTitle()
                                           + utf8(" / Строки с ошибками были игнорированы при импорте. (Ошибок: 1)")});
        // The old row is gone, replaced by the two accepted items, which are re-read into the
        // table.
        QCOMPARE(w->values("intcode"), (QStringList{"80001", "80002"}));
        QCOMPARE(w->values("name"), (QStringList{"Соль", "Хлеб"}));
        QCOMPARE(w->values("price"), (QStringList{"0", "123.45"}));
        QCOMPARE(w->values("goods_tag"), (QStringList{"1", "407"}));
        QCOMPARE(w->values("dept_id"), (QStringList{"1", "2"}));
        QCOMPARE(stored(1), (QStringList{"80001", "80002"}));
    }

    void importOfAnEmptyDevice()
    {
        QVERIFY(addGoods(1, "old", "Старый"));
        const auto w = open("3.64.120");
        FakeInfoModel info;
        // The device reports no goods in use.
        info.activeGoods = 0;
        info.install(*fake);
        w->trigger("Загрузка из ККТ");
        // An empty device empties the table without a box and deletes the old row from the store.
        QCOMPARE(MessageBox::shown().size(), 0);
        QCOMPARE(w->model()->rowCount(), 0);
        QCOMPARE(stored(1), QStringList());
    }

    void importKeepsTheRowsWhenTheyCannotBeDeleted()
    {
        QVERIFY(addGoods(1, "old", "Старый"));
        const auto w = open("3.64.120");
        QVERIFY(execSql(velmora::db::database(),
                        "create trigger keep before delete on goods begin select raise(abort, 'kept'); end"));
        FakeGoodsStore goodsStore;
        goodsStore.put(1, Item{"5", "Хлеб", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        installGoods(goodsStore, {}, 1);
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Загрузка из ККТ");
        // The delete is refused, so nothing is replaced, in the store or in the table.
        QCOMPARE(shownTexts(), QStringList{w->window->windowTitle() + utf8(" / Ошибка удаления номенклатуры")});
        QCOMPARE(stored(1), QStringList{"old"});
        QCOMPARE(w->values("intcode"), QStringList{"old"});
    }

    void failedImportChangesNothing()
    {
        QVERIFY(addGoods(1, "old", "Старый"));
        const auto w = open("2.57.60");
        // Every request of kind 10 gets status 2, and the import box reports a failed operation.
        fake->setHandler(10, [](const FakeRequest&) { return FakeReply::withStatus(2); });
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Загрузка из ККТ");
        QCOMPARE(shownTexts(), QStringList{utf8("Загрузка номенклатуры из ККТ / Ошибка выполнения операции")});
        QCOMPARE(stored(1), QStringList{"old"});
    }

    // The exchange runs under the busy dialog: its label follows the connection, its bar the
    // pages read; Cancel or Escape stops the exchange with the warning "Операция прервана" and
    // the local table stays as it was.
    void cancelledImportChangesNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("cancel button") << false;
        QTest::newRow("escape key") << true;
    }
    void cancelledImportChangesNothing()
    {
        QFETCH(bool, byEscape);
        QVERIFY(addGoods(1, "old", "Старый"));
        const auto w = open("2.57.60");
        // A 2.57.60 configuration, used to build the three records as that device stores them.
        const auto cfg = config(2, 57, 60);
        auto table = std::make_shared<FakePagedTable>(recordBytes<DevGoods57>(*cfg, {1, "1", "Хлеб"})
                                                          + recordBytes<DevGoods57>(*cfg, {2, "2", "Соль"})
                                                          + recordBytes<DevGoods57>(*cfg, {3, "3", "Мыло"}),
                                                      DevGoods::RecordSize);
        // The first page comes, the next one never does.
        fake->setHandler(10, [table](const FakeRequest& request) {
            // A request with field 11 at 0 gets the table's answer; any other gets no reply, so
            // the exchange waits until it is cancelled.
            return request.uintValue(11) == 0 ? table->handle(request) : FakeReply::make(FakeReply::Silent);
        });
        bool seen = false;
        // Runs when the busy dialog shows, inside the exchange. QTRY_COMPARE waits for the label
        // and the bar's maximum to settle.
        testmodal::whenShown<ProgressDialog>([&seen, byEscape](ProgressDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QString());
            QTRY_COMPARE(dialog->labelText(), utf8("Обмен данными..."));
            QTRY_COMPARE(dialog->maximum(), 3);
            // One step is done, from the only answered request.
            QCOMPARE(dialog->value(), 1);
            QAbstractButton* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            // seen proves the dialog appeared; without it, the checks in this callback would never
            // have run.
            seen = true;
            if (byEscape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                cancel->click();
        });
        // Queued for the warning that follows the cancel.
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Загрузка из ККТ");
        QVERIFY(seen);
        QCOMPARE(shownTexts(), QStringList{utf8("Загрузка номенклатуры из ККТ / Операция прервана")});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(stored(1), QStringList{"old"});
        QCOMPARE(w->values("intcode"), QStringList{"old"});
    }

    void unreachableDevice_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("import") << "Загрузка из ККТ"
                                << "Загрузка из ККТ";
        QTest::newRow("export") << "Выгрузка в ККТ"
                                << "Выгрузка в ККТ";
        // The repair action reports under the export's title.
        QTest::newRow("repair") << "Исправление"
                                << "Выгрузка в ККТ";
    }
    void unreachableDevice()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        // With the ping back on and no address given to the window, the device is unreachable; the
        // message shows the empty address between two spaces.
        NetworkSettings::setSkipPing(false);
        QVERIFY(addDevice(1, "2.57.60"));
        Window w;
        w.window->show(1, departments(), Serial);
        MessageBox::answerNext(QMessageBox::Ok);
        w.trigger(action.toUtf8().constData());
        QCOMPARE(shownTexts(), QStringList{title + utf8(" / ККТ по адресу  не доступен")});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        // Nothing reached the fake register.
        QCOMPARE(fake->requests().size(), 0);
    }

    // ---- export ----

    void criticalIssuesStopTheExport()
    {
        // Department 0 gives a critical issue.
        QVERIFY(addGoods(1, "1", "Хлеб", 0));
        const auto w = open("3.64.120");
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Выгрузка в ККТ");
        QCOMPARE(shownTexts(),
                 QStringList{utf8("Выгрузка номенклатуры в ККТ / Обнаружены критические ошибки. Выгрузка невозможна")});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        // The issues are listed even though the export stops.
        QCOMPARE(w->issues()->issueCount(3), 1);
        QCOMPARE(fake->requests().size(), 0);
    }

    // The export takes the rows in the order the table shows them, warnings do not stop it,
    // and its end is an information box titled after the window. What each generation sends
    // is the procedure's (tst_goodsexport).
    void exportSendsTheRowsInTheTableOrder_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("59 to 63") << "2.60.80";
        QTest::newRow("64 and above") << "3.64.120";
    }
    void exportSendsTheRowsInTheTableOrder()
    {
        QFETCH(QString, version);
        // A warning (excisable goods without the excise mode) does not stop the export.
        QVERIFY(addGoods(1, "20", "Водка", 1, 2, 5) && addGoods(1, "10", "Соль") && addGoods(1, "30", "Мыло"));
        const auto w = open(version);
        FakeGoodsStore goodsStore;
        // Room for 100 goods.
        installGoods(goodsStore, 100);
        // Sorted by name: the goods are numbered in that order.
        w->view()->sortByColumn(w->column("name"), Qt::AscendingOrder);
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Выгрузка в ККТ");
        QCOMPARE(w->issues()->issueCount(2), 1);
        QCOMPARE(shownTexts(),
                 QStringList{w->window->windowTitle() + utf8(" / Выгрузка номенклатуры успешно завершена")});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
        QStringList intcodes;
        for (const QByteArray& entry : goodsStore.entries())
            intcodes << QString::fromLatin1(fakemodels::value(entry, 40));
        // Sorted by name ascending (Водка, Мыло, Соль), the codes go out as 20, 30, 10; field 40
        // of each stored entry holds the code.
        QCOMPARE(intcodes, (QStringList{"20", "30", "10"}));
    }

    void exportBeyondTheDeviceCapacity()
    {
        QVERIFY(addGoods(1, "1", "Хлеб"));
        const auto w = open("2.57.60");
        FakeInfoModel info;
        info.goodsCount = 3; // one row takes four records
        info.pageSize = 256;
        info.install(*fake);
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Выгрузка в ККТ");
        // One row does not fit the capacity, which ends in the generic operation error.
        QCOMPARE(shownTexts(), QStringList{utf8("Выгрузка номенклатуры в ККТ / Ошибка выполнения операции")});
    }

    // The export numbers the goods 16-bit: one row more than the device's numbering holds is
    // refused before anything is built or sent; at the limit the export goes on to the device
    // check. The window's checks pass such tables and it shows the procedure's refusal.
    void rowLimitOfTheExport_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown");
        const QString unreachable = utf8("Выгрузка в ККТ / ККТ по адресу  не доступен");
        const QString tooMany = utf8("Выгрузка номенклатуры в ККТ / Слишком много товаров для ККТ (не более %1)");
        // At 65532 rows for the record table, or 65535 for the goods API, the export passes its
        // own limit and reaches the device check, where the missing address stops it. One row more
        // gives the limit refusal, with the bound in its text.
        QTest::newRow("record table at the limit") << "2.57.60" << 65532 << unreachable;
        QTest::newRow("record table beyond") << "2.57.60" << 65533 << tooMany.arg(65532);
        QTest::newRow("goods API at the limit") << "3.64.120" << 65535 << unreachable;
        QTest::newRow("goods API beyond") << "3.64.120" << 65536 << tooMany.arg(65535);
    }
    void rowLimitOfTheExport()
    {
        QFETCH(QString, version);
        QFETCH(int, rows);
        QFETCH(QString, shown);
        NetworkSettings::setSkipPing(false);
        QVERIFY(addDevice(1, version) && addManyGoods(rows));
        // Barcodes are cleared so the checks find no critical issue, as issueCount(3) confirms.
        QVERIFY(execSql(velmora::db::database(), "update goods set barcode = null"));
        Window w;
        w.window->show(1, departments(), Serial);
        MessageBox::answerNext(QMessageBox::Ok);
        w.trigger("Выгрузка в ККТ");
        QCOMPARE(shownTexts(), QStringList{shown});
        QCOMPARE(w.issues()->issueCount(3), 0);
        // Neither case sends anything.
        QCOMPARE(fake->requests().size(), 0);
    }

    // A name whose device text no goods item can carry (65,536 bytes or more) is a critical
    // issue: nothing is sent, instead of the item going out without its name.
    void exportRefusesANameTooLongForTheDevice()
    {
        // The first row's name is 65536 copies of one letter; the second row is sound.
        QVERIFY(addGoods(1, "1", QString(65536, QChar(0x0416))) && addGoods(1, "2", "Соль"));
        const auto w = open("3.64.120");
        FakeGoodsStore goodsStore;
        installGoods(goodsStore, 100);
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Выгрузка в ККТ");
        QCOMPARE(shownTexts(),
                 QStringList{utf8("Выгрузка номенклатуры в ККТ / Обнаружены критические ошибки. Выгрузка невозможна")});
        QCOMPARE(w->issues()->list->item(0)->text(), utf8("1. Наименование слишком длинное"));
        QCOMPARE(w->issues()->issueCount(3), 1);
        QCOMPARE(fake->requests().size(), 0);
        // The goods store received no entry.
        QVERIFY(goodsStore.entries().isEmpty());
    }

    void repairReportsItsEnd()
    {
        const auto w = open("2.57.60");
        // One queued reply to a request of kind 10, with a u16 field 11 of 0 and a 1024-byte item
        // 12; the repair then reports success.
        fake->enqueue(10, FakeReply::ok(faketlv::u16(11, 0) + faketlv::item(12, QByteArray(1024, 'g'))));
        MessageBox::answerNext(QMessageBox::Ok);
        w->trigger("Исправление");
        QCOMPARE(MessageBox::lastShown().text, utf8("Выгрузка номенклатуры успешно завершена"));
        // Exactly one request of kind 9 reached the fake during the repair.
        QCOMPARE(fake->requests(9).size(), 1);
    }
};

VELMORA_TEST_GUI_MAIN(TestGoodsWindow)
#include "tst_goodswindow.moc"
