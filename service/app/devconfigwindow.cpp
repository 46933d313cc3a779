#include "devconfigwindow.h"

#include "bomconfig.h"
#include "devicecard.h"
#include "devicewidget.h"
#include "issuewidget.h"

DevConfigWindow::DevConfigWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    setWindowTitle(tr("Конфигурация"));
}

DevConfigWindow::~DevConfigWindow()
{
    qDeleteAll(pages);
    pages.clear();
}

void DevConfigWindow::show(qlonglong id)
{
    QMainWindow::show();
    if (!loadCard(id))
        close();
}

void DevConfigWindow::loadFromDevice() {}
void DevConfigWindow::saveToDevice() {}
void DevConfigWindow::saveLocal() {}
void DevConfigWindow::onValidate() {}
void DevConfigWindow::onRepair() {}
void DevConfigWindow::onExport() {}
void DevConfigWindow::registerDevice() {}
void DevConfigWindow::editRegistration() {}
void DevConfigWindow::onIssueVisibilityChanged(bool) {}

bool DevConfigWindow::loadCard(qint64)
{
    return false;
}

void DevConfigWindow::setProfileState(int newState, const QDateTime&)
{
    state = newState;
}

bool DevConfigWindow::storeParams(QByteArray&)
{
    return false;
}

void DevConfigWindow::createPages() {}
void DevConfigWindow::rebuildPages() {}
void DevConfigWindow::updateTitle() {}
void DevConfigWindow::parseDeviceReply(const QByteArray&) {}
