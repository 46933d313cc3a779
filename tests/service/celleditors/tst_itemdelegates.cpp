/*
 * Drives the service's cell editor delegates and its table proxy without any view. The Cell helper
 * walks a delegate through the steps a view takes: createEditor, setEditorData,
 * updateEditorGeometry, the user's change, then setModelData into a one-cell model. A refused
 * commit therefore shows up as the cell's old value. Some tests cover one delegate each: its
 * limits, display texts, rounding, refused writes and check box events. The data-driven
 * lineEditors and choiceEditors tests, fed by the lineEditor and choiceEditor factories, check the
 * behaviour that all text editors or all list editors share.
 */
#include "celleditors/barcodeitemdelegate.h"
#include "celleditors/checkboxitemdelegate.h"
#include "celleditors/comboboxitemdelegate.h"
#include "celleditors/comboboxmapitemdelegate.h"
#include "celleditors/doubleitemdelegate.h"
#include "celleditors/innitemdelegate.h"
#include "celleditors/intcodeitemdelegate.h"
#include "celleditors/taxcodeitemdelegate.h"
#include "celleditors/textitemdelegate.h"
#include "common/tableproxymodel.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// One cell edited the way a view does it: editor, editor data, the user's change, commit.
struct Cell {
    // A one-row, one-column model; index() always addresses its only cell.
    QStandardItemModel model{1, 1};
    // Parent for every editor a delegate creates; the unique_ptr returned by open still owns the
    // editor and deletes it.
    QWidget host;

    // The starting value goes in under EditRole and value() reads the same role, so a commit the
    // delegate refuses leaves exactly this value.
    explicit Cell(const QVariant& value) { model.setData(index(), value, Qt::EditRole); }
    QModelIndex index() const { return model.index(0, 0); }
    QVariant value() const { return model.data(index(), Qt::EditRole); }

    // The 120×24 rect lets tests check that updateEditorGeometry put the editor on the cell.
    std::unique_ptr<QWidget> open(QStyledItemDelegate& delegate)
    {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 120, 24);
        std::unique_ptr<QWidget> editor(delegate.createEditor(&host, option, index()));
        delegate.setEditorData(editor.get(), index());
        delegate.updateEditorGeometry(editor.get(), option, index());
        return editor;
    }

    // Each call opens a fresh editor, so every commit starts from what the model holds at that
    // moment, including the result of an earlier commit.
    void edit(QStyledItemDelegate& delegate, const std::function<void(QWidget*)>& change)
    {
        auto editor = open(delegate);
        change(editor.get());
        // The delegate alone decides whether to write; when it refuses, the model keeps its
        // previous value.
        delegate.setModelData(editor.get(), &model, index());
    }

    void type(QStyledItemDelegate& delegate, const QString& text)
    {
        // Only for delegates whose editor is a QLineEdit.
        edit(delegate, [&](QWidget* editor) { qobject_cast<QLineEdit*>(editor)->setText(text); });
    }

    void choose(QStyledItemDelegate& delegate, int row)
    {
        edit(delegate, [&](QWidget* editor) {
            auto* combo = qobject_cast<QComboBox*>(editor);
            // List editors open their popup at once, so it is closed first, as a user's pick would
            // close it. A row of -1 leaves nothing current.
            combo->hidePopup();
            combo->setCurrentIndex(row);
        });
    }
};

// The C locale is the default, so numbers are shown with a point unless a test passes another
// locale.
QString shown(const QStyledItemDelegate& delegate, const QVariant& value, const QLocale& locale = QLocale::c())
{
    return delegate.displayText(value, locale);
}

// A table that refuses one internal code, as a database table refuses a repeated key.
class RefusingModel : public QStandardItemModel
{
public:
    // One cell, like Cell's model, so the delegate's index(0, 0) works on it unchanged.
    RefusingModel() : QStandardItemModel(1, 1) {}
    // Every value passed to setData, in order, including the refused ones, so a test can see the
    // writes a delegate makes behind one commit.
    QStringList writes;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        writes << value.toString();
        // The refused code returns false and stores nothing, so the cell keeps its previous value.
        if (value.toString() == QLatin1String("777"))
            return false;
        return QStandardItemModel::setData(index, value, role);
    }
};

} // namespace

// Picks a delegate by the kind column of lineEditors_data; any other kind, here "intcode", gets an
// IntcodeItemDelegate.
std::unique_ptr<QStyledItemDelegate> lineEditor(const QString& kind)
{
    if (kind == QLatin1String("text"))
        return std::make_unique<TextItemDelegate>(64, true);
    if (kind == QLatin1String("barcode"))
        return std::make_unique<BarcodeItemDelegate>(20, true);
    if (kind == QLatin1String("inn"))
        return std::make_unique<InnItemDelegate>(true);
    return std::make_unique<IntcodeItemDelegate>();
}

// Picks a delegate by the kind column of choiceEditors_data. The combo list maps values 1..3 to
// rows 0..2, the tax code delegate is Russian with 0x0F, and the map delegate holds codes 1 and 2;
// any other kind gets the map.
std::unique_ptr<QStyledItemDelegate> choiceEditor(const QString& kind)
{
    if (kind == QLatin1String("combo"))
        return std::make_unique<ComboBoxItemDelegate>(QStringList{"один", "два", "три"}, 1, true);
    if (kind == QLatin1String("taxcode"))
        return std::make_unique<TaxcodeItemDelegate>(3, 64, 120, 0, 2, quint8(0x0F));
    return std::make_unique<ComboBoxMapItemDelegate>(QMap<uint, QString>{{1, "грамм"}, {2, "штука"}});
}

class TestItemDelegates : public QObject
{
    Q_OBJECT

private slots:
    void barcode_data();
    void barcode();
    void inn_data();
    void inn();
    void text();
    void comboBox();
    void taxcode_data();
    void taxcode();
    void doubleValue();
    void intcode();
    void comboBoxMap();
    void checkBox();
    void lineEditors_data();
    void lineEditors();
    void choiceEditors_data();
    void choiceEditors();
    void tableProxy();
};

void TestItemDelegates::barcode_data()
{
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    // Each row gives whether empty text is allowed, the typed text, and whether the commit must
    // replace "old".
    QTest::newRow("ean-8") << false << "96385074" << true;
    QTest::newRow("ean-13") << false << "4006381333931" << true;
    QTest::newRow("wrong check digit") << false << "4006381333932" << false;
    QTest::newRow("three digits") << false << "123" << false;
    QTest::newRow("empty refused") << false << "" << false;
    QTest::newRow("empty allowed") << true << "" << true;
}

void TestItemDelegates::barcode()
{
    QFETCH(bool, allowEmpty);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    BarcodeItemDelegate delegate(20, allowEmpty);
    Cell cell(QStringLiteral("old"));
    auto editor = cell.open(delegate);
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    // The editor's limit is 14 characters, although the delegate was built with 20.
    QCOMPARE(edit->maxLength(), 14);
    QCOMPARE(edit->text(), QStringLiteral("old"));
    QVERIFY(edit->validator());
    cell.type(delegate, typed);
    // A refused text leaves "old" in the cell.
    QCOMPARE(cell.value().toString(), written ? typed : QStringLiteral("old"));
}

void TestItemDelegates::inn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("written");
    // The ten-digit number is accepted and the same number with its last digit changed is refused.
    // The twelve-digit one is accepted too, and empty text follows allowEmpty.
    QTest::newRow("russian 10") << "7707083893" << false << true;
    QTest::newRow("russian wrong") << "7707083894" << false << false;
    QTest::newRow("kazakh iin") << "850324300157" << false << true;
    QTest::newRow("empty refused") << "" << false << false;
    QTest::newRow("empty allowed") << "" << true << true;
}

void TestItemDelegates::inn()
{
    QFETCH(QString, typed);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, written);
    InnItemDelegate delegate(allowEmpty);
    Cell cell(QStringLiteral("old"));
    // The editor is created and deleted within this one expression; only its limit is read.
    QCOMPARE(qobject_cast<QLineEdit*>(cell.open(delegate).get())->maxLength(), 12);
    cell.type(delegate, typed);
    QCOMPARE(cell.value().toString(), written ? typed : QStringLiteral("old"));
}

void TestItemDelegates::text()
{
    TextItemDelegate strict(64, false);
    Cell cell(QStringLiteral("Кассир 1"));
    QCOMPARE(qobject_cast<QLineEdit*>(cell.open(strict).get())->maxLength(), 64);
    // With false as its second argument the delegate refuses empty text, so the old name stays.
    // The lenient delegate below writes the empty text.
    cell.type(strict, QString());
    QCOMPARE(cell.value().toString(), QStringLiteral("Кассир 1"));
    cell.type(strict, QStringLiteral("Иванов"));
    QCOMPARE(cell.value().toString(), QStringLiteral("Иванов"));

    TextItemDelegate lenient(64, true);
    cell.type(lenient, QString());
    QCOMPARE(cell.value().toString(), QString());
}

void TestItemDelegates::comboBox()
{
    ComboBoxItemDelegate delegate({"один", "два", "три"}, 1, true);
    // Values count from 1, the second constructor argument: stored 2 opens at row 1, and 2 is
    // shown as "два".
    Cell cell(2);
    auto editor = cell.open(delegate);
    QCOMPARE(qobject_cast<QComboBox*>(editor.get())->count(), 3);
    QCOMPARE(qobject_cast<QComboBox*>(editor.get())->currentIndex(), 1);
    // Deletes the first editor before choose opens another on the same host.
    editor.reset();
    QCOMPARE(shown(delegate, 2), QStringLiteral("два"));
    // 7 is past the three items and 0 is below the first value 1, so neither has a text.
    QCOMPARE(shown(delegate, 7), QString());
    QCOMPARE(shown(delegate, 0), QString());

    // Row 0 maps back to value 1.
    cell.choose(delegate, 0);
    QCOMPARE(cell.value().toInt(), 1);

    // Out of range: nothing current, and a list closed without a choice writes nothing.
    cell.model.setData(cell.index(), 7, Qt::EditRole);
    // 7 has no row, so nothing is current. Closing the list without a pick writes nothing, and 7
    // stays.
    QCOMPARE(qobject_cast<QComboBox*>(cell.open(delegate).get())->currentIndex(), -1);
    cell.edit(delegate, [](QWidget* editor) { qobject_cast<QComboBox*>(editor)->hidePopup(); });
    QCOMPARE(cell.value().toInt(), 7);

    ComboBoxItemDelegate plain({"a", "b"}, 0, false);
    // With false as its last argument, the delegate shows an unknown value as its number instead
    // of an empty text.
    QCOMPARE(shown(plain, 7), QStringLiteral("7"));
    // Built from nullptr, the delegate gives a combo with no items.
    ComboBoxItemDelegate empty(nullptr);
    QCOMPARE(qobject_cast<QComboBox*>(cell.open(empty).get())->count(), 0);
}

void TestItemDelegates::taxcode_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("taxSystems");
    QTest::addColumn<QStringList>("names");
    // The mask picks which systems are listed after "НЕ УСТАНОВЛЕНО": 0x0F gives three of them for
    // country 0, 0xFF five, and 0 none. Country 1 with 0xFF has its own list of three.
    QTest::newRow("russian 0x0f") << 0 << 0x0F << QStringList{"НЕ УСТАНОВЛЕНО", "ОСН", "УСН доход", "УСН доход-расход"};
    QTest::newRow("russian all") << 0 << 0xFF << QStringList{"НЕ УСТАНОВЛЕНО",   "ОСН",  "УСН доход",
                                                             "УСН доход-расход", "ЕСХН", "Патент"};
    QTest::newRow("none") << 0 << 0 << QStringList{"НЕ УСТАНОВЛЕНО"};
    QTest::newRow("kazakh all") << 1 << 0xFF << QStringList{"НЕ УСТАНОВЛЕНО", "ОУР", "Упрощёнка", "Патент"};
}

void TestItemDelegates::taxcode()
{
    QFETCH(int, country);
    QFETCH(int, taxSystems);
    QFETCH(QStringList, names);
    TaxcodeItemDelegate delegate(3, 64, 120, country, 2, quint8(taxSystems));
    Cell cell(8); // ЕНВД / ЕЗН is never offered
    // The code 8 has no row, so the editor opens at row 0 and 8 displays as its text.
    auto editor = cell.open(delegate);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, names);
    QCOMPARE(combo->currentIndex(), 0);
    editor.reset();
    QCOMPARE(shown(delegate, 8), QStringLiteral("НЕ УСТАНОВЛЕНО"));

    // Picks the last row and checks that the code written displays as that row's name, without
    // relying on any code number. A reopened editor must land on the same row.
    cell.choose(delegate, names.size() - 1);
    const int written = cell.value().toInt();
    QCOMPARE(shown(delegate, written), names.last());
    // With only one row, row 0 is also where an unknown code opens, so reopening would prove
    // nothing.
    if (names.size() > 1)
        QCOMPARE(qobject_cast<QComboBox*>(cell.open(delegate).get())->currentIndex(), names.size() - 1);
}

void TestItemDelegates::doubleValue()
{
    // Minimum, maximum and decimals, as the spin box checks below confirm.
    DoubleItemDelegate delegate(0, 100, 2);
    QCOMPARE(shown(delegate, 5), QStringLiteral("5.00"));
    // Even in the Russian locale the text uses a point and two decimals: 12.345 shows as "12.35".
    QCOMPARE(shown(delegate, 12.345, QLocale(QLocale::Russian)), QStringLiteral("12.35"));
    // Half away from zero as the decimal text reads, whatever the binary value: 2.675 and
    // -2.675 lie just inside the tie, 0.125 on it.
    QCOMPARE(shown(delegate, 2.675), QStringLiteral("2.68"));
    QCOMPARE(shown(delegate, -2.675), QStringLiteral("-2.68"));
    QCOMPARE(shown(delegate, 0.125), QStringLiteral("0.13"));
    // -0.004 rounds to zero and shows without a minus sign.
    QCOMPARE(shown(delegate, -0.004), QStringLiteral("0.00"));
    // With three decimals, 1.0005 rounds up to "1.001".
    QCOMPARE(shown(DoubleItemDelegate(0, 100, 3), 1.0005), QStringLiteral("1.001"));
    Cell cell(5.0);
    auto editor = cell.open(delegate);
    auto* spin = qobject_cast<QDoubleSpinBox*>(editor.get());
    QCOMPARE(spin->minimum(), 0.0);
    QCOMPARE(spin->maximum(), 100.0);
    QCOMPARE(spin->decimals(), 2);
    QCOMPARE(spin->value(), 5.0);
    editor.reset();
    // A QDoubleSpinBox clamps 250 to its maximum, so 100 is written.
    cell.edit(delegate, [](QWidget* editor) { qobject_cast<QDoubleSpinBox*>(editor)->setValue(250); });
    QCOMPARE(cell.value().toDouble(), 100.0);
    // A value held with more decimals opens as shown; left without a change it stays as it
    // is, and a change stores it rounded.
    Cell older(1.005);
    older.edit(delegate, [](QWidget* editor) { QCOMPARE(qobject_cast<QDoubleSpinBox*>(editor)->value(), 1.01); });
    // Left without a change, the commit stores 1.005, although the editor showed 1.01.
    QCOMPARE(older.value().toDouble(), 1.005);
    older.edit(delegate, [](QWidget* editor) { qobject_cast<QDoubleSpinBox*>(editor)->setValue(2.345); });
    QCOMPARE(older.value().toDouble(), 2.35);
}

void TestItemDelegates::intcode()
{
    IntcodeItemDelegate delegate;
    RefusingModel model;
    // The starting value is written directly, and the log is cleared so that only the delegate's
    // own writes are recorded.
    model.setData(model.index(0, 0), QStringLiteral("12"), Qt::EditRole);
    model.writes.clear();
    QWidget host;
    QStyleOptionViewItem option;
    // setEditorData is not called here; the editor's text is set by hand before each commit.
    std::unique_ptr<QWidget> editor(delegate.createEditor(&host, option, model.index(0, 0)));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(edit->validator());
    int pos = 0;
    QString probe = QStringLiteral("123456");
    // Six digits are rejected outright by the editor's validator.
    QCOMPARE(edit->validator()->validate(probe, pos), QValidator::Invalid);

    edit->setText(QStringLiteral("345"));
    delegate.setModelData(edit, &model, model.index(0, 0));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("345"));

    // Refused: the previous code goes back.
    edit->setText(QStringLiteral("777"));
    delegate.setModelData(edit, &model, model.index(0, 0));
    // First 345 is accepted, then 777 is refused. After that the delegate itself writes 345 again
    // to put the previous code back.
    QCOMPARE(model.writes, (QStringList{"345", "777", "345"}));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("345"));
}

void TestItemDelegates::comboBoxMap()
{
    // The codes are given out of order; the combo lists them in ascending order.
    ComboBoxMapItemDelegate delegate(QMap<uint, QString>{{2, "штука"}, {1, "грамм"}});
    QCOMPARE(shown(delegate, 2), QStringLiteral("штука"));
    QCOMPARE(shown(delegate, 3), QString());

    // 3 is not a code in the map, so nothing is current, and a list closed without a pick leaves 3
    // in the cell.
    Cell cell(3u);
    auto editor = cell.open(delegate);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("грамм")); // ascending codes
    QCOMPARE(combo->itemData(0).toUInt(), 1u);
    QCOMPARE(combo->currentIndex(), -1);
    editor.reset();
    cell.edit(delegate, [](QWidget* editor) { qobject_cast<QComboBox*>(editor)->hidePopup(); });
    QCOMPARE(cell.value().toUInt(), 3u);

    // Row 1 holds code 2, so choosing it writes 2, and a reopened editor starts on that row.
    cell.choose(delegate, 1);
    QCOMPARE(cell.value().toUInt(), 2u);
    QCOMPARE(qobject_cast<QComboBox*>(cell.open(delegate).get())->currentIndex(), 1);
}

void TestItemDelegates::checkBox()
{
    CheckBoxItemDelegate delegate;
    QStandardItemModel model(2, 1);
    auto* checkable = new QStandardItem;
    checkable->setCheckable(true);
    checkable->setCheckState(Qt::Unchecked);
    model.setItem(0, 0, checkable);
    auto* plain = new QStandardItem;
    plain->setData(Qt::Unchecked, Qt::CheckStateRole);
    plain->setFlags(Qt::ItemIsEnabled);
    model.setItem(1, 0, plain);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 30);
    // The option rect is 0..199 wide with its centre at x 99, so the indicator's centre must lie
    // in 90..99 to fall in the same band of ten.
    const QRect indicator = CheckBoxItemDelegate::indicatorRect(option.rect);
    QVERIFY(indicator.width() > 0);
    QCOMPARE(indicator.center().x() / 10, option.rect.center().x() / 10);

    auto release = [](const QPoint& at) {
        return QMouseEvent(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    };
    const QModelIndex first = model.index(0, 0);

    QMouseEvent outside = release(QPoint(5, 5));
    // A release away from the indicator is not taken by the delegate and leaves the state
    // unchanged.
    QVERIFY(!delegate.editorEvent(&outside, &model, option, first));
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    QMouseEvent press(QEvent::MouseButtonPress, indicator.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A press on the indicator is not taken either; only the release toggles the state.
    QVERIFY(!delegate.editorEvent(&press, &model, option, first));

    QMouseEvent inside = release(indicator.center());
    QVERIFY(delegate.editorEvent(&inside, &model, option, first));
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Space toggles the state back to unchecked.
    QVERIFY(delegate.editorEvent(&space, &model, option, first));
    QCOMPARE(first.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Not user-checkable: the view gets the click.
    QMouseEvent onPlain = release(indicator.center());
    // This item has only ItemIsEnabled set and lacks ItemIsUserCheckable, so the delegate neither
    // takes the click nor changes the state.
    QVERIFY(!delegate.editorEvent(&onPlain, &model, option, model.index(1, 0)));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // The editor path works on the value as a bool.
    Cell cell(true);
    auto editor = cell.open(delegate);
    // The editor is a button checked from the stored true.
    QVERIFY(qobject_cast<QAbstractButton*>(editor.get())->isChecked());
    editor.reset();
    cell.edit(delegate, [](QWidget* editor) { qobject_cast<QAbstractButton*>(editor)->setChecked(false); });
    QCOMPARE(cell.value().toBool(), false);

    // Painting draws from the display value without touching the model.
    QImage image(200, 30, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Nothing is compared; the paint call just has to complete on an off-screen image.
    delegate.paint(&painter, option, first);
}

// What every text cell editor shares: the editor lies on the cell and starts with its value,
// the delegate's own limits hold, and the commit goes through the delegate's own rule.
void TestItemDelegates::lineEditors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("validated");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("written");
    // QLineEdit's default limit, which the intcode editor is expected to keep.
    const int unlimited = QLineEdit().maxLength();
    QTest::newRow("text") << "text" << 64 << false << "Иванов" << true;
    QTest::newRow("barcode") << "barcode" << 14 << true << "96385074" << true;
    QTest::newRow("barcode refused") << "barcode" << 14 << true << "96385075" << false;
    QTest::newRow("inn") << "inn" << 12 << true << "7707083893" << true;
    QTest::newRow("inn refused") << "inn" << 12 << true << "7707083894" << false;
    QTest::newRow("intcode") << "intcode" << unlimited << true << "345" << true;
}

void TestItemDelegates::lineEditors()
{
    QFETCH(QString, kind);
    QFETCH(int, maxLength);
    QFETCH(bool, validated);
    QFETCH(QString, typed);
    QFETCH(bool, written);
    const auto delegate = lineEditor(kind);
    Cell cell(QStringLiteral("12"));
    auto editor = cell.open(*delegate);
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    QVERIFY(edit);
    // The editor lies exactly on the 120×24 rect that Cell::open passes.
    QCOMPARE(edit->geometry(), QRect(0, 0, 120, 24));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    QCOMPARE(edit->maxLength(), maxLength);
    QCOMPARE(edit->validator() != nullptr, validated);
    if (validated) {
        // Every editor of one delegate shares its validator, and letters never get in.
        QCOMPARE(qobject_cast<QLineEdit*>(cell.open(*delegate).get())->validator(), edit->validator());
        int pos = 0;
        QString letters = QStringLiteral("12a");
        QCOMPARE(edit->validator()->validate(letters, pos), QValidator::Invalid);
    }
    // Deletes the editor before type opens a new one for the commit.
    editor.reset();
    cell.type(*delegate, typed);
    QCOMPARE(cell.value().toString(), written ? typed : QStringLiteral("12"));
}

// What every list cell editor shares: the list opens at once on the item the value names,
// and a list closed without a current item leaves the cell as it was.
void TestItemDelegates::choiceEditors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("current");
    // Stored 2 opens at row 1 and 7 at no row. Tax code 4 opens at row 3, while 8 falls back to
    // row 0. In the map, code 2 opens at row 1 and the absent code 3 at no row.
    QTest::newRow("combo") << "combo" << QVariant(2) << 1;
    QTest::newRow("combo out of range") << "combo" << QVariant(7) << -1;
    QTest::newRow("taxcode") << "taxcode" << QVariant(4) << 3;
    QTest::newRow("taxcode not offered") << "taxcode" << QVariant(8) << 0;
    QTest::newRow("map") << "map" << QVariant(2u) << 1;
    QTest::newRow("map absent") << "map" << QVariant(3u) << -1;
}

void TestItemDelegates::choiceEditors()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, stored);
    QFETCH(int, current);
    const auto delegate = choiceEditor(kind);
    Cell cell(stored);
    auto editor = cell.open(*delegate);
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    QVERIFY(combo);
    QCOMPARE(combo->geometry(), QRect(0, 0, 120, 24));
    QCOMPARE(combo->currentIndex(), current);
    // The delegate shows the popup as soon as the editor is opened; Cell::choose closes it.
    QVERIFY(combo->view()->isVisible());
    editor.reset();

    // Row -1 clears the current item, and the stored value must survive for every kind, even tax
    // code, where an unknown code opens at row 0.
    cell.choose(*delegate, -1);
    QCOMPARE(cell.value(), stored);
}

void TestItemDelegates::tableProxy()
{
    QStandardItemModel source(2, 2);
    source.setData(source.index(0, 0), QStringLiteral("a"));
    // With true the proxy refuses edits, as the flag and setData checks below show; with false it
    // passes them to the source.
    TableProxyModel readOnly(true);
    readOnly.setSourceModel(&source);
    TableProxyModel editable(false);
    editable.setSourceModel(&source);

    // Cells and headers both get a non-italic Tahoma at 10 points.
    const QFont font = readOnly.data(readOnly.index(0, 0), Qt::FontRole).value<QFont>();
    QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    QCOMPARE(font.pointSize(), 10);
    QVERIFY(!font.italic());
    QCOMPARE(readOnly.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>(), font);
    QCOMPARE(readOnly.data(readOnly.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("a"));

    QVERIFY(!(readOnly.flags(readOnly.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(readOnly.flags(readOnly.index(0, 0)) & Qt::ItemIsSelectable);
    // The read-only proxy refuses the write, and the source keeps "a".
    QVERIFY(!readOnly.setData(readOnly.index(0, 0), QStringLiteral("b")));
    QCOMPARE(source.data(source.index(0, 0)).toString(), QStringLiteral("a"));

    QVERIFY(editable.flags(editable.index(0, 0)) & Qt::ItemIsEditable);
    // The editable proxy passes the write through to the source model.
    QVERIFY(editable.setData(editable.index(0, 0), QStringLiteral("b")));
    QCOMPARE(source.data(source.index(0, 0)).toString(), QStringLiteral("b"));
}

VELMORA_TEST_GUI_MAIN(TestItemDelegates)
#include "tst_itemdelegates.moc"
