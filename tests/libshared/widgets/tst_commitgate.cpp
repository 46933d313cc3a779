// The commit gate of a window whose table is edited in place: every way into an action
// commits the open cell editor before the action reads the table.
#include "testenv.h"
#include "widgets/commitgate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// A window with one table of many rows, a tool-bar action and a button that read it.
class Window : public QMainWindow
{
public:
    Window()
    {
        for (int row = 0; row < 200; ++row)
            model.appendRow(new QStandardItem(QStringLiteral("old %1").arg(row)));
        view = new QTableView(this);
        view->setModel(&model);
        setCentralWidget(view);
        gate = new CommitGate(this);
        bar = addToolBar(QStringLiteral("bar"));
        action = gate->addAction(bar, QIcon(), QStringLiteral("Прочитать"), this, &Window::read);
        action->setShortcut(QKeySequence(Qt::Key_F5));
        button = new QPushButton(this);
        gate->connect(button, &QPushButton::clicked, this, &Window::read);
        resize(400, 300);
    }

    void read() { seen = model.item(edited)->text(); }

    // Types into row `row` of the table and leaves the editor open.
    QLineEdit* type(int row, const QString& text)
    {
        edited = row;
        const QModelIndex cell = model.index(row, 0);
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        if (editor) {
            editor->selectAll();
            editor->insert(text);
        }
        return editor;
    }

    QStandardItemModel model;
    QTableView* view = nullptr;
    CommitGate* gate = nullptr;
    QToolBar* bar = nullptr;
    QAction* action = nullptr;
    QPushButton* button = nullptr;
    int edited = 0;
    QString seen;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        read();
        event->accept();
    }
};

} // namespace

class TestCommitGate : public QObject
{
    Q_OBJECT

private slots:
    void everyWayInCommitsFirst_data()
    {
        QTest::addColumn<QString>("way");
        for (const char* way : {"trigger", "click", "shortcut", "button", "close"})
            QTest::newRow(way) << way;
    }
    // The action, the button and the window's own close handling see what was typed, and the
    // editor is closed, as leaving the cell would.
    void everyWayInCommitsFirst()
    {
        QFETCH(QString, way);
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.type(3, QStringLiteral("новое")));
        if (way == "trigger") {
            window.action->trigger();
        } else if (way == "click") {
            auto* button = qobject_cast<QToolButton*>(window.bar->widgetForAction(window.action));
            QVERIFY(button);
            QCOMPARE(button->focusPolicy() & Qt::ClickFocus, 0);
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (way == "shortcut") {
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QTest::keyClick(window.view->indexWidget(window.model.index(3, 0)), Qt::Key_F5);
        } else if (way == "button") {
            emit window.button->clicked();
        } else {
            QVERIFY(window.close());
        }
        QCOMPARE(window.seen, QStringLiteral("новое"));
        QVERIFY(!window.view->indexWidget(window.model.index(3, 0)));
    }

    // An editor the user scrolled out of sight still holds the current cell's text.
    void editorOutOfSight()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.type(0, QStringLiteral("typed")));
        window.view->scrollToBottom();
        QTest::qWait(20);
        QVERIFY(window.view->rowAt(0) > 100);
        window.action->trigger();
        QCOMPARE(window.seen, QStringLiteral("typed"));
    }

    // A tool-bar action that bypasses the gate is found (a debug build refuses the window at
    // its first show); separators and widgets on the bar run nothing and do not count.
    void actionsPastTheGate()
    {
        Window window;
        window.bar->addSeparator();
        window.bar->addWidget(new QLineEdit);
        QCOMPARE(window.gate->unrouted(), QStringList());
        QVERIFY(window.gate->routes(window.action));
        window.bar->addAction(QStringLiteral("Мимо"));
        QCOMPARE(window.gate->unrouted(), QStringList{QStringLiteral("Мимо")});
    }
};

VELMORA_TEST_GUI_MAIN(TestCommitGate)
#include "tst_commitgate.moc"
