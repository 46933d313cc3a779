/*
 * Drives an ActionTableView through mouse and leave events sent straight to its viewport, and
 * checks the linkActivated, linkHovered and linkUnhovered signals and the application override
 * cursor. init builds a fresh five-row, two-column model whose rows follow the Row enum, puts
 * ActionItemDelegate on column 1 only, fixes the geometry and waits for the window to show.
 * cleanup deletes the view and model and then checks that no override cursor is left. Tests find
 * their points with linkPoint and besidePoint and send moves with move, which also carries the
 * buttons held during a drag.
 */
#include "cloud/ui/actionitemdelegate.h"
#include "cloud/ui/actiontableview.h"
#include "cloudtasktest.h"
#include "testenv.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QtTest>

// Cells of column 1 are links (through the link delegate); column 0 holds the same kind of
// text with the standard delegate.
class TestActionTableView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void delegateHitTest();
    void click_data();
    void click();
    void pressMoveOffAndBack();
    void releaseOverAnotherLink();
    void releaseOffTheLinkInTheSameCell();
    void clickBesideTheLinkSelectsTheCell();
    void otherDelegateHasNoLink();
    void emptyTargetIsNoLink();
    void doubleClickActivatesOnce();
    void hoverSetsAndRestoresTheCursor();
    void leavingTheViewRestoresTheCursor();

private:
    // Row indices into the model built by init: two links with targets 12 and 34, a link with an
    // empty href, text without a link, and an empty cell. The order must match the texts list in
    // init.
    enum Row { First, Second, EmptyHref, Plain, EmptyText };
    QPoint linkPoint(int row, int column) const;
    QPoint besidePoint(int row, int column) const;
    // Sends a single MouseMove to the viewport; buttons is the set held down, so a drag passes
    // Qt::LeftButton.
    void move(const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton);

    QStandardItemModel* model = nullptr;
    ActionTableView* view = nullptr;
    // Parented to view in init, so deleting the view also deletes the delegate.
    ActionItemDelegate* delegate = nullptr;
};

void TestActionTableView::init()
{
    // Rebuilt for every test function, so no press or hover state carries over from one test to
    // the next; the five rows match texts.size().
    model = new QStandardItemModel(5, 2);
    const QStringList texts = {"<a href=\"12\">Снять задачу</a>", "<a href=\"34\">Снять задачу</a>",
                               "<a href=\"\">Снять задачу</a>", "без ссылки", ""};
    for (int row = 0; row < texts.size(); ++row) {
        model->setItem(row, 0, new QStandardItem(texts[row]));
        model->setItem(row, 1, new QStandardItem(texts[row]));
    }
    view = new ActionTableView;
    // Column 0 keeps the view's default delegate, which otherDelegateHasNoLink relies on.
    delegate = new ActionItemDelegate(view);
    view->setItemDelegateForColumn(1, delegate);
    view->setModel(model);
    // Fixed column widths and 40-pixel rows make cell rectangles predictable: row r starts at y
    // 40*r and column 1 at x 250 while nothing is scrolled.
    view->setColumnWidth(0, 250);
    view->setColumnWidth(1, 250);
    for (int row = 0; row < texts.size(); ++row)
        view->setRowHeight(row, 40);
    view->resize(600, 400);
    view->show();
    // Hit tests need a laid-out, mapped window, so init fails here if the window is never exposed.
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // A cursor left over from elsewhere would hide whether the view pushes and pops its own.
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestActionTableView::cleanup()
{
    // Deleting the view while the pointer may still be on a link must pop its cursor, which the
    // check below confirms.
    delete view;
    delete model;
    view = nullptr;
    model = nullptr;
    // The view gives back any cursor it set.
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A point of the cell's link caption, in viewport coordinates.
QPoint TestActionTableView::linkPoint(int row, int column) const
{
    return cloudtest::linkPoint(view, model->index(row, column));
}

// A point of the cell well away from its caption.
QPoint TestActionTableView::besidePoint(int row, int column) const
{
    const QRect rect = view->visualRect(model->index(row, column));
    // bottomRight is the last pixel inside the rect, so this point lies 5 pixels in from both
    // edges and stays in the same cell.
    return rect.bottomRight() - QPoint(5, 5);
}

void TestActionTableView::move(const QPoint& pos, Qt::MouseButtons buttons)
{
    // The move changes no button, so button is NoButton while buttons carries what is held; the
    // global position is mapped from the viewport point.
    QMouseEvent event(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void TestActionTableView::delegateHitTest()
{
    const QString html = "<a href=\"12\">Снять задачу</a>";
    // anchorAt works in cell coordinates, so the viewport point is shifted by the cell's top-left.
    const QPoint on = linkPoint(First, 1) - view->visualRect(model->index(First, 1)).topLeft();
    QCOMPARE(delegate->anchorAt(html, on), QString("12"));
    // A point near the bottom-right corner of the 250 by 40 cell, well outside the caption.
    QCOMPARE(delegate->anchorAt(html, QPoint(240, 35)), QString());
    QCOMPARE(delegate->anchorAt("Снять задачу", on), QString());
    QCOMPARE(delegate->anchorAt(QString(), on), QString());
}

void TestActionTableView::click_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("target");
    QTest::newRow("left, first") << int(First) << int(Qt::LeftButton) << "12";
    QTest::newRow("left, second") << int(Second) << int(Qt::LeftButton) << "34";
    QTest::newRow("right button activates too") << int(First) << int(Qt::RightButton) << "12";
}

void TestActionTableView::click()
{
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(QString, target);
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    const QPoint pos = linkPoint(row, 1);
    // mouseClick sends a press and a release at the same point.
    QTest::mouseClick(view->viewport(), Qt::MouseButton(button), {}, pos);
    QCOMPARE(activated.count(), 1);
    // The first argument of the single emission is the href of the clicked link.
    QCOMPARE(activated.at(0).at(0).toString(), target);
}

void TestActionTableView::pressMoveOffAndBack()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    const QPoint on = linkPoint(First, 1);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, on);
    // Leaving the link with the button held drops the press; returning before the release does not
    // bring it back, so no activation follows.
    move(besidePoint(First, 1), Qt::LeftButton);
    move(on, Qt::LeftButton);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, on);
    QCOMPARE(activated.count(), 0);
    // The next clean click still works.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, on);
    QCOMPARE(activated.count(), 1);
}

void TestActionTableView::releaseOverAnotherLink()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, linkPoint(First, 1));
    // Activation needs the same link under both press and release; a different link under the
    // release cancels it.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, linkPoint(Second, 1));
    QCOMPARE(activated.count(), 0);
    // The pressed link is gone: a release back over the first link does nothing either.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, linkPoint(First, 1));
    QCOMPARE(activated.count(), 0);
}

void TestActionTableView::releaseOffTheLinkInTheSameCell()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, linkPoint(First, 1));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, besidePoint(First, 1));
    QCOMPARE(activated.count(), 0);
}

void TestActionTableView::clickBesideTheLinkSelectsTheCell()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    // Clicking off the caption falls through to ordinary cell selection.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, besidePoint(Second, 1));
    QCOMPARE(activated.count(), 0);
    QCOMPARE(view->currentIndex(), model->index(Second, 1));
    QVERIFY(view->selectionModel()->isSelected(model->index(Second, 1)));
}

void TestActionTableView::otherDelegateHasNoLink()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    QSignalSpy hovered(view, &ActionTableView::linkHovered);
    // Where column 1 has its caption, column 0 shows the same text with the standard delegate.
    const QPoint pos = linkPoint(First, 1) - QPoint(view->columnViewportPosition(1), 0);
    move(pos);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(hovered.count(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestActionTableView::emptyTargetIsNoLink()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    QSignalSpy hovered(view, &ActionTableView::linkHovered);
    // The caption of the empty href lies where the others' do.
    const QPoint pos = linkPoint(First, 1) + QPoint(0, view->rowViewportPosition(EmptyHref));
    move(pos);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(hovered.count(), 0);
}

void TestActionTableView::doubleClickActivatesOnce()
{
    QSignalSpy activated(view, &ActionTableView::linkActivated);
    const QPoint pos = linkPoint(First, 1);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pos);
    // The extra release after the double click must not add a second activation.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
    QCOMPARE(activated.count(), 1);
}

void TestActionTableView::hoverSetsAndRestoresTheCursor()
{
    QSignalSpy hovered(view, &ActionTableView::linkHovered);
    QSignalSpy unhovered(view, &ActionTableView::linkUnhovered);

    // The first move onto a link emits one hover with its target and pushes a pointing-hand
    // cursor.
    move(linkPoint(First, 1));
    QCOMPARE(hovered.count(), 1);
    QCOMPARE(hovered.at(0).at(0).toString(), QString("12"));
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);

    // Within the same link: nothing new.
    move(linkPoint(First, 1) + QPoint(1, 0));
    QCOMPARE(hovered.count(), 1);

    // Straight onto another link: announced, still one hand.
    move(linkPoint(Second, 1));
    QCOMPARE(hovered.count(), 2);
    QCOMPARE(hovered.at(1).at(0).toString(), QString("34"));

    // Off the links: one unhover, and the cursor is the application's own again.
    move(besidePoint(Plain, 0));
    QCOMPARE(unhovered.count(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Moving from one non-link spot to another emits no further unhover.
    move(besidePoint(EmptyText, 1));
    QCOMPARE(unhovered.count(), 1);
}

void TestActionTableView::leavingTheViewRestoresTheCursor()
{
    QSignalSpy unhovered(view, &ActionTableView::linkUnhovered);
    move(linkPoint(First, 1));
    QVERIFY(QGuiApplication::overrideCursor());
    // A Leave event on the viewport counts as leaving the link.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    QCOMPARE(unhovered.count(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());

    // A view that goes while the pointer is on a link gives the cursor back (cleanup checks).
    move(linkPoint(Second, 1));
    QVERIFY(QGuiApplication::overrideCursor());
}

VELMORA_TEST_GUI_MAIN(TestActionTableView)
#include "tst_actiontableview.moc"
