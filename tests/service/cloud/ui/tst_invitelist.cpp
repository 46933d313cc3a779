// The invite list: its model, and the window against the fake cloud server.
#include "cloud/cloudcontroller.h"
#include "cloud/ui/actionitemdelegate.h"
#include "cloud/ui/actiontableview.h"
#include "cloud/ui/invitelistwindow.h"
#include "cloud/ui/invitetablemodel.h"
#include "fakecloudserver.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QtTest>

namespace {

// Two invites covering both shapes the model must handle: the first has every field, with a
// creation time carrying microseconds and a +03:00 offset, and an inviter object; the second has
// an id above the 32-bit range, markup in its address, and no date or inviter.
const QByteArray Invites =
    R"([{"id":42,"invite_email":"new@example.ru","invite_created":"2021-03-04T10:20:30.123456+03:00",)"
    R"("invite_by":{"id":7,"login":"boss","email":"boss@example.ru"}},)"
    R"({"id":9000000001,"invite_email":"<b>x</b>@example.ru"}])";

// Reads the display text of every column of `row`; a cell with no data also reads as an empty
// string, so a caller that must tell an empty cell from missing data checks the variant itself.
QStringList rowTexts(const QAbstractItemModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

} // namespace

class TestInviteList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void modelRows();
    void modelReplies_data();
    void modelReplies();

    void showFetches();
    void linkRevokesAndRefetches();
    void linksThatAreNotIds_data();
    void linksThatAreNotIds();
    void failures();
    void fetchWithoutOrganisation();

private:
    // Opens the window on organisation 5 with the scripted list.
    void open(InviteListWindow& window);

    FakeCloudServer server;
    CloudController* cloud = CloudController::instance();
};

void TestInviteList::initTestCase()
{
    // A zero from start() fails the whole test case, so no test runs without the fake server.
    QVERIFY(server.start() != 0);
}

void TestInviteList::init()
{
    // Runs before every test: forgets queued answers and recorded requests, drops recorded message
    // boxes, and points the shared controller at the fake server, so each test starts from the
    // same state.
    server.clear();
    MessageBox::clear();
    cloud->setServer("http", server.hostPort());
    cloud->setCredentials("ivan", "secret");
}

void TestInviteList::cleanup()
{
    // Every answer queued with MessageBox::answerNext must have been used by a shown box; one left
    // over means an expected message box never appeared.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestInviteList::modelRows()
{
    InviteTableModel model;
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.rowCount(), 0);
    const QStringList headers{"Email приглашенного", "Создано", "Пригласивший", "Действия"};
    for (int section = 0; section < 4; ++section)
        QCOMPARE(model.headerData(section, Qt::Horizontal).toString(), headers.at(section));
    // Sections past the four columns, and any vertical header, yield an invalid variant rather
    // than an empty string.
    QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    model.setInvites(Invites);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QString("new@example.ru"));
    const QDateTime created = model.index(0, 1).data().toDateTime();
    // The fraction .123456 keeps only its milliseconds, 123, and +03:00 becomes a fixed offset of
    // 3 * 3600 = 10800 seconds.
    QCOMPARE(created, QDateTime(QDate(2021, 3, 4), QTime(10, 20, 30, 123), Qt::OffsetFromUTC, 3 * 3600));
    QCOMPARE(model.index(0, 2).data().toString(), QString("boss@example.ru"));
    // The action cell is an anchor whose href is the invite's id, the text the window later turns
    // back into a number.
    QCOMPARE(model.index(0, 3).data().toString(), QString("<a href=\"42\">Отозвать</a>"));
    // Only the display role is answered; edit and tooltip requests give invalid variants.
    QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
    QVERIFY(!model.index(0, 3).data(Qt::ToolTipRole).isValid());
    // Absent inviter and date: empty cells.
    QCOMPARE(rowTexts(model, 1), (QStringList{"<b>x</b>@example.ru", "", "", "<a href=\"9000000001\">Отозвать</a>"}));
    // The date cell holds no value at all, which rowTexts alone cannot tell from an empty string.
    QVERIFY(!model.index(1, 1).data().isValid());
}

void TestInviteList::modelReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QStringList>>("rows");
    const QString revoke = "<a href=\"%1\">Отозвать</a>";
    QTest::newRow("empty array") << QByteArray("[]") << QList<QStringList>();
    // A JSON object instead of an array parses but yields no rows, so it clears the earlier list.
    QTest::newRow("object empties") << QByteArray(R"({"id":1})") << QList<QStringList>();
    // A body that does not parse is ignored and the earlier row remains.
    QTest::newRow("not JSON keeps") << QByteArray("[{") << QList<QStringList>{{"old@x", "", "", revoke.arg(1)}};
    // Without a fractional-seconds part this timestamp is not accepted, so the date cell stays
    // empty, as does the inviter cell for a null inviter.
    QTest::newRow("bad date, null inviter") << QByteArray(
        R"([{"id":3,"invite_email":"a@x","invite_created":"2021-03-04T10:20:30+03:00","invite_by":null}])")
                                            << QList<QStringList>{{"a@x", "", "", revoke.arg(3)}};
    // An inviter given as a number instead of an object leaves the inviter cell empty.
    QTest::newRow("inviter as bare id") << QByteArray(R"([{"id":4,"invite_email":"b@x","invite_by":7}])")
                                        << QList<QStringList>{{"b@x", "", "", revoke.arg(4)}};
    // An element is kept only if it is an object with a numeric id and a string address: 5, "x",
    // null, the id-less object, the string id "6" and the numeric address 7 are dropped, and the
    // id 8.7 is cut to 8 in the link.
    QTest::newRow("odd elements skipped")
        << QByteArray(R"([5,"x",null,{"invite_email":"no id"},{"id":"6"},{"id":6.9,"invite_email":7},)"
                      R"({"id":8.7,"invite_email":"c@x"}])")
        << QList<QStringList>{{"c@x", "", "", revoke.arg(8)}};
}

void TestInviteList::modelReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QStringList>, rows);
    InviteTableModel model;
    // Filling the model first lets each data row show whether the reply replaced or kept what was
    // there.
    model.setInvites(R"([{"id":1,"invite_email":"old@x"}])");
    model.setInvites(body);
    QCOMPARE(model.rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(rowTexts(model, row), rows.at(row));
}

void TestInviteList::open(InviteListWindow& window)
{
    // The answer is queued before the call and the row count is read with no wait, so showInvites
    // returns only after the fetch's reply has been applied.
    server.enqueue(FakeCloudAnswer::ok(Invites));
    window.showInvites(5);
    QCOMPARE(window.model->rowCount(), 2);
}

void TestInviteList::showFetches()
{
    InviteListWindow window(nullptr);
    QCOMPARE(window.windowTitle(), QString("Список активных приглашений"));
    QCOMPARE(window.size(), QSize(320, 240));
    QCOMPARE(window.organisationId, 0LL);
    // Building the window alone sends nothing; the fetch starts with showInvites.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(qobject_cast<ActionItemDelegate*>(window.view->itemDelegateForColumn(3)));

    open(window);
    QVERIFY(window.isVisible());
    QCOMPARE(window.organisationId, 5LL);
    QCOMPARE(server.requests().size(), 1);
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("PATCH"));
    QCOMPARE(request.path, QString("/api/organisation/5/get_active_invites"));
    QCOMPARE(request.query, QString("expand=object"));
    // The fetch is a PATCH with the expand=object query and an empty JSON object as its body.
    QCOMPARE(request.body, QByteArray("{}"));

    // Another organisation replaces the list.
    server.enqueue(FakeCloudAnswer::ok("[]"));
    // An id above the 32-bit range reaches the path unchanged, and the empty reply clears both
    // earlier rows.
    window.showInvites(9000000005LL);
    QCOMPARE(server.lastRequest().path, QString("/api/organisation/9000000005/get_active_invites"));
    QCOMPARE(window.model->rowCount(), 0);
}

void TestInviteList::linkRevokesAndRefetches()
{
    InviteListWindow window(nullptr);
    // Wide enough for the action column's link to be drawn inside the visible cell.
    window.resize(640, 240);
    open(window);
    // visualRect and mouse clicks only mean something once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Drops the initial fetch so that request 0 below is the revocation and request 1 the refetch.
    server.clear();

    // Find the drawn link of row 0 and click it as a user would.
    const QModelIndex cell = window.model->index(0, 3);
    const QRect rect = window.view->visualRect(cell);
    auto* delegate = qobject_cast<ActionItemDelegate*>(window.view->itemDelegateForColumn(3));
    QPoint at(-1, -1);
    // Scans the cell point by point, asking the delegate which anchor lies under each point
    // relative to the cell; the first point over id 42 is moved into viewport coordinates by
    // adding the cell's top-left corner, and the outer condition ends the scan once it is found.
    for (int x = 0; x < rect.width() && at.x() < 0; ++x) {
        for (int y = 0; y < rect.height(); ++y) {
            if (delegate->anchorAt(cell.data().toString(), QPoint(x, y)) == "42") {
                at = rect.topLeft() + QPoint(x, y);
                break;
            }
        }
    }
    QVERIFY2(at.x() >= 0, "the link is not drawn in its cell");
    // Answers are used in order: the revocation gets false, the refetch a one-row list. The false
    // body still counts as success here, since the refetch follows and no message box is shown.
    server.enqueue(FakeCloudAnswer::ok("false"));
    server.enqueue(FakeCloudAnswer::ok(R"([{"id":9000000001,"invite_email":"y@x"}])"));
    QTest::mouseClick(window.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);

    // QTRY_ waits in case the click's requests finish after mouseClick returns.
    QTRY_COMPARE(server.requests().size(), 2);
    const FakeCloudRequest revoke = server.requests().at(0);
    QCOMPARE(revoke.verb, QByteArray("PATCH"));
    QCOMPARE(revoke.path, QString("/api/organisation/5/revoke_invite"));
    // The revocation names the invite by the id taken from the link's href, on the current
    // organisation 5.
    QCOMPARE(revoke.body, QByteArray(R"({"invite_id":42})"));
    QCOMPARE(server.requests().at(1).path, QString("/api/organisation/5/get_active_invites"));
    QTRY_COMPARE(window.model->rowCount(), 1);
    QCOMPARE(window.model->index(0, 0).data().toString(), QString("y@x"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestInviteList::linksThatAreNotIds_data()
{
    QTest::addColumn<QString>("link");
    // Each row is a link text that must not be taken as an invite id: plain text, zero, empty
    // text, a hex form and a twenty-digit number past the signed 64-bit range are all refused.
    QTest::newRow("text") << "abc";
    QTest::newRow("zero") << "0";
    QTest::newRow("empty") << "";
    QTest::newRow("hex") << "0x2a";
    QTest::newRow("beyond 64 bits") << "99999999999999999999";
}

void TestInviteList::linksThatAreNotIds()
{
    QFETCH(QString, link);
    InviteListWindow window(nullptr);
    open(window);
    server.clear();
    // Emits the view's signal directly, so any string can be fed in without drawing a matching
    // link.
    emit window.view->linkActivated(link);
    // Gives a request that might be sent asynchronously time to reach the server before checking
    // that none arrived.
    QTest::qWait(50);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(window.model->rowCount(), 2);
}

void TestInviteList::failures()
{
    InviteListWindow window(nullptr);
    open(window);

    // A failed revocation is shown under the window's title and fetches nothing.
    server.clear();
    // The error text of a failed reply is taken from the body's "error" field.
    server.enqueue(FakeCloudAnswer::withStatus(404, R"({"error":"Приглашение не найдено"})"));
    // Queued before the call so the critical box gets its answer; cleanup fails if no box used it.
    MessageBox::answerNext(QMessageBox::Ok);
    window.revokeInvite(42);
    // Only the revocation was sent: a failed revocation triggers no refetch, and the rows stay.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QString("Список активных приглашений"));
    QCOMPARE(MessageBox::lastShown().text, QString("Приглашение не найдено"));
    QCOMPARE(window.model->rowCount(), 2);

    // A failed fetch keeps the rows.
    server.enqueue(FakeCloudAnswer::withStatus(500));
    // The 500 reply has no body, so the box shows a generic server-error text under a title of its
    // own instead of the window title.
    MessageBox::answerNext(QMessageBox::Ok);
    window.showInvites(5);
    // Counts both boxes, the revocation's and the fetch's.
    QCOMPARE(MessageBox::shown().size(), 2);
    QCOMPARE(MessageBox::lastShown().title, QString("Обновление списка приглашений"));
    QCOMPARE(MessageBox::lastShown().text, QString("Ошибка сервера. Повторите попытку через 10 сек"));
    QCOMPARE(window.model->rowCount(), 2);
}

void TestInviteList::fetchWithoutOrganisation()
{
    InviteListWindow window(nullptr);
    server.enqueue(FakeCloudAnswer::ok("[]"));
    // updateInviteList is reached through the meta-object, so it must stay a slot or invokable;
    // with organisationId still 0 the request goes out with 0 in its path.
    QVERIFY(QMetaObject::invokeMethod(&window, "updateInviteList"));
    QCOMPARE(server.lastRequest().path, QString("/api/organisation/0/get_active_invites"));
}

VELMORA_TEST_GUI_MAIN(TestInviteList)
#include "tst_invitelist.moc"
