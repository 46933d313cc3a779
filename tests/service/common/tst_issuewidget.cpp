/*
 * Tests IssueWidget, a bottom dock whose list shows issue items, and the two item kinds that jump
 * to the problem on double-click. A DeviceIssueItem holds a tab widget, the page with the target,
 * and either a control or a table cell, and switches to that page before focusing the target. A
 * GoodsIssueItem holds a view, a row and a column, and makes that cell current. PagesWindow builds
 * the window these items navigate in, and doubleClick() emits the list's signal directly rather
 * than simulating the mouse.
 */
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "testenv.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

// A configuration-like window: two pages in tabs, a field on the second, a table on the first.
struct PagesWindow {
    // Members initialise top to bottom, so main and both pages exist before view, field and issues
    // are given them as parents; the tabs take ownership of the pages once added.
    QMainWindow main;
    QTabWidget* tabs = new QTabWidget;
    QWidget* tablePage = new QWidget;
    QWidget* fieldPage = new QWidget;
    QTableView* view = new QTableView(tablePage);
    QLineEdit* field = new QLineEdit(fieldPage);
    // 40 rows by 3 columns, so rows 0 to 39 and columns 0 to 2 are valid until a test shrinks the
    // model.
    QStandardItemModel model{40, 3};
    IssueWidget* issues = new IssueWidget(&main);

    PagesWindow()
    {
        view->setModel(&model);
        (new QVBoxLayout(tablePage))->addWidget(view);
        (new QVBoxLayout(fieldPage))->addWidget(field);
        tabs->addTab(tablePage, "table");
        tabs->addTab(fieldPage, "field");
        main.setCentralWidget(tabs);
        main.addDockWidget(Qt::BottomDockWidgetArea, issues);
        main.resize(400, 300);
        // Shown so that the tests' focus checks act on a visible window.
        main.show();
    }

    // The user double-clicks the issue in row `row` of the list.
    void doubleClick(int row) { emit issues->list->doubleClicked(issues->list->model()->index(row, 0)); }
};

class TestIssueWidget : public QObject
{
    Q_OBJECT

private slots:
    void dock();
    void countsAndIcons();
    void controlIssueSwitchesTabAndFocuses();
    void cellIssue();
    void vanishedRowIgnored();
    void goodsIssue();
};

void TestIssueWidget::dock()
{
    // The dock may sit only at the bottom and holds the issue list as its content widget.
    IssueWidget widget;
    QCOMPARE(widget.windowTitle(), QStringLiteral("Проблемы"));
    QCOMPARE(widget.allowedAreas(), Qt::DockWidgetAreas(Qt::BottomDockWidgetArea));
    QCOMPARE(widget.widget(), static_cast<QWidget*>(widget.list));
}

void TestIssueWidget::countsAndIcons()
{
    IssueWidget widget;
    QCOMPARE(widget.issueCount(IssueCritical), 0);

    // No view is given, since only text and level matter here. Levels are counted by exact value,
    // so the unknown levels 4 and 0 still count once each.
    widget.addIssue(new GoodsIssueItem(nullptr, 0, 0, "1. warning", IssueWarning));
    widget.addIssue(new GoodsIssueItem(nullptr, 1, 0, "2. critical", IssueCritical));
    widget.addIssue(new GoodsIssueItem(nullptr, 2, 0, "3. warning", IssueWarning));
    widget.addIssue(new GoodsIssueItem(nullptr, 3, 0, "odd level", 4));
    widget.addIssue(new GoodsIssueItem(nullptr, 4, 0, "no level", 0));
    widget.addIssue(new GoodsIssueItem(nullptr, 5, 0, "info", IssueInformation));

    QCOMPARE(widget.issueCount(IssueWarning), 2);
    QCOMPARE(widget.issueCount(IssueCritical), 1);
    QCOMPARE(widget.issueCount(IssueInformation), 1);
    QCOMPARE(widget.issueCount(4), 1);
    QCOMPARE(widget.issueCount(0), 1);
    // In the order added, with the level's icon or none.
    QCOMPARE(widget.list->item(1)->text(), QStringLiteral("2. critical"));
    QVERIFY(widget.list->item(0)->data(Qt::DecorationRole).value<QIcon>().isNull() == false);
    QVERIFY(widget.list->item(1)->data(Qt::DecorationRole).isValid());
    QVERIFY(widget.list->item(5)->data(Qt::DecorationRole).isValid());
    // Rows 3 and 4 carry levels 4 and 0, which have no icon, so their decoration is unset.
    QVERIFY(!widget.list->item(3)->data(Qt::DecorationRole).isValid());
    QVERIFY(!widget.list->item(4)->data(Qt::DecorationRole).isValid());

    // issueCount() follows the list's current items, so clearing the list directly zeroes the
    // counts.
    widget.list->clear();
    QCOMPARE(widget.issueCount(IssueWarning), 0);
}

void TestIssueWidget::controlIssueSwitchesTabAndFocuses()
{
    PagesWindow window;
    // The window must be active for focus to reach the field; QTRY_COMPARE waits because the focus
    // change may arrive through the event loop.
    QApplication::setActiveWindow(&window.main);
    QVERIFY(QTest::qWaitForWindowActive(&window.main));
    window.issues->addIssue(new DeviceIssueItem(window.tabs, window.fieldPage, window.field, "ИНН", IssueCritical));
    // The table page is current before the double-click, so the switch to the field page comes
    // from the item.
    QCOMPARE(window.tabs->currentWidget(), window.tablePage);

    window.doubleClick(0);
    QCOMPARE(window.tabs->currentWidget(), window.fieldPage);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.field));
}

void TestIssueWidget::cellIssue()
{
    PagesWindow window;
    // Starting on the field page shows that the cell item switches back to the table page, makes
    // row 30 column 2 current and focuses the view.
    window.tabs->setCurrentWidget(window.fieldPage);
    window.issues->addIssue(
        new DeviceIssueItem(window.tabs, window.tablePage, window.view, 30, 2, "cell", IssueWarning));
    window.doubleClick(0);
    QCOMPARE(window.tabs->currentWidget(), window.tablePage);
    QCOMPARE(window.view->currentIndex(), window.model.index(30, 2));
    QCOMPARE(window.main.focusWidget(), static_cast<QWidget*>(window.view));
}

void TestIssueWidget::vanishedRowIgnored()
{
    PagesWindow window;
    window.view->setCurrentIndex(window.model.index(1, 1));
    window.issues->addIssue(new GoodsIssueItem(window.view, 39, 0, "40.", IssueCritical));
    window.issues->addIssue(new GoodsIssueItem(window.view, 1, 7, "bad column", IssueCritical));
    // Shrinking to 10 rows removes row 39, and column 7 never existed, so both double-clicks must
    // leave the current index at row 1 column 1.
    window.model.setRowCount(10); // the table shrank after the check

    window.doubleClick(0);
    window.doubleClick(1);
    QCOMPARE(window.view->currentIndex(), window.model.index(1, 1));
    // A row of the list that is not there does nothing either.
    window.doubleClick(5);
}

void TestIssueWidget::goodsIssue()
{
    PagesWindow window;
    // The constructor without text still gives a working item. The second one has no view, so
    // double-clicking it does nothing; the first makes row 25 column 1 current and focuses the
    // view.
    window.issues->addIssue(new GoodsIssueItem(window.view, 25, 1, IssueWarning));
    window.issues->addIssue(new GoodsIssueItem(nullptr, 25, 1, IssueWarning));
    window.doubleClick(1); // no view: nothing
    window.doubleClick(0);
    QCOMPARE(window.view->currentIndex(), window.model.index(25, 1));
    QCOMPARE(window.main.focusWidget(), static_cast<QWidget*>(window.view));
}

VELMORA_TEST_GUI_MAIN(TestIssueWidget)
#include "tst_issuewidget.moc"
