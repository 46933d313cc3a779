// The OFD operator and the marking and OKP server directories on a temporary database: in
// place editing, the row check, the list-file import and the picks the OFD page copies.
#include "config/crptwidget.h"
#include "config/directoryimport.h"
#include "config/ofddialog.h"
#include "config/ofdregwidget.h"
#include "config/ofdtab53.h"
#include "config/oismdialog.h"
#include "configtest.h"
#include "modal.h"
#include "store/bommanager.h"
#include "store/database.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>

#include <memory>

using namespace configtest;
using directoryimport::Kind;
using directoryimport::Result;

namespace {

// Columns are counted from the commas in the column text, so "name, port" gives 2 values per row.
// Rows are ordered by id. A failed query returns an empty list, which compares equal to a table
// with no rows.
QList<QStringList> rows(const QString& table, const QString& columns)
{
    QList<QStringList> out;
    QSqlQuery query(velmora::db::localDatabase());
    if (!query.exec(QStringLiteral("select %1 from %2 order by id").arg(columns, table)))
        return out;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < columns.count(',') + 1; ++i)
            row.append(query.value(i).toString());
        out.append(row);
    }
    return out;
}

// Logs the statement and the driver's error, then returns false so that the caller's QVERIFY fails
// at the caller's line.
bool exec(const QString& text)
{
    QSqlQuery query(velmora::db::localDatabase());
    if (!query.exec(text)) {
        qWarning() << text << query.lastError().text();
        return false;
    }
    return true;
}

// Inserts one complete OFD row; the name and port are formatted straight into the SQL text.
void addOfd(const QString& name, int port = 7777)
{
    QVERIFY(exec(QStringLiteral("insert into ofd(name, inn, site, url, port) values('%1', '7707083893', "
                                "'check.ru', 'ofd.ru', %2)")
                     .arg(name)
                     .arg(port)));
}

// Takes ownership of the menu and deletes it; a null menu gives an empty list.
QStringList menuTexts(QMenu* menu)
{
    QStringList out;
    if (menu)
        for (QAction* a : menu->actions())
            out.append(a->text());
    delete menu;
    return out;
}

const QByteArray OfdList = "inn;url;port;name;site\n"
                           "7707083893;ofd1.ru;7777;First;check1.ru\n"
                           "500100732259;ofd2.ru;21101;Second;check2.ru\n";

} // namespace

class TestConfigDirectories : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void encodings_data();
    void encodings();
    void listFileDecodedWhole_data();
    void listFileDecodedWhole();
    void importColumnsInAnyOrder();
    void importBadPortsSkipped();
    void importErrorKeepsOldRows_data();
    void importErrorKeepsOldRows();
    void importCancelKeepsOldRows();
    void importOismWritesOnlyOism();
    void importFromListFile();
    void importOverLongDirectory();
    void editBeforeEveryRowIsLoaded_data();
    void editBeforeEveryRowIsLoaded();

    void ofdDialogLayout();
    void ofdRowProblems_data();
    void ofdRowProblems();
    void ofdMenuEntries();
    void ofdRowCheckDropsRow();
    void ofdRowCheckContinues();
    void ofdEscapeDropsPendingRow();
    void ofdRemoveAllRows();
    void ofdPickCopiesIntoPage();

    void oismDialogByType();
    void oismPicksCutToFields();

private:
    QTemporaryDir dir;
    // The list folder the import reads from; initTestCase points directoryimport at it.
    QTemporaryDir listDir;
    // Numbers the database files so that every test function and data row starts on a new, empty
    // file.
    int run = 0;
};

void TestConfigDirectories::initTestCase()
{
    BomManager::instance()->registerClasses();
    // The dialogs' load buttons read their list files from this folder; cleanup removes the files
    // after each test.
    directoryimport::setListFolder(listDir.path());
}

void TestConfigDirectories::init()
{
    MessageBox::clear();
    // init returns 0 on success; the file name comes from ++run, for example "3.db" for the third
    // row.
    QCOMPARE(velmora::db::init(dir.path() + QStringLiteral("/%1.db").arg(++run)), 0);
    velmora::db::useCloud(); // the directories live in the local file, whatever is current
}

void TestConfigDirectories::cleanup()
{
    // Torn down before the check: a failed row must not leave the store open for the next.
    velmora::db::close();
    QFile::remove(directoryimport::listPath(Kind::Ofd));
    QFile::remove(directoryimport::listPath(Kind::Oism));
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestConfigDirectories::encodings_data()
{
    QTest::addColumn<QByteArray>("raw");
    const QString text = QString::fromUtf8("name;url;port\nОператор «Тест»;ofd.ru;1\n");
    QTest::newRow("Windows-1251") << QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // The byte-order mark is encoded together with the text.
    QTest::newRow("UTF-16 with mark") << QTextCodec::codecForName("UTF-16LE")->fromUnicode(QChar(0xFEFF) + text);
}

void TestConfigDirectories::encodings()
{
    QFETCH(QByteArray, raw);
    // toUtf8 may keep a byte-order mark in its output, which is why the comparison removes U+FEFF
    // first.
    const QByteArray utf8 = directoryimport::toUtf8(raw);
    QCOMPARE(QString::fromUtf8(utf8).remove(QChar(0xFEFF)),
             QString::fromUtf8("name;url;port\nОператор «Тест»;ofd.ru;1\n"));
    // The converted text imports as one OISM row.
    const Result r = directoryimport::addRows(Kind::Oism, QStringLiteral("oism_list.csv"), utf8);
    QCOMPARE(r.outcome, Result::Done);
    QCOMPARE(rows("oism", "name"), QList<QStringList>({{QString::fromUtf8("Оператор «Тест»")}}));
}

void TestConfigDirectories::listFileDecodedWhole_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("line"); // the line the box names
    const QByteArray first = QString::fromUtf8("name;url;port\nПервый;a.ru;1\n").toUtf8();
    QTest::newRow("NUL byte") << first + QByteArray(1, '\0')
                                     + QString::fromUtf8("Второй;b.ru;2\nThird;c.ru;3\n").toUtf8()
                              << 3;
    QTest::newRow("UTF-8 with one Windows-1251 line")
        << first + QTextCodec::codecForName("Windows-1251")->fromUnicode(QString::fromUtf8("Второй;b.ru;2\n"))
               + QString::fromUtf8("Третий;c.ru;3\n").toUtf8()
        << 3;
}

void TestConfigDirectories::listFileDecodedWhole()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, line);
    QFile file(directoryimport::listPath(Kind::Oism));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(raw);
    file.close();
    // Type 0 opens the OISM directory; oismDialogByType shows that type 1 opens OKP.
    OismDialog dialog(0);
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.loadButton->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, QString::fromUtf8("Ошибка при загрузке"));
    QVERIFY2(MessageBox::lastShown().informativeText.startsWith(QStringLiteral("Строка %1:").arg(line)),
             qPrintable(MessageBox::lastShown().informativeText));
    QCOMPARE(rows("oism", "name"), QList<QStringList>());
    QCOMPARE(dialog.model->rowCount(), 0);
}

void TestConfigDirectories::importColumnsInAnyOrder()
{
    addOfd(QStringLiteral("Old"));
    const QByteArray data = "\n  \nsite;extra;name;port;url;inn\n"
                            "check.ru;x;\"Quoted; \"\"name\"\"\";7777;ofd.ru;7707083893\r\n"
                            " spaced ;;Second;;ofd2.ru;500100732259";
    QList<int> seen;
    // The callback gets the number of rows stored so far; returning true lets the import go on.
    const Result r = directoryimport::addRows(Kind::Ofd, QStringLiteral("ofd_list.csv"), data, [&seen](int stored) {
        seen.append(stored);
        return true;
    });
    // The second row has no port: skipped, not stored with port 0. The row already there
    // stays.
    QCOMPARE(r.outcome, Result::Done);
    QCOMPARE(r.stored, 1);
    QCOMPARE(r.skippedLines, QList<int>({5}));
    QCOMPARE(seen, QList<int>({1}));
    QCOMPARE(rows("ofd", "name, inn, site, url, port"),
             QList<QStringList>({{"Old", "7707083893", "check.ru", "ofd.ru", "7777"},
                                 {"Quoted; \"name\"", "7707083893", "check.ru", "ofd.ru", "7777"}}));
}

void TestConfigDirectories::importBadPortsSkipped()
{
    const QByteArray data = "name;url;port\n"
                            "a;h1;70000\n"
                            "b;h2;65535\n"
                            "c;h3;0\n"
                            "d;h4;1\n"
                            "e;h5;4294967295\n";
    const Result r = directoryimport::addRows(Kind::Oism, QStringLiteral("oism_list.csv"), data);
    QCOMPARE(r.outcome, Result::Done);
    QCOMPARE(r.stored, 2);
    QCOMPARE(r.skippedLines, QList<int>({2, 4, 6}));
    QCOMPARE(rows("oism", "name, port"), QList<QStringList>({{"b", "65535"}, {"d", "1"}}));
}

void TestConfigDirectories::importErrorKeepsOldRows_data()
{
    QTest::addColumn<QByteArray>("data");
    // Header faults, empty input and malformed rows all fail the whole import.
    QTest::newRow("no site column") << QByteArray("inn;url;port;name\n1;u;1;n\n");
    QTest::newRow("column twice") << QByteArray("inn;url;port;name;site;url\n1;u;1;n;s;u\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("negative port") << QByteArray(OfdList + "1;u;-5;n;s\n");
    QTest::newRow("letter in port") << QByteArray(OfdList + "1;u;12a;n;s\n");
    QTest::newRow("port beyond 32 bits") << QByteArray(OfdList + "1;u;4294967296;n;s\n");
    QTest::newRow("too few fields") << QByteArray(OfdList + "1;u;1;n\n");
    QTest::newRow("too many fields") << QByteArray(OfdList + "1;u;1;n;s;x\n");
    QTest::newRow("quote not closed") << QByteArray(OfdList + "1;\"u;1;n;s\n");
}

void TestConfigDirectories::importErrorKeepsOldRows()
{
    QFETCH(QByteArray, data);
    addOfd(QStringLiteral("Old"));
    // The two valid rows from OfdList come before the bad row, yet nothing is stored, and the old
    // row stays alone in the table.
    const Result r = directoryimport::addRows(Kind::Ofd, QStringLiteral("ofd_list.csv"), data);
    QCOMPARE(r.outcome, Result::Failed);
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(r.stored, 0);
    QCOMPARE(rows("ofd", "name"), QList<QStringList>({{"Old"}}));
}

void TestConfigDirectories::importCancelKeepsOldRows()
{
    addOfd(QStringLiteral("Old"));
    QByteArray data = "inn;url;port;name;site\n";
    for (int i = 1; i <= 6; ++i)
        data += QByteArray::number(i) + ";u;1;n" + QByteArray::number(i) + ";s\n";
    QList<int> seen;
    const Result r = directoryimport::addRows(Kind::Ofd, QStringLiteral("ofd_list.csv"), data, [&seen](int stored) {
        seen.append(stored);
        // The callback returns false on the third row, so it is called with 1, 2 and 3. The three
        // rows already stored are dropped again, leaving only the old row.
        return stored < 3;
    });
    QCOMPARE(r.outcome, Result::Cancelled);
    QCOMPARE(seen, QList<int>({1, 2, 3}));
    QCOMPARE(rows("ofd", "name"), QList<QStringList>({{"Old"}}));
}

void TestConfigDirectories::importOismWritesOnlyOism()
{
    // An OKP row is present to show that an OISM import leaves the okp table alone.
    QVERIFY(exec(QStringLiteral("insert into okp(name, url, port) values('okp', 'okp.ru', 1)")));
    const Result r = directoryimport::addRows(Kind::Oism, QStringLiteral("oism_list.csv"),
                                              "port;name;url;comment\n19101;Main;oism.ru;x\n");
    QCOMPARE(r.outcome, Result::Done);
    QCOMPARE(rows("oism", "name, url, port"), QList<QStringList>({{"Main", "oism.ru", "19101"}}));
    QCOMPARE(rows("okp", "name"), QList<QStringList>({{"okp"}}));
    // The url column is required for OISM; without it the import fails, and the earlier row stays.
    const Result noUrl =
        directoryimport::addRows(Kind::Oism, QStringLiteral("oism_list.csv"), "port;name;comment\n19101;Main;x\n");
    QCOMPARE(noUrl.outcome, Result::Failed);
    QCOMPARE(rows("oism", "name"), QList<QStringList>({{"Main"}}));
}

void TestConfigDirectories::importFromListFile()
{
    OfdDialog dialog;
    // No list file.
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.loadButton->click();
    QCOMPARE(MessageBox::lastShown().title, QString::fromUtf8("Загрузка из файла"));
    QCOMPARE(MessageBox::lastShown().text, QString::fromUtf8("Ошибка чтения файла"));

    QFile file(directoryimport::listPath(Kind::Ofd));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QTextCodec::codecForName("Windows-1251")
                   ->fromUnicode(QString::fromUtf8("inn;url;port;name;site\n7707083893;ofd.ru;7777;Первый;check.ru\n"
                                                   "1;x.ru;99999;Лишний;s\n")));
    file.close();
    // An empty directory is filled without a question; the skipped row is reported.
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.loadButton->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QString::fromUtf8("Справочник ОФД"));
    QVERIFY2(MessageBox::lastShown().text.contains(QString::fromUtf8("Пропущено строк с некорректным портом")),
             qPrintable(MessageBox::lastShown().text));
    QVERIFY(MessageBox::lastShown().text.contains(QString::fromUtf8("(строки файла: 3)")));
    QCOMPARE(dialog.model->rowCount(), 1);
    QCOMPARE(dialog.model->index(0, OfdDialog::Name).data().toString(), QString::fromUtf8("Первый"));

    // Rows are there, one typed in by hand: the import asks nothing and adds the file's
    // rows to them.
    QVERIFY(exec(QStringLiteral("insert into ofd(name, inn, site, url, port) values('Ручной', '1', 's', 'u', 1)")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(OfdList);
    file.close();
    // Starts the record afresh so that the check of shown() sees only this load.
    MessageBox::clear();
    dialog.loadButton->click();
    QVERIFY(MessageBox::shown().isEmpty());
    const QList<QStringList> both = {
        {QString::fromUtf8("Первый")}, {QString::fromUtf8("Ручной")}, {"First"}, {"Second"}};
    QCOMPARE(rows("ofd", "name"), both);
    QCOMPARE(dialog.model->rowCount(), 4);

    // A format error: the table stays as it was.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A port of "x" fails the whole import instead of skipping the row.
    file.write(OfdList + "1;u;x;n;s\n");
    file.close();
    MessageBox::answerNext(QMessageBox::Ok);
    dialog.loadButton->click();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QString::fromUtf8("Справочник ОФД"));
    QCOMPARE(MessageBox::lastShown().text, QString::fromUtf8("Ошибка при загрузке"));
    // The informative text names the list file.
    QVERIFY(MessageBox::lastShown().informativeText.contains(QStringLiteral("ofd_list.csv")));
    QCOMPARE(rows("ofd", "name"), both);

    // A cancel while the rows are stored keeps the old ones as well.
    QByteArray many = "inn;url;port;name;site\n";
    for (int i = 0; i < 200; ++i)
        many += "1;u;1;n" + QByteArray::number(i) + ";s\n";
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(many);
    file.close();
    // A zero-interval timer fires while the import's progress dialog runs its event loop, and
    // cancels once three rows are stored.
    QTimer canceller;
    connect(&canceller, &QTimer::timeout, &dialog, [&dialog]() {
        if (auto* progress = dialog.findChild<QProgressDialog*>())
            if (progress->value() >= 3)
                progress->cancel();
    });
    canceller.start(0);
    dialog.loadButton->click();
    canceller.stop();
    // After the cancel, both the table and the model still have the four rows they had before.
    QCOMPARE(rows("ofd", "name"), both);
    QCOMPARE(dialog.model->rowCount(), 4);
}

void TestConfigDirectories::importOverLongDirectory()
{
    // More rows than the open dialog's model has read when the import starts.
    QVERIFY(exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                "insert into ofd(name, port) select 'op' || i, i from n")));
    OfdDialog dialog;
    // The model has not read every row yet when the import starts.
    QVERIFY(dialog.model->canFetchMore());
    QFile file(directoryimport::listPath(Kind::Ofd));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(OfdList);
    file.close();
    dialog.loadButton->click();
    QVERIFY(MessageBox::shown().isEmpty());
    const QList<QStringList> stored = rows("ofd", "name");
    // 300 old rows plus the 2 from the file, with the file's rows last in id order.
    QCOMPARE(stored.size(), 302);
    QCOMPARE(stored.first(), QStringList({"op1"}));
    QCOMPARE(stored.mid(300), QList<QStringList>({{"First"}, {"Second"}}));
    // The view shows the table again from its first rows.
    QCOMPARE(dialog.model->index(0, OfdDialog::Name).data().toString(), QStringLiteral("op1"));
}

void TestConfigDirectories::editBeforeEveryRowIsLoaded_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("ofd") << QStringLiteral("ofd");
    QTest::newRow("oism") << QStringLiteral("oism");
    QTest::newRow("okp") << QStringLiteral("okp");
}

// A cell edited while the dialog has not loaded every row yet is written at once: each row
// stays in the table once, and the rows after the first load are still there.
void TestConfigDirectories::editBeforeEveryRowIsLoaded()
{
    QFETCH(QString, table);
    // 600 rows are more than the model reads at first, as the canFetchMore check shows.
    QVERIFY(exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                                "insert into %1(name, port) select 'op' || i, i from n")
                     .arg(table)));
    std::unique_ptr<QDialog> dialog;
    QSqlTableModel* model = nullptr;
    if (table == QLatin1String("ofd")) {
        auto* ofd = new OfdDialog;
        model = ofd->model;
        dialog.reset(ofd);
    } else {
        // Type 0 opens the oism table and type 1 opens okp.
        auto* oism = new OismDialog(table == QLatin1String("oism") ? 0 : 1);
        model = oism->model;
        dialog.reset(oism);
    }
    QVERIFY(model->canFetchMore());
    // Edits row 0 while later rows are still unread.
    QVERIFY(model->setData(model->index(0, model->fieldIndex(QStringLiteral("name"))), QStringLiteral("Новый")));
    // Reads the remaining rows.
    while (model->canFetchMore())
        model->fetchMore();
    QCOMPARE(model->rowCount(), 600);
    QCOMPARE(model->index(0, model->fieldIndex(QStringLiteral("name"))).data().toString(), QStringLiteral("Новый"));
    QCOMPARE(model->index(599, model->fieldIndex(QStringLiteral("name"))).data().toString(), QStringLiteral("op600"));
    // The database still holds 600 rows, so the edit did not add a second copy of the row.
    QCOMPARE(rows(table, QStringLiteral("name")).size(), 600);
}

void TestConfigDirectories::ofdDialogLayout()
{
    OfdDialog dialog;
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Справочник ОФД"));
    QCOMPARE(dialog.size(), QSize(640, 480));
    QVERIFY(dialog.view->isColumnHidden(OfdDialog::Id));
    QStringList headers;
    // The visible columns run from Name to Port in one block; Id, which is hidden, lies outside
    // it.
    for (int c = OfdDialog::Name; c <= OfdDialog::Port; ++c)
        headers.append(dialog.model->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(headers, QString::fromUtf8("Наименование|ИНН|Сайт проверки чеков|Адрес подключения|Порт").split('|'));
    QCOMPARE(dialog.view->editTriggers(), QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    QCOMPARE(dialog.view->horizontalHeader()->sectionResizeMode(OfdDialog::Name), QHeaderView::Stretch);
    QCOMPARE(dialog.view->horizontalHeader()->sectionResizeMode(OfdDialog::Port), QHeaderView::ResizeToContents);
    QVERIFY(!dialog.loadButton->autoDefault());
    QCOMPARE(dialog.closeButton->focusPolicy(), Qt::ClickFocus);
}

void TestConfigDirectories::ofdRowProblems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");
    // 65 characters, which must count as too long for the name, the site and the URL alike.
    const QString l65(65, QLatin1Char('x'));
    // A complete row gives an empty message and column -1.
    QTest::newRow("complete") << "N"
                              << "1"
                              << "s"
                              << "u" << 1 << "" << -1;
    // With every field missing, only the name problem is reported, so the name is checked before
    // the other fields.
    QTest::newRow("blank name") << "  "
                                << ""
                                << ""
                                << "" << 0 << "Наименование не задано" << int(OfdDialog::Name);
    QTest::newRow("long name") << l65 << "1"
                               << "s"
                               << "u" << 1 << "Наименование слишком длинное" << int(OfdDialog::Name);
    QTest::newRow("no INN") << "N"
                            << ""
                            << "s"
                            << "u" << 1 << "ИНН не задан" << int(OfdDialog::Inn);
    QTest::newRow("no site") << "N"
                             << "1"
                             << ""
                             << "u" << 1 << "Сайт проверки чеков не задан" << int(OfdDialog::Site);
    QTest::newRow("long site") << "N"
                               << "1" << l65 << "u" << 1 << "Наименование сайта проверки чеков слишком длинное"
                               << int(OfdDialog::Site);
    // A URL that is only a space counts as not set.
    QTest::newRow("no url") << "N"
                            << "1"
                            << "s"
                            << " " << 1 << "Адрес подключения не задан" << int(OfdDialog::Url);
    QTest::newRow("long url") << "N"
                              << "1"
                              << "s" << l65 << 1 << "Строка адреса подключения слишком длинная" << int(OfdDialog::Url);
    // Port 0 counts as not set.
    QTest::newRow("no port") << "N"
                             << "1"
                             << "s"
                             << "u" << 0 << "Порт подключения не задан" << int(OfdDialog::Port);
}

void TestConfigDirectories::ofdRowProblems()
{
    QFETCH(QString, name);
    QFETCH(QString, inn);
    QFETCH(QString, site);
    QFETCH(QString, url);
    QFETCH(int, port);
    QFETCH(QString, message);
    QFETCH(int, column);
    // Builds a record with the table's field names, so rowProblem can be called without a model or
    // a database.
    QSqlRecord record;
    const QStringList names = {"id", "name", "inn", "site", "url", "port"};
    const QVariantList values = {1, name, inn, site, url, port};
    for (int i = 0; i < names.size(); ++i) {
        record.append(QSqlField(names.at(i)));
        record.setValue(i, values.at(i));
    }
    // The result pairs the message with the column to point at.
    const auto problem = OfdDialog::rowProblem(record);
    QCOMPARE(problem.first, message);
    QCOMPARE(problem.second, column);
}

void TestConfigDirectories::ofdMenuEntries()
{
    OfdDialog dialog;
    // An empty table gives only the add entry.
    QCOMPARE(menuTexts(dialog.createTableMenu()), QStringList({QString::fromUtf8("Добавить профиль ОФД")}));
    addOfd(QStringLiteral("A"));
    dialog.model->select();
    // With a current row, the remove entries appear.
    dialog.view->setCurrentIndex(dialog.model->index(0, OfdDialog::Name));
    QCOMPARE(menuTexts(dialog.createTableMenu()),
             QString::fromUtf8("Добавить профиль ОФД|Удалить профиль ОФД|Удалить все профили").split('|'));
    // A pending row: no second one.
    dialog.model->insertRow(1);
    QCOMPARE(menuTexts(dialog.createTableMenu()).first(), QString::fromUtf8("Удалить профиль ОФД"));
    // Drops the pending row before the removal below.
    dialog.model->revertAll();
    // Removing the selected row deletes it at once.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onRemoveOfd"));
    QCOMPARE(rows("ofd", "name").size(), 0);
}

void TestConfigDirectories::ofdRowCheckDropsRow()
{
    addOfd(QStringLiteral("A"));
    OfdDialog dialog;
    dialog.show();
    // Appends a pending row and makes it current.
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onAppendOfd"));
    QCOMPARE(dialog.model->rowCount(), 2);
    QCOMPARE(dialog.view->currentIndex(), dialog.model->index(1, OfdDialog::Name));
    // Only the INN entered: the insert fails (the name is required) and the row stays pending.
    dialog.model->setData(dialog.model->index(1, OfdDialog::Inn), QStringLiteral("7707083893"));
    // Answers the row check's box with custom button 0, which is "Удалить строку" in the button
    // list checked below.
    MessageBox::answerNextCustom(0);
    // Leaving the pending row starts the row check.
    dialog.view->setCurrentIndex(dialog.model->index(0, OfdDialog::Name));
    const MessageBox::Shown box = MessageBox::lastShown();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QString::fromUtf8("Справочник ОФД"));
    QCOMPARE(box.text, QString::fromUtf8("Наименование не задано\nУдалить некорретную строку или продолжить "
                                         "редактирование?"));
    QCOMPARE(box.customButtons,
             QStringList({QString::fromUtf8("Удалить строку"), QString::fromUtf8("Продолжить редактирование")}));
    // The pending row is dropped and the table keeps only its earlier row.
    QCOMPARE(dialog.model->rowCount(), 1);
    QCOMPARE(rows("ofd", "name"), QList<QStringList>({{"A"}}));
}

void TestConfigDirectories::ofdRowCheckContinues()
{
    addOfd(QStringLiteral("A"));
    OfdDialog dialog;
    dialog.show();
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onAppendOfd"));
    dialog.model->setData(dialog.model->index(1, OfdDialog::Inn), QStringLiteral("7707083893"));
    // Custom button 1 keeps the row, and the current index goes back to it.
    MessageBox::answerNextCustom(1);
    dialog.view->setCurrentIndex(dialog.model->index(0, OfdDialog::Name));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(dialog.model->rowCount(), 2);
    QCOMPARE(dialog.view->currentIndex(), dialog.model->index(1, OfdDialog::Name));

    // Completed, the row is stored and the dialog picks it by its id.
    dialog.model->setData(dialog.model->index(1, OfdDialog::Name), QStringLiteral("B"));
    // With a name set, the pending row can be stored.
    QVERIFY(dialog.model->submitAll());
    const QList<QStringList> stored = rows("ofd", "id, name");
    QCOMPARE(stored.size(), 2);
    QSignalSpy picked(&dialog, &OfdDialog::selectItem);
    // The test accepts "B" in either row of the model after the submit.
    const int row = dialog.model->index(0, OfdDialog::Name).data().toString() == QLatin1String("B") ? 0 : 1;
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onSelectItem",
                                      Q_ARG(QModelIndex, dialog.model->index(row, OfdDialog::Url))));
    QCOMPARE(picked.count(), 1);
    // selectItem carries the row's id: the second row in id order is "B".
    QCOMPARE(picked.first().first().toInt(), stored.at(1).first().toInt());
    // A pick accepts the dialog and hides it.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

void TestConfigDirectories::ofdEscapeDropsPendingRow()
{
    OfdDialog dialog;
    dialog.show();
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onAppendOfd"));
    QVERIFY(dialog.model->isDirty());
    // Escape drops the pending row and keeps the dialog open; a second Escape closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.model->rowCount(), 0);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestConfigDirectories::ofdRemoveAllRows()
{
    // More rows than the model fetches at once.
    QVERIFY(exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                "insert into ofd(name, port) select 'op' || i, i from n")));
    OfdDialog dialog;
    QVERIFY(QMetaObject::invokeMethod(&dialog, "onRemoveAll"));
    QCOMPARE(rows("ofd", "name").size(), 0);
    QCOMPARE(dialog.model->rowCount(), 0);
    // All 300 rows go, including those the model had not read, and editing is left writing each
    // field change straight away.
    QCOMPARE(dialog.model->editStrategy(), QSqlTableModel::OnFieldChange);
}

void TestConfigDirectories::ofdPickCopiesIntoPage()
{
    // Port 70000 does not fit in 16 bits.
    addOfd(QStringLiteral("Picked"), 70000);
    QVERIFY(exec(QStringLiteral("insert into ofd(name, inn, site, url, port) values('Second', '500100732259', "
                                "'c2.ru', 'ofd2.ru', 21101)")));

    OfdTab53 page(3, 64, 203, 0, 0);
    DeviceParams params(version(64, 0, 203));
    page.load(&params);
    // These two fields lie outside what a pick copies, and they must survive it.
    page.regWidget->taxSiteEdit->setText(QStringLiteral("tax.ru"));
    page.ofdTimerSpin->setValue(77);
    // The button opens the directory; a double-click picks the row and closes it.
    testmodal::whenShown<OfdDialog>([](OfdDialog* d) {
        // Row 1 of the dialog's model is expected to be "Second", as the checks after the click
        // show.
        QMetaObject::invokeMethod(d, "onSelectItem", Q_ARG(QModelIndex, d->model->index(1, OfdDialog::Name)));
    });
    page.ofdButton->click();
    QCOMPARE(page.regWidget->nameEdit->text(), QStringLiteral("Second"));
    QCOMPARE(page.regWidget->innEdit->text(), QStringLiteral("500100732259"));
    QCOMPARE(page.regWidget->checkSiteEdit->text(), QStringLiteral("c2.ru"));
    QCOMPARE(page.ofdAddressEdit->text(), QStringLiteral("ofd2.ru"));
    QCOMPARE(page.ofdPortSpin->value(), 21101);
    QCOMPARE(page.regWidget->taxSiteEdit->text(), QStringLiteral("tax.ru"));
    QCOMPARE(page.ofdTimerSpin->value(), 77);

    // A port the device cannot keep is not cut to 16 bits: the page shows no port.
    page.onSelectOfd(1);
    QCOMPARE(page.regWidget->nameEdit->text(), QStringLiteral("Picked"));
    QCOMPARE(page.ofdPortSpin->value(), 0);
    // An id that is not in the table changes nothing.
    page.onSelectOfd(99);
    page.onSelectOfd(0);
    QCOMPARE(page.regWidget->nameEdit->text(), QStringLiteral("Picked"));
}

void TestConfigDirectories::oismDialogByType()
{
    QVERIFY(exec(QStringLiteral("insert into okp(name, url, port) values('okp', 'okp.ru', 9000)")));
    OismDialog oism(0);
    QCOMPARE(oism.windowTitle(), QString::fromUtf8("Справочник ОИСМ"));
    QVERIFY(oism.loadButton);
    QCOMPARE(oism.model->tableName(), QStringLiteral("oism"));
    // The OKP row lives in its own table, so the OISM directory is empty.
    QCOMPARE(oism.model->rowCount(), 0);
    QCOMPARE(menuTexts(oism.createTableMenu()), QStringList({QString::fromUtf8("Добавить профиль")}));

    OismDialog okp(1);
    QCOMPARE(okp.windowTitle(), QString::fromUtf8("Справочник ОКП"));
    // The OKP directory has no load button; its only push button is the one counted here.
    QVERIFY(!okp.loadButton);
    QVERIFY(okp.findChildren<QPushButton*>().size() == 1);
    QCOMPARE(okp.model->rowCount(), 1);
    QStringList headers;
    for (int c = OismDialog::Name; c <= OismDialog::Port; ++c)
        headers.append(okp.model->headerData(c, Qt::Horizontal).toString());
    QCOMPARE(headers, QString::fromUtf8("Наименование|Адрес подключения|Порт").split('|'));
    // With a current row, the remove entry appears.
    okp.view->setCurrentIndex(okp.model->index(0, OismDialog::Url));
    QCOMPARE(menuTexts(okp.createTableMenu()),
             QStringList({QString::fromUtf8("Добавить профиль"), QString::fromUtf8("Удалить профиль")}));
    okp.show();
    QSignalSpy picked(&okp, &OismDialog::selectItem);
    // Picking by the Port cell emits the okp row's id and hides the dialog.
    QVERIFY(QMetaObject::invokeMethod(&okp, "onSelectItem", Q_ARG(QModelIndex, okp.model->index(0, OismDialog::Port))));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.first().first().toInt(), rows("okp", "id").first().first().toInt());
    QVERIFY(!okp.isVisible());

    // The marking-server list fills the OISM directory.
    QFile file(directoryimport::listPath(Kind::Oism));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A UTF-8 list with a byte-order mark.
    file.write("\xEF\xBB\xBFname;url;port\nMain;oism.example.ru;19101\n");
    file.close();
    oism.loadButton->click();
    QCOMPARE(oism.model->rowCount(), 1);
    QCOMPARE(oism.model->index(0, OismDialog::Url).data().toString(), QStringLiteral("oism.example.ru"));
    // A server typed in by hand stays; loading the list again adds its rows again.
    QVERIFY(exec(QStringLiteral("insert into oism(name, url, port) values('Ручной', 'my.oism', 1)")));
    oism.loadButton->click();
    QVERIFY(MessageBox::shown().isEmpty());
    // A second load adds the list's rows again without removing duplicates, and the hand-typed row
    // stays between them in id order.
    QCOMPARE(rows("oism", "name"), QList<QStringList>({{"Main"}, {QString::fromUtf8("Ручной")}, {"Main"}}));
    QCOMPARE(oism.model->rowCount(), 3);
}

void TestConfigDirectories::oismPicksCutToFields()
{
    // "server." plus 80 letters plus ".ru" makes 90 characters, longer than either field.
    const QString longUrl = QStringLiteral("server.") + QString(80, QLatin1Char('m')) + QStringLiteral(".ru");
    QVERIFY(exec(QStringLiteral("insert into oism(name, url, port) values('o', '%1', 19101)").arg(longUrl)));
    QVERIFY(exec(QStringLiteral("insert into okp(name, url, port) values('k', '%1', 9000)").arg(longUrl)));
    OfdTab53 page(3, 65, 230, 0, 0);
    // The OISM button opens a type 0 dialog, and the OKP button below opens a type 1 dialog.
    testmodal::whenShown<OismDialog>([](OismDialog* d) {
        QCOMPARE(d->type, 0);
        QMetaObject::invokeMethod(d, "onSelectItem", Q_ARG(QModelIndex, d->model->index(0, OismDialog::Name)));
    });
    page.oismButton->click();
    // The OISM server field takes only the first 31 characters of the picked URL.
    QCOMPARE(page.crptWidget->oismServerEdit->text(), longUrl.left(31));
    QCOMPARE(page.crptWidget->oismPortSpin->value(), 19101);
    testmodal::whenShown<OismDialog>([](OismDialog* d) {
        QCOMPARE(d->type, 1);
        QMetaObject::invokeMethod(d, "onSelectItem", Q_ARG(QModelIndex, d->model->index(0, OismDialog::Name)));
    });
    page.okpButton->click();
    // The OKP server field takes the first 64 characters.
    QCOMPARE(page.crptWidget->okpServerEdit->text(), longUrl.left(64));
    QCOMPARE(page.crptWidget->okpPortSpin->value(), 9000);
    // Closed without a pick: nothing changes.
    testmodal::whenShown<OismDialog>([](OismDialog* d) { d->closeButton->click(); });
    page.okpButton->click();
    QCOMPARE(page.crptWidget->okpPortSpin->value(), 9000);
}

VELMORA_TEST_GUI_MAIN(TestConfigDirectories)
#include "tst_configdirectories.moc"
