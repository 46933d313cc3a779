// What the service dialogs read out of device replies: the fiscal-drive state rows by phase
// and the device clock, which holds local wall-clock time without a zone.

#include "core/json.h"
#include "testenv.h"
#include "tools/deviceclock.h"
#include "tools/fdstaterows.h"

#include <QtTest>

namespace {

// Builds n default-constructed QStrings, each equal to an empty text; empties(12) pads the rows
// after the serial and the phase, and empties(14) stands for a reply that yields nothing.
QStringList empties(int n)
{
    return QVector<QString>(n).toList();
}

// Expected text of a date row: the seconds are taken as a UTC instant and printed in the system
// locale's short format, so the comparison does not rest on a fixed date string.
QString shortDate(quint32 seconds)
{
    return QLocale::system().toString(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC), QLocale::ShortFormat);
}

// All fourteen row labels in the order the rows must come; rowLabels compares the whole list, so
// adding, dropping or reordering a row fails it.
const QStringList labels{
    "Заводской номер",
    "Фаза:",
    "Дата регистрации:",
    "Количество регистраций:",
    "Окончание работы:",
    "Флаги:",
    "Номер смены:",
    "Состояние смены:",
    "Номер документа в смене:",
    "Последний документ:",
    "Дата последнего документа:",
    "Неотправленных документов:",
    "Первый неотправленный документ:",
    "Дата первого неотправленного документа:",
};

// Only the value column of fdStateRows, in row order, so index i lines up with labels[i].
QStringList values(const QByteArray& reply)
{
    QStringList out;
    const QList<FdStateRow> rows = fdStateRows(reply);
    for (const FdStateRow& row : rows)
        out << row.value;
    return out;
}

// A drive reply with every field the dialog shows.
QByteArray reply(int phase, int waiting = 2)
{
    // Every field is set and only the phase and the waiting count vary; fd_reg_left, ffd_version
    // and kkt_ffd_version match no expected row, so the rows must ignore them.
    Json j{{"fd_serial", "9999078900001234"},
           {"fd_phase", phase},
           {"fd_reg_date", 1600000000},
           {"fd_reg_count", 2},
           {"fd_expired", 1700000000},
           {"fd_flags", 8},
           {"shift_id", 41},
           {"fd_shift_state", 1},
           {"shift_doc_number", 17},
           {"fd_last_doc", 812},
           {"fd_last_date", 1650000000},
           {"fd_waiting", waiting},
           {"fd_waiting_document", 811},
           {"fd_waiting_date", 1649990000},
           {"fd_reg_left", 28},
           {"ffd_version", 4},
           {"kkt_ffd_version", 4}};
    // Compact JSON bytes, the form fdStateRows is given.
    return QByteArray::fromStdString(j.dump());
}

} // namespace

class TestServiceReplies : public QObject
{
    Q_OBJECT

private slots:
    void rowLabels();
    void rowsByPhase_data();
    void rowsByPhase();
    void absentValues();
    void clockRule();
};

// Phase 3 is used because it fills every row, so no label could be skipped for an empty value.
void TestServiceReplies::rowLabels()
{
    QStringList shown;
    const QList<FdStateRow> rows = fdStateRows(reply(3));
    for (const FdStateRow& row : rows)
        shown << row.label;
    QCOMPARE(shown, labels);
}

void TestServiceReplies::rowsByPhase_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("values");
    const QString serial = QStringLiteral("9999078900001234");
    // Twelve blanks for every row after the serial and the phase.
    const QStringList blank = empties(12);
    // Registration date, registration count, end date and flags, from fd_reg_date 1600000000, 2,
    // fd_expired 1700000000 and 8.
    const QStringList drive{shortDate(1600000000), "2", shortDate(1700000000), "8"};
    // Shift number 41, fd_shift_state 1 shown as "открыта", and document 17 in the shift.
    const QStringList shift{"41", "открыта", "17"};
    // Phases 7 and 15 show n/a for the three shift rows even though the reply carries shift
    // fields.
    const QStringList closedShift{"n/a", "n/a", "n/a"};
    // Last document 812 and its date, waiting count 2, then the first unsent document 811 and its
    // date.
    const QStringList last{"812", shortDate(1650000000), "2", "811", shortDate(1649990000)};

    QTest::newRow("phase 1") << reply(1) << QStringList{serial, "не фискализирован"} + blank;
    QTest::newRow("phase 2") << reply(2) << QStringList{serial, "?"} + blank;
    QTest::newRow("phase 3") << reply(3) << QStringList{serial, "фискализирован"} + drive + shift + last;
    // Phase 5 gets "?" as its phase text, as phase 2 does, yet fills every row, so the phase text
    // and the filling of rows are decided separately.
    QTest::newRow("phase 5") << reply(5) << QStringList{serial, "?"} + drive + shift + last;
    QTest::newRow("phase 7") << reply(7)
                             << QStringList{serial, "архив закрыт, передача данных"} + drive + closedShift + last;
    QTest::newRow("phase 15") << reply(15)
                              << QStringList{serial, "архив закрыт, данные переданы"} + drive + closedShift + last;
    // With fd_waiting 0 the count shows "0" while the first unsent number and date turn to n/a.
    QTest::newRow("nothing waiting") << reply(3, 0)
                                     << QStringList{serial, "фискализирован"} + drive + shift
                                            + QStringList{"812", shortDate(1650000000), "0", "n/a", "n/a"};
    // A reply that is empty, JSON null or cut short yields fourteen empty values, the phase row
    // included.
    QTest::newRow("empty reply") << QByteArray() << empties(14);
    QTest::newRow("JSON null") << QByteArray("null") << empties(14);
    QTest::newRow("not JSON") << QByteArray("{\"fd_phase\": 3") << empties(14);
    // Valid JSON that is not an object ends like phase 2: a blank serial, "?" and twelve blanks.
    QTest::newRow("not an object") << QByteArray("[3]") << QStringList{"", "?"} + blank;
}

void TestServiceReplies::rowsByPhase()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, values);
    // The namespace qualifier is needed because the fetched local named values hides the helper.
    QCOMPARE(::values(reply), values);
}

void TestServiceReplies::absentValues()
{
    // Absent numbers show 0, absent dates the start of 1970, a closed shift "закрыта".
    const QStringList shown = values(R"({"fd_phase": 3})");
    // A missing serial shows an empty text, not "0".
    QCOMPARE(shown.at(0), QString());
    QCOMPARE(shown.at(2), shortDate(0));
    QCOMPARE(shown.at(3), QStringLiteral("0"));
    QCOMPARE(shown.at(7), QStringLiteral("закрыта"));
    // A missing fd_waiting counts as nothing waiting, so the first unsent document reads n/a, as
    // in the "nothing waiting" row.
    QCOMPARE(shown.at(12), QStringLiteral("n/a"));
}

void TestServiceReplies::clockRule()
{
    // Noon on the computer is noon on the device: the wall clock goes out as if it were UTC,
    // whatever the computer's zone.
    const QDateTime noon(QDate(2024, 3, 15), QTime(12, 0), Qt::LocalTime);
    const QDateTime sent = deviceclock::wallClockAsUtc(noon);
    QCOMPARE(sent.timeSpec(), Qt::UTC);
    // The seconds sent equal 12:00 UTC, five hours later than the true instant of local noon.
    QCOMPARE(sent.toSecsSinceEpoch(), QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    // This check holds only where the zone differs from UTC; run in UTC, it fails.
    QVERIFY(sent.toSecsSinceEpoch() != noon.toSecsSinceEpoch());
    // Reading the device seconds back gives wall-clock 12:00 again, whatever the zone.
    QCOMPARE(deviceclock::fromDevice(quint32(sent.toSecsSinceEpoch())).time(), QTime(12, 0));
    // The device time is printed as its UTC reading, the same way the fiscal-drive dates are.
    QCOMPARE(deviceclock::text(quint32(sent.toSecsSinceEpoch())), shortDate(quint32(sent.toSecsSinceEpoch())));

    QCOMPARE(deviceclock::fromStateReply(R"({"date_time": 1710504000, "fd_mode": 1})"), 1710504000u);
    // A missing date_time, a non-object, text that is not JSON and an empty reply all give 0.
    QCOMPARE(deviceclock::fromStateReply(R"({"fd_mode": 1})"), 0u);
    QCOMPARE(deviceclock::fromStateReply("[1710504000]"), 0u);
    QCOMPARE(deviceclock::fromStateReply("garbage"), 0u);
    QCOMPARE(deviceclock::fromStateReply(""), 0u);
}

// The computer's zone is five hours east of UTC, so that the clock rule shows.
VELMORA_TEST_GUILESS_MAIN_IN_ZONE(TestServiceReplies, "Asia/Yekaterinburg")
#include "tst_servicereplies.moc"
