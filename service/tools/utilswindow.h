#pragma once

#include <QMainWindow>
#include <QString>

class DeviceToolsWidget;
class LogoWidget;
class QTabWidget;

// The tools window of one device: its service operations and its logo.
class UtilsWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit UtilsWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    DeviceToolsWidget* operationsPage() const { return toolsPage; }
    LogoWidget* logoPage() const { return logo; }

public slots:
    // Shows the window and binds it to the device.
    void show(qlonglong id, QString serial, QString url);
    void show(qlonglong id, QString serial);

signals:
    // A firmware update finished: the device's configuration should be read again.
    void requestUpdatingConfig();

private:
    QTabWidget* tabs = nullptr;
    QString serial;
    QString url;
    qlonglong id = 0;
    LogoWidget* logo = nullptr;
    DeviceToolsWidget* toolsPage = nullptr;
};
