/*
 * Builds a main window with a fixed toolbar and two tabs, device operations and logo, and passes
 * the operations page's request to re-read the configuration on as the window's own signal. Each
 * call to show binds both pages to a device.
 */
#include "utilswindow.h"

#include "devicetoolswidget.h"
#include "logowidget.h"

#include <QGridLayout>
#include <QTabWidget>
#include <QToolBar>

UtilsWindow::UtilsWindow(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);

    auto* toolBar = addToolBar(QString());
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Hiding the toggle action keeps the context menu from offering to hide the toolbar.
    toolBar->toggleViewAction()->setVisible(false);

    tabs = new QTabWidget(central);
    logo = new LogoWidget(this);
    toolsPage = new DeviceToolsWidget(this);
    // Signal-to-signal connection: the window re-emits the page's request unchanged.
    connect(toolsPage, &DeviceToolsWidget::requestUpdatingConfig, this, &UtilsWindow::requestUpdatingConfig);
    tabs->addTab(toolsPage, QStringLiteral("Операции с ККТ"));
    tabs->addTab(logo, QStringLiteral("Логотип"));
    grid->addWidget(tabs, 0, 0);
    setCentralWidget(central);

    setWindowTitle(QStringLiteral("Инструменты"));
}

void UtilsWindow::show(qlonglong deviceId, QString deviceSerial, QString deviceUrl)
{
    QMainWindow::show();
    id = deviceId;
    serial = deviceSerial;
    url = deviceUrl;
    // The logo page needs the serial and the URL for its network queries; the operations page gets
    // only the id.
    logo->setDevice(id, serial, url);
    toolsPage->setDevice(id);
    setWindowTitle(serial.isEmpty() ? QStringLiteral("Инструменты")
                                    : QStringLiteral("Инструменты [ККТ %1]").arg(serial));
}

void UtilsWindow::show(qlonglong deviceId, QString deviceSerial)
{
    // With no URL, the logo page's controller is given an empty address.
    show(deviceId, deviceSerial, QString());
}
