// velmorafdimport: copies fiscal documents and marking notifications out of the registered
// cash registers into archive files.
#include "ui/importstartup.h"

#include <QApplication>

int qMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    return startImportTool(app);
}

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
