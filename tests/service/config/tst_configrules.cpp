// The configuration pages' rules and table models, without widgets: amount texts, the
// marking template checks, users and departments between their blocks and tables.
#include "config/amounttext.h"
#include "config/deptrules.h"
#include "config/depttablemodel.h"
#include "config/markingrules.h"
#include "config/positionlistmodel.h"
#include "config/userrules.h"
#include "config/usertablemodel53.h"
#include "configtest.h"
#include "core/clock.h"
#include "model/bomconfigfactory.h"
#include "testenv.h"

#include <QSignalSpy>

using namespace configtest;

namespace {

// Every row made here has role 1 and position 1, so the user tests differ only in name, code, INN
// and the active flag unless they set more.
UserItem user(const QString& name, const QString& code = QString(), const QString& inn = QString(), bool active = true)
{
    UserItem u;
    u.name = name;
    u.code = code;
    u.inn = inn;
    u.active = active;
    u.role = 1;
    u.position = 1;
    return u;
}

// Each issue becomes "level text", for example "3 Наименование не задано". The expected lists
// therefore check level, text and order together, while row, column and target are checked
// separately.
QStringList texts(const PageIssues& issues)
{
    QStringList out;
    for (const PageIssue& i : issues)
        out.append(QStringLiteral("%1 %2").arg(i.level).arg(i.text));
    return out;
}

// Only the second and fourth arguments vary here. userIssues passes country 0 for the Russian INN
// check and country 1 for the Kazakh IIN check.
std::unique_ptr<BomConfig> bundle(int minor, int country)
{
    return BomConfigFactory::instance()->create(3, minor, 120, country, 0);
}

// The block is written from a copy, so the caller's DevUsers stays as it was. The slice starts at
// Offset + record × RecordSize; record 1, for example, begins one RecordSize past Offset.
// Comparing these bytes before and after a store shows whether a record was touched.
QByteArray userBytes(const DevUsers& users, int record)
{
    QByteArray image;
    DevUsers copy = users;
    copy.write(image);
    return image.mid(DevUsers::Offset + record * DevUsers::RecordSize, DevUsers::RecordSize);
}

} // namespace

// Each slot ending in _data supplies the rows that QTest feeds to the slot of the same name
// without that suffix. The slots cover amounts, marking templates, users and departments in that
// order.
class TestConfigRules : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void amountTexts();
    void basis_data();
    void basis();
    void templateIssues_data();
    void templateIssues();

    void usersListedSkipHidden();
    void usersStoreLeavesHiddenRecords();
    void usersStoreTextsAndFlags();
    void defaultCashierByListPosition();
    void userIssues();
    void userRepair();
    void userModel();

    void deptItems();
    void deptTaxRules_data();
    void deptTaxRules();
    void deptModel();
    void positionModel();
};

// Amounts are held in ten-thousandths: "123.45" gives 1234500. Digits past the second decimal are
// dropped, not rounded, so "2.125" gives 21200 and not 21300.
void TestConfigRules::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("two decimals") << "123.45" << true << qint64(1234500);
    QTest::newRow("third decimal cut") << "2.125" << true << qint64(21200);
    // 12.34 has no exact binary form. The row expects exactly 123400, so a result one unit short
    // from floating-point rounding would fail.
    QTest::newRow("binary fraction") << "12.34" << true << qint64(123400);
    QTest::newRow("comma") << "2,5" << true << qint64(25000);
    QTest::newRow("blanks") << " 7 " << true << qint64(70000);
    QTest::newRow("zero") << "0" << true << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(-1);
    QTest::newRow("letters") << "12a" << false << qint64(-1);
    QTest::newRow("two points") << "1.2.3" << false << qint64(-1);
    // Text that parses as a number but cannot fit the 64-bit result, and infinity, are both
    // refused like malformed text.
    QTest::newRow("too big") << "1e300" << false << qint64(-1);
    QTest::newRow("infinite") << "inf" << false << qint64(-1);
}

void TestConfigRules::amounts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    // v starts at -1, and the failing rows expect it still at -1, so a refused text must not leave
    // a partial value in the output.
    qint64 v = -1;
    QCOMPARE(amountFromText(text, v), ok);
    QCOMPARE(v, value);
}

// This is the reverse scaling, shown with two decimals: 500000000 ten-thousandths is 50000.00.
void TestConfigRules::amountTexts()
{
    QCOMPARE(amountText(qint64(500000000)), QStringLiteral("50000.00"));
    QCOMPARE(amountText(qint64(10000000)), QStringLiteral("1000.00"));
    QCOMPARE(amountText(qint64(21200)), QStringLiteral("2.12"));
    // Below a hundredth is not shown, as the device ignores it.
    QCOMPARE(amountText(qint64(21299)), QStringLiteral("2.12"));
    QCOMPARE(amountText(qint64(0)), QStringLiteral("0.00"));
}

// For build 75 and later the code equals the position. For builds up to 74 the code depends on the
// subject: subject 15 maps position p to p + 1 (0 gives 1, 24 gives 25), and subject 16 maps p to
// p + 26 (0 gives 26, 5 gives 31). Build 60 follows the same old-build rule as 74.
void TestConfigRules::basis_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("subject");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("code");
    QTest::newRow("new build marking") << 75 << 1 << 1 << 1;
    QTest::newRow("new build none") << 120 << 15 << 0 << 0;
    QTest::newRow("old build 15 first") << 74 << 15 << 0 << 1;
    QTest::newRow("old build 15 last") << 74 << 15 << 24 << 25;
    QTest::newRow("old build 16 first") << 74 << 16 << 0 << 26;
    QTest::newRow("old build 16 last") << 60 << 16 << 5 << 31;
    QTest::newRow("old build other subject") << 74 << 1 << -1 << 0;
}

void TestConfigRules::basis()
{
    QFETCH(int, build);
    QFETCH(int, subject);
    QFETCH(int, position);
    QFETCH(int, code);
    // Both directions are checked on each row, so basisCode and basisPosition must stay exact
    // inverses for every listed case.
    QCOMPARE(basisCode(build, subject, position), code);
    QCOMPARE(basisPosition(build, subject, code), position);
    // No choice is no basis, whatever the subject.
    QCOMPARE(basisCode(build, subject, -1), 0);
    // On old builds, codes 1–25 belong to subject 15 and 26–31 to subject 16. A code from the
    // other subject's range therefore has no position and gives -1.
    if (build <= 74) {
        QCOMPARE(basisPosition(build, 15, 26), -1);
        QCOMPARE(basisPosition(build, 16, 25), -1);
    }
}

// Each row lists the issues expected, in the order they are reported. Level 3 is an error; the
// only warning here, at level 2, is the long name.
void TestConfigRules::templateIssues_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<int>("dept");
    QTest::addColumn<int>("subject");
    QTest::addColumn<int>("basis");
    QTest::addColumn<QStringList>("issues");

    const QString name = QString::fromUtf8("Маркированный товар");
    const QString empty = QString::fromUtf8("3 Наименование не задано");
    const QString noCode = QString::fromUtf8("3 Внутренний код не задан");
    const QString longCode = QString::fromUtf8("3 Вн.код слишком длинный");
    const QString badCode = QString::fromUtf8("3 Внутренний код содержит некорректное значение");
    const QString badBarcode = QString::fromUtf8("3 Штрихкод содержит некорректное значение");
    const QString badDept = QString::fromUtf8("3 Некорректный номер отдела");
    const QString badSubject = QString::fromUtf8("3 Некорректный признак товара");

    QTest::newRow("good") << 120 << name << "99999" << GoodEan13 << 0 << 1 << 1 << QStringList();
    // A name of blanks counts as empty. The four issues come out in the order name, code,
    // department, subject.
    QTest::newRow("empty template") << 120 << "  "
                                    << ""
                                    << "" << -1 << 0 << 0 << QStringList{empty, noCode, badDept, badSubject};
    QTest::newRow("letter in code") << 120 << name << "12A"
                                    << "" << 0 << 1 << 0 << QStringList{badCode};
    // Five digits pass, as "99999" in the good row shows, but six characters are too long. Length
    // and content are checked independently, so "12345A" reports both.
    QTest::newRow("long bad code") << 120 << name << "12345A"
                                   << "" << 0 << 1 << 0 << QStringList{longCode, badCode};
    QTest::newRow("wrong check digit") << 120 << name << "1" << BadEan13 << 0 << 1 << 0 << QStringList{badBarcode};
    // A department position of 16 is refused; the good rows use 0.
    QTest::newRow("dept 17") << 120 << name << "1"
                             << "" << 16 << 1 << 0 << QStringList{badDept};
    QTest::newRow("subject 20") << 120 << name << "1"
                                << "" << 0 << 20 << 0 << QStringList{badSubject};
    // On build 74, subject 15 needs a basis inside its own range 1–25, so 25 passes and 0 does
    // not. Subject 16 with basis 3 fails because 3 lies outside 26–31. From build 75, subject 15
    // with basis 0 passes.
    QTest::newRow("old build 15 kind") << 74 << name << "1"
                                       << "" << 0 << 15 << 25 << QStringList();
    QTest::newRow("old build 15 no kind") << 74 << name << "1"
                                          << "" << 0 << 15 << 0 << QStringList{badSubject};
    QTest::newRow("old build 16 wrong kind") << 74 << name << "1"
                                             << "" << 0 << 16 << 3 << QStringList{badSubject};
    QTest::newRow("new build 15") << 75 << name << "1"
                                  << "" << 0 << 15 << 0 << QStringList();
    QTest::newRow("name too long") << 120 << QString(85, QLatin1Char('x')) << "1"
                                   << "" << 0 << 1 << 0
                                   << QStringList{QString::fromUtf8("2 Наименование слишком длинное")};
}

void TestConfigRules::templateIssues()
{
    QFETCH(int, build);
    GoodsTemplate t;
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(QString, barcode);
    QFETCH(int, dept);
    QFETCH(int, subject);
    QFETCH(int, basis);
    QFETCH(QStringList, issues);
    t.name = name;
    t.code = code;
    t.barcode = barcode;
    t.deptPosition = dept;
    t.subject = subject;
    t.basis = basis;
    // The build decides which basis rules apply, as in the basis rows above.
    const PageIssues found = goodsTemplateIssues(t, build);
    QCOMPARE(texts(found), issues);
    // Every template issue carries target 0, whatever field it is about.
    for (const PageIssue& i : found)
        QCOMPARE(i.target, 0);
}

// A default DevUsers block is used, and hiding records 1 and 15 leaves 14 listed. listedRecords
// gives record indexes, so row 1 of the list is record 2. listedItems keeps the record's default
// name, active flag and role: the last listed row is record 14, active with role 3, while record 0
// is inactive.
void TestConfigRules::usersListedSkipHidden()
{
    DevUsers users(nullptr);
    users.users[1].flags |= userrules::HiddenFlag;
    users.users[15].flags |= userrules::HiddenFlag;
    QCOMPARE(userrules::listedRecords(users).size(), 14);
    QCOMPARE(userrules::listedRecords(users).first(), 0);
    QCOMPARE(userrules::listedRecords(users).at(1), 2);
    const QList<UserItem> rows = userrules::listedItems(users);
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows.at(1).name, QString::fromUtf8("Кассир 3"));
    QCOMPARE(rows.at(13).name, QString::fromUtf8("Админ. 1"));
    QVERIFY(rows.at(13).active);
    QVERIFY(!rows.at(0).active);
    QCOMPARE(rows.at(13).role, 3);
}

// storeItems writes the listed rows, in order, into the records that are not hidden. A hidden
// record keeps every byte, which userBytes compares.
void TestConfigRules::usersStoreLeavesHiddenRecords()
{
    DevUsers users(nullptr);
    users.users[1].flags |= userrules::HiddenFlag;
    const QByteArray hidden = userBytes(users, 1);
    QList<UserItem> rows = userrules::listedItems(users);
    for (UserItem& u : rows)
        u.name = QStringLiteral("X") + u.name.right(2);
    userrules::storeItems(rows, users);
    QCOMPARE(userBytes(users, 1), hidden);
    // The listed rows went back into their own records, in order.
    QCOMPARE(fromDeviceText(nullptr, users.users[0].shortName, 14), QStringLiteral("X 1"));
    QCOMPARE(fromDeviceText(nullptr, users.users[2].shortName, 14), QStringLiteral("X 3"));
    QCOMPARE(fromDeviceText(nullptr, users.users[15].shortName, 14), QStringLiteral("X 2"));

    // A target with more hidden records than the source takes what fits and no more.
    DevUsers target(nullptr);
    // Hiding records 0, 2 … 14 leaves eight listed records, 1, 3 … 15, for the fifteen rows. Only
    // the first eight rows are stored; row 7 came from record 8, so record 15 receives "X 9", and
    // the rest are dropped.
    for (int i = 0; i < 16; i += 2)
        target.users[i].flags |= userrules::HiddenFlag;
    const QByteArray before = userBytes(target, 14);
    userrules::storeItems(rows, target);
    QCOMPARE(fromDeviceText(nullptr, target.users[15].shortName, 14), QStringLiteral("X 9"));
    QCOMPARE(userBytes(target, 14), before);
}

// Short name, code, INN and full name are trimmed and then padded with zero bytes to their field
// width. The 13-character code fills its field exactly.
void TestConfigRules::usersStoreTextsAndFlags()
{
    DevUser record(nullptr);
    record.flags = 0x00F2; // bits the page does not own, bit 0 clear, active clear
    UserItem u = user(QStringLiteral("  Ivan  "), QStringLiteral(" 4006381333931 "), QStringLiteral(" 7707083893 "));
    u.fullName = QString::fromUtf8("  Иванов Иван  ");
    u.password = QStringLiteral(" 12 ");
    u.role = 4;
    u.position = 8;
    u.active = true;
    userrules::itemToRecord(u, record);
    // The field widths compared here (14, 13, 12, 64 and 6) are the record's fixed text sizes.
    QCOMPARE(QByteArray(record.shortName, 14), QByteArray("Ivan").leftJustified(14, '\0'));
    QCOMPARE(QByteArray(record.userCode, 13), QByteArray("4006381333931"));
    QCOMPARE(QByteArray(record.userInn, 12), QByteArray("7707083893").leftJustified(12, '\0'));
    QCOMPARE(fromDeviceText(nullptr, record.fullName, 64), QString::fromUtf8("Иванов Иван"));
    // The password goes in as typed.
    QCOMPARE(QByteArray(record.password, 6), QByteArray(" 12 \0\0", 6));
    QCOMPARE(int(record.rights), 4);
    QCOMPARE(int(record.jobTitle), 8);
    // itemToRecord keeps the bits it does not own, sets bit 0 and sets bit 2 for an active user:
    // 0xF2 becomes 0xF7. When inactive, only bit 2 is cleared, giving 0xF3.
    QCOMPARE(int(record.flags), 0x00F7);
    u.active = false;
    userrules::itemToRecord(u, record);
    QCOMPARE(int(record.flags), 0x00F3);
    // Reading the record back keeps the password's blanks as well.
    QCOMPARE(userrules::itemFromRecord(record).password, QStringLiteral(" 12 "));
}

void TestConfigRules::defaultCashierByListPosition()
{
    // The byte is the position in the list of users that are not hidden, counted from 1;
    // hidden records do not count, whatever record the position falls on.
    QCOMPARE(userrules::defaultCashierRow(15, 13), -1);
    // With 13 listed users, number 13 is the last row, 12, and row 12 converts back to 13. The
    // conversion is a plain off-by-one between a 1-based number and a 0-based row.
    QCOMPARE(userrules::defaultCashierRow(13, 13), 12);
    QCOMPARE(userrules::defaultCashierNumber(12), quint8(13));
    QCOMPARE(userrules::defaultCashierRow(1, 13), 0);
    QCOMPARE(userrules::defaultCashierNumber(0), quint8(1));
    // None, and numbers beyond the list, name no row.
    QCOMPARE(userrules::defaultCashierRow(0, 13), -1);
    QCOMPARE(userrules::defaultCashierRow(14, 13), -1);
    QCOMPARE(userrules::defaultCashierRow(255, 13), -1);
    // Row -1, meaning no choice, is stored as number 0.
    QCOMPARE(userrules::defaultCashierNumber(-1), quint8(0));
}

void TestConfigRules::userIssues()
{
    const auto ru = bundle(64, 0);
    const auto kz = bundle(60, 1);
    UserTableModel53 model;
    // A and B share C's code, so the duplicate is reported on the later rows, 1 and 2, but not on
    // row 0 where the code first appears. D has a bad check digit, and E has a code and an INN
    // that are too short.
    model.setUsers({user("A", GoodEan13, GoodInnRu10, false), user("B", GoodEan13, GoodIinKz), user("C", GoodEan13),
                    user("D", BadEan13, GoodInnRu12), user("E", "123", "77")},
                   QStringList());

    // No default cashier, then a duplicate twice, a wrong check digit, a short code, a bad INN.
    const PageIssues found = userrules::issues(model, -1, *ru);
    // Issues follow row order, and within a row the code comes before the INN, as row 1 shows. B's
    // Kazakh IIN fails the Russian check, while D's 12-digit Russian INN passes.
    QCOMPARE(texts(found), (QStringList{
                               QString::fromUtf8("3 Не установлен кассир по умолчанию"),
                               QString::fromUtf8("3 Дублирование Штрихкода 4006381333931"),
                               QString::fromUtf8("3 ИНН содержит некорректное значение 123456789013"),
                               QString::fromUtf8("3 Дублирование Штрихкода 4006381333931"),
                               QString::fromUtf8("3 Штрихкод содержит некорректное значение 4006381333932"),
                               QString::fromUtf8("3 Штрихкод содержит некорректное значение 123"),
                               QString::fromUtf8("3 ИНН содержит некорректное значение 77"),
                           }));
    QCOMPARE(found.at(0).target, int(userrules::DefaultCashierCombo));
    QCOMPARE(found.at(1).row, 1);
    QCOMPARE(found.at(1).column, int(UserTableModel53::Code));
    QCOMPARE(found.at(2).column, int(UserTableModel53::Inn));
    QCOMPARE(found.at(3).row, 2);

    // The Kazakh check takes the IIN and refuses the Russian numbers.
    const QStringList kzTexts = texts(userrules::issues(model, 1, *kz));
    QVERIFY(!kzTexts.join('|').contains(GoodIinKz));
    QVERIFY(kzTexts.contains(QString::fromUtf8("3 ИНН содержит некорректное значение 7707083893")));

    // An inactive default cashier is a warning on the table; the default index past the
    // rows counts as none.
    const PageIssues inactive = userrules::issues(model, 0, *ru);
    QCOMPARE(inactive.first().text, QString::fromUtf8("Пользователь по умолчанию (A) не активен"));
    QCOMPARE(inactive.first().level, 2);
    QCOMPARE(inactive.first().target, int(userrules::UserTable));
    // Index 5 equals the row count of five, so it falls past the last row.
    QCOMPARE(userrules::issues(model, 5, *ru).first().text, QString::fromUtf8("Не установлен кассир по умолчанию"));

    // Empty codes and INNs are no problem.
    model.setUsers({user("A"), user("B")}, QStringList());
    // Two empty codes do not count as duplicates, and an empty INN is not checked.
    QVERIFY(userrules::issues(model, 1, *ru).isEmpty());
}

void TestConfigRules::userRepair()
{
    const auto ru = bundle(64, 0);
    UserTableModel53 model;
    // The rows mirror the userIssues case: a shared code on rows 0–2, a refused INN on row 1 and a
    // bad check digit on row 3.
    model.setUsers({user("A", GoodEan13, GoodInnRu10, false), user("B", GoodEan13, "1234567890"), user("C", GoodEan13),
                    user("D", BadEan13)},
                   QStringList());
    // repair clears each value that issues would report and keeps the first holder of a duplicate
    // code. Row 0 therefore keeps both its code and its INN.
    userrules::repair(model, *ru);
    const QList<UserItem>& rows = model.users();
    QCOMPARE(rows.at(0).code, QString::fromLatin1(GoodEan13));
    QCOMPARE(rows.at(0).inn, QString::fromLatin1(GoodInnRu10));
    QCOMPARE(rows.at(1).code, QString());
    QCOMPARE(rows.at(1).inn, QString());
    QCOMPARE(rows.at(2).code, QString());
    QCOMPARE(rows.at(3).code, QString());
    // Activity is not repaired: the inactive default cashier stays a warning.
    QVERIFY(!rows.at(0).active);
    // After repair, the inactive default cashier is the only issue left.
    QCOMPARE(texts(userrules::issues(model, 0, *ru)),
             QStringList{QString::fromUtf8("2 Пользователь по умолчанию (A) не активен")});
}

void TestConfigRules::userModel()
{
    UserTableModel53 model;
    UserItem u = user("A", GoodEan13);
    u.password = QStringLiteral("42");
    u.role = 2;
    u.position = 3;
    UserItem odd = user("B");
    odd.role = 5;
    odd.position = 0;
    // Role 5 and position 0 have no name in the lists, so their cells display as empty.
    model.setUsers({u, odd}, defaultPositionNames());
    QCOMPARE(model.columnCount(), 8);
    // The helper reads one cell in the given role, DisplayRole by default.
    auto cell = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    // Display shows the role's name, and EditRole returns the raw number, 2, for the editor.
    QCOMPARE(cell(0, UserTableModel53::Role).toString(), QString::fromUtf8("Ст.кассир"));
    QCOMPARE(cell(0, UserTableModel53::Role, Qt::EditRole).toInt(), 2);
    QCOMPARE(cell(1, UserTableModel53::Role).toString(), QString());
    QCOMPARE(cell(0, UserTableModel53::Position).toString(), QString::fromUtf8("Мл.менеджер"));
    QCOMPARE(cell(1, UserTableModel53::Position).toString(), QString());
    QCOMPARE(cell(0, UserTableModel53::Active, Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The password is never shown, in no role; the editor alone gets the value.
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::StatusTipRole), int(Qt::WhatsThisRole),
                     int(Qt::AccessibleTextRole)})
        QVERIFY(!cell(0, UserTableModel53::Password, role).toString().contains(QStringLiteral("42")));
    // A set password shows as the mask; an empty password shows nothing, so the mask also tells
    // whether one is set.
    QCOMPARE(cell(0, UserTableModel53::Password).toString(), UserTableModel53::passwordMask());
    QCOMPARE(cell(1, UserTableModel53::Password).toString(), QString());
    QCOMPARE(cell(0, UserTableModel53::Password, Qt::EditRole).toString(), QStringLiteral("42"));

    // Rights are not editable; the active flag is a check.
    QVERIFY(!(model.flags(model.index(0, UserTableModel53::Role)) & Qt::ItemIsEditable));
    // setData on the role column is refused, matching its missing editable flag.
    QVERIFY(!model.setData(model.index(0, UserTableModel53::Role), 1));
    QVERIFY(model.flags(model.index(0, UserTableModel53::Active)) & Qt::ItemIsUserCheckable);
    // The active column is written through CheckStateRole, which updates the user's active flag.
    QVERIFY(model.setData(model.index(0, UserTableModel53::Active), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.users().at(0).active);
    // A write in DisplayRole is refused even on an editable column. The position write below uses
    // setData's default role and succeeds.
    QVERIFY(!model.setData(model.index(0, UserTableModel53::Name), "x", Qt::DisplayRole));
    QVERIFY(model.setData(model.index(0, UserTableModel53::Position), 8));
    QCOMPARE(model.users().at(0).position, 8);

    // Column 5 is the password column. Only horizontal display headers have values.
    QCOMPARE(model.headerData(5, Qt::Horizontal).toString(), QString::fromUtf8("Пароль"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

void TestConfigRules::deptItems()
{
    // A default block has 16 departments named "Отдел 1" onward.
    DevDepartments block(nullptr);
    block.departments[0].taxSystem = 0x08;
    block.departments[1].taxSystem = 0x0A;
    block.departments[2].taxSystem = 0x04;
    // Reading maps taxSystem to the item's tax: 0x04 comes through as 4, while 0x08 and 0x0A
    // become 0.
    const QList<DeptItem> rows = deptrules::items(block);
    QCOMPARE(rows.size(), 16);
    QCOMPARE(rows.at(0).name, QString::fromUtf8("Отдел 1"));
    QCOMPARE(rows.at(0).tax, 0);
    QCOMPARE(rows.at(1).tax, 0);
    QCOMPARE(rows.at(2).tax, 4);
    QCOMPARE(rows.at(2).vat, 0);

    QList<DeptItem> edited = rows;
    // The name is trimmed from 18 to 14 characters and then cut to the 12-character field.
    edited[0].name = QString::fromUtf8("  Молочный отдел  "); // 14 characters trimmed, cut to 12
    edited[0].vat = 3;
    edited[0].tax = 2;
    block.departments[0].deptNumber = 0x42;
    deptrules::storeItems(edited, block);
    QCOMPARE(fromDeviceText(nullptr, block.departments[0].deptName, 12), QString::fromUtf8("Молочный отд"));
    QCOMPARE(int(block.departments[0].vat), 3);
    QCOMPARE(int(block.departments[0].taxSystem), 2);
    // storeItems leaves deptNumber as it was but rewrites taxSystem from each item. Department 1's
    // 0x0A is therefore replaced by the 0 it was read as.
    QCOMPARE(int(block.departments[0].deptNumber), 0x42);
    QCOMPARE(int(block.departments[1].taxSystem), 0);
}

// taxSystems is a bit mask of registered systems, taxes holds one department per value, reported
// lists the rows expected to be flagged, and fallback is the system chosen when none fits. The
// fallback is the lowest registered bit, or 1 when the mask is 0: 0x06 gives 2, 0x21 gives 1 and
// 0x20 gives 32.
void TestConfigRules::deptTaxRules_data()
{
    QTest::addColumn<int>("taxSystems");
    QTest::addColumn<QList<int>>("taxes");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<int>("fallback");
    // Under mask 0x06, taxes 2 and 4 fit, while 0, 1 and 8 do not, so rows 0, 1 and 4 are flagged.
    QTest::newRow("registered 0x06") << 0x06 << QList<int>{0, 1, 2, 4, 8} << QList<int>{0, 1, 4} << 2;
    // With nothing registered, no department is flagged at all, even 0 or -1.
    QTest::newRow("nothing registered") << 0 << QList<int>{0, 1, 32, -1} << QList<int>{} << 1;
    QTest::newRow("general registered") << 0x21 << QList<int>{1, 32, 2, -1} << QList<int>{2, 3} << 1;
    QTest::newRow("patent only") << 0x20 << QList<int>{32, 1} << QList<int>{1} << 32;
}

void TestConfigRules::deptTaxRules()
{
    QFETCH(int, taxSystems);
    QFETCH(QList<int>, taxes);
    QFETCH(QList<int>, reported);
    QFETCH(int, fallback);
    QList<DeptItem> rows;
    for (int t : taxes)
        rows.append(DeptItem{QStringLiteral("d"), 1, t});
    // Default department 0 is valid here, so only tax issues come out. Each is checked to be a
    // level 3 error on the tax column.
    const PageIssues found = deptrules::issues(rows, 0, quint8(taxSystems));
    QList<int> rowsFound;
    for (const PageIssue& i : found) {
        QCOMPARE(i.text, QString::fromUtf8("СНО содержит некорректное значение"));
        QCOMPARE(i.level, 3);
        QCOMPARE(i.column, int(DeptTableModel::Tax));
        rowsFound.append(i.row);
    }
    QCOMPARE(rowsFound, reported);
    QCOMPARE(deptrules::fallbackTax(quint8(taxSystems)), fallback);
    // The fallback fits its own mask in every case except mask 0, where fallback 1 is not
    // registered.
    QVERIFY(deptrules::taxFits(fallback, quint8(taxSystems)) || taxSystems == 0);

    // With default -1, the first issue is the missing default department, aimed at the department
    // combo.
    const PageIssues noDefault = deptrules::issues(rows, -1, quint8(taxSystems));
    QCOMPARE(noDefault.first().text, QString::fromUtf8("Не установлен отдел по умолчанию"));
    QCOMPARE(noDefault.first().target, int(deptrules::DefaultDeptCombo));
}

void TestConfigRules::deptModel()
{
    DeptTableModel model(3, 64, 120, 0, 0);
    // Column 1 shows the VAT name and column 2 the tax. A VAT of 3 displays vatNames().at(2), so
    // the numbering is 1-based: VAT 0 and VAT 9, which is past the six names, both display as
    // empty.
    model.setDepartments(3, 64, 120, 0, 0, {DeptItem{"a", 3, 2}, DeptItem{"b", 0, 0}, DeptItem{"c", 9, 0}});
    // The VAT names follow the date: 18% before 2019, 20% from then on.
    Clock::setFixed(QDateTime(QDate(2018, 12, 31), QTime(12, 0)));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString::fromUtf8("НДС 18%"));
    QCOMPARE(model.vatNames().at(2), QString::fromUtf8("НДС 18%"));
    Clock::setFixed(QDateTime(QDate(2019, 1, 1), QTime(12, 0)));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString::fromUtf8("НДС 20%"));
    QCOMPARE(model.vatNames().size(), 6);
    Clock::reset();
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toInt(), 3);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(2, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(0, 2)).toInt(), 2);
    // The name column refuses DisplayRole writes, while the tax column accepts a write in
    // setData's default role.
    QVERIFY(!model.setData(model.index(0, 0), "x", Qt::DisplayRole));
    QVERIFY(model.setData(model.index(0, 2), 4));
    QCOMPARE(model.departments().at(0).tax, 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Ставка НДС"));
    QVERIFY(!model.headerData(1, Qt::Vertical).isValid());

    // A Kazakh model has its own two rates.
    model.setDepartments(3, 60, 120, 1, 0, {DeptItem{"a", 2, 1}});
    QCOMPARE(model.vatNames(), (QStringList{QString::fromUtf8("НДС 0%"), QString::fromUtf8("НДС 12%")}));
}

void TestConfigRules::positionModel()
{
    PositionListModel model;
    model.setNames(defaultPositionNames());
    // The spy shows that a refused write emits no dataChanged and an accepted one emits exactly
    // one.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const QModelIndex first = model.index(0);
    // The model refuses this name and a name of blanks alike, changing nothing.
    QVERIFY(!model.setData(first, QString::fromUtf8("Кассир")));
    QVERIFY(!model.setData(first, QStringLiteral("   ")));
    QCOMPARE(changed.count(), 0);
    QVERIFY(model.setData(first, QStringLiteral("  Boss  ")));
    QCOMPARE(changed.count(), 1);
    // An accepted name is stored as typed, blanks included.
    QCOMPARE(model.names().first(), QStringLiteral("  Boss  "));
    QVERIFY(model.flags(first) & Qt::ItemIsEditable);
    QVERIFY(!model.data(first, Qt::ToolTipRole).isValid());
}

// The class is declared in this source with Q_OBJECT, so its generated meta-object code has to be
// included from the .moc file that follows.
VELMORA_TEST_GUILESS_MAIN(TestConfigRules)
#include "tst_configrules.moc"
