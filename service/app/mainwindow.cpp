/*
 * Builds the main window: a fixed toolbar that opens the settings dialog and the clients window,
 * and a splitter with the organisations list beside the devices list. A change of the current
 * organisation row goes straight to the devices list. Collapsing the organisations side switches
 * the devices list to all devices. The organisations are read only when the window is shown.
 */
#include "mainwindow.h"

#include "appicons.h"
#include "common/settingsdialog.h"
#include "core/appidentity.h"
#include "devtablewidget.h"
#include "goods/clienttablewindow.h"
#include "orgtablewidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QGridLayout>
#include <QSplitter>
#include <QSqlTableModel>
#include <QToolBar>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    initAppIcons();
    toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Hiding the toggle action keeps the toolbar out of the context menu, so it cannot be switched
    // off.
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setIconSize(QSize(40, 40));
    settingsAction = toolBar->addAction(QIcon(QStringLiteral(":/icons/settings")), QStringLiteral("Настройки"));
    connect(settingsAction, &QAction::triggered, this, &MainWindow::showSettings);
    clientsAction = toolBar->addAction(QIcon(QStringLiteral(":/icons/clients")), QStringLiteral("Агенты, контрагенты"));
    connect(clientsAction, &QAction::triggered, this, &MainWindow::showClientTable);
    addToolBar(toolBar);

    orgTable = new OrgTableWidget(this);
    devTable = new DevTableWidget(this);
    connect(orgTable, &OrgTableWidget::itemChanged, devTable, &DevTableWidget::changeOrganization);

    split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(orgTable);
    split->addWidget(devTable);
    // Only the devices side cannot collapse, so dragging the divider fully left hides the
    // organisations list, which splitterMoved turns into the all-devices view.
    split->setCollapsible(1, false);
    split->setFrameStyle(QFrame::StyledPanel);
    connect(split, &QSplitter::splitterMoved, this, &MainWindow::splitterMoved);

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->addWidget(split);
    setCentralWidget(central);

    resize(800, 600);
    move(50, 50);
    int version[4];
    AppIdentity::versionNumbers(version);
    // For version numbers 2, 1 and 5 the title reads the application name followed by "2.1.5
    // (x32)"; the fourth number is not shown.
    setWindowTitle(QStringLiteral("%1 %2.%3.%4 (x32)")
                       .arg(QCoreApplication::applicationName())
                       .arg(version[0])
                       .arg(version[1])
                       .arg(version[2]));
}

void MainWindow::show()
{
    QMainWindow::show();
    // The model is re-read on every call, so showing the window again refreshes the organisations.
    orgTable->model()->select();
}

void MainWindow::showSettings()
{
    SettingsDialog dialog;
    dialog.loadSettings();
    dialog.exec();
}

void MainWindow::showClientTable()
{
    auto* window = new ClientTableWindow(this, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    window->show();
    // Moved after show(), 32 pixels right of and below the main window.
    window->move(pos() + QPoint(32, 32));
}

void MainWindow::splitterMoved(int, int)
{
    devTable->showAllDevices(orgTable->visibleRegion().isEmpty());
}
