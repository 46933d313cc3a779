// The three CSV files as the journal writes them, byte for byte, from a read of the fake
// register: the shift list from the journal, the document summary and details from the
// window of the shift opened in it. Built twice, under a Russian and under the C locale.

#include "common/netqueryobject.h"
#include "common/networksettings.h"
#include "journal/documenttablemodel.h"
#include "journal/operwindow.h"
#include "journal/shiftwindow.h"
#include "journaldevice.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace journaldevice;

namespace {

// Reads a written file whole; a file that cannot be opened gives a marker text instead of empty
// bytes, so a failed save shows up as a plain mismatch in QCOMPARE.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Joins the expected rows as UTF-8, each one ended by a single '\n', the last row too, so the
// expected bytes hold no carriage returns and end in a newline.
QByteArray lines(const QStringList& rows)
{
    QByteArray out;
    for (const QString& row : rows)
        out += row.toUtf8() + '\n';
    return out;
}

#ifdef JOURNAL_RUSSIAN
// Decimal commas; the VAT column alone keeps the group separator (a no-break space).
const QString date = QStringLiteral("15.03.2024");
const QString closed = QStringLiteral("15.03.2024 21:30");
// Expected numbers are written with a dot and '_' as the group mark; here "12345.60" becomes
// "12345,60" and "2_000" becomes "2", a U+00A0 no-break space, then "000".
QString n(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('.'), QLatin1Char(',')).replace(QLatin1Char('_'), QChar(0xA0));
}
#else
// The system's C locale groups thousands with a comma (unlike QLocale::c()).
const QString date = QStringLiteral("15 Mar 2024");
const QString closed = QStringLiteral("15 Mar 2024 21:30:00");
// The dot stays and '_' becomes a comma, so "2_000" reads "2,000".
QString n(const char* text)
{
    return QString::fromLatin1(text).replace(QLatin1Char('_'), QLatin1Char(','));
}
#endif

} // namespace

class TestJournalExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void threeFiles_data();
    void threeFiles();

private:
    // One folder serves both rows; every file name carries the row's data tag, so no row reads a
    // file left by the other.
    QTemporaryDir work;
};

void TestJournalExport::initTestCase()
{
    // Set once, before any row builds a window.
    NetworkSettings::setSkipPing(true);
}

void TestJournalExport::threeFiles_data()
{
    // The row chooses the byte layout of the shift records; threeFiles pairs each layout with its
    // own firmware identity.
    QTest::addColumn<bool>("layout56");
    QTest::newRow("legacy") << false;
    QTest::newRow("2048-byte") << true;
}

// Both rows expect the same bytes, so the legacy and the 2048-byte layouts must read back as the
// same two shifts.
void TestJournalExport::threeFiles()
{
    QFETCH(bool, layout56);
    // The journal is built from these numbers while the device serves records in the row's layout,
    // so the two must agree.
    const Identity id = layout56 ? laterRu : legacyRu;
    Device device(standardRecords(layout56));
    OperWindow journal(id.major, id.minor, id.build, id.country, id.ffdVersion);
    journal.show(9, QStringLiteral("0001"), device.address());
    journal.findChild<QToolBar*>()->actions().first()->trigger();
    // Three records are served, shift 3, an erased one and shift 5, but only two rows are
    // expected; the erased record is not listed.
    QCOMPARE(journal.view()->model()->rowCount(), 2);

    const QString list = work.filePath(QStringLiteral("list-%1.csv").arg(QTest::currentDataTag()));
    // Queued before the save action fires, because that action asks FileDialog for its path.
    FileDialog::answerNext(list);
    journal.findChild<QToolBar*>()->actions().last()->trigger();
    // Shift 3 gives its closing time and its money with two decimals. Shift 5 is still open, so
    // its close_date is empty and every sum is zero. Purchases and their returns share %5.
    QCOMPARE(
        fileBytes(list),
        lines({QStringLiteral("shift_id;close_date;cash;sales;sales_ret;purchases;purchases_ret"),
               QStringLiteral("3;%1;%2;%3;%4;%5;%5").arg(closed, n("12345.60"), n("1234.50"), n("5.50"), n("0.00")),
               QStringLiteral("5;;%1;%1;%1;%1;%1").arg(n("0.00"))}));

    QTableView* view = journal.view();
    // Row 0 is shift 3; the double click opens its ShiftWindow as a child of the journal.
    doubleClick(view, 0, 0);
    ShiftWindow* window = journal.findChild<ShiftWindow*>();
    QVERIFY(window);
    // The documents arrive after the window opens, so the checks wait for all four rows and for
    // the last NetQueryObject to go before anything is saved.
    QTRY_COMPARE(window->documentsModel()->rowCount(), 4);
    QTRY_VERIFY(window->findChildren<NetQueryObject*>().isEmpty());

    const QString summary = work.filePath(QStringLiteral("summary-%1.csv").arg(QTest::currentDataTag()));
    const QString details = work.filePath(QStringLiteral("details-%1.csv").arg(QTest::currentDataTag()));
    // Answers are used in order: the first menu action takes the summary path, the second the
    // details path.
    FileDialog::answerNext(summary);
    FileDialog::answerNext(details);
    QMenu* menu = window->findChild<QToolButton*>(QStringLiteral("saveButton"))->menu();
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    const QString zero = n("0.00");
    // rec_type follows typesOfShift3 (1, 3, 4, 2) and rec_osn is the document's taxcode: 1 for the
    // sale, 4 for the return, 0 where none was set.
    QCOMPARE(fileBytes(summary),
             lines({QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;cash;credit;postpay;"
                                   "prepay;other"),
                    QStringLiteral("3;1;1;%1;09:00:00;0;%2;%2;%2;%2;%2").arg(date, zero),
                    QStringLiteral("3;3;2;%1;10:15:00;1;%2;%3;%4;%4;%4").arg(date, n("1000.00"), n("234.50"), zero),
                    QStringLiteral("3;4;3;%1;11:40:00;4;%2;%3;%3;%3;%3").arg(date, n("5.50"), zero),
                    QStringLiteral("3;2;4;%1;21:30:00;0;%2;%2;%2;%2;%2").arg(date, zero)}));
    // Items from the last of a receipt to its first; names quoted, quotes inside doubled.
    const QString sale = QStringLiteral("3;3;2;%1;10:15:00;1;").arg(date);
    // Worked values: Milk 2 × 6000 = 12000.00 with tax 2 000, that is 12000/6. Bread 1.5 × 10 −
    // 0.50 = 14.50 with tax 14.50/6 ≈ 2.41667. Cheese 0.25 × 40 = 10.00 with tax id 0 and tax 0.
    // Matches 1 × 5.50 with tax id 2 and tax 0.5, that is 5.50/11.
    QCOMPARE(fileBytes(details),
             lines({QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;dept_id;intcode;name;"
                                   "quantity;price;discount;total;tax_id;tax_value"),
                    sale + QStringLiteral("1;C3;\"Сыр\";%1;%2;%3;%4;0;0").arg(n("0.250"), n("40.00"), zero, n("10.00")),
                    sale
                        + QStringLiteral("2;;\"Milk\";%1;%2;%3;%4;3;%5")
                              .arg(n("2.000"), n("6000.00"), zero, n("12000.00"), n("2_000")),
                    sale
                        + QStringLiteral("1;A1;\"Хлеб \"\"Бородинский\"\"\";%1;%2;%3;%4;3;%5")
                              .arg(n("1.500"), n("10.00"), n("0.50"), n("14.50"), n("2.41667")),
                    QStringLiteral("3;4;3;%1;11:40:00;4;3;;\"Спички\";%2;%3;%4;%3;2;%5")
                        .arg(date, n("1.000"), n("5.50"), zero, n("0.5"))}));
    // Neither the read nor either save may have raised a message box.
    QVERIFY(MessageBox::shown().isEmpty());

    // VELMORA_SCREENSHOTS=<folder>: the two windows as the user sees them after this read.
    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // With the variable empty nothing is grabbed and the row ends here.
    if (!shots.isEmpty()) {
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The sale (row 1) is selected before the grabs, so the pictures show a document with
        // items.
        window->documentsView()->setCurrentIndex(window->documentsModel()->index(1, 0));
        QVERIFY(journal.grab().save(shots + QStringLiteral("/journal-%1.png").arg(tag)));
        QVERIFY(window->grab().save(shots + QStringLiteral("/shift-totals-%1.png").arg(tag)));
        // The second tab is switched to before the third picture is taken.
        window->tabs()->setCurrentIndex(1);
        QVERIFY(window->grab().save(shots + QStringLiteral("/shift-documents-%1.png").arg(tag)));
    }
}

int main(int argc, char** argv)
{
    testenv::Options options;
#ifdef JOURNAL_RUSSIAN
    // Only the Russian build sets a language. pin runs before QApplication is built, so the locale
    // that the expected strings assume is in place when the application starts.
    options.lang = "ru_RU.UTF-8";
#endif
    testenv::pin(options);
    QApplication app(argc, argv);
    TestJournalExport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journalexport.moc"
