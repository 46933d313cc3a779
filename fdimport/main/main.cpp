// velmorafdimport: copies fiscal documents and marking notifications out of the registered
// cash registers into archive files.
#include "appidentity.h"
#include "logging.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>

int qMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(AppIdentity::organizationName());
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmora.ru"));
    QCoreApplication::setApplicationName(AppIdentity::importAppName());

    const QString logFolder = AppIdentity::dataDir(QCoreApplication::applicationName()) + QStringLiteral("/logs");
    QDir().mkpath(logFolder);
    velmora::log::setMaxSeverity(velmora::log::Severity::None);
    velmora::log::open(QDir(logFolder).filePath(QStringLiteral("velmorafdimport.log")));
    VLOG_DEBUG(QStringLiteral("log started"));

    MainWindow window;
    window.show();
    return app.exec();
}

int main(int argc, char** argv)
{
    return qMain(argc, argv);
}
