// The agents and clients directories as a user drives them: the window and its tool bar,
// the agent dialog, deletion, CSV save and load with their failures, and the QR sheet.
#include "goods/agentdescriptiondelegate.h"
#include "goods/agentdialog.h"
#include "goods/agenttablewidget.h"
#include "goods/clienttablewidget.h"
#include "goods/clienttablewindow.h"
#include "store/bommanager.h"
#include "storetest.h"
#include "testenv.h"
#include "widgets/checkboxproxymodel.h"
#include "widgets/cornertableview.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTextCodec>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>

namespace {

// The one text every failed load in loadFailuresKeepOldRows shows, whatever the cause.
const QString FormatError = QStringLiteral("Ошибка при загрузке. Проверьте формат файла.");

// Runs f on the next modal dialog of type T once it is shown, and rejects the dialog if f
// left it open, so that no test waits on a dialog for ever.
template <class T>
void onModal(std::function<void(T*)> f)
{
    // Polls every 10 ms because the code under test blocks in the dialog's own event loop; the
    // timer must be started before that code runs, and its timeouts are then delivered inside that
    // loop.
    auto* timer = new QTimer;
    // The counter lives on the heap and is captured by pointer, so every timeout of the lambda
    // sees one shared count; 1000 polls of 10 ms give about ten seconds before giving up.
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, f] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog && ++*waited < 1000)
            return;
        // The timer and the counter are freed once, on success or on giving up; the timer has no
        // parent, so deleteLater() is its only release.
        timer->stop();
        timer->deleteLater();
        delete waited;
        if (!dialog) {
            qWarning("no modal dialog appeared");
            return;
        }
        f(dialog);
        // Rejecting a dialog that f left open makes the blocked exec() return, so the test goes on
        // even when f did not close it.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer->start(10);
}

void addAgent(qint64 type, const QString& name, const QString& shipInn = QString())
{
    // A null shipInn writes SQL null rather than an empty text, and the tests that read inn_ship
    // back rely on that.
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("insert into agents(agent_type, name_op, inn_ship) values (%1, '%2', %3)")
                        .arg(type)
                        .arg(name, shipInn.isNull() ? QStringLiteral("null") : "'" + shipInn + "'")));
}

void addClient(const QString& name, const QString& contacts, const QString& inn = QString())
{
    QSqlQuery query(velmora::db::database());
    // Values are bound, so names with quotes and semicolons go in unchanged.
    query.prepare(QStringLiteral("insert into clients(name, inn, contacts) values (?, ?, ?)"));
    query.addBindValue(name);
    query.addBindValue(inn);
    query.addBindValue(contacts);
    QVERIFY(query.exec());
}

// Names in id order, for comparing the table's contents after an action.
QStringList clientNames()
{
    QStringList names;
    for (const QVariantList& row :
         rowsOf(velmora::db::database(), QStringLiteral("select name from clients order by id")))
        names << row.first().toString();
    return names;
}

// Checks the rows of the page through their vertical-header sections, as a click does.
void checkRows(AbstractClientWidget& page, const QList<int>& rows)
{
    for (int row : rows)
        emit page.tableView()->verticalHeader()->sectionClicked(row);
}

// Searches only rows the model has fetched and returns -1 when none matches; the result is the
// model's row, which need not follow insertion order.
int rowOfName(AbstractClientWidget& page, const char* column, const QString& name)
{
    QSqlTableModel* model = page.tableModel();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, model->fieldIndex(QLatin1String(column))).data().toString() == name)
            return row;
    return -1;
}

// A file that cannot be opened reads as empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestDirectoryWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAndToolBar();
    void agentsTable();
    void agentDialogRules_data();
    void agentDialogRules();
    void agentDialogValidatesAndSaves();
    void agentDialogEditsAndOutOfRangeType();
    void removeCheckedAndAll();
    void removeCheckedFailureKeepsTheRows();
    void agentsRoundTripKeepsSupplierInn();
    void agentsFileWithoutSupplierInnLoads();
    void loadFailuresKeepOldRows_data();
    void loadFailuresKeepOldRows();
    void loadCountsRefusedRows();
    void loadWindows1251AndCapitals();
    void clientsRoundTrip();
    void saveFailureWarnsAndKeepsOldFile();
    void pendingEditsSubmittedOrAsked();
    void editBeforeEveryRowIsLoaded();
    void contacts_data();
    void contacts();
    void contactValidationBeforeQrCodes();
    void qrPreviewAndTooLongRecords();

private:
    // Recreated by init() for each test and deleted in cleanup(), so every test starts on a fresh
    // database; the temporary folder, by contrast, lasts for the whole class.
    TempStore* store = nullptr;
    QTemporaryDir files;
};

void TestDirectoryWindow::initTestCase()
{
    BomManager::instance()->registerClasses();
}

void TestDirectoryWindow::init()
{
    store = new TempStore;
    QCOMPARE(store->initResult, 0);
    // Otherwise queued answers and recorded boxes or dialogs from the previous test would carry
    // over into this one.
    MessageBox::clear();
    FileDialog::clear();
}

void TestDirectoryWindow::cleanup()
{
    // Torn down before the checks: a failed row must not leave the store open for the next.
    delete store;
    store = nullptr;
    // Every answer a test queued must have been used; a box or dialog that never appeared leaves
    // one pending and fails here.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TestDirectoryWindow::windowAndToolBar()
{
    addClient(QStringLiteral("Первый"), QStringLiteral("1"));
    ClientTableWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Агенты, контрагенты"));
    QCOMPARE(window.size(), QSize(640, 480));
    QCOMPARE(window.tabs()->count(), 2);
    QCOMPARE(window.tabs()->tabText(0), QStringLiteral("Агенты"));
    QCOMPARE(window.tabs()->tabText(1), QStringLiteral("Контрагенты"));
    QCOMPARE(window.tabs()->widget(0), static_cast<QWidget*>(window.agentsPage()));

    QToolBar* bar = window.findChild<QToolBar*>();
    QVERIFY(bar);
    QCOMPARE(bar->iconSize(), QSize(40, 40));
    QStringList texts;
    for (QAction* action : bar->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        if (!action->isSeparator())
            QVERIFY2(!action->icon().pixmap(40, 40).isNull(), qPrintable(action->text()));
    }
    // Separators appear as "|", so action index 6 used below is the delete-all action: two
    // actions, a separator, two more, a separator, then it.
    QCOMPARE(texts, QStringList({"Добавить", "Удалить", "|", "Сохранить в файл", "Загрузить из файла", "|",
                                 "Удалить все", "|", "Генерация QR-кодов"}));

    // The tool bar acts on the visible page: "Добавить" on the clients page adds a row to edit.
    window.tabs()->setCurrentIndex(1);
    bar->actions().first()->trigger();
    // Two rows: the client inserted above plus the newly added one.
    QCOMPARE(window.clientsPage()->tableModel()->rowCount(), 2);
    // "Удалить все" there asks about the clients.
    MessageBox::answerNext(QMessageBox::No);
    bar->actions().at(6)->trigger();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Удалить данные ВСЕХ контрагентов?"));
}

void TestDirectoryWindow::agentsTable()
{
    // Type 9 lies outside the dialog's seven types; id 1 gets its details filled just below.
    addAgent(2, QStringLiteral("Старый"));
    addAgent(9, QStringLiteral("Без вида"));
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("update agents set address_op='Москва', phone_pa='+7900', inn_ship='500100732259' "
                                   "where id=1")));
    AgentTableWidget page;
    QSqlTableModel* model = page.tableModel();
    QCOMPARE(model->rowCount(), 2);
    // Newest first.
    QCOMPARE(model->index(0, model->fieldIndex("name_op")).data().toString(), QStringLiteral("Без вида"));
    QStringList visible;
    for (int column = 0; column < model->columnCount(); ++column)
        if (!page.tableView()->isColumnHidden(column))
            visible << page.tableView()->model()->headerData(column, Qt::Horizontal).toString();
    // Only four columns stay visible; the other fields reach the user through the details column's
    // delegate.
    QCOMPARE(visible, QStringList({"Вид агента", "Наименование оператора", "ИНН оператора", "Реквизиты"}));

    QAbstractItemModel* shown = page.tableView()->model();
    const int typeColumn = model->fieldIndex("agent_type");
    // The type is changed through the dialog, not edited in place.
    QVERIFY(!(shown->flags(shown->index(0, typeColumn)) & Qt::ItemIsEditable));
    auto typeText = [&](int row) {
        auto* delegate = qobject_cast<QStyledItemDelegate*>(page.tableView()->itemDelegateForColumn(typeColumn));
        return delegate->displayText(shown->index(row, typeColumn).data(), QLocale());
    };
    // Row 0 is id 2, with type 9, which has no name and shows as empty; row 1 is id 1, with type
    // 2.
    QCOMPARE(typeText(0), QString());
    QCOMPARE(typeText(1), QStringLiteral("ПЛ. АГЕНТ"));

    const int details = model->fieldIndex("address_op");
    auto* delegate = qobject_cast<AgentDescriptionDelegate*>(page.tableView()->itemDelegateForColumn(details));
    QVERIFY(delegate);
    // Only filled fields appear, one per line, so row 1 with three fields gives three lines and
    // row 0 none, which is why its size hint is smaller.
    QCOMPARE(delegate->detailsHtml(shown->index(1, details)),
             QStringLiteral("<font color=\"#3344ff\">Адрес оператора:  </font>Москва<br>"
                            "<font color=\"#3344ff\">Телефон платежного агента:  </font>+7900<br>"
                            "<font color=\"#3344ff\">ИНН поставщика:  </font>500100732259"));
    QCOMPARE(delegate->detailsHtml(shown->index(0, details)), QString());
    QVERIFY(delegate->sizeHint(QStyleOptionViewItem(), shown->index(1, details)).height()
            > delegate->sizeHint(QStyleOptionViewItem(), shown->index(0, details)).height());
}

// Each row sets the type combo and lists the ten line edits in order, '1' for enabled and '0' for
// disabled. Types 0 and 1 disable only the fifth edit. Types 2 and 3 keep the fifth, sixth and
// last three enabled. Types 4 and 6 keep only the last three. Type 5 has no row.
void TestDirectoryWindow::agentDialogRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("enabled"); // one letter per line edit in table order
    QTest::newRow("0") << 0 << "1111011111";
    QTest::newRow("1") << 1 << "1111011111";
    QTest::newRow("2") << 2 << "0000110111";
    QTest::newRow("3") << 3 << "0000110111";
    QTest::newRow("4") << 4 << "0000000111";
    QTest::newRow("6") << 6 << "0000000111";
}

void TestDirectoryWindow::agentDialogRules()
{
    QFETCH(int, type);
    QFETCH(QString, enabled);
    AgentDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Реквизиты агента"));
    QCOMPARE(dialog.typeBox()->count(), 7);
    dialog.typeBox()->setCurrentIndex(type);
    QString got;
    for (QLineEdit* edit : dialog.lineEdits())
        got += edit->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, enabled);
    QList<int> lengths;
    for (QLineEdit* edit : dialog.lineEdits())
        lengths << edit->maxLength();
    // The maximum lengths do not depend on the type; the 12 at positions 1 and 9 belong to the
    // operator and supplier INN fields validated in the next test.
    QCOMPARE(lengths, QList<int>({64, 12, 64, 19, 19, 19, 24, 64, 19, 12}));
}

void TestDirectoryWindow::agentDialogValidatesAndSaves()
{
    AgentTableWidget page;
    // The handler is installed before newClient(), because newClient() blocks in the dialog until
    // the dialog is closed.
    onModal<AgentDialog>([](AgentDialog* dialog) {
        dialog->typeBox()->setCurrentIndex(2);
        dialog->lineEdits().at(0)->setText(QStringLiteral("Отключённый оператор"));
        // With type 2 this edit is disabled, yet its eleven-digit text is still validated and
        // refused, and the dialog stays open.
        dialog->lineEdits().at(1)->setText(QStringLiteral("77070838931")); // 11 digits
        MessageBox::answerNext(QMessageBox::Ok);
        dialog->validate();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Некорректный ИНН оператора перевода"));
        QVERIFY(dialog->isVisible());
        dialog->lineEdits().at(1)->clear();
        // 500100732258 differs from the accepted 500100732259 only in its last digit, so the check
        // covers more than the length.
        dialog->lineEdits().at(9)->setText(QStringLiteral("500100732258"));
        MessageBox::answerNext(QMessageBox::Ok);
        dialog->validate();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Некорректный ИНН поставщика"));
        dialog->lineEdits().at(9)->setText(QStringLiteral("500100732259"));
        MessageBox::answerNext(QMessageBox::Ok);
        // Once both INNs pass, validate() shows the success box and the agent is written.
        dialog->validate();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Агент добавлен успешно."));
        QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Реквизиты агента"));
    });
    page.newClient();
    QCOMPARE(page.tableModel()->rowCount(), 1);
    // A disabled field keeps and saves its text.
    QCOMPARE(
        rowsOf(velmora::db::database(), QStringLiteral("select agent_type, name_op, inn_op, inn_ship from agents")),
        QList<QVariantList>({{2, QStringLiteral("Отключённый оператор"), QString(), QStringLiteral("500100732259")}}));
}

void TestDirectoryWindow::agentDialogEditsAndOutOfRangeType()
{
    // Type -1 matches no combo entry, so the dialog opens with index -1, and saving keeps -1
    // rather than forcing a listed type.
    addAgent(-1, QStringLiteral("Импортированный"));
    AgentTableWidget page;
    QAbstractItemModel* shown = page.tableView()->model();
    onModal<AgentDialog>([](AgentDialog* dialog) {
        QCOMPARE(dialog->typeBox()->currentIndex(), -1);
        QCOMPARE(dialog->lineEdits().at(0)->text(), QStringLiteral("Импортированный"));
        dialog->lineEdits().at(7)->setText(QStringLiteral("Поставщик"));
        MessageBox::answerNext(QMessageBox::Ok);
        dialog->validate();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Агент добавлен успешно."));
    });
    // A double-click on an existing row opens the dialog for that row; saving updates id 1 in
    // place instead of adding an agent, with the same success text as adding.
    emit page.tableView()->doubleClicked(shown->index(0, 1));
    QCOMPARE(rowsOf(velmora::db::database(), QStringLiteral("select id, agent_type, name_ship from agents")),
             QList<QVariantList>({{1, -1, QStringLiteral("Поставщик")}}));
}

void TestDirectoryWindow::removeCheckedAndAll()
{
    for (const char* name : {"a", "b", "c"})
        addClient(QString::fromLatin1(name), QStringLiteral("1"));
    ClientTableWidget page;
    // Nothing checked: no question.
    page.removeClients();
    QVERIFY(MessageBox::shown().isEmpty());

    checkRows(page, {rowOfName(page, "name", "a"), rowOfName(page, "name", "c")});
    QCOMPARE(page.checkModel()->checkedKeys().size(), 2);
    // No keeps all three clients; the question names the number of checked rows.
    MessageBox::answerNext(QMessageBox::No);
    page.removeClients();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Удалить данные 2 контрагентов?"));
    QCOMPARE(clientNames().size(), 3);
    MessageBox::answerNext(QMessageBox::Yes);
    page.removeClients();
    // Yes deletes a and c and clears every check mark.
    QCOMPARE(clientNames(), QStringList{"b"});
    QVERIFY(!page.checkModel()->hasChecked());

    MessageBox::answerNext(QMessageBox::Yes);
    page.removeAll();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Удалить данные ВСЕХ контрагентов?"));
    QCOMPARE(page.tableModel()->rowCount(), 0);

    // A failing delete-all warns and keeps the table.
    addClient(QStringLiteral("d"), QStringLiteral("1"));
    page.tableModel()->select();
    // The trigger makes every delete fail; two answers are queued, Yes for the question and Ok for
    // the warning that follows.
    QVERIFY(execSql(velmora::db::database(), QStringLiteral("create trigger keep before delete on clients "
                                                            "begin select raise(abort, 'kept'); end")));
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    page.removeAll();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Удаление контрагентов"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка удаления контрагентов"));
    QCOMPARE(page.tableModel()->rowCount(), 1);
}

void TestDirectoryWindow::removeCheckedFailureKeepsTheRows()
{
    for (const char* name : {"a", "b", "c"})
        addClient(QString::fromLatin1(name), QStringLiteral("1"));
    // The second of the two checked rows cannot be deleted.
    QVERIFY(
        execSql(velmora::db::database(), QStringLiteral("create trigger keep before delete on clients "
                                                        "when old.name = 'c' begin select raise(abort, 'kept'); end")));
    ClientTableWidget page;
    checkRows(page, {rowOfName(page, "name", "a"), rowOfName(page, "name", "c")});
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    page.removeClients();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Удаление контрагентов"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка удаления контрагентов"));
    // Row a is kept too, so the checked rows are deleted all together or not at all.
    QCOMPARE(clientNames(), (QStringList{"a", "b", "c"}));
    QCOMPARE(page.tableModel()->rowCount(), 3);
}

void TestDirectoryWindow::agentsRoundTripKeepsSupplierInn()
{
    // The name holds a separator and quotes to exercise quoting; the second agent has a null
    // supplier INN.
    addAgent(0, QStringLiteral("Оператор; \"кавычки\""), QStringLiteral("500100732259"));
    addAgent(5, QStringLiteral("Комиссионер"));
    const QList<QVariantList> before =
        rowsOf(velmora::db::database(), QStringLiteral("select agent_type, name_op, inn_ship from agents order by id"));
    AgentTableWidget page;
    const QString path = files.filePath(QStringLiteral("agents.csv"));
    FileDialog::answerNext(path);
    // Saving writes rows newest first, so loading reads them back in reverse and the new ids run
    // the other way; that is why after is ordered by id desc while before is ordered by id.
    page.saveToFile();
    QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Имя файла для выгрузки"));
    QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("CSV файлы (*.csv)"));
    const QByteArray saved = fileBytes(path);
    QVERIFY(saved.startsWith("\xEF\xBB\xBF"
                             "agent;op_name;op_inn;op_addr;op_phone;pr_phone;pa_phone;pa_action;"
                             "s_name;s_phone;s_inn\r\n"));
    // Newest first, as the table shows them.
    QVERIFY(saved.contains("\r\n6;\"" + QStringLiteral("Комиссионер").toUtf8() + "\";"));
    QVERIFY(saved.contains(";\"500100732259\"\r\n"));

    QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from agents")));
    FileDialog::answerNext(path);
    page.loadFromFile();
    // A clean load shows no box at all.
    QCOMPARE(MessageBox::shown().size(), 0);
    QList<QVariantList> after = rowsOf(
        velmora::db::database(), QStringLiteral("select agent_type, name_op, inn_ship from agents order by id desc"));
    QCOMPARE(after, before);
    QCOMPARE(page.tableModel()->rowCount(), 2);
}

void TestDirectoryWindow::agentsFileWithoutSupplierInnLoads()
{
    const QString path = files.filePath(QStringLiteral("old.csv"));
    QVERIFY(writeFile(path, "agent;op_name;op_inn;op_addr;op_phone;pr_phone;pa_phone;pa_action;s_name;s_phone\r\n"
                            "3;\"Агент\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\"\r\n"));
    AgentTableWidget page;
    FileDialog::answerNext(path);
    page.loadFromFile();
    QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Имя файла для загрузки"));
    QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("CSV файлы (*.csv);;Все файлы (*.*)"));
    const QList<QVariantList> rows =
        rowsOf(velmora::db::database(), QStringLiteral("select agent_type, name_op, inn_op, inn_ship from agents"));
    QCOMPARE(rows.size(), 1);
    // The file's "3" gives type 2, the quoted empty operator INN comes back as an empty text, and
    // the absent s_inn column leaves inn_ship null.
    QCOMPARE(rows.first().at(0).toInt(), 2);
    QCOMPARE(rows.first().at(1).toString(), QStringLiteral("Агент"));
    QCOMPARE(rows.first().at(2).toString(), QString(""));
    QVERIFY(rows.first().at(3).isNull());
}

void TestDirectoryWindow::loadFailuresKeepOldRows_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("detail"); // how the box's details begin; empty: not looked at
    QTest::newRow("required column missing") << QByteArray("name;contacts\nx;1\n") << QString();
    // The fourth field on the row for c spoils the file even though rows a and b before it were
    // valid.
    QTest::newRow("third data row malformed")
        << QByteArray("name;inn;contacts\na;;1\nb;;2\nc;;3;4\nd;;5\n") << QString();
    QTest::newRow("quote not closed") << QByteArray("name;inn;contacts\n\"a;;1\n") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
    // Text that does not decode as a whole: the box names the line.
    const QTextCodec* cp1251 = QTextCodec::codecForName("Windows-1251");
    QTest::newRow("NUL byte in Windows-1251")
        << cp1251->fromUnicode(QStringLiteral("name;inn;contacts\nЁлка;;1\n")) + QByteArray("\0;;2\n", 5)
        << QStringLiteral("Строка 3:");
    QTest::newRow("UTF-8 with one Windows-1251 line")
        << QStringLiteral("name;inn;contacts\nЁлка;;1\n").toUtf8() + cp1251->fromUnicode(QStringLiteral("Ель;;2\n"))
               + QStringLiteral("Пихта;;3\n").toUtf8()
        << QStringLiteral("Строка 3:");
}

void TestDirectoryWindow::loadFailuresKeepOldRows()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, detail);
    addClient(QStringLiteral("Старый"), QStringLiteral("1"));
    const QString path = files.filePath(QStringLiteral("bad.csv"));
    QVERIFY(writeFile(path, file));
    ClientTableWidget page;
    FileDialog::answerNext(path);
    // Every failure shows one Critical box and leaves the old client both in the database and in
    // the model.
    MessageBox::answerNext(QMessageBox::Ok);
    page.loadFromFile();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, FormatError);
    QVERIFY2(MessageBox::lastShown().informativeText.startsWith(detail),
             qPrintable(MessageBox::lastShown().informativeText));
    QCOMPARE(clientNames(), QStringList{QStringLiteral("Старый")});
    QCOMPARE(page.tableModel()->rowCount(), 1);

    // A file that cannot be opened, or a cancelled dialog: nothing at all.
    FileDialog::answerNext(files.filePath(QStringLiteral("missing.csv")));
    page.loadFromFile();
    FileDialog::answerNext(QString());
    page.loadFromFile();
    // Still only the one box from before: an unopenable file and a cancelled dialog both end
    // silently.
    QCOMPARE(MessageBox::shown().size(), 1);
}

void TestDirectoryWindow::loadCountsRefusedRows()
{
    addClient(QStringLiteral("Старый"), QStringLiteral("1"));
    // The trigger refuses only the row named плохой, so one of three inserts fails.
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("create trigger refuse before insert on clients "
                                   "when new.name = 'плохой' begin select raise(abort, 'no'); end")));
    const QString path = files.filePath(QStringLiteral("refused.csv"));
    QVERIFY(writeFile(path, QStringLiteral("name;inn;contacts\nпервый;;1\nплохой;;2\nтретий;;3\n").toUtf8()));
    ClientTableWidget page;
    FileDialog::answerNext(path);
    MessageBox::answerNext(QMessageBox::Ok);
    page.loadFromFile();
    // Refused rows are skipped and counted while the rest load, and the old client is gone because
    // a load replaces the whole table.
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Строки с ошибками были игнорированы при импорте. (Ошибок: 1)"));
    QCOMPARE(clientNames(), QStringList({"первый", "третий"}));
    QCOMPARE(page.tableModel()->rowCount(), 2);
}

void TestDirectoryWindow::loadWindows1251AndCapitals()
{
    const QString path = files.filePath(QStringLiteral("cp.csv"));
    // The columns come in reverse order and mixed case, and the text is Windows-1251 without a
    // mark; the unquoted inn still arrives as text.
    QVERIFY(writeFile(
        path, QTextCodec::codecForName("Windows-1251")
                  ->fromUnicode(QStringLiteral("CONTACTS;Inn;NAME\r\n\"a@b.ru\";7707083893;\"ООО «Ёлка»\"\r\n"))));
    ClientTableWidget page;
    FileDialog::answerNext(path);
    page.loadFromFile();
    QCOMPARE(
        rowsOf(velmora::db::database(), QStringLiteral("select name, inn, contacts from clients")),
        QList<QVariantList>({{QStringLiteral("ООО «Ёлка»"), QStringLiteral("7707083893"), QStringLiteral("a@b.ru")}}));
}

void TestDirectoryWindow::clientsRoundTrip()
{
    addClient(QStringLiteral("Первый; \"с кавычками\""), QStringLiteral("a@b.ru"), QStringLiteral("123"));
    QVERIFY(execSql(velmora::db::database(), QStringLiteral("insert into clients(name) values ('Без контактов')")));
    // More rows than the model fetches at once: all of them reach the file.
    QSqlDatabase db = velmora::db::database();
    // The 300 inserts share one transaction; with the two rows above there are 302 clients.
    db.transaction();
    for (int i = 0; i < 300; ++i)
        addClient(QStringLiteral("Клиент %1").arg(i), QString::number(i));
    db.commit();
    ClientTableWidget page;
    const QString path = files.filePath(QStringLiteral("clients.csv"));
    FileDialog::answerNext(path);
    page.saveToFile();
    const QByteArray saved = fileBytes(path);
    QVERIFY(saved.startsWith("\xEF\xBB\xBFname;inn;contacts\r\n\"" + QStringLiteral("Клиент 299").toUtf8()));
    // 303 line ends: the header plus 302 rows; the first row is Клиент 299, the newest.
    QCOMPARE(saved.count("\r\n"), 303);
    // Null inn and contacts are written as empty quoted fields.
    QVERIFY(saved.contains("\"" + QStringLiteral("Без контактов").toUtf8() + "\";\"\";\"\"\r\n"));

    const QList<QVariantList> before =
        rowsOf(db, QStringLiteral("select name, coalesce(inn, ''), coalesce(contacts, '') "
                                  "from clients order by id desc"));
    FileDialog::answerNext(path);
    page.loadFromFile();
    // New ids, same texts; nulls come back as empty texts.
    QCOMPARE(rowsOf(db, QStringLiteral("select name, inn, contacts from clients order by id")), before);
    // The old ids 1 to 302 are deleted and the reloaded rows start at 303; reading a newest-first
    // file reverses id order, which is why before was ordered by id desc.
    QCOMPARE(scalar(db, QStringLiteral("select min(id) from clients")).toInt(), 303);
}

void TestDirectoryWindow::saveFailureWarnsAndKeepsOldFile()
{
    addClient(QStringLiteral("Клиент"), QStringLiteral("1"));
    ClientTableWidget page;
    // The folder does not exist: the file cannot be opened.
    FileDialog::answerNext(files.filePath(QStringLiteral("no/such/folder/c.csv")));
    MessageBox::answerNext(QMessageBox::Ok);
    page.saveToFile();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Не удалось записать файл")));

    // A write that cannot complete: a device that is always full.
    const QString full = files.filePath(QStringLiteral("full"));
    // Runs only when makeDeviceNode() succeeds.
    if (testenv::makeDeviceNode(full, 7)) {
        FileDialog::answerNext(full);
        MessageBox::answerNext(QMessageBox::Ok);
        page.saveToFile();
        // Two warnings in all: the missing folder and the failed write.
        QCOMPARE(MessageBox::shown().size(), 2);
        QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Не удалось записать файл")));
    }

    // A cancelled dialog writes nothing; a good save replaces the old file whole.
    const QString path = files.filePath(QStringLiteral("old.csv"));
    QVERIFY(writeFile(path, "old"));
    FileDialog::answerNext(QString());
    page.saveToFile();
    // Cancelling leaves the existing file byte for byte.
    QCOMPARE(fileBytes(path), QByteArray("old"));
    FileDialog::answerNext(path);
    page.saveToFile();
    // The old content is gone: the file holds exactly the mark, the header and the one client.
    QCOMPARE(fileBytes(path), QByteArray("\xEF\xBB\xBFname;inn;contacts\r\n\"") + QStringLiteral("Клиент").toUtf8()
                                  + "\";\"\";\"1\"\r\n");
}

void TestDirectoryWindow::pendingEditsSubmittedOrAsked()
{
    addClient(QStringLiteral("Старый"), QStringLiteral("1"));
    const QString path = files.filePath(QStringLiteral("new.csv"));
    QVERIFY(writeFile(path, "name;inn;contacts\nновый;;2\n"));
    ClientTableWidget page;
    QSqlTableModel* model = page.tableModel();
    const int name = model->fieldIndex(QStringLiteral("name"));

    // A row added but never typed into is dropped without a word.
    page.newClient();
    QVERIFY(model->isDirty());
    FileDialog::answerNext(path);
    page.loadFromFile();
    // The untouched row is dropped, and the load replaced Старый with новый.
    QCOMPARE(clientNames(), QStringList{"новый"});
    QVERIFY(MessageBox::shown().isEmpty());

    // A typed row the database refused stays pending; once the database takes it, a save
    // writes it first, so the file has it.
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("create trigger refuse before insert on clients "
                                   "when new.name = 'отложенный' begin select raise(abort, 'not now'); end")));
    page.newClient();
    QVERIFY(model->setData(model->index(model->rowCount() - 1, name), QStringLiteral("отложенный")));
    QVERIFY(!model->submit()); // as the view does when the editor closes
    QVERIFY(model->isDirty());
    QVERIFY(execSql(velmora::db::database(), QStringLiteral("drop trigger refuse")));
    const QString saved = files.filePath(QStringLiteral("saved.csv"));
    FileDialog::answerNext(saved);
    // Saving submits the pending row before writing, so the model is clean afterwards and the file
    // contains the row.
    page.saveToFile();
    QVERIFY(!model->isDirty());
    QVERIFY(fileBytes(saved).contains(QStringLiteral("отложенный").toUtf8()));

    // Refused again when the flow starts: the user is asked; "No" keeps the row and stops.
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("create trigger refuse before insert on clients "
                                   "when new.name = 'плохой' begin select raise(abort, 'no name'); end")));
    page.newClient();
    QVERIFY(model->setData(model->index(model->rowCount() - 1, name), QStringLiteral("плохой")));
    QVERIFY(!model->submit()); // as the view does when the editor closes
    MessageBox::answerNext(QMessageBox::No);
    // The question quotes the database's message; No stops before the file dialog, so only the two
    // earlier dialogs were asked, and the row stays pending.
    page.loadFromFile();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
    QVERIFY(MessageBox::lastShown().text.contains(QStringLiteral("no name")));
    QCOMPARE(FileDialog::asked().size(), 2);
    QVERIFY(model->isDirty());
    // "Yes" drops it and goes on.
    MessageBox::answerNext(QMessageBox::Yes);
    FileDialog::answerNext(path);
    // Yes drops the pending row and the load replaces the table, leaving only новый.
    page.loadFromFile();
    QCOMPARE(clientNames(), QStringList{"новый"});
    QVERIFY(!model->isDirty());
}

// An edit written while the clients table has not loaded every row yet: each client stays
// in the table once, and the file has each once.
void TestDirectoryWindow::editBeforeEveryRowIsLoaded()
{
    // 600 clients, more than the model holds after its first fetch, so canFetchMore() is true when
    // the edit is made.
    QVERIFY(execSql(velmora::db::database(),
                    QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 600) "
                                   "insert into clients(name, inn, contacts) select 'c' || i, '', '1' from n")));
    ClientTableWidget page;
    QSqlTableModel* model = page.tableModel();
    QVERIFY(model->canFetchMore());
    QVERIFY(model->setData(model->index(0, model->fieldIndex(QStringLiteral("name"))), QStringLiteral("Новый")));
    const QString path = files.filePath(QStringLiteral("many.csv"));
    FileDialog::answerNext(path);
    page.saveToFile();
    QCOMPARE(model->rowCount(), 600);
    // 601 newlines: the header and each of the 600 clients exactly once, with the edited row not
    // repeated.
    QCOMPARE(fileBytes(path).count('\n'), 601);
}

// A contact passes as an e-mail when it has '@' with a '.' after it, or when it is digits only,
// with any Unicode digits counting; plus signs, blanks, hyphens and an empty text fail.
void TestDirectoryWindow::contacts_data()
{
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("valid");
    QTest::newRow("e-mail") << "info@example.ru" << true;
    QTest::newRow("just @ and .") << "@." << true;
    QTest::newRow("point before @ only") << "a.b@ru" << false;
    QTest::newRow("digits") << "79001234567" << true;
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662\u0663") << true;
    QTest::newRow("plus sign") << "+79001234567" << false;
    QTest::newRow("blanks") << "7 900 123" << false;
    QTest::newRow("hyphens") << "7-900-123" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDirectoryWindow::contacts()
{
    QFETCH(QString, contact);
    QFETCH(bool, valid);
    QCOMPARE(isValidContact(contact), valid);
}

void TestDirectoryWindow::contactValidationBeforeQrCodes()
{
    addClient(QStringLiteral("Первый"), QStringLiteral("1"));
    addClient(QStringLiteral("Второй"), QStringLiteral("+7 900"));
    addClient(QStringLiteral("Третий"), QStringLiteral("also bad"));
    ClientTableWidget page;
    // All three are checked; one box names Второй alone, and no preview follows.
    checkRows(page, {0, 1, 2});
    MessageBox::answerNext(QMessageBox::Ok);
    page.qrcodeGenerate(); // no preview follows: a dialog would be left to the time-out
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Проверка данных контрагента"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Контакты для контрагента Второй некорректны"));
}

void TestDirectoryWindow::qrPreviewAndTooLongRecords()
{
    addClient(QStringLiteral("Первый"), QStringLiteral("1"));
    // A 2000-character name makes a record too long to fit.
    addClient(QString(2000, QLatin1Char('X')), QStringLiteral("2"));
    ClientTableWidget page;
    // Only the record that does not fit: a warning and no preview.
    checkRows(page, {rowOfName(page, "name", QString(2000, QLatin1Char('X')))});
    MessageBox::answerNext(QMessageBox::Ok);
    page.qrcodeGenerate();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Генерация QR-кодов"));
    // The warning names the record shortened to 64 of its characters followed by QChar(0x2026).
    QVERIFY(MessageBox::lastShown().text.endsWith(QString(64, QLatin1Char('X')) + QChar(0x2026)));

    // With a record that fits: the warning, then the preview with one page.
    checkRows(page, {rowOfName(page, "name", QStringLiteral("Первый"))});
    MessageBox::answerNext(QMessageBox::Ok);
    // Stays -1 until the handler runs; capturing by reference works because qrcodeGenerate()
    // returns only after the dialog closes.
    int pages = -1;
    onModal<QPrintPreviewDialog>([&pages](QPrintPreviewDialog* dialog) {
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        // The preview lays out its pages after it is shown, so the count is polled until it
        // becomes positive.
        QTRY_VERIFY(preview->pageCount() > 0);
        pages = preview->pageCount();
    });
    page.qrcodeGenerate();
    // The long record is still checked, so its warning comes again before the preview: two boxes
    // in all, and one page for the one record that fits.
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(pages, 1);
}

VELMORA_TEST_GUI_MAIN(TestDirectoryWindow)
#include "tst_directorywindow.moc"
