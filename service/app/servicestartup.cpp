#include "servicestartup.h"

#include "cloud/cloudcontroller.h"
#include "core/appidentity.h"
#include "core/logging.h"
#include "core/qttranslation.h"
#include "mainwindow.h"
#include "store/database.h"
#include "store/startup.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace velmora::service {

namespace {

using velmora::db::StartupMessage;

QMessageBox::StandardButton showBox(const StartupMessage& message, QMessageBox::StandardButtons buttons)
{
    switch (message.level) {
    case StartupMessage::Level::Question:
        return MessageBox::question(nullptr, message.title, message.text, buttons);
    case StartupMessage::Level::Warning:
        return MessageBox::warning(nullptr, message.title, message.text, buttons);
    case StartupMessage::Level::Critical:
        return MessageBox::critical(nullptr, message.title, message.text, buttons);
    case StartupMessage::Level::Plain:
        break;
    }
    return MessageBox::plain(nullptr, message.title, message.text, buttons);
}

// The store's questions and messages, each in a box of its own.
class BoxPrompt : public velmora::db::StartupPrompt
{
public:
    bool ask(const StartupMessage& message) override
    {
        return showBox(message, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) == QMessageBox::Yes;
    }
    void tell(const StartupMessage& message) override { showBox(message, QMessageBox::Ok); }
};

} // namespace

QString organizationDomain()
{
    return QStringLiteral("velmora.invalid");
}

int openDatabase(const QString& appName)
{
    BoxPrompt prompt;
    return ::openDatabase(appName, prompt);
}

int startService(QApplication& app, const QStringList& arguments, const MainLoop& loop)
{
    QCoreApplication::setOrganizationName(AppIdentity::organizationName());
    QCoreApplication::setOrganizationDomain(organizationDomain());
    QCoreApplication::setApplicationName(AppIdentity::serviceAppName());

    QCommandLineParser parser;
    const QCommandLineOption noSsl(QStringList{QStringLiteral("n"), QStringLiteral("no-ssl")},
                                   QStringLiteral("Использование HTTP вместо HTTPS"));
    parser.addOption(noSsl);
    parser.process(arguments);

    // The log folder is made only inside an existing data folder: on the very first start
    // the store makes the data folder later, and the log begins with the next start.
    const QString appName = QCoreApplication::applicationName();
    const QString logDir = AppIdentity::dataDir(appName) + QStringLiteral("/logs");
    if (QDir().mkdir(logDir) || QFileInfo(logDir).isDir())
        velmora::log::open(logDir + QStringLiteral("/velmoraservice.log"));
    velmora::log::setMaxSeverity(velmora::log::Severity::None);
    VLOG_DEBUG(QStringLiteral("log started"));

    // Before the first box: the store's own questions already use Qt's standard buttons.
    installQtTranslation(app);

    const bool plainHttp = parser.isSet(noSsl);
    CloudController::instance()->setServerFromSettings(plainHttp);
    if (plainHttp) {
        // The log is off unless raised: the user who asked for it is told where it matters.
        std::fprintf(stderr, "velmoraservice: cloud requests use HTTP: logins and passwords travel unencrypted\n");
    }
    VLOG_DEBUG(QStringLiteral("use %1").arg(CloudController::instance()->scheme()));

    if (const int rc = openDatabase(appName)) {
        velmora::db::close();
        velmora::log::close();
        return rc;
    }

    int result = 0;
    {
        MainWindow window;
        window.show();
        result = loop ? loop(window) : app.exec();
    }
    velmora::db::close();
    velmora::log::close();
    return result;
}

} // namespace velmora::service
