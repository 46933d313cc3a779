// The shift journal window against the fake register: reading the shift records, the errors
// of a read, opening shift windows and saving the shift list.

#include "common/netqueryobject.h"
#include "common/networksettings.h"
#include "journal/documenttablemodel.h"
#include "journal/operwindow.h"
#include "journal/shifttablemodel.h"
#include "journal/shiftwindow.h"
#include "journaldevice.h"
#include "model/bomshift.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace journaldevice;

namespace {

// Scans the actions of the QToolBar child that findChild returns, looking for an exact text match,
// and returns nullptr when none matches. Every caller triggers the result at once, so the captions
// used here must match the toolbar's texts exactly.
QAction* action(QMainWindow& window, const QString& text)
{
    for (QAction* a : window.findChild<QToolBar*>()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Reads through the toolbar action, the same way a click would. Callers check the rows straight
// after trigger() returns, with no waiting, so they expect the read and any error box it raises to
// be over by then.
void read(OperWindow& window)
{
    action(window, QStringLiteral("Загрузка из ККТ"))->trigger();
}

// Returns the shift numbers in the order the shift model holds them, taken from the model's list
// rather than the view. The slots compare this list to see which records a read kept or replaced.
QList<int> numbers(const OperWindow& window)
{
    QList<int> out;
    for (const auto& s : window.shiftModel()->shifts())
        out << s->number();
    return out;
}

// Returns a marker text when the file can't be opened. A file that was never written then shows up
// as a readable mismatch rather than an empty array.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The header line of every saved shift list. savesShiftList expects it alone before any read, and
// as the prefix of the rows after one.
const QByteArray listHeader = "shift_id;close_date;cash;sales;sales_ret;purchases;purchases_ret\n";

} // namespace

// Each slot builds its own OperWindow. init and cleanup bracket every slot, so the scripted
// answers for boxes and file dialogs start empty and must all be used.
class TestOperWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void titles_data();
    void titles();
    void readsShifts_data();
    void readsShifts();
    void unreachableDevice();
    void failedReadKeepsRows_data();
    void failedReadKeepsRows();
    void doubleClickOpensShiftWindows();
    void savesShiftList();
    void saveCancelledOrFailing();

private:
    // One scratch folder for the whole run, living as long as the test object. The slots write
    // distinct file names into it, so one slot's files don't change another's checks.
    QTemporaryDir work;
};

void TestOperWindow::init()
{
    MessageBox::clear();
    FileDialog::clear();
    // The ping is switched off before every slot because the setting is static, and readsShifts
    // and unreachableDevice turn it on. Without this reset, a later slot would inherit their
    // choice.
    NetworkSettings::setSkipPing(true);
}

void TestOperWindow::cleanup()
{
    // A non-zero count means an answer queued with answerNext was never taken, so a box or dialog
    // the slot expected did not appear.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
    QCOMPARE(FileDialog::pendingAnswers(), 0);
}

void TestOperWindow::construction()
{
    // The five numbers follow the order of an Identity's major, minor, build, country and
    // ffdVersion, as readsShifts passes them.
    OperWindow window(2, 55, 60, 0, 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Журнал смен"));
    QCOMPARE(window.size(), QSize(1024, 480));
    auto* toolBar = window.findChild<QToolBar*>();
    QVERIFY(!toolBar->isMovable());
    QVERIFY(!toolBar->isFloatable());
    QCOMPARE(toolBar->iconSize(), QSize(40, 40));
    // toggleViewAction is the entry QMainWindow offers to show or hide a toolbar. With it hidden
    // and moving and floating off, the toolbar stays where the window puts it.
    QVERIFY(!toolBar->toggleViewAction()->isVisible());
    QStringList texts;
    for (QAction* a : toolBar->actions())
        texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(texts, (QStringList{"Загрузка из ККТ", "|", "Сохранить в файл"}));
    // The toolbar icons come with the journal.
    QVERIFY(QFile::exists(QStringLiteral(":/icons/download")));
    QVERIFY(QFile::exists(QStringLiteral(":/icons/save")));
    QTableView* view = window.view();
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // Eight columns from the start, and no rows until a read.
    QCOMPARE(view->model()->columnCount(), 8);
    QCOMPARE(view->model()->rowCount(), 0);
}

void TestOperWindow::titles_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("title");
    // A non-empty serial is appended in square brackets after "ККТ"; an empty one leaves the bare
    // title.
    QTest::newRow("serial") << "00000012"
                            << "Журнал смен [ККТ 00000012]";
    QTest::newRow("no serial") << ""
                               << "Журнал смен";
}

void TestOperWindow::titles()
{
    QFETCH(QString, serial);
    QFETCH(QString, title);
    OperWindow window(2, 55, 60, 0, 0);
    // The title must not depend on whether an address is given: the second window, shown without
    // one, gets the same title.
    window.show(5, serial, QStringLiteral("127.0.0.1:8080"));
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), title);
    OperWindow withoutAddress(2, 55, 60, 0, 0);
    withoutAddress.show(5, serial);
    QCOMPARE(withoutAddress.windowTitle(), title);
    // Showing reads nothing.
    QCOMPARE(window.view()->model()->rowCount(), 0);
}

void TestOperWindow::readsShifts_data()
{
    // layout56 picks the later identity with its larger records, and ping decides whether the
    // reachability check runs first. The two rows cover both layouts and both ping settings.
    QTest::addColumn<bool>("layout56");
    QTest::addColumn<bool>("ping");
    QTest::newRow("legacy records, pinged") << false << true;
    QTest::newRow("2048-byte records") << true << false;
}

void TestOperWindow::readsShifts()
{
    QFETCH(bool, layout56);
    QFETCH(bool, ping);
    // Loopback answers the echo; the port after the colon only changes the TCP port.
    NetworkSettings::setSkipPing(!ping);
    Device device(standardRecords(layout56));
    // The window's identity comes from the same flag as the records the device serves, so the
    // window expects records of the size the fake sends.
    const Identity id = layout56 ? laterRu : legacyRu;
    OperWindow window(id.major, id.minor, id.build, id.country, id.ffdVersion);
    window.show(9, QStringLiteral("0001"), device.address());
    read(window);
    // Shifts 3 and 5 come out of the standard records. An empty list of shown boxes means the read
    // raised no error.
    QCOMPARE(numbers(window), (QList<int>{3, 5})); // the erased slot is dropped
    QVERIFY(MessageBox::shown().isEmpty());
    // The fake logs requests by code; the first one under code 12 must carry the serial passed to
    // show().
    const QList<FakeRequest> asked = device.fake.requests(12);
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.first().serial, QByteArray("0001"));

    // The money columns show two decimals with a point whatever the locale.
    QTableView* view = window.view();
    const QModelIndex cash = view->model()->index(0, ShiftTableModel::CashColumn);
    auto* delegate = qobject_cast<QStyledItemDelegate*>(view->itemDelegate(cash));
    QVERIFY(delegate);
    // Formatting with a Russian locale, whose decimal separator is a comma, still gives a point,
    // so the delegate's text does not follow the locale it is handed.
    QCOMPARE(delegate->displayText(cash.data(), QLocale(QLocale::Russian)), QStringLiteral("12345.60"));
    QCOMPARE(view->model()->data(cash, Qt::FontRole).value<QFont>().family(), QStringLiteral("Tahoma"));
    QVERIFY(!(view->model()->flags(cash) & Qt::ItemIsEditable));

    // A second read replaces the rows.
    read(window);
    // Still two numbers, not four: the second read replaced the first read's rows instead of
    // adding to them.
    QCOMPARE(numbers(window), (QList<int>{3, 5}));
}

void TestOperWindow::unreachableDevice()
{
    NetworkSettings::setSkipPing(false);
    Device device(standardRecords(false));
    OperWindow window(2, 55, 60, 0, 0);
    // Names are not resolved by the reachability check: such an address is unreachable.
    const QString address = QStringLiteral("localhost:%1").arg(device.fake.port());
    window.show(9, QStringLiteral("0001"), address);
    // The warning comes up while trigger() runs, so its answer has to be waiting before the read
    // starts.
    MessageBox::answerNext(QMessageBox::Ok);
    read(window);
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::lastShown();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(box.text, QStringLiteral("ККТ по адресу %1 не доступен").arg(address));
    // The fake logged no request at all, because the failed reachability check ended the read
    // before anything was sent.
    QCOMPARE(device.fake.requests().size(), 0);
}

void TestOperWindow::failedReadKeepsRows_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("text");
    // fault picks what the fake does on the second read, and text is the error the box must then
    // show.
    QTest::newRow("operation error") << 0 << "Ошибка выполнения операции";
    QTest::newRow("connection closed") << 1 << "Ошибка сети";
    // 1100 bytes are two 512-byte records (1024 bytes) plus 76 over, so the reply can't be split
    // into whole records and the read fails with this text.
    QTest::newRow("records cut short") << 2 << "Ответ ККТ неполон: 1100 байт не делятся на записи по 512 байт";
}

void TestOperWindow::failedReadKeepsRows()
{
    QFETCH(int, fault);
    QFETCH(QString, text);
    Device device(standardRecords(false));
    OperWindow window(2, 55, 60, 0, 0);
    window.show(9, QStringLiteral("0001"), device.address());
    read(window);
    // The first read succeeds, giving rows that the failing second read must leave in place.
    QCOMPARE(numbers(window), (QList<int>{3, 5}));

    // Declared at slot scope rather than inside the branch, because the fake may use it while the
    // read runs. It is built in every case but installed only for fault 2.
    FakePagedTable cut(standardRecords(false).left(1100), 512);
    if (fault == 0)
        device.fake.enqueue(12, FakeReply::withStatus(3));
    else if (fault == 1)
        device.fake.enqueue(12, FakeReply::make(FakeReply::Close));
    else
        cut.install(device.fake, 12);
    // The error box appears while trigger() runs, so its answer is queued first.
    MessageBox::answerNext(QMessageBox::Ok);
    read(window);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка сменных записей из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);
    QCOMPARE(numbers(window), (QList<int>{3, 5}));
    // Locals are destroyed in reverse order, so cut goes before device; stopping the fake here
    // keeps it from using cut after that.
    device.fake.stop(); // before `cut` goes
}

void TestOperWindow::doubleClickOpensShiftWindows()
{
    Device device(standardRecords(false));
    // Held by a unique_ptr so the slot can destroy the journal midway and check what goes with it.
    auto journalOwner = std::make_unique<OperWindow>(2, 55, 60, 0, 0);
    OperWindow* window = journalOwner.get();
    // QPointer clears itself when the object is deleted, which is how the slot sees both deletions
    // at the end.
    QPointer<OperWindow> journal(window);
    window->show(9, QStringLiteral("0001"), device.address());
    // Moved to a known place so the shift window's position can be checked relative to it.
    window->move(100, 80);
    read(*window);
    QTableView* view = window->view();

    // Row 0 holds shift 3 after the read. The double click opens a shift window as a child of the
    // journal, which is why findChildren finds it.
    doubleClick(view, 0, 2);
    QList<ShiftWindow*> opened = window->findChildren<ShiftWindow*>();
    QCOMPARE(opened.size(), 1);
    QPointer<ShiftWindow> first(opened.first());
    QVERIFY(first->isVisible());
    QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
    // Each shift window opens 32 pixels right of and below the journal's position.
    QCOMPARE(first->pos(), window->pos() + QPoint(32, 32));
    // The shift window reads its own documents: shift 3 from address 100.
    QTRY_COMPARE(first->documentsModel()->rowCount(), 4);
    QCOMPARE(device.memory.asked().first().address, 100u);

    // The memory log's length before the second open, so the second window's first read is the
    // entry at that index.
    const int before = device.memory.asked().size();
    doubleClick(view, 1, 0);
    opened = window->findChildren<ShiftWindow*>();
    QCOMPARE(opened.size(), 2);
    // findChildren gives no order to rely on, so the second window is whichever of the two is not
    // first.
    ShiftWindow* second = opened.first() == first ? opened.last() : opened.first();
    QTRY_COMPARE(second->documentsModel()->rowCount(), 1);
    QCOMPARE(device.memory.asked().at(before).address, 500u);
    // Waits until no query object is left under the journal, so neither documents read is still
    // running when the journal is deleted.
    QTRY_VERIFY(window->findChildren<NetQueryObject*>().isEmpty());

    // Closing the journal takes its shift windows with it.
    journalOwner.reset();
    QVERIFY(journal.isNull());
    QVERIFY(first.isNull());
}

void TestOperWindow::savesShiftList()
{
    Device device(standardRecords(true));
    // The larger record layout is paired with a later identity, as the layout56 row of readsShifts
    // pairs them.
    OperWindow window(3, 64, 120, 0, 0);
    window.show(9, QStringLiteral("0001"), device.address());

    // Before any read: the header only.
    const QString empty = work.filePath(QStringLiteral("empty.csv"));
    FileDialog::answerNext(empty);
    action(window, QStringLiteral("Сохранить в файл"))->trigger();
    QCOMPARE(fileBytes(empty), listHeader);
    // The first recorded dialog request: a save dialog with this caption, no starting folder and a
    // CSV filter.
    const FileDialog::Asked asked = FileDialog::asked().first();
    QCOMPARE(asked.kind, FileDialog::SaveFile);
    QCOMPARE(asked.caption, QStringLiteral("Имя файла для выгрузки"));
    QCOMPARE(asked.dir, QString());
    QCOMPARE(asked.filter, QStringLiteral("CSV файлы (*.csv)"));

    read(window);
    const QString path = work.filePath(QStringLiteral("list.csv"));
    FileDialog::answerNext(path);
    action(window, QStringLiteral("Сохранить в файл"))->trigger();
    // Fields follow the header's order. Shift 3 carries its closing time and sums with two
    // decimals; shift 5 has an empty date and every sum at 0.00.
    QCOMPARE(fileBytes(path), listHeader
                                  + "3;15 Mar 2024 21:30:00;12345.60;1234.50;5.50;0.00;0.00\n"
                                    "5;;0.00;0.00;0.00;0.00;0.00\n");
    // Neither save raised a box.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestOperWindow::saveCancelledOrFailing()
{
    OperWindow window(2, 55, 60, 0, 0);
    // Empty serial and no address: saving needs neither a read nor a device.
    window.show(9, QString());
    // An empty file name stands for a cancelled dialog: nothing is written and no box is shown.
    FileDialog::answerNext(QString());
    const QStringList before = QDir(work.path()).entryList(QDir::Files);
    action(window, QStringLiteral("Сохранить в файл"))->trigger();
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), before);
    QVERIFY(MessageBox::shown().isEmpty());

    // A folder in place of the file: reported with the name, nothing written.
    const QString folder = work.filePath(QStringLiteral("folder.csv"));
    // A folder with the .csv name the dialog returns, so opening it as a file fails.
    QVERIFY(QDir().mkpath(folder));
    FileDialog::answerNext(folder);
    MessageBox::answerNext(QMessageBox::Ok);
    action(window, QStringLiteral("Сохранить в файл"))->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Не удалось записать файл %1:\n").arg(folder)));
    // Longer than the prefix, so a reason follows the colon.
    QVERIFY(MessageBox::lastShown().text.size() > QStringLiteral("Не удалось записать файл %1:\n").arg(folder).size());
    // The folder is still a folder: nothing replaced it.
    QVERIFY(QFileInfo(folder).isDir());
}

VELMORA_TEST_GUI_MAIN(TestOperWindow)
#include "tst_operwindow.moc"
