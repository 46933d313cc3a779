#pragma once

#include <QMainWindow>

class DevTableWidget;
class OrgTableWidget;
class QAction;
class QSplitter;
class QToolBar;

// The service utility's main window: the application settings and the agents and clients
// directories on the toolbar, the organisations list and the devices of the selected
// organisation side by side.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    OrgTableWidget* organizations() const { return orgTable; }
    DevTableWidget* devices() const { return devTable; }
    QSplitter* splitter() const { return split; }

public slots:
    // Shows the window and reads the organisations.
    void show();

private slots:
    void showSettings();
    void showClientTable();
    void splitterMoved(int pos, int index);

private:
    QToolBar* toolBar;
    QAction* settingsAction;
    QAction* clientsAction;
    OrgTableWidget* orgTable;
    DevTableWidget* devTable;
    QSplitter* split;
};
