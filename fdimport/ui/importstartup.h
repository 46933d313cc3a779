#pragma once

#include <functional>

class MainWindow;
class QApplication;

// The import tool's start: names, Qt's Russian texts, the log, then the main window until
// the user quits.

// Runs the shown main window and gives the program's result; the program runs the
// application's event loop, tests a function of their own.
using ImportMainLoop = std::function<int(MainWindow&)>;

// Everything after the application object exists; the result is the program's exit code.
int startImportTool(QApplication& app, const ImportMainLoop& loop = ImportMainLoop());
