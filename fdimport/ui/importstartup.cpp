/*
 * Prepares the import tool and runs it. It sets the application's identity, creates the
 * per-application log folder and opens the log file there, then installs Qt's translation. Next it
 * shows the main window and runs either the event loop or the supplied loop. The log is closed
 * only after the window has been destroyed.
 */
#include "importstartup.h"

#include "core/appidentity.h"
#include "core/logging.h"
#include "core/qttranslation.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>

int startImportTool(QApplication& app, const ImportMainLoop& loop)
{
    QCoreApplication::setOrganizationName(AppIdentity::organizationName());
    QCoreApplication::setOrganizationDomain(QStringLiteral("velmora.ru"));
    QCoreApplication::setApplicationName(AppIdentity::importAppName());

    const QString logFolder = AppIdentity::dataDir(QCoreApplication::applicationName()) + QStringLiteral("/logs");
    QDir().mkpath(logFolder);
    velmora::log::setMaxSeverity(velmora::log::Severity::None);
    velmora::log::open(QDir(logFolder).filePath(QStringLiteral("velmorafdimport.log")));
    VLOG_DEBUG(QStringLiteral("log started"));

    installQtTranslation(app);

    int result = 0;
    {
        // The inner scope destroys the window before the log is closed.
        MainWindow window;
        window.show();
        result = loop ? loop(window) : app.exec();
    }
    velmora::log::close();
    return result;
}
