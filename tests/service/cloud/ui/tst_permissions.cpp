// The permission models and the permissions widget; the widget against the fake cloud
// server.
#include "cloud/cloudcontroller.h"
#include "cloud/cloudqueryinterface.h"
#include "cloud/ui/cloudqueryobject.h"
#include "cloud/ui/permissionswidget.h"
#include "cloud/ui/permissiontablemodel.h"
#include "cloud/ui/userpermtablemodel.h"
#include "fakecloudserver.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QtTest>

namespace {

// Two permissions in the order a, b; rows 0 and 1 of every permission model below follow this
// order.
const QByteArray List = R"([{"value":"a","description":"Просмотр"},{"value":"b","description":"Правка"}])";
// Account 12 has a full name, account 13 only a login; they become rows 0 and 1 of the account
// list.
const QByteArray Accounts = R"([{"id":12,"login":"ivan","info":{"name":{"first":"Иван","last":"Сидоров"}}},)"
                            R"({"id":13,"login":"petr"}])";

// Collects one column's values under `role` as strings, top to bottom.
QStringList column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data(role).toString();
    return values;
}

// Reads column 1's check state per row as an int, so 2 is Qt::Checked and 0 Qt::Unchecked; for
// example {0, 2} means only the second permission, b, is ticked.
QList<int> states(const PermissionTableModel& model)
{
    QList<int> values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 1).data(Qt::CheckStateRole).toInt();
    return values;
}

} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // models
    void permissionList_data();
    void permissionList();
    void permissionCells();
    void accountStates_data();
    void accountStates();
    void clickAsksOnlyOnceLoaded();
    void accountNames_data();
    void accountNames();

    // widget
    void clickWithoutTarget();
    void loadPaths_data();
    void loadPaths();
    void grantAndRevoke_data();
    void grantAndRevoke();
    void confirmationMustBeExact_data();
    void confirmationMustBeExact();
    void grantFailureShown();
    void togglesWaitForLoad();
    void lateReplyForOtherAccountIgnored();
    void lateConfirmationForOtherAccountIgnored();
    void selection();
    void destroyedWidgetAbortsRequests();

private:
    // A shown widget with the two accounts and the two permissions on `type`/`id`.
    void prepare(PermissionsWidget& widget, int type, qint64 id);
    void clickAccount(PermissionsWidget& widget, int row);
    void clickBox(PermissionsWidget& widget, int row);
    // Clicks the account and waits for its permission reply to be applied.
    void loadAccount(PermissionsWidget& widget, int row, const QByteArray& held);
    void waitIdle(PermissionsWidget& widget);

    FakeCloudServer server;
    CloudController* cloud = CloudController::instance();
};

void TestPermissions::initTestCase()
{
    QVERIFY(server.start() != 0);
}

void TestPermissions::init()
{
    // Each test starts with no queued answers, no recorded requests or message boxes, and the
    // controller pointed at the fake server.
    server.clear();
    MessageBox::clear();
    cloud->setServer("http", server.hostPort());
    cloud->setCredentials("ivan", "secret");
}

void TestPermissions::cleanup()
{
    // An answer queued with answerNext and never used means an expected message box did not
    // appear.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestPermissions::permissionList_data()
{
    // Each body replaces List; the expected values and descriptions follow the model's row order.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("descriptions");
    QTest::newRow("empty array") << QByteArray("[]") << QStringList() << QStringList();
    // Array order is kept as sent, z before a, with no sorting.
    QTest::newRow("array in order") << QByteArray(
        R"([{"value":"z","description":"Я"},{"value":"a","description":"А"}])")
                                    << QStringList{"z", "a"} << QStringList{"Я", "А"};
    // An object's members are read in key order, k1 before k2, so value a comes first though it is
    // listed second.
    QTest::newRow("object by key") << QByteArray(
        R"({"k2":{"value":"b","description":"2"},"k1":{"value":"a","description":"1"}})")
                                   << QStringList{"a", "b"} << QStringList{"1", "2"};
    // An object's members are its elements: a lone permission object holds only texts.
    QTest::newRow("lone object") << QByteArray(R"({"value":"a","description":"1"})") << QStringList() << QStringList();
    // A valid null empties the list, unlike the unparsable body tested at the end.
    QTest::newRow("null") << QByteArray("null") << QStringList() << QStringList();
    // A row needs a string value; a missing description becomes empty text, but a non-string one
    // drops the whole entry, so of eight elements only b and c remain.
    QTest::newRow("odd elements skipped")
        << QByteArray(R"([1,"x",null,{"description":"no value"},{"value":5,"description":"n"},)"
                      R"({"value":"a","description":7},{"value":"b"},{"value":"c","description":"C"}])")
        << QStringList{"b", "c"} << QStringList{"", "C"};
}

void TestPermissions::permissionList()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, values);
    QFETCH(QStringList, descriptions);
    PermissionTableModel model;
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Разрешение"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Статус"));
    QVERIFY(!model.headerData(2, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    // List goes in first so that each body is seen replacing a filled model.
    model.setPermissionList(List);
    model.setPermissionList(body);
    QCOMPARE(model.rowCount(), values.size());
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(column(model, 0), descriptions);
    QStringList read;
    for (int row = 0; row < model.rowCount(); ++row)
        read << model.permissionAt(row);
    QCOMPARE(read, values);

    // A body that is not JSON keeps the rows.
    model.setPermissionList("{broken");
    QCOMPARE(model.rowCount(), values.size());
}

void TestPermissions::permissionCells()
{
    PermissionTableModel model;
    model.setPermissionList(List);
    // Flags are compared as raw integers, so a flag added to or missing from either column fails
    // the test; the status column differs from the text column by one bit.
    QCOMPARE(int(model.flags(model.index(0, 0))), 0x21);
    QCOMPARE(int(model.flags(model.index(0, 1))), 0x31);
    QCOMPARE(model.index(0, 0).data(Qt::EditRole).toString(), QString("Просмотр"));
    QVERIFY(!model.index(0, 0).data(Qt::CheckStateRole).isValid());
    // The status column gives the check state as a number under the display role and as a bool
    // under the edit role.
    QCOMPARE(model.index(0, 1).data(Qt::DisplayRole), QVariant(0));
    QCOMPARE(model.index(0, 1).data(Qt::EditRole), QVariant(false));
    QVERIFY(!model.index(0, 1).data(Qt::ToolTipRole).isValid());

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Setting true through the edit role ticks the box and reports just that one cell as changed;
    // its check state then reads 2.
    QVERIFY(model.setData(model.index(1, 1), true, Qt::EditRole));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), model.index(1, 1));
    QCOMPARE(model.index(1, 1).data(Qt::DisplayRole), QVariant(2));
    QCOMPARE(model.index(1, 1).data(Qt::EditRole), QVariant(true));
    // Column 0 is not editable, and the display role cannot set the status.
    QVERIFY(!model.setData(model.index(1, 0), "x", Qt::EditRole));
    QVERIFY(!model.setData(model.index(1, 1), true, Qt::DisplayRole));
}

void TestPermissions::accountStates_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QList<int>>("expected");
    // Starting from b ticked, {0, 2}, each accepted reply replaces all states: "a" alone gives {2,
    // 0}.
    QTest::newRow("holds a") << QByteArray(R"(["a"])") << true << QList<int>{2, 0};
    // Values match by exact case, so "A" ticks nothing, though the reply is still accepted.
    QTest::newRow("case counts") << QByteArray(R"(["A"])") << true << QList<int>{0, 0};
    // Non-string and unknown entries are skipped while a and b are both ticked.
    QTest::newRow("both and strangers") << QByteArray(R"(["b",1,null,"zz","a"])") << true << QList<int>{2, 2};
    // An object or an unparsable body is refused, setAccountPermissions returns false, and b stays
    // ticked.
    QTest::newRow("object kept") << QByteArray(R"({"0":"b"})") << false << QList<int>{0, 2};
    QTest::newRow("not JSON kept") << QByteArray("[\"a\"") << false << QList<int>{0, 2};
}

void TestPermissions::accountStates()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, applied);
    QFETCH(QList<int>, expected);
    PermissionTableModel model;
    model.setPermissionList(List);
    model.selectAccount(12);
    // Replies are applied only for the account chosen with selectAccount.
    QVERIFY(model.setAccountPermissions(12, R"(["b"])"));
    QCOMPARE(model.setAccountPermissions(12, body), applied);
    QCOMPARE(states(model), expected);
    QCOMPARE(model.currentAccountId(), 12LL);
    QVERIFY(model.isLoaded());

    // A reply for another account than the selected one changes nothing.
    QVERIFY(!model.setAccountPermissions(13, R"(["a","b"])"));
    QCOMPARE(states(model), expected);
    QCOMPARE(model.currentAccountId(), 12LL);

    // Selecting another account clears the boxes at once.
    model.selectAccount(13);
    QCOMPARE(states(model), (QList<int>{0, 0}));
    // A new selection also drops the loaded flag, which blocks box clicks until that account's
    // reply arrives.
    QVERIFY(!model.isLoaded());
}

void TestPermissions::clickAsksOnlyOnceLoaded()
{
    PermissionTableModel model;
    model.setPermissionList(List);
    QSignalSpy asked(&model, &PermissionTableModel::sendPermission);
    // A check-state change before any account is selected, or before its reply is loaded, is
    // refused and asks nothing.
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    model.selectAccount(12);
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    QCOMPARE(asked.count(), 0);

    QVERIFY(model.setAccountPermissions(12, R"(["b"])"));
    // Once loaded, a check-state change is still refused, but it emits sendPermission with row,
    // account, value and wanted state: 2 asks to grant a (true), 0 to revoke b (false).
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    QVERIFY(!model.setData(model.index(1, 1), 0, Qt::CheckStateRole));
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(0), (QVariantList{0, 12LL, QString("a"), true}));
    QCOMPARE(asked.at(1), (QVariantList{1, 12LL, QString("b"), false}));
    // The boxes wait for the confirmation.
    QCOMPARE(states(model), (QList<int>{0, 2}));

    // A new list or a clear waits for the account's reply again.
    model.clearStates();
    // clearStates drops the loaded flag but keeps account 12, whose next reply is accepted.
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    QVERIFY(model.setAccountPermissions(12, R"([])"));
    // Replacing the permission list drops the loaded flag too, so clicks are refused again while
    // the account stays 12.
    model.setPermissionList(List);
    QVERIFY(!model.setData(model.index(0, 1), 2, Qt::CheckStateRole));
    QCOMPARE(asked.count(), 2);
    QCOMPARE(model.currentAccountId(), 12LL);
}

void TestPermissions::accountNames_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<qint64>>("ids");
    // A name is shown as the last name, a space, then the first; without info the login is shown;
    // the third row's empty first name is dropped and only its "second" part remains. Its id above
    // 32 bits is kept.
    QTest::newRow("names and logins") << QByteArray(
        R"([{"id":1,"login":"l1"},{"id":2,"login":"l2","info":{"name":{"last":"Сидоров","first":"Иван"}}},)"
        R"({"id":9000000003,"login":"l3","info":{"name":{"first":"","second":"Петрович"}}}])")
                                      << QStringList{"l1", "Сидоров Иван", "Петрович"}
                                      << QList<qint64>{1, 2, 9000000003LL};
    QTest::newRow("empty array") << QByteArray("[]") << QStringList() << QList<qint64>();
    // An object or an unparsable body leaves the earlier account 4.
    QTest::newRow("object kept") << QByteArray(R"({"id":5,"login":"x"})") << QStringList{"old"} << QList<qint64>{4};
    QTest::newRow("not JSON kept") << QByteArray("[{") << QStringList{"old"} << QList<qint64>{4};
    // A row needs a numeric id and a string login; of five elements only id 6 survives.
    QTest::newRow("odd elements skipped")
        << QByteArray(R"([{"login":"no id"},{"id":"7"},5,{"id":8,"login":9},{"id":6,"login":"ok"}])")
        << QStringList{"ok"} << QList<qint64>{6};
}

void TestPermissions::accountNames()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, names);
    QFETCH(QList<qint64>, ids);
    UserPermTableModel model;
    // Filling the model first shows whether each reply replaced or kept it.
    model.setAccounts(R"([{"id":4,"login":"old"}])");
    model.setAccounts(body);
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(column(model, 0), names);
    QList<qint64> read;
    for (int row = 0; row < model.rowCount(); ++row)
        read << model.accountAt(model.index(row, 0)).id;
    QCOMPARE(read, ids);
    // An invalid index gives an account with id 0, the same value selectedAccountId reports with
    // nothing selected.
    QCOMPARE(model.accountAt(QModelIndex()).id, 0LL);
    if (model.rowCount() > 0) {
        // Names are display-only: no edit role and no editable flag.
        QVERIFY(!model.index(0, 0).data(Qt::EditRole).isValid());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    }
}

void TestPermissions::prepare(PermissionsWidget& widget, int type, qint64 id)
{
    widget.resize(600, 300);
    widget.show();
    // Clicks at visualRect positions only land once the widget is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.setAccounts(Accounts);
    // Sets target `type`/`id` with List as the permission rows; no account is selected yet.
    widget.setPermissions(type, id, List);
}

void TestPermissions::clickAccount(PermissionsWidget& widget, int row)
{
    // Clicks the middle of the account's cell with the mouse; the selection test shows that only
    // such a click, not a keyboard move, loads permissions.
    const QRect cell = widget.usersView->visualRect(widget.usersModel->index(row, 0));
    QTest::mouseClick(widget.usersView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void TestPermissions::clickBox(PermissionsWidget& widget, int row)
{
    // Clicks the middle of permission `row`'s status cell.
    const QRect cell = widget.permissionsView->visualRect(widget.permissionsModel->index(row, 1));
    QTest::mouseClick(widget.permissionsView->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

void TestPermissions::waitIdle(PermissionsWidget& widget)
{
    // Each pending request lives as a CloudQueryObject child of the widget; none left means every
    // reply has been handled, late ones included.
    QTRY_VERIFY(widget.findChildren<CloudQueryObject*>().isEmpty());
}

void TestPermissions::loadAccount(PermissionsWidget& widget, int row, const QByteArray& held)
{
    // The reply is queued before the click that sends the load.
    server.enqueue(FakeCloudAnswer::ok(held));
    clickAccount(widget, row);
    QTRY_VERIFY(widget.permissionsModel->isLoaded());
    waitIdle(widget);
    // Forgets the load request, so later checks count only the requests that follow.
    server.clear();
}

void TestPermissions::clickWithoutTarget()
{
    PermissionsWidget widget(nullptr);
    // A fresh widget has no target: NoTarget and id 0.
    QCOMPARE(widget.targetType, int(PermissionsWidget::NoTarget));
    QCOMPARE(widget.targetId, 0LL);
    widget.show();
    widget.setAccounts(Accounts);
    // No permission rows exist until setPermissions gives a list.
    QCOMPARE(widget.permissionsModel->rowCount(), 0);
    clickAccount(widget, 0);
    QTest::qWait(50);
    QVERIFY(server.requests().isEmpty());
    // The click selects account 12 even though nothing is loaded for it.
    QCOMPARE(widget.selectedAccountId(), 12LL);

    // An unknown target type: the boxes clear, nothing is asked.
    widget.setPermissions(7, 5, List);
    // Ticks the first box directly so the next selection can be seen clearing it; type 7 is not a
    // known target, so no load is sent for account 13.
    widget.permissionsModel->setData(widget.permissionsModel->index(0, 1), true, Qt::EditRole);
    clickAccount(widget, 1);
    QTest::qWait(50);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
    QVERIFY(server.requests().isEmpty());
}

void TestPermissions::loadPaths_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // Type 0 is an organisation and type 1 a device, each with its own path and body field.
    QTest::newRow("organisation") << 0 << "/api/account/12/get_organisation_permissions"
                                  << QByteArray(R"({"organisation_id":5})");
    QTest::newRow("device") << 1 << "/api/account/12/get_kkt_permissions" << QByteArray(R"({"kkt_id":5})");
}

void TestPermissions::loadPaths()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    PermissionsWidget widget(nullptr);
    prepare(widget, type, 5);
    server.enqueue(FakeCloudAnswer::ok(R"(["b"])"));
    clickAccount(widget, 0);
    // QTRY_ waits for account 12's reply, which ticks b.
    QTRY_COMPARE(states(*widget.permissionsModel), (QList<int>{0, 2}));
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("PATCH"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.body, body);
    QCOMPARE(widget.permissionsModel->currentAccountId(), 12LL);

    // A failed load is not reported: the boxes of the next account stay clear.
    waitIdle(widget);
    // The 500 reply for account 13 shows no message box and leaves its boxes clear.
    server.enqueue(FakeCloudAnswer::withStatus(500));
    clickAccount(widget, 1);
    waitIdle(widget);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
    // replace changes `path` in place, turning account 12's path into 13's for this last check.
    QCOMPARE(server.lastRequest().path, path.replace("/12/", "/13/"));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPermissions::grantAndRevoke_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("after");
    // After loading b alone, {0, 2}: clicking row 0 grants a and ends at {2, 2}, clicking row 1
    // revokes b and ends at {0, 0}; the path and body field follow the target type.
    QTest::newRow("grant organisation") << 0 << 0 << "/api/account/12/grant_organisation"
                                        << QByteArray(R"({"organisation_id":5,"permission":"a"})") << QList<int>{2, 2};
    QTest::newRow("revoke organisation") << 0 << 1 << "/api/account/12/revoke_organisation"
                                         << QByteArray(R"({"organisation_id":5,"permission":"b"})") << QList<int>{0, 0};
    QTest::newRow("grant device") << 1 << 0 << "/api/account/12/grant_kkt"
                                  << QByteArray(R"({"kkt_id":5,"permission":"a"})") << QList<int>{2, 2};
    QTest::newRow("revoke device") << 1 << 1 << "/api/account/12/revoke_kkt"
                                   << QByteArray(R"({"kkt_id":5,"permission":"b"})") << QList<int>{0, 0};
}

void TestPermissions::grantAndRevoke()
{
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, after);
    PermissionsWidget widget(nullptr);
    prepare(widget, type, 5);
    // Account 12 is loaded holding b.
    loadAccount(widget, 0, R"(["b"])");

    server.enqueue(FakeCloudAnswer::ok("true"));
    clickBox(widget, row);
    // The box keeps its state until the service confirms.
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 2}));
    // Only after the true confirmation does the box take its new state.
    QTRY_COMPARE(states(*widget.permissionsModel), after);
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.lastRequest().verb, QByteArray("PATCH"));
    QCOMPARE(server.lastRequest().path, path);
    QCOMPARE(server.lastRequest().body, body);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPermissions::confirmationMustBeExact_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Only the exact body true confirms; each of these replies, near matches such as True, 1, a
    // trailing line feed or a quoted string included, leaves the box clear and shows no message
    // box.
    QTest::newRow("True") << QByteArray("True");
    QTest::newRow("1") << QByteArray("1");
    QTest::newRow("line feed") << QByteArray("true\n");
    QTest::newRow("quoted") << QByteArray("\"true\"");
    QTest::newRow("false") << QByteArray("false");
    QTest::newRow("empty") << QByteArray();
}

void TestPermissions::confirmationMustBeExact()
{
    QFETCH(QByteArray, reply);
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    loadAccount(widget, 0, "[]");
    server.enqueue(FakeCloudAnswer::ok(reply));
    clickBox(widget, 0);
    // Waits for the grant request, then for its reply to be handled before reading the box.
    QTRY_COMPARE(server.requests().size(), 1);
    waitIdle(widget);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestPermissions::grantFailureShown()
{
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    loadAccount(widget, 0, "[]");
    // A 403 whose body carries an error text; the message box shows that text under its own title.
    server.enqueue(FakeCloudAnswer::withStatus(403, R"({"error":"Нет прав"})"));
    // Answers the critical box, which cleanup checks was shown.
    MessageBox::answerNext(QMessageBox::Ok);
    clickBox(widget, 0);
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QString("Ошибка установки разрешения"));
    QCOMPARE(MessageBox::lastShown().text, QString("Нет прав"));
    // A failed grant leaves the box clear.
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
}

void TestPermissions::togglesWaitForLoad()
{
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    FakeCloudAnswer never;
    // A silent answer leaves account 12's load without a reply here, so the model never becomes
    // loaded.
    never.silent = true;
    server.enqueue(never);
    clickAccount(widget, 0);
    QTRY_COMPARE(server.requests().size(), 1);
    clickBox(widget, 0);
    // Neither a click nor the space key on the box may send a grant while the load is pending.
    QTest::keyClick(widget.permissionsView, Qt::Key_Space);
    QTest::qWait(50);
    // Only the account load reached the server.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
}

void TestPermissions::lateReplyForOtherAccountIgnored()
{
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    // Account 12's reply comes last, after the user has moved on to account 13.
    FakeCloudAnswer late = FakeCloudAnswer::ok(R"(["a","b"])");
    // Account 12's answer is delayed 300 ms while account 13's, queued second, is answered at
    // once, so 12's reply arrives after 13's; had it been applied, both boxes would read {2, 2}.
    late.delayMs = 300;
    server.enqueue(late);
    server.enqueue(FakeCloudAnswer::ok(R"(["b"])"));
    clickAccount(widget, 0);
    QTRY_COMPARE(server.requests().size(), 1);
    clickAccount(widget, 1);
    // waitIdle waits for both replies, so the late one has been handled before the states are
    // read.
    waitIdle(widget);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(widget.permissionsModel->currentAccountId(), 13LL);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 2}));

    // A reply for the earlier target is not applied to the new one either.
    server.clear();
    FakeCloudAnswer old = FakeCloudAnswer::ok(R"(["a"])");
    // The reload of account 13 is delayed 200 ms, long enough for setPermissions to switch to
    // device 7 first.
    old.delayMs = 200;
    server.enqueue(old);
    clickAccount(widget, 1);
    QTRY_COMPARE(server.requests().size(), 1);
    // A new target clears the boxes and the loaded flag; the delayed reply, meant for the old
    // target, must not restore them.
    widget.setPermissions(1, 7, List);
    waitIdle(widget);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
    QVERIFY(!widget.permissionsModel->isLoaded());
}

void TestPermissions::lateConfirmationForOtherAccountIgnored()
{
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    loadAccount(widget, 0, "[]");
    // The grant of a for account 12 is delayed 300 ms; the load of account 13, queued second,
    // answers [] at once.
    FakeCloudAnswer late = FakeCloudAnswer::ok("true");
    late.delayMs = 300;
    server.enqueue(late);
    server.enqueue(FakeCloudAnswer::ok("[]"));
    clickBox(widget, 0);
    QTRY_COMPARE(server.requests().size(), 1);
    // Switches accounts while the grant is still pending.
    clickAccount(widget, 1);
    waitIdle(widget);
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).path, QString("/api/account/12/grant_organisation"));
    // Account 12's grant does not tick account 13's box.
    QCOMPARE(widget.permissionsModel->currentAccountId(), 13LL);
    QCOMPARE(states(*widget.permissionsModel), (QList<int>{0, 0}));
}

void TestPermissions::selection()
{
    PermissionsWidget widget(nullptr);
    prepare(widget, 0, 5);
    QCOMPARE(widget.selectedAccountId(), 0LL);
    // One account at a time; the account list's last column fills its width, and the permission
    // column stretches.
    QCOMPARE(widget.usersView->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(widget.usersView->horizontalHeader()->stretchLastSection());
    QCOMPARE(widget.permissionsView->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // The permission list takes two thirds of the width.
    QVERIFY(widget.permissionsView->width() > widget.usersView->width() * 3 / 2);

    // Selects and loads account 13 holding nothing.
    loadAccount(widget, 1, "[]");
    QCOMPARE(widget.selectedAccountId(), 13LL);
    // Moving the selection with the keyboard loads nothing.
    widget.usersView->setFocus();
    QTest::keyClick(widget.usersView, Qt::Key_Up);
    QTest::qWait(50);
    // The selection moved up to account 12, yet no request was sent and the model still belongs to
    // 13.
    QCOMPARE(widget.selectedAccountId(), 12LL);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(widget.permissionsModel->currentAccountId(), 13LL);

    widget.usersView->clearSelection();
    // With no selection the id reads 0.
    QCOMPARE(widget.selectedAccountId(), 0LL);
}

void TestPermissions::destroyedWidgetAbortsRequests()
{
    auto* widget = new PermissionsWidget(nullptr);
    prepare(*widget, 0, 5);
    FakeCloudAnswer never;
    never.silent = true;
    // A silent answer keeps the load open, so a query is still alive when the widget goes.
    server.enqueue(never);
    clickAccount(*widget, 0);
    QTRY_COMPARE(server.requests().size(), 1);
    // The open load shows up as one CloudQueryInterface child of the controller.
    QCOMPARE(cloud->findChildren<CloudQueryInterface*>().size(), 1);
    delete widget;
    // Deleting the widget must remove that query; QTRY_ lets the removal finish on a later
    // event-loop turn.
    QTRY_VERIFY(cloud->findChildren<CloudQueryInterface*>().isEmpty());
}

VELMORA_TEST_GUI_MAIN(TestPermissions)
#include "tst_permissions.moc"
