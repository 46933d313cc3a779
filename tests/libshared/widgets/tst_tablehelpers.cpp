/*
 * Tests three table helpers on plain Qt models. saveColumnWidths and restoreColumnWidths turn
 * column widths into a semicolon-separated string and back, checked directly and through a
 * QSettings round trip. CornerTableView's corner button acts as a select-all check box with its
 * own signal. CheckBoxProxyModel keeps check states in the vertical header, tied to the value of a
 * key column rather than to row numbers, so checks follow rows through sorting and vanish on a
 * reset. The fill and toggle helpers build a keyed source model and flip one header check through
 * setHeaderData.
 */
#include "testenv.h"
#include "widgets/checkboxproxymodel.h"
#include "widgets/columnwidths.h"
#include "widgets/cornertableview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Rows with a key in column 0 and a name in column 1.
void fill(QStandardItemModel* model, const QStringList& keys)
{
    // clear() also drops the column count, so it is set again before rows go in.
    model->clear();
    model->setColumnCount(2);
    for (const QString& key : keys)
        model->appendRow({new QStandardItem(key), new QStandardItem(QStringLiteral("name ") + key)});
}

void toggle(CheckBoxProxyModel* proxy, int row)
{
    // Reads the check state as an int, 2 for Qt::Checked and 0 for Qt::Unchecked, and writes the
    // other one; a refused write records a failure in the calling test.
    const int state = proxy->headerData(row, Qt::Vertical, Qt::CheckStateRole).toInt();
    QVERIFY(proxy->setHeaderData(row, Qt::Vertical, state == 2 ? 0 : 2, Qt::CheckStateRole));
}

} // namespace

class TestTableHelpers : public QObject
{
    Q_OBJECT

private slots:
    // Qt::Orientation must be a registered metatype for QSignalSpy to record the arguments of
    // headerDataChanged.
    void initTestCase() { qRegisterMetaType<Qt::Orientation>(); }
    void restoreWidths_data();
    void restoreWidths();
    void widthsThroughSettings();
    void cornerButtonIsACheckBox();
    void checksFollowKeys();
    void checksClearOnReset();
    void selectAll();
    void headerRoles();
};

void TestTableHelpers::restoreWidths_data()
{
    // The table starts at 120;80;200, so each expected string shows which parts of the text were
    // applied and which widths stayed.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first only") << "150"
                                << "150;80;200";
    // A 0 part leaves that column's width as it was.
    QTest::newRow("zero keeps") << "0;90"
                                << "120;90;200";
    // Parts past the last column are ignored.
    QTest::newRow("extra parts") << "100;110;130;140"
                                 << "100;110;130";
    QTest::newRow("empty") << ""
                           << "120;80;200";
    QTest::newRow("empty parts") << ";;55"
                                 << "120;80;55";
    // Parts that are not positive numbers, such as abc and -5, are passed over like empty ones.
    QTest::newRow("not numbers") << "abc;-5;70"
                                 << "120;80;70";
}

void TestTableHelpers::restoreWidths()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QStandardItemModel model(2, 3);
    QTableView view;
    view.setModel(&model);
    view.setColumnWidth(0, 120);
    view.setColumnWidth(1, 80);
    view.setColumnWidth(2, 200);
    // The starting string is checked first so a failed setup is not taken for a failed restore.
    QCOMPARE(saveColumnWidths(&view), QStringLiteral("120;80;200"));
    restoreColumnWidths(&view, text);
    QCOMPARE(saveColumnWidths(&view), expected);
}

void TestTableHelpers::widthsThroughSettings()
{
    QStandardItemModel model(1, 4);
    {
        QTableView view;
        view.setModel(&model);
        const int widths[] = {53, 144, 75, 260};
        for (int column = 0; column < 4; ++column)
            view.setColumnWidth(column, widths[column]);
        QSettings settings(QStringLiteral("Velmora Engineering"), QStringLiteral("Velmora Service"));
        settings.setValue(QStringLiteral("goods-table/columns-width"), saveColumnWidths(&view));
    }
    QSettings settings(QStringLiteral("Velmora Engineering"), QStringLiteral("Velmora Service"));
    // The settings file must lie under testenv::root(), keeping the test's writes inside the test
    // environment.
    QVERIFY(settings.fileName().startsWith(testenv::root()));
    QTableView view;
    view.setModel(&model);
    restoreColumnWidths(&view, settings.value(QStringLiteral("goods-table/columns-width")).toString());
    QCOMPARE(saveColumnWidths(&view), QStringLiteral("53;144;75;260"));
}

void TestTableHelpers::cornerButtonIsACheckBox()
{
    QStandardItemModel model(3, 2);
    CornerTableView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Direct children only, so nothing inside the headers or scroll areas is taken for the corner
    // button.
    auto* corner = view.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(corner);
    QCOMPARE(corner->toolTip(), QStringLiteral("Выбрать всё/Отменить выбор"));
    QVERIFY(!CornerTableView::checkBoxPixmap(true).isNull());

    QSignalSpy changed(&view, &CornerTableView::cornerStateChanged);
    corner->click();
    corner->click();
    // Two clicks give checked and then unchecked, one signal each.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);
    // The table's own select-all-cells is gone.
    QVERIFY(!view.selectionModel()->hasSelection());
    // The corner paints itself through the view.
    QVERIFY(!view.grab().isNull());
}

void TestTableHelpers::checksFollowKeys()
{
    QStandardItemModel source;
    fill(&source, {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("a")});
    // The constructor argument is the source column read as each row's key, here column 0 where
    // fill puts the keys.
    CheckBoxProxyModel proxy(0);
    proxy.setSourceModel(&source);
    QSignalSpy headerChanged(&proxy, &QAbstractItemModel::headerDataChanged);

    toggle(&proxy, 0); // b
    toggle(&proxy, 1); // a: both rows with key a
    QCOMPARE(headerChanged.count(), 2);
    // Rows 1 and 3 share key a, so one toggle checks both; checkedKeys gives a before b though b
    // was checked first.
    QCOMPARE(proxy.checkedRows(), (QList<int>{0, 1, 3}));
    QCOMPARE(proxy.checkedKeys(), (QList<QVariant>{QStringLiteral("a"), QStringLiteral("b")}));

    // Re-sorting the source moves the checks with their keys.
    source.sort(0, Qt::DescendingOrder); // c, b, a, a
    // After the descending sort the rows read c, b, a, a, so the checked keys b and a sit at rows
    // 1, 2 and 3.
    QCOMPARE(proxy.checkedRows(), (QList<int>{1, 2, 3}));
    QCOMPARE(proxy.headerData(0, Qt::Vertical, Qt::CheckStateRole).toInt(), 0);
    QCOMPARE(proxy.headerData(1, Qt::Vertical, Qt::CheckStateRole).toInt(), 2);

    toggle(&proxy, 3); // a off, for both rows
    QCOMPARE(proxy.checkedRows(), QList<int>{1});
    // b at row 1 is still checked.
    QVERIFY(proxy.hasChecked());

    // No row, no key: nothing to check.
    QVERIFY(!proxy.setHeaderData(4, Qt::Vertical, 2, Qt::CheckStateRole));
    QVERIFY(!proxy.setHeaderData(-1, Qt::Vertical, 2, Qt::CheckStateRole));
    // The two refused writes left the checks as they were.
    QCOMPARE(proxy.checkedKeys(), QList<QVariant>{QStringLiteral("b")});
}

void TestTableHelpers::checksClearOnReset()
{
    QStandardItemModel source;
    fill(&source, {QStringLiteral("1"), QStringLiteral("2")});
    CheckBoxProxyModel proxy(0);
    proxy.setSourceModel(&source);
    // selectAll(true) checks every row's key.
    proxy.selectAll(true);
    QVERIFY(proxy.hasChecked());

    // Re-querying the source resets it, and the checks go with the old rows.
    fill(&source, {QStringLiteral("1"), QStringLiteral("2")});
    // The same keys come back after the reset but are not checked again.
    QVERIFY(!proxy.hasChecked());
    QVERIFY(proxy.checkedRows().isEmpty());
    QVERIFY(proxy.checkedKeys().isEmpty());
}

void TestTableHelpers::selectAll()
{
    QStandardItemModel source;
    CheckBoxProxyModel proxy(0);
    proxy.setSourceModel(&source);
    QSignalSpy headerChanged(&proxy, &QAbstractItemModel::headerDataChanged);

    // On an empty source selectAll checks nothing but still reports one vertical header change,
    // for the range 0 to -1, that is no rows.
    proxy.selectAll(true);
    QVERIFY(!proxy.hasChecked());
    QCOMPARE(headerChanged.count(), 1);
    QCOMPARE(headerChanged.at(0).at(0).value<Qt::Orientation>(), Qt::Vertical);
    QCOMPARE(headerChanged.at(0).at(1).toInt(), 0);
    QCOMPARE(headerChanged.at(0).at(2).toInt(), -1);

    fill(&source, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    toggle(&proxy, 1);
    proxy.selectAll(true);
    QCOMPARE(proxy.checkedRows(), (QList<int>{0, 1, 2}));
    proxy.selectAll(false);
    QVERIFY(!proxy.hasChecked());
    // With three rows the reported range ends at 2, the last row.
    QCOMPARE(headerChanged.last().at(2).toInt(), 2);
}

void TestTableHelpers::headerRoles()
{
    QStandardItemModel source;
    fill(&source, {QStringLiteral("k")});
    source.setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Имя")});
    CheckBoxProxyModel proxy(0);
    proxy.setSourceModel(&source);

    // The vertical header shows no text; its decoration converts to a pixmap.
    QVERIFY(!proxy.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    QVERIFY(proxy.headerData(0, Qt::Vertical, Qt::DecorationRole).canConvert<QPixmap>());
    // Horizontal header data goes through to the source, both read and written.
    QCOMPARE(proxy.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Код"));
    QVERIFY(proxy.setHeaderData(1, Qt::Horizontal, QStringLiteral("Название")));
    QCOMPARE(source.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Название"));
}

VELMORA_TEST_GUI_MAIN(TestTableHelpers)
#include "tst_tablehelpers.moc"
