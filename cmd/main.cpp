// velmoracmd: shift totals and shift documents of one cash register to CSV, and firmware
// upload, from the command line.

#include "cmdget.h"
#include "cmdlast.h"
#include "cmdlist.h"
#include "cmdupdate.h"
#include "core/appidentity.h"
#include "core/logging.h"
#include "core/qttranslation.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The service utility's name: the tool shares its data and log folder.
    QCoreApplication::setApplicationName(AppIdentity::serviceAppName());
    int numbers[4] = {};
    AppIdentity::versionNumbers(numbers);
    // Only the first three of the four numbers go into the version text.
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]));
    // Before the parser: its help and error texts are Qt's own.
    installQtTranslation(app);

    QCommandLineParser parser;
    // With this mode "-ip" and "-sn" are read as the long options ip and sn rather than as groups
    // of one-letter flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("\nСписок возможных команд:\n"
                       "  list\t\t\t\tПолучить список сменных итогов\n"
                       "  get <первая> [<последняя>]\tПолучить детальные данные по смене/сменам\n"
                       "  last [<количество от конца>]\tПолучить детальные данные по последней смене/сменам\n"
                       "  update <корневая папка с прошивками>\tОбновить ПО на ККТ"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption ipOption(QStringLiteral("ip"), QStringLiteral("IP адрес ККТ"), QStringLiteral("ip"));
    const QCommandLineOption snOption(QStringLiteral("sn"), QStringLiteral("Заводской номер ККТ"),
                                      QStringLiteral("sn"));
    const QCommandLineOption detailOption({QStringLiteral("d"), QStringLiteral("detail")}, QStringLiteral("Детально"));
    const QCommandLineOption outOption({QStringLiteral("o"), QStringLiteral("out")}, QStringLiteral("Выходной файл"),
                                       QStringLiteral("outfile"));
    const QCommandLineOption proxyOption(QStringLiteral("proxy"), QStringLiteral("Работа через прокси"));
    parser.addOptions({ipOption, snOption, detailOption, outOption, proxyOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Команда"), QString());
    parser.process(app);

    // The log never rolls: one run writes little, and the file sits beside the utility's own.
    const QString logFolder = AppIdentity::dataDir(QCoreApplication::applicationName()) + QStringLiteral("/logs");
    // mkdir fails when the folder already exists, so the exists test, not mkdir's result, decides
    // whether the log is opened; without the folder the run goes on with no log file.
    QDir().mkdir(logFolder);
    if (QDir(logFolder).exists()) {
        velmora::log::FileOptions options;
        options.maxFileSize = 0;
        options.maxFiles = 0;
        options.rolling = false;
        velmora::log::open(logFolder + QStringLiteral("/velmoracmd.log"), options);
    }
    VLOG_DEBUG(QStringLiteral("log started"));

    const QString address = parser.value(ipOption);
    const QString serial = parser.value(snOption);
    if (address.isEmpty() || serial.isEmpty())
        parser.showHelp(0);

    const QString output = parser.value(outOption);
    const bool viaProxy = parser.isSet(proxyOption);
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        parser.showHelp(0);

    Cmd* command = nullptr;
    const QString& name = args.at(0);
    if (name == QLatin1String("list")) {
        command = new CmdList(address, serial, output, viaProxy, &app);
    } else if (name == QLatin1String("get")) {
        const bool detailed = parser.isSet(detailOption);
        if (args.size() < 2)
            parser.showHelp(0);
        const int first = args.at(1).toInt();
        int last = first;
        // A second number that is 0, or text that is not a number since toInt then gives 0, leaves
        // last equal to first; "get 5" and "get 5 x" both fetch shift 5 alone.
        if (args.size() > 2 && args.at(2).toInt() != 0)
            last = args.at(2).toInt();
        // first is checked after last is set; a first of 0 or text that is not a number shows the
        // help.
        if (first == 0)
            parser.showHelp(0);
        command = new CmdGet(address, serial, output, first, last, detailed, viaProxy, &app);
    } else if (name == QLatin1String("last")) {
        const bool detailed = parser.isSet(detailOption);
        // A missing count means the last shift only; a count of 0 or unreadable text also becomes
        // 1, while a negative one is kept and takes every shift.
        int count = args.size() > 1 ? args.at(1).toInt() : 1;
        if (count == 0)
            count = 1;
        command = new CmdLast(address, serial, output, count, detailed, viaProxy, &app);
    } else if (name == QLatin1String("update")) {
        const QString folder = args.size() > 1 ? args.at(1) : QString();
        if (folder.isEmpty())
            parser.showHelp(0);
        command = new CmdUpdate(address, serial, folder, viaProxy, &app);
    } else {
        // Every branch either creates a command or exits through showHelp, so command is never
        // null below.
        parser.showHelp(0);
    }

    // The command is owned by the application object and is deleted with it.
    QObject::connect(command, &Cmd::finished, &app, &QCoreApplication::quit);
    // Deferring run() until the event loop is running means a finished() emitted during run
    // reaches quit() while exec is active.
    QTimer::singleShot(0, command, &Cmd::run);
    const int result = app.exec();
    // Queries delete themselves later; let them go before the application does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    velmora::log::close();
    return result;
}
