// The goods window's file actions as a user drives them: saving the table to a CSV file,
// loading one in its place, the boxes of refused files and rows, pending edits, and the tool
// bar's icons.
#include "common/appsettings.h"
#include "goods/goodscsv.h"
#include "goods/goodstablemodel.h"
#include "goods/goodswindow.h"
#include "goodscsvtest.h"
#include "goodstest.h"
#include "settingssandbox.h"
#include "store/bommanager.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace goodstest;

namespace {

// Turns a UTF-8 source literal into a QString, so Cyrillic action texts and expected rows compare
// equal to what the window shows.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Reads the goods table straight from the database through storedGoods, one string per row with
// its columns joined by '|', as in "1|a"; it sees what was committed, not what the model still
// holds unsaved.
QStringList stored(const QString& columns = QStringLiteral("intcode, name"))
{
    return storedGoods(columns);
}

// Flattens every box the MessageBox fake recorded into "title / text", so one QCOMPARE checks both
// how many boxes appeared and what each said.
QStringList shownTexts()
{
    QStringList out;
    for (const MessageBox::Shown& s : MessageBox::shown())
        out << s.title + " / " + s.text;
    return out;
}

// True only when the file opens and every byte is written; a short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// A file that cannot be opened reads as empty, so a comparison against expected content fails
// instead of stopping the run.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's title carries the serial that init passes to show, so every box the window raises
// is expected under this title.
const QString Title = QStringLiteral("Номенклатура [ККТ 00012345]");
const QString FormatError = QStringLiteral("Ошибка при загрузке. Проверьте формат файла.");

} // namespace

class TestGoodsWindowFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<TempStore> store;
    std::unique_ptr<QTemporaryDir> dir;
    GoodsWindow* window = nullptr;

    // The model is found as the window's first QSqlTableModel child, so the tests read and edit
    // the same rows the view shows.
    QSqlTableModel* model() const { return window->findChild<QSqlTableModel*>(); }

    // Searches all of the window's actions for this exact text and triggers the first match; an
    // action that is absent or disabled fails the test instead of being silently skipped.
    void trigger(const char* text)
    {
        for (QAction* a : window->findChildren<QAction*>())
            if (a->text() == utf8(text)) {
                QVERIFY2(a->isEnabled(), text);
                a->trigger();
                return;
            }
        QFAIL(text);
    }

    // The values are spliced into the statement unquoted, so callers pass complete SQL tuples in
    // the order of the listed columns, several of them joined by commas.
    void addGoods(const QString& values)
    {
        QVERIFY(execSql(velmora::db::database(),
                        QStringLiteral("insert into goods(dev_id, intcode, name, dept_id, price, excise, goods_tag, "
                                       "unit_id, country, barcode) values %1")
                            .arg(values)));
    }

private slots:
    // Runs once: classes are registered before the temporary store is made, and device 1 is the
    // device every window in init is shown for.
    void initTestCase()
    {
        BomManager::instance()->registerClasses();
        store = std::make_unique<TempStore>();
        QVERIFY(addDevice(1));
    }
    void cleanupTestCase() { store.reset(); }

    // Each test gets its own settings, folder, empty goods table and emptied fakes; the window is
    // built last, so the boxes and dialogs it records belong to this test alone.
    void init()
    {
        settings = std::make_unique<SettingsSandbox>();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from goods")));
        MessageBox::clear();
        FileDialog::clear();
        window = new GoodsWindow;
        window->show(1, {QStringLiteral("Отдел 1"), QStringLiteral("Отдел 2")}, QStringLiteral("00012345"));
    }
    void cleanup()
    {
        // Torn down before the checks: a failed row must not leave its settings to the next.
        delete window;
        settings.reset();
        // Every answer a test queued must have been used; an answer left over means a box or
        // dialog the test expected never appeared.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
        QCOMPARE(FileDialog::pendingAnswers(), 0);
        MessageBox::clear();
        FileDialog::clear();
    }

    // Separators are skipped, so the list holds only real actions in tool-bar order, and each of
    // them must render a 40-pixel icon.
    void toolBarIcons()
    {
        const QList<QAction*> actions = window->findChild<QToolBar*>()->actions();
        QStringList texts;
        for (QAction* a : actions) {
            if (a->isSeparator())
                continue;
            texts << a->text();
            QVERIFY2(!a->icon().pixmap(40, 40).isNull(), qPrintable(a->text()));
        }
        QCOMPARE(texts,
                 (QStringList{"Добавить товар", "Удалить товар", "Загрузка из ККТ", "Выгрузка в ККТ",
                              "Сохранить в файл", "Загрузить из файла", "Удалить все", "Проверка", "Исправление"}));
    }

    void saveAndLoadBack()
    {
        // More rows than the model fetches at once, and every column the file carries.
        QStringList values;
        // Each row differs: for i=7 the intcode is "0007", the name 'Товар "0007"; №' holds a
        // quote and a semicolon the CSV must escape, the department is 2 (1 + 7 % 2), the price is
        // 7000.5 and the barcode is "460007".
        for (int i = 1; i <= 1000; ++i)
            values << QStringLiteral("(1, '%1', 'Товар \"%1\"; №', %2, %3.5, 0.25, 2, 166, 643, '46%1')")
                          .arg(i, 4, 10, QLatin1Char('0'))
                          .arg(1 + i % 2)
                          .arg(i * 1000);
        addGoods(values.join(','));
        QVERIFY(model()->select());
        // Every column of every row before the round trip, as the reload must restore them.
        const QStringList before = stored(QStringLiteral("*"));

        const QString path = dir->filePath(QStringLiteral("goods.csv"));
        FileDialog::answerNext(path);
        trigger("Сохранить в файл");
        QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Имя файла для выгрузки"));
        QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("CSV файлы (*.csv)"));
        QCOMPARE(MessageBox::shown().size(), 0);
        const QByteArray saved = readFile(path);
        // The file must equal what goodsCsvText builds from all of the model's rows in the system
        // locale.
        QCOMPARE(saved, goods::goodsCsvText(goods::rowsOfModel(model()), QLocale::system()));
        // 1001 line ends are the header plus one per row, so no row was lost to the model's
        // partial fetching.
        QCOMPARE(saved.count('\n'), 1001);

        // The rows are deleted behind the model's back, so only the load itself can bring them
        // back.
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from goods")));
        FileDialog::answerNext(path);
        trigger("Загрузить из файла");
        QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Имя файла для загрузки"));
        // Unlike the save dialog, the load dialog also offers all files.
        QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("CSV файлы (*.csv);;Все файлы (*.*)"));
        QCOMPARE(shownTexts(), QStringList{});
        QCOMPARE(stored(QStringLiteral("*")), before);
    }

    void saveFailureWarnsAndKeepsTheFile()
    {
        addGoods(QStringLiteral("(1, '1', 'a', 1, 1, 0, 1, 0, 0, null)"));
        QVERIFY(model()->select());
        // A folder stands where the file should go: nothing can be written.
        const QString path = dir->filePath(QStringLiteral("taken.csv"));
        // A folder under the file's name makes opening the path for writing fail.
        QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("taken.csv")));
        FileDialog::answerNext(path);
        // The error box is answered in advance; otherwise it would wait for a user.
        MessageBox::answerNext(QMessageBox::Ok);
        trigger("Сохранить в файл");
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Не удалось записать файл ") + path));
        // The folder must survive, and nothing else, such as a partial file, may be left in the
        // directory.
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"taken.csv"});
    }

    void cancelledDialogsDoNothing()
    {
        addGoods(QStringLiteral("(1, '1', 'a', 1, 1, 0, 1, 0, 0, null)"));
        // An empty path is how the fake dialog reports a cancel; both actions must then return
        // without a box and without a change to the table.
        FileDialog::answerNext(QString());
        trigger("Сохранить в файл");
        FileDialog::answerNext(QString());
        trigger("Загрузить из файла");
        QCOMPARE(MessageBox::shown().size(), 0);
        QCOMPARE(stored(), QStringList{"1|a"});
    }

    // Files the window refuses leave the table as it was.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("detail"); // in the box's informative text; empty: none
        QTest::newRow("no dept column") << QByteArray("name;intcode;barcode;price\nx;1;;1\n") << "";
        QTest::newRow("names in quotes") << QByteArray(
            "\"name\";\"intcode\";\"barcode\";\"price\";\"dept\"\nx;1;;1;1\n")
                                         << "";
        // An empty file has no header at all and is refused like a malformed one.
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("country without unit_id")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit;excise;country\nx;1;;1;1;1;kg;0;643\n")
            << "unit_id";
        QTest::newRow("letter in a price, after good rows")
            << QByteArray("name;intcode;barcode;price;dept\nx;1;;1;1\ny;2;;1x;1\n") << "line \"3\"";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, detail);
        // The old row must still be stored afterwards, which shows that the refusal comes before
        // the table is replaced.
        addGoods(QStringLiteral("(1, 'OLD', 'o', 1, 1, 0, 1, 0, 0, null)"));
        QVERIFY(model()->select());
        const QString path = dir->filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(path, data));
        FileDialog::answerNext(path);
        MessageBox::answerNext(QMessageBox::Ok);
        trigger("Загрузить из файла");
        QCOMPARE(shownTexts(), QStringList{Title + " / " + FormatError});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        // Only the rows that carry a detail check the informative text; the others check the
        // title, text and icon alone.
        if (!detail.isEmpty())
            QVERIFY2(MessageBox::lastShown().informativeText.contains(detail),
                     qPrintable(MessageBox::lastShown().informativeText));
        QCOMPARE(stored(), QStringList{"OLD|o"});
        QCOMPARE(model()->rowCount(), 1);
    }

    // The encoding is decided on the whole file: one fixture file per case. A file that
    // cannot be decoded whole is refused with a box naming its line, the old rows kept.
    void encodings_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("line"); // the line the refusal names; 0: loaded
        const QStringList two{utf8("1|Молоко"), utf8("2|Хлеб")};
        const QStringList old{"OLD|o"};
        QTest::newRow("UTF-8") << "utf8.csv" << two << 0;
        QTest::newRow("UTF-8 with a byte-order mark") << "utf8-bom.csv" << two << 0;
        QTest::newRow("UTF-16 with a byte-order mark") << "utf16le.csv" << two << 0;
        // This file loads as Windows-1251 even though some of its byte pairs would also pass as
        // UTF-8, and its two extra rows come back in Cyrillic.
        QTest::newRow("Windows-1251 with byte pairs that read as UTF-8")
            << "cp1251.csv" << two + QStringList{utf8("3|ЛЁД"), utf8("4|ТОВАР№1")} << 0;
        QTest::newRow("Windows-1251 with a NUL byte") << "cp1251-nul.csv" << old << 3;
        QTest::newRow("UTF-8 with one Windows-1251 line") << "mixed.csv" << old << 3;
        QTest::newRow("UTF-8 byte-order mark over Windows-1251") << "bom-cp1251.csv" << old << 2;
    }
    void encodings()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, after);
        QFETCH(int, line);
        addGoods(QStringLiteral("(1, 'OLD', 'o', 1, 1, 0, 1, 0, 0, null)"));
        QVERIFY(model()->select());
        FileDialog::answerNext(QStringLiteral(VELMORA_ENCODING_FIXTURES "/") + fixture);
        // A box is answered only in the refused cases; an answer left unused would fail cleanup.
        if (line > 0)
            MessageBox::answerNext(QMessageBox::Ok);
        trigger("Загрузить из файла");
        QCOMPARE(stored(), after);
        if (line == 0) {
            QCOMPARE(shownTexts(), QStringList{});
            return;
        }
        QCOMPARE(shownTexts(), QStringList{Title + " / " + FormatError});
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QVERIFY2(MessageBox::lastShown().informativeText.startsWith(QStringLiteral("Строка %1:").arg(line)),
                 qPrintable(MessageBox::lastShown().informativeText));
        QCOMPARE(model()->rowCount(), 1);
    }

    void unreadableFileWarns()
    {
        // The file was never created, so the open fails and a box appears instead of a load.
        FileDialog::answerNext(dir->filePath(QStringLiteral("missing.csv")));
        MessageBox::answerNext(QMessageBox::Ok);
        trigger("Загрузить из файла");
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Не удалось открыть файл")));
    }

    void refusedRowsAreReported()
    {
        const QString path = dir->filePath(QStringLiteral("in.csv"));
        // The second row shares intcode 1 with the first: the first loads, the second is dropped
        // and counted, and the summary box reports one error.
        QVERIFY(writeFile(path, cp1251(QStringLiteral("name;intcode;barcode;price;dept\nКофе;1;;1;1\nЧай;1;;2;1\n"))));
        FileDialog::answerNext(path);
        MessageBox::answerNext(QMessageBox::Ok);
        trigger("Загрузить из файла");
        QCOMPARE(shownTexts(), QStringList{Title + " / Строки с ошибками были игнорированы при импорте. (Ошибок: 1)"});
        QCOMPARE(stored(), QStringList{"1|Кофе"});
        QCOMPARE(model()->rowCount(), 1);
    }

    // A pending row the table refuses: the user keeps editing (nothing loaded) or drops it.
    void pendingEdits_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("after");
        // Answer 1 keeps the pending row and loads nothing; answer 0 drops the row, and the file's
        // single row replaces the table.
        QTest::newRow("go on editing") << 1 << QStringList{"OLD|o"};
        QTest::newRow("drop the edits") << 0 << QStringList{"F|f"};
    }
    void pendingEdits()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, after);
        addGoods(QStringLiteral("(1, 'OLD', 'o', 1, 1, 0, 1, 0, 0, null)"));
        QVERIFY(model()->select());
        trigger("Добавить товар"); // a row without an internal code
        // The new row exists only in the model, so rowCount counts it alongside the stored one.
        QCOMPARE(model()->rowCount(), 2);
        const QString path = dir->filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(path, "name;intcode;barcode;price;dept\nf;F;;1;1\n"));
        FileDialog::answerNext(path);
        // answerNextCustom answers with a custom button's index rather than a standard button.
        MessageBox::answerNextCustom(answer);
        trigger("Загрузить из файла");
        QCOMPARE(MessageBox::shown().size(), 1);
        QVERIFY(MessageBox::lastShown().text.endsWith(
            QStringLiteral("Несохранённые изменения будут потеряны. Загрузить файл?")));
        QCOMPARE(stored(), after);
        // Only when editing goes on does the model keep its unsaved row.
        QCOMPARE(model()->isDirty(), answer == 1);
    }

    void storedEditsAreSubmittedFirst()
    {
        addGoods(QStringLiteral("(1, 'OLD', 'o', 1, 1, 0, 1, 0, 0, null)"));
        QVERIFY(model()->select());
        const QString path = dir->filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(path, "name;intcode;barcode;price;dept\nf;F;;1;1\n"));
        trigger("Добавить товар");
        const int r = model()->rowCount() - 1;
        // With an intcode and a department the new row is acceptable, so the load submits it
        // without asking.
        QVERIFY(model()->setData(model()->index(r, model()->fieldIndex("intcode")), "NEW"));
        QVERIFY(model()->setData(model()->index(r, model()->fieldIndex("dept_id")), 1));
        FileDialog::answerNext(path);
        trigger("Загрузить из файла");
        QCOMPARE(MessageBox::shown().size(), 0);
        // Even the submitted NEW row is replaced; after the load only the file's row is stored.
        QCOMPARE(stored(), QStringList{"F|f"});
        QVERIFY(!model()->isDirty());
    }
};

VELMORA_TEST_GUI_MAIN(TestGoodsWindowFile)
#include "tst_goodswindowfile.moc"
