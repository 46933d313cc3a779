/*
 * Tests the registration wizard pages: the IconLabel widget, the intro page that compares the
 * current parameters with the stored ones, and the config page that turns device state into
 * reasons, boxes and a responsible user and back into RegistrationParams. It also covers the
 * extended reasons dialog and the final page with its summary and its registration-number check.
 * The regfixture helpers supply a default Org, makeParams and valid numbers; the MessageBox stub
 * answers boxes, and testmodal::whenShown drives modal dialogs from a callback. init and cleanup
 * make sure that no queued answer carries over between tests.
 */
#include "modal.h"
#include "regfixture.h"
#include "registration/fdextmodewidget.h"
#include "registration/iconlabel.h"
#include "registration/regconfigwidget.h"
#include "registration/regextreasonsdialog.h"
#include "registration/regfinalwidget.h"
#include "registration/regintrowidget.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

using RD = RegistrationData;
using namespace regfixture;

class TestRegPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void iconLabel();
    void introMarksDifferences();
    void introShowsMarkupAsText();
    void configFromState_data();
    void configFromState();
    void configValues();
    void configWithoutAgents();
    void regNumberDigitsOnly();
    void extReasons();
    void summary();
    void summaryCheck_data();
    void summaryCheck();
};

void TestRegPages::init()
{
    MessageBox::clear();
}

void TestRegPages::cleanup()
{
    // Every answer queued with answerNext must have been used by a box.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestRegPages::iconLabel()
{
    // With 1 the icon sits left of the text, and with 0 it sits to the right.
    IconLabel before(1);
    IconLabel after(0);
    before.setText(QStringLiteral("<b>7707083893</b>"));
    // Text is plain, so the tags are shown as characters.
    QCOMPARE(before.textLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!before.hasIcon());
    before.setIcon(QPixmap(16, 16));
    QVERIFY(before.hasIcon());

    before.resize(200, 20);
    after.resize(200, 20);
    before.show();
    after.show();
    QVERIFY(QTest::qWaitForWindowExposed(&before));
    // An icon set after the widget is shown is still laid out on its side.
    after.setIcon(QPixmap(16, 16));
    QVERIFY(before.iconLabel()->x() < before.textLabel()->x());
    QVERIFY(after.iconLabel()->x() > after.textLabel()->x());

    QSignalSpy clicked(&before, &IconLabel::clicked);
    // Only the left button counts, and a press alone emits clicked.
    QTest::mouseClick(&before, Qt::RightButton);
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(&before, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void TestRegPages::introMarksDifferences()
{
    // The default Org is the stored data; the edited one differs in inn, ofdName and taxSite.
    const Org held;
    Org edited;
    edited.inn = QStringLiteral("500100732259");
    edited.ofdName = QStringLiteral("ОФД Другой");
    edited.taxSite = QString();
    auto current = makeParams(edited);
    auto stored = makeParams(held);

    RegIntroWidget page;
    QSignalSpy next(&page, &RegIntroWidget::next);
    page.setData(QStringLiteral("0011223344"), current.get(), stored.get());
    QCOMPARE(page.serialLabel()->text(), QStringLiteral("0011223344"));
    // Nine rows in a fixed order: name, INN, address, place, email, OFD name, OFD INN, check site,
    // tax site.
    QCOMPARE(page.rows().size(), 9);
    const QStringList shown{edited.name,    edited.inn,    edited.address,   edited.place,  edited.email,
                            edited.ofdName, edited.ofdInn, edited.checkSite, edited.taxSite};
    // Icons mark exactly the rows that differ: indices 1, 5 and 8.
    const QList<bool> marked{false, true, false, false, false, true, false, false, true};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(page.rows().at(i)->text(), shown.at(i));
        QCOMPARE(page.rows().at(i)->hasIcon(), marked.at(i));
        QVERIFY(page.rows().at(i)->textLabel()->wordWrap());
    }
    QTest::mouseClick(button(&page, QStringLiteral("Далее")), Qt::LeftButton);
    QCOMPARE(next.count(), 1);
}

void TestRegPages::introShowsMarkupAsText()
{
    Org org;
    // Tags and an ampersand in the name must come back unchanged.
    org.name = QStringLiteral("<img src=\"x\">ООО & Ко</td>");
    auto params = makeParams(org);
    RegIntroWidget page;
    // The serial is markup too, and the same params are passed as current and stored, so no row is
    // marked.
    page.setData(QStringLiteral("<b>1</b>"), params.get(), params.get());
    QCOMPARE(page.rows().at(0)->text(), org.name);
    QCOMPARE(page.rows().at(0)->textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(page.serialLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!page.rows().at(0)->hasIcon());
    const QList<QLabel*> labels = page.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        // The instruction text beginning with "Проверьте" is plain as well.
        if (label->text().startsWith(QStringLiteral("Проверьте")))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void TestRegPages::configFromState_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("extVisible");
    // Without fiscal-ok no reason is offered, the number is read-only, and the extended reasons
    // field is visible.
    QTest::newRow("no fiscal-ok") << 0 << QStringList() << false << true;
    // Fiscal-ok alone means first registration: the number becomes editable and the extended
    // reasons are hidden.
    QTest::newRow("first registration") << int(RD::AF_FISCAL_OK) << QStringList{QStringLiteral("РЕГИСТРАЦИЯ")} << true
                                        << false;
    // Adding fiscal mode offers only a drive replacement.
    QTest::newRow("drive replacement") << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE)
                                       << QStringList{QStringLiteral("ЗАМЕНА ФН")} << false << true;
    // Adding an open FD offers the three re-registration reasons.
    QTest::newRow("re-registration") << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN)
                                     << QStringList{QStringLiteral("СМЕНА ОФД"), QStringLiteral("СМЕНА РЕКВИЗИТОВ"),
                                                    QStringLiteral("СМЕНА НАСТРОЕК")}
                                     << false << true;
}

void TestRegPages::configFromState()
{
    QFETCH(int, context);
    QFETCH(QStringList, reasons);
    QFETCH(bool, editable);
    QFETCH(bool, extVisible);
    RegistrationData data;
    data.devContext = quint16(context);
    data.regNumber = QStringLiteral("0000000001012345");
    auto stored = makeParams();

    RegConfigWidget page(3, 64, 120, 0, 2);
    page.show();
    page.setData(data, stored->users);
    QStringList offered;
    for (int i = 0; i < page.reasonBox()->count(); ++i)
        offered << page.reasonBox()->itemText(i);
    QCOMPARE(offered, reasons);
    QCOMPARE(page.regNumberEdit()->isReadOnly(), !editable);
    QCOMPARE(page.regNumberEdit()->text(), data.regNumber);
    QCOMPARE(page.extReasonsEdit()->isVisible(), extVisible);
    QVERIFY(page.extReasonsEdit()->isReadOnly());
    // The three-reason list starts at code 2; a single reason gives 1 for a drive replacement and
    // 0 for a first registration; an empty list gives 0.
    const quint32 expectedReason = reasons.size() > 1  ? 2
                                   : reasons.isEmpty() ? 0
                                                       : (context & RD::AF_FISCAL_MODE ? 1 : 0);
    QCOMPARE(page.values().regReason, expectedReason);
    if (reasons.size() > 1) {
        // The third item gives 4, so the items stand for codes 2, 3 and 4.
        page.reasonBox()->setCurrentIndex(2);
        QCOMPARE(page.values().regReason, 4u);
    }
}

void TestRegPages::configValues()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK;
    data.fdMode = RD::CIPHER | RD::INTERNET;
    // 0x31 sets bits 0, 4 and 5; bit 4 has no box, so 0x21 comes back.
    data.fdExtMode = 0x31; // device bit 4 is no mode
    data.taxcode = RD::BASE | RD::SINGLE | RD::PATENT;
    data.agents = RD::BANK | RD::COMMON;
    auto stored = makeParams();
    // Gives user 3, at index 2, a short and a full name through the fixture's device text
    // conversion, 14 and 64 bytes wide.
    toDeviceText(stored->users->users[2].conv, QStringLiteral("Иванова"), stored->users->users[2].shortName, 14);
    toDeviceText(stored->users->users[2].conv, QStringLiteral("Иванова Анна"), stored->users->users[2].fullName, 64);

    RegConfigWidget page(3, 64, 120, 0, 2);
    page.setData(data, stored->users);
    QCOMPARE(page.workModeBoxes().size(), 6);
    QCOMPARE(page.workModeBoxes().at(5)->text(), QStringLiteral("ПРИМЕН. В ИНТЕРНЕТ"));
    // Tax boxes are keyed by bit number, and bit 3 has none.
    QCOMPARE(page.taxSystemBoxes().keys(), (QList<int>{0, 1, 2, 4, 5}));
    QCOMPARE(page.taxSystemBoxes().value(4)->text(), QStringLiteral("ЕСН"));
    QCOMPARE(page.agentTypeBoxes().size(), 7);
    QCOMPARE(page.extModes()->boxes().size(), 7);
    // Sixteen users are offered, four rows at a time.
    QCOMPARE(page.responsibleBox()->count(), 16);
    QCOMPARE(page.responsibleBox()->maxVisibleItems(), 4);
    QCOMPARE(page.responsibleBox()->itemText(2), QStringLiteral("Иванова"));

    // values() rebuilds the masks from the checked boxes.
    RegistrationParams values = page.values();
    QCOMPARE(values.fdMode, 0x21u);
    QCOMPARE(values.fdExtMode, 0x21u);
    QCOMPARE(values.taxcode, 0x21u); // ЕНВД has no box
    QCOMPARE(values.agents, 0x41u);
    // userNumber is the chosen index plus one: the first item gives 1 and index 2 gives 3.
    QCOMPARE(values.userNumber, 1u);
    QCOMPARE(values.regReason, 0u);
    QCOMPARE(values.regReasonExt, 0u);

    page.responsibleBox()->setCurrentIndex(2);
    page.workModeBoxes().at(1)->setChecked(true);
    page.taxSystemBoxes().value(1)->setChecked(true);
    page.agentTypeBoxes().at(0)->setChecked(false);
    values = page.values();
    QCOMPARE(values.userNumber, 3u);
    QCOMPARE(page.responsible(), QStringLiteral("Иванова"));
    // Checking work-mode box 1 adds bit 1: 0x21 becomes 0x23, and the tax box for bit 1 does the
    // same to the taxcode.
    QCOMPARE(values.fdMode, 0x23u);
    QCOMPARE(values.taxcode, 0x23u);
    // Unchecking agent box 0 clears bit 0: 0x41 becomes 0x40.
    QCOMPARE(values.agents, 0x40u);

    // Without users there is nobody to choose.
    page.setData(data, nullptr);
    QCOMPARE(page.values().userNumber, 0u);
}

void TestRegPages::configWithoutAgents()
{
    RegistrationData data;
    data.agents = 0x7F;
    // With these constructor values the page has no agent group at all and shows four
    // extended-mode boxes.
    RegConfigWidget page(3, 63, 120, 0, 4);
    page.setData(data, nullptr);
    QVERIFY(page.agentTypeBoxes().isEmpty());
    const QList<QGroupBox*> groups = page.findChildren<QGroupBox*>();
    for (QGroupBox* group : groups)
        QVERIFY(group->title() != QStringLiteral("Признаки агента"));
    // Agent bits from the device are dropped when there are no boxes for them.
    QCOMPARE(page.values().agents, 0u);
    QCOMPARE(page.extModes()->boxes().size(), 4);
}

void TestRegPages::regNumberDigitsOnly()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK;
    RegConfigWidget page(3, 64, 120, 0, 2);
    page.setData(data, nullptr);
    page.show();
    QLineEdit* edit = page.regNumberEdit();
    QVERIFY(!edit->isReadOnly());
    edit->setFocus();
    // Typed characters other than digits are dropped, so "00 0a-1" leaves "0001".
    QTest::keyClicks(edit, QStringLiteral("00 0a-1"));
    QCOMPARE(edit->text(), QStringLiteral("0001"));

    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("0000 0000 01 012345"));
    // Pasted text loses its spaces as well.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(page.regNumber(), QStringLiteral("0000000001012345"));

    // Text set by the program is left as it is.
    data.regNumber = QStringLiteral("12 34");
    page.setData(data, nullptr);
    QCOMPARE(page.regNumber(), QStringLiteral("12 34"));
}

void TestRegPages::extReasons()
{
    RegistrationData data;
    data.devContext = RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN;
    RegConfigWidget page(3, 64, 120, 0, 2);
    page.setData(data, nullptr);
    page.show();
    // The action that opens the extended reasons dialog carries an icon.
    QVERIFY(!page.extReasonsAction()->icon().isNull());

    testmodal::whenShown<RegExtReasonsDialog>([](RegExtReasonsDialog* dialog) {
        QCOMPARE(dialog->value(), 0u);
        dialog->boxes().at(0)->setChecked(true);
        // Box 0 stands for reason 1 (bit 0) and box 20 for reason 32 (bit 31), giving "1,32" and
        // 0x80000001.
        dialog->boxes().at(20)->setChecked(true);
        button(dialog, QStringLiteral("Записать"))->click();
    });
    page.extReasonsAction()->trigger();
    QCOMPARE(page.extReasonsEdit()->text(), QStringLiteral("1,32"));
    QCOMPARE(page.values().regReasonExt, 0x80000001u);

    // "Закрыть" keeps what was chosen before; the dialog opens with it.
    testmodal::whenShown<RegExtReasonsDialog>([](RegExtReasonsDialog* dialog) {
        QCOMPARE(dialog->value(), 0x80000001u);
        // This change is thrown away because the dialog is closed without writing.
        dialog->boxes().at(19)->setChecked(true);
        button(dialog, QStringLiteral("Закрыть"))->click();
    });
    page.extReasonsAction()->trigger();
    QCOMPARE(page.extReasonsEdit()->text(), QStringLiteral("1,32"));
    QCOMPARE(page.values().regReasonExt, 0x80000001u);
}

void TestRegPages::summary()
{
    Org org;
    org.name = QStringLiteral("<b>ООО</b> & \"Ко\"");
    auto stored = makeParams(org);
    RegFinalWidget page(3, 64, 120, 0, 2);
    // setData alone fills in the organisation part; the parameters table comes from setSummary.
    page.setData(stored.get());
    const QString plain = page.view()->toPlainText();
    QVERIFY(plain.contains(QStringLiteral("Заводской номер: ")));
    QVERIFY(plain.contains(QStringLiteral("0011223344")));
    QVERIFY(plain.contains(org.name)); // shown as text, not taken for markup
    QVERIFY(plain.contains(QStringLiteral("Сайт ФНС: ")));
    QVERIFY(!plain.contains(QStringLiteral("Режимы работы")));

    // The work modes, extended modes and tax mask are shown as names; the responsible user's
    // markup is shown as text.
    page.setSummary(0x21, 0xE1, 0x08, 3, 0, 2, 0, QStringLiteral("0000000001012345"), QStringLiteral("<i>Иванова</i>"));
    QString text = page.view()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("ШИФРОВАНИЕ, ПРИМЕН. В ИНТЕРНЕТ")));
    QVERIFY(text.contains(QStringLiteral("ПРИНТЕР В АВТОМАТЕ, ТМТ, ЛОМБАРД, СТРАХОВАНИЕ")));
    QVERIFY(text.contains(QStringLiteral("ЕНВД")));
    QVERIFY(text.contains(QStringLiteral("<i>Иванова</i>")));
    QVERIFY(text.contains(QStringLiteral("0000000001012345")));
    // params() returns the values passed to setSummary, here reason 2 and user 3.
    QCOMPARE(page.params().regReason, 2u);
    QCOMPARE(page.params().userNumber, 3u);

    // Back and forward again: one parameters table, with the new values; empty groups "-".
    page.setSummary(0, 0, 0, 0, 0, 0, 0, QString(), QString());
    text = page.view()->toPlainText();
    QCOMPARE(text.count(QStringLiteral("Режимы работы")), 1);
    QCOMPARE(text.count(QStringLiteral("Заводской номер")), 1);
    QVERIFY(!text.contains(QStringLiteral("ШИФРОВАНИЕ")));
    // Each of the four empty groups shows a "-" cell.
    QCOMPARE(page.view()->toHtml().count(QStringLiteral(">-<")), 4);
}

void TestRegPages::summaryCheck_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("accepted");
    const Org org;
    const QString good = regNumber(QStringLiteral("0000000001"), QStringLiteral("0011223344"), org.inn);
    QTest::newRow("valid") << good << true;
    // Flipping the last digit between 0 and 1 breaks the check value.
    QTest::newRow("wrong check value") << QString(good).replace(15, 1, good.at(15) == QLatin1Char('0') ? "1" : "0")
                                       << false;
    // This number is valid only for a different serial.
    QTest::newRow("other serial") << regNumber(QStringLiteral("0000000001"), QStringLiteral("0011223345"), org.inn)
                                  << false;
    QTest::newRow("short") << good.left(15) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestRegPages::summaryCheck()
{
    QFETCH(QString, number);
    QFETCH(bool, accepted);
    auto stored = makeParams();
    QWidget window;
    window.setWindowTitle(QStringLiteral("Регистрация"));
    // The page is a child of the titled window, and the error box takes that window's title.
    auto* page = new RegFinalWidget(3, 64, 120, 0, 2, &window);
    page->setData(stored.get());
    page->setSummary(0, 0, 1, 1, 0, 0, 0, number, QString());
    QSignalSpy start(page, &RegFinalWidget::start);
    QSignalSpy prev(page, &RegFinalWidget::prev);
    // "Назад" is the default button, so Enter does not start a registration.
    QVERIFY(button(page, QStringLiteral("Назад"))->isDefault());
    QVERIFY(!button(page, QStringLiteral("Регистрация"))->isDefault());
    if (!accepted)
        MessageBox::answerNext(QMessageBox::Ok);
    button(page, QStringLiteral("Регистрация"))->click();
    QCOMPARE(start.count(), accepted ? 1 : 0);
    if (!accepted) {
        // A rejected number shows exactly one box and does not emit start.
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация"));
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка в регистрационном номере ККТ"));
    }
    // "Назад" emits prev after either outcome.
    button(page, QStringLiteral("Назад"))->click();
    QCOMPARE(prev.count(), 1);
}

VELMORA_TEST_GUI_MAIN(TestRegPages)
#include "tst_regpages.moc"
