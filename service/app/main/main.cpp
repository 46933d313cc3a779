/*
 * Builds the Qt application and returns the service startup's result as the exit code.
 */
#include "app/servicestartup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return velmora::service::startService(app, QApplication::arguments());
}
