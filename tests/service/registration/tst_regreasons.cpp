/*
 * Checks the registration reason tables and the widgets built on them, mostly through data-driven
 * QtTest cases whose rows feed a matching slot. reasonChoice maps a flag word to the reason
 * numbers on offer, whether the number may be edited and how the extended field shows. extReasons,
 * knownExtReasonBits and extReasonsText describe the extended reason bits, and RegExtReasonsDialog
 * must agree with them in text, value round trips and paired boxes. FdExtModeWidget is checked for
 * its box count and value masking by minor version.
 */
#include "model/registrationdata.h"
#include "registration/fdextmodewidget.h"
#include "registration/regextreasonsdialog.h"
#include "registration/regreasons.h"
#include "registration/regvocabulary.h"
#include "testenv.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QtTest>

class TestRegReasons : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void table();
    void text_data();
    void text();
    void dialogRoundTrip_data();
    void dialogRoundTrip();
    void pairsExcludeEachOther();
    void extModes_data();
    void extModes();
};

using RD = RegistrationData;

// A click on the box's indicator: the box may be far wider than its text.
static void click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

void TestRegReasons::choice_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QList<int>>("reasons");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<int>("ext");
    // The ReasonChoice enumerators are stored as int so the column type matches the int cast made
    // in choice().
    const int unchanged = ReasonChoice::ExtUnchanged;
    const int hidden = ReasonChoice::ExtHidden;
    const int shown = ReasonChoice::ExtShown;
    // Without the fiscal-ok flag these rows get no reasons, a fixed number and the extended field
    // left unchanged.
    QTest::newRow("not fiscal-ok") << int(RD::AF_FISCAL_MODE | RD::AF_FD_OPEN) << QList<int>() << false << unchanged;
    QTest::newRow("nothing set") << 0 << QList<int>() << false << unchanged;
    // Fiscal-ok alone offers reason 0 with an editable number and the extended field hidden.
    QTest::newRow("first registration") << int(RD::AF_FISCAL_OK) << QList<int>{0} << true << hidden;
    // A closed drive alone changes nothing: the result matches the row above.
    QTest::newRow("first registration, closed drive")
        << int(RD::AF_FISCAL_OK | RD::AF_FD_CLOSED) << QList<int>{0} << true << hidden;
    // An open drive without fiscal mode offers nothing.
    QTest::newRow("open drive, not fiscal")
        << int(RD::AF_FISCAL_OK | RD::AF_FD_OPEN) << QList<int>() << false << unchanged;
    // Fiscal mode without an open drive offers only reason 1 and shows the extended field.
    QTest::newRow("drive replacement") << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE) << QList<int>{1} << false << shown;
    QTest::newRow("drive replacement, closed drive")
        << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_CLOSED) << QList<int>{1} << false << shown;
    // Fiscal mode with an open drive offers reasons 2 to 4 with the number fixed and the extended
    // field shown.
    QTest::newRow("re-registration") << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN)
                                     << QList<int>{2, 3, 4} << false << shown;
    // Open and closed drive together give nothing, even with fiscal mode set.
    QTest::newRow("open and closed drive")
        << int(RD::AF_FISCAL_OK | RD::AF_FISCAL_MODE | RD::AF_FD_OPEN | RD::AF_FD_CLOSED) << QList<int>() << false
        << unchanged;
    // Shift, flash and version flags leave the result equal to the plain fiscal-ok row.
    QTest::newRow("other flags do not matter")
        << int(RD::AF_FISCAL_OK | RD::AF_SHIFT_OPEN | RD::AF_FLASH_OK | RD::AF_FFD_VERSION) << QList<int>{0} << true
        << hidden;
}

void TestRegReasons::choice()
{
    QFETCH(int, context);
    QFETCH(QList<int>, reasons);
    QFETCH(bool, editable);
    QFETCH(int, ext);
    // The flag word is cut to 16 bits, as reasonChoice takes a quint16.
    const ReasonChoice choice = reasonChoice(quint16(context));
    QCOMPARE(choice.reasons, reasons);
    QCOMPARE(choice.numberEditable, editable);
    QCOMPARE(int(choice.extField), ext);
}

void TestRegReasons::table()
{
    const QVector<ExtReason>& reasons = extReasons();
    // 21 entries in ascending bit order; bits 15, 16 and 22 to 30 have none.
    QCOMPARE(reasons.size(), 21);
    QList<int> bits;
    for (const ExtReason& reason : reasons)
        bits << reason.bit;
    QCOMPARE(bits, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 31}));
    // The mask is the union of the bits above: 0 to 14 give 0x7FFF, 17 to 21 give 0x3E0000, 31
    // gives 0x80000000, together 0x803E7FFF.
    QCOMPARE(knownExtReasonBits(), 0x803E7FFFu);
    // Indexes follow the bit list, so index 15 is bit 17, index 18 is bit 20 and index 20 is bit
    // 31.
    QCOMPARE(reasons.at(0).text, QStringLiteral("Замена ФН"));
    QCOMPARE(reasons.at(18).text, QStringLiteral("Перевод ККТ в режима по проведению лотерей"));
    QCOMPARE(reasons.at(20).toolTip, QStringLiteral("Иные причины"));
    QCOMPARE(reasons.at(15).toolTip,
             QStringLiteral("Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных "
                            "средств в виде выигрыша при осуществлении деятельности по проведению азартных игр, в "
                            "режим, не позволяющий применять ККТ при приеме ставок и выплате денежных средств в виде "
                            "выигрыша при осуществлении деятельности по проведению азартных игр"));
    // The same count of six is expected of dialog.pairs() in pairsExcludeEachOther.
    QCOMPARE(exclusiveExtReasons().size(), 6);
}

void TestRegReasons::text_data()
{
    QTest::addColumn<quint32>("bits");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0u << QString();
    // The text lists set bits 1-based and comma-separated: bits 0 and 31 read as "1,32".
    QTest::newRow("first and last") << 0x80000001u << QStringLiteral("1,32");
    QTest::newRow("format version") << (1u << 21) << QStringLiteral("22");
    // None of these bits has a table entry, so the text is empty, as for no bits at all.
    QTest::newRow("bits without a box") << ((1u << 15) | (1u << 16) | (1u << 22) | (1u << 30)) << QString();
    // Bit 16 has no entry and drops out; bits 3 and 17 read as 4 and 18, in ascending order.
    QTest::newRow("mixed") << ((1u << 3) | (1u << 17) | (1u << 16)) << QStringLiteral("4,18");
}

void TestRegReasons::text()
{
    QFETCH(quint32, bits);
    QFETCH(QString, text);
    QCOMPARE(extReasonsText(bits), text);
    // The dialog's own text must match the free function for the same bits.
    RegExtReasonsDialog dialog;
    dialog.setValue(bits);
    QCOMPARE(dialog.text(), text);
}

void TestRegReasons::dialogRoundTrip_data()
{
    QTest::addColumn<quint32>("in");
    QTest::addColumn<quint32>("out");
    QTest::newRow("zero") << 0u << 0u;
    // 0x000C4C10 holds bits 4, 10, 11, 14, 18 and 19, all in the table and none clashing with
    // another, so the value comes back whole.
    QTest::newRow("one of each pair") << 0x000C4C10u << 0x000C4C10u;
    // Of each pair the later box wins; bits without a box are lost.
    const quint32 earlier = (1u << 4) | (1u << 9) | (1u << 11) | (1u << 13) | (1u << 17) | (1u << 19);
    // From all 32 bits the unknown ones fall away through the known mask, and the six earlier bits
    // of the pairs through ~earlier.
    QTest::newRow("all bits") << 0xFFFFFFFFu << (knownExtReasonBits() & ~earlier);
}

void TestRegReasons::dialogRoundTrip()
{
    QFETCH(quint32, in);
    QFETCH(quint32, out);
    RegExtReasonsDialog dialog;
    QCOMPARE(dialog.boxes().size(), 21);
    dialog.setValue(0xFFFFFFFFu); // whatever was shown before must not linger
    dialog.setValue(in);
    QCOMPARE(dialog.value(), out);
    // The boxes follow the table order, so box k carries the tooltip of entry k.
    for (int k = 0; k < dialog.boxes().size(); ++k)
        QCOMPARE(dialog.boxes().at(k)->toolTip(), extReasons().at(k).toolTip);
}

void TestRegReasons::pairsExcludeEachOther()
{
    RegExtReasonsDialog dialog;
    // Shown before the clicks, which aim at a point found from each box's height.
    dialog.show();
    QCOMPARE(dialog.pairs().size(), 6);
    // Boxes 4 and 5 form the first pair, as the next checks confirm.
    QCheckBox* toTransfer = dialog.boxes().at(4);
    QCheckBox* toOffline = dialog.boxes().at(5);
    QCOMPARE(dialog.pairs().at(0)->buttons().size(), 2);
    QVERIFY(dialog.pairs().at(0)->buttons().contains(toTransfer));

    click(toTransfer);
    QVERIFY(toTransfer->isChecked());
    // Checking the second box of a pair unchecks the first.
    click(toOffline);
    QVERIFY(toOffline->isChecked());
    QVERIFY(!toTransfer->isChecked());
    // A box checked by mistake can be cleared again: neither is a valid answer.
    click(toOffline);
    QVERIFY(!toOffline->isChecked());
    // With both boxes of the pair clear, the value has none of their bits.
    QCOMPARE(dialog.value(), 0u);
    // Boxes outside the pairs are independent.
    click(dialog.boxes().at(0));
    click(dialog.boxes().at(1));
    // Boxes 0 and 1 set bits 0 and 1, giving 3.
    QCOMPARE(dialog.value(), 3u);
}

void TestRegReasons::extModes_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("back");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("checked");
    // Minor 64 and 65 give seven boxes and drop bit 4 (0xFF comes back as 0xEF, 0x10 as 0); lower
    // minors give four boxes and keep only bits 0 to 3 (0xFF comes back as 0x0F).
    QTest::newRow("64, all bits") << 64 << 0xFF << 0xEF << 7 << 7;
    QTest::newRow("64, bit 4 only") << 64 << 0x10 << 0x00 << 7 << 0;
    QTest::newRow("64, modes 4 to 6") << 64 << 0xE0 << 0xE0 << 7 << 3;
    QTest::newRow("65, low modes") << 65 << 0x05 << 0x05 << 7 << 2;
    QTest::newRow("63, all bits") << 63 << 0xFF << 0x0F << 4 << 4;
    QTest::newRow("63, upper bits only") << 63 << 0xF0 << 0x00 << 4 << 0;
    QTest::newRow("54, zero") << 54 << 0x00 << 0x00 << 4 << 0;
}

void TestRegReasons::extModes()
{
    QFETCH(int, minor);
    QFETCH(int, device);
    QFETCH(int, back);
    QFETCH(int, boxes);
    QFETCH(int, checked);
    // Only the minor argument varies between rows; the others stay fixed.
    FdExtModeWidget widget(3, minor, 120, 0, 2);
    QCOMPARE(widget.boxes().size(), boxes);
    QCOMPARE(widget.boxes().at(0)->text(), QStringLiteral("ПРИНТЕР В АВТОМАТЕ"));
    if (boxes == 7)
        QCOMPARE(widget.boxes().at(6)->text(), QStringLiteral("СТРАХОВАНИЕ"));
    // Setting all bits first checks that the later value replaces it and leaves no box checked
    // from before.
    widget.setValue(0xFF);
    widget.setValue(uchar(device));
    // One checked box per set bit that has a box: 0xE0 gives 3 and 0x05 gives 2.
    int on = 0;
    for (QCheckBox* box : widget.boxes())
        on += box->isChecked() ? 1 : 0;
    QCOMPARE(on, checked);
    QCOMPARE(int(widget.value()), back);
}

VELMORA_TEST_GUI_MAIN(TestRegReasons)
#include "tst_regreasons.moc"
