#pragma once

#include <QMainWindow>
#include <QString>

class ActionTableView;
class CloudTaskListFilterModel;
class CloudTaskListModel;
class QCheckBox;
class QDateEdit;

// The cloud tasks of one device: fetched from the cloud, filtered by state group and date
// range in the window, cancelled one by one through the link of a waiting task or all at
// once after a question. Closing the window hides it.
class TaskListWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit TaskListWindow(QWidget* parent = nullptr);

    // Shows the window and fetches the device's tasks.
    void showTasks(qint64 kktId);

    qint64 deviceId() const { return kktId; }
    CloudTaskListModel* taskModel() const { return model; }
    CloudTaskListFilterModel* filterModel() const { return filter; }
    ActionTableView* view() const { return table; }

private slots:
    void onCloudError(int code, const QString& message);
    void updateFilter();
    void updateRange();
    void updateTaskList();
    void onTaskCancel(const QString& link);
    void cancelAllTasks();

private:
    void setupUi();
    void createToolBar();
    QString statePattern() const;
    void cancelTask(qint64 taskId);

    qint64 kktId = 0;
    CloudTaskListModel* model = nullptr;
    CloudTaskListFilterModel* filter = nullptr;
    ActionTableView* table = nullptr;
    QCheckBox* completedBox = nullptr;
    QCheckBox* failedBox = nullptr;
    QCheckBox* cancelledBox = nullptr;
    QDateEdit* fromEdit = nullptr;
    QDateEdit* toEdit = nullptr;
};
