/*
 * Shows one device's cloud tasks in a table behind a filter proxy: the model holds the whole
 * reply, and the proxy hides rows by state and by date. The state rule is rebuilt from the check
 * boxes, and the dates are read from the two date edits. showTasks() sets the device and fetches,
 * and the refresh action fetches again. A cancel link in the action column, or the toolbar's
 * cancel-all action, sends a cancel request, and a finished cancel fetches the list again.
 */
#include "tasklistwindow.h"

#include "actionitemdelegate.h"
#include "actiontableview.h"
#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "cloudtasklistfiltermodel.h"
#include "cloudtasklistmodel.h"
#include "common/commonicons.h"
#include "core/clock.h"
#include "core/json.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegExp>
#include <QStringList>
#include <QToolBar>

// The toolbar icons live in this static library; its resources are registered on first use.
static void initCloudTaskResources()
{
    Q_INIT_RESOURCE(cloudtasks);
    initCommonIcons(); // ":/icons/delete_table"
}

TaskListWindow::TaskListWindow(QWidget* parent) : QMainWindow(parent)
{
    initCloudTaskResources();
    setupUi();
}

void TaskListWindow::setupUi()
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    createToolBar();

    // Both range ends start on today's date, and the filter is given the same two dates below, so
    // the edits and the filter agree before any dateChanged fires.
    const QDate today = Clock::today();
    fromEdit = new QDateEdit(today, central);
    toEdit = new QDateEdit(today, central);
    connect(fromEdit, &QDateEdit::dateChanged, this, &TaskListWindow::updateRange);
    connect(toEdit, &QDateEdit::dateChanged, this, &TaskListWindow::updateRange);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Начало:"), fromEdit);
    form->addRow(QStringLiteral("Окончание:"), toEdit);

    completedBox = new QCheckBox(QStringLiteral("завершенные"), central);
    failedBox = new QCheckBox(QStringLiteral("с ошибкой"), central);
    cancelledBox = new QCheckBox(QStringLiteral("отмененные"), central);
    // clicked fires only on user clicks, not on setChecked, so changing a box from code would not
    // refilter.
    for (QCheckBox* box : {completedBox, failedBox, cancelledBox})
        connect(box, &QCheckBox::clicked, this, &TaskListWindow::updateFilter);

    auto* states = new QHBoxLayout;
    states->addWidget(new QLabel(QStringLiteral("Статус задачи:"), central));
    states->addWidget(completedBox);
    states->addWidget(failedBox);
    states->addWidget(cancelledBox);
    states->addStretch(1);

    table = new ActionTableView(central);
    table->setItemDelegateForColumn(CloudTaskListModel::ActionColumn, new ActionItemDelegate(table));

    model = new CloudTaskListModel(table);

    filter = new CloudTaskListFilterModel(this);
    // The proxy is told which columns hold the state and the two dates that it compares with
    // fromDate and toDate.
    filter->stateColumn = CloudTaskListModel::StateColumn;
    filter->fromColumn = CloudTaskListModel::CreatedColumn;
    filter->toColumn = CloudTaskListModel::ModifiedColumn;
    // With no box checked the pattern is created|ready|started, so those three states are shown
    // whatever the boxes say; matching ignores case.
    filter->setFilterRegExp(QRegExp(statePattern(), Qt::CaseInsensitive, QRegExp::RegExp));
    filter->fromDate = fromEdit->date();
    filter->toDate = toEdit->date();
    filter->setSourceModel(model);
    table->setModel(filter);

    connect(table, &ActionTableView::linkActivated, this, &TaskListWindow::onTaskCancel);

    grid->addLayout(form, 0, 0);
    grid->addLayout(states, 1, 0);
    grid->addWidget(table, 2, 0);

    setCentralWidget(central);
    resize(640, 480);
    setWindowTitle(QStringLiteral("Список задач"));
}

void TaskListWindow::createToolBar()
{
    auto* toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(40, 40));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setVisible(false);
    addToolBar(toolBar);

    QAction* refresh = toolBar->addAction(QIcon(QStringLiteral(":/icons/check_status")), QStringLiteral("Обновить"));
    connect(refresh, &QAction::triggered, this, &TaskListWindow::updateTaskList);
    toolBar->addSeparator();
    QAction* cancelAll =
        toolBar->addAction(QIcon(QStringLiteral(":/icons/delete_table")), QStringLiteral("Снять все задачи"));
    connect(cancelAll, &QAction::triggered, this, &TaskListWindow::cancelAllTasks);
}

QString TaskListWindow::statePattern() const
{
    // Example: with failed and completed checked the result is
    // created|ready|started|failed|completed; the order of the appended states does not matter to
    // the alternation.
    QStringList states = {QStringLiteral("created"), QStringLiteral("ready"), QStringLiteral("started")};
    if (cancelledBox->isChecked())
        states.append(QStringLiteral("cancelled"));
    if (failedBox->isChecked())
        states.append(QStringLiteral("failed"));
    if (completedBox->isChecked())
        states.append(QStringLiteral("completed"));
    return states.join(QLatin1Char('|'));
}

void TaskListWindow::showTasks(qint64 id)
{
    // The window is shown first, then kktId is set, and the fetch reads it; a later call for
    // another device replaces the id and fetches for it.
    show();
    kktId = id;
    updateTaskList();
}

void TaskListWindow::updateFilter()
{
    filter->setFilterRegExp(QRegExp(statePattern(), Qt::CaseInsensitive, QRegExp::RegExp));
    filter->invalidate();
}

void TaskListWindow::updateRange()
{
    // The dates are plain fields of the proxy, so assigning them changes nothing on screen until
    // invalidate() makes the proxy filter again.
    filter->fromDate = fromEdit->date();
    filter->toDate = toEdit->date();
    filter->invalidate();
}

void TaskListWindow::updateTaskList()
{
    // The request body is {"task_state": []}; narrowing by state is left to the proxy, which
    // filters whatever rows the reply brings.
    const QByteArray body = velmora::dumpJsonBytes(Json{{"task_state", Json::array()}});
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::error, this, &TaskListWindow::onCloudError);
    // The handler is tied to the runner and called directly, so the reply reaches the model inside
    // the emit. A body that setTasks refuses is reported as a bad reply; request errors come
    // through onCloudError instead.
    connect(
        runner, &CloudQueryObject::finished, runner,
        [this](int, const QByteArray& response) {
            if (!model->setTasks(response)) {
                MessageBox::critical(this, windowTitle(), cloudBadReplyText());
            }
        },
        Qt::DirectConnection);
    runner->run(CloudController::instance()->getTasks(kktId, body), this, QStringLiteral("Обновление списка задач"));
}

void TaskListWindow::onCloudError(int, const QString& message)
{
    MessageBox::critical(this, windowTitle(), message, QMessageBox::Ok);
}

void TaskListWindow::onTaskCancel(const QString& link)
{
    bool ok = false;
    // The link text is the task id in base 10: "42" cancels task 42, while text that is not a
    // number, or 0, is ignored.
    const qint64 id = link.toLongLong(&ok, 10);
    if (!ok || id == 0)
        return;
    cancelTask(id);
}

void TaskListWindow::cancelTask(qint64 taskId)
{
    auto* runner = new CloudQueryObject(this);
    // Queued: the list is fetched once the cancel's progress dialog is gone.
    connect(runner, &CloudQueryObject::finished, this, &TaskListWindow::updateTaskList, Qt::QueuedConnection);
    runner->run(CloudController::instance()->cancelTask(taskId), this, windowTitle());
}

void TaskListWindow::cancelAllTasks()
{
    if (MessageBox::question(this, QStringLiteral("Снять все задачи"),
                             QStringLiteral("Снять ВСЕ задачи (в том числе выполняющиеся). Вы уверены?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    auto* runner = new CloudQueryObject(this);
    // Queued: the list is fetched once the cancel's progress dialog is gone.
    connect(runner, &CloudQueryObject::finished, this, &TaskListWindow::updateTaskList, Qt::QueuedConnection);
    // Cancels every task of the current kktId in one request, then fetches the list again the same
    // way a single cancel does.
    runner->run(CloudController::instance()->cancelAllTasks(kktId), this, windowTitle());
}
