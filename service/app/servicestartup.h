#pragma once

#include <QStringList>

#include <functional>

class MainWindow;
class QApplication;

// The service utility's start: names, the one command-line option, the log, Qt's Russian
// texts, the cloud server, the local store, then the main window until the user quits.
namespace velmora::service {

// Runs the shown main window and gives the program's result; the program runs the
// application's event loop, tests a function of their own.
using MainLoop = std::function<int(MainWindow&)>;

// The organisation domain the settings store is filed under.
QString organizationDomain();

// The local store's start-up with its questions and messages put in message boxes without
// a parent window; the result is the store's (0, or the program's exit code).
int openDatabase(const QString& appName);

// Everything after the application object exists. The result is the program's exit code:
// the store's start-up result when it is not 0 (no window is built then), else the main
// loop's. The store is closed again on the way out.
int startService(QApplication& app, const QStringList& arguments, const MainLoop& loop = MainLoop());

} // namespace velmora::service
