// The service utility's start: the database question on a fresh data folder, the exit
// codes of a refused or too new store, the main window's title, the cloud scheme by option
// and the log folder made only inside an existing data folder.

#include "app/mainwindow.h"
#include "app/servicestartup.h"
#include "cloud/cloudcontroller.h"
#include "core/appidentity.h"
#include "store/startup.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using velmora::service::startService;

namespace {

QApplication& application()
{
    return *static_cast<QApplication*>(QCoreApplication::instance());
}

QString dataDir()
{
    return AppIdentity::dataDir(AppIdentity::serviceAppName());
}

void setUserVersion(const QString& path, int version)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("pragma user_version = %1").arg(version)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

} // namespace

class TestServiceStartup : public QObject
{
    Q_OBJECT

private slots:
    void init() { MessageBox::clear(); }
    void firstStartAsksThenShowsMainWindow();
    void refusedStore_data();
    void refusedStore();
    void failedConversionIsTold();
    void cloudScheme_data();
    void cloudScheme();
};

void TestServiceStartup::firstStartAsksThenShowsMainWindow()
{
    QVERIFY(!QFileInfo::exists(dataDir()));
    MessageBox::answerNext(QMessageBox::Yes);
    bool ran = false;
    const int rc = startService(application(), {QStringLiteral("velmoraservice")}, [&ran](MainWindow& window) {
        ran = true;
        [&]() {
            QVERIFY(window.isVisible());
            QCOMPARE(window.windowTitle(), QStringLiteral("Velmora Service 3.9.58 (x32)"));
            QCOMPARE(window.size(), QSize(800, 600));
        }();
        return 7;
    });
    QVERIFY(ran);
    QCOMPARE(rc, 7);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::shown().first().text, QStringLiteral("БД отсутствует или повреждена. Пересоздать БД?"));
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Velmora Engineering"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Velmora Service"));
    QVERIFY(QFileInfo::exists(databaseFilePath(AppIdentity::serviceAppName())));
    // The data folder did not exist when the log was opened: no log folder on this run.
    QVERIFY(!QFileInfo::exists(dataDir() + QStringLiteral("/logs")));

    // The next start finds the store and makes the log folder; no question.
    MessageBox::clear();
    QCOMPARE(startService(application(), {QStringLiteral("velmoraservice")}, [](MainWindow&) { return 0; }), 0);
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(QFileInfo(dataDir() + QStringLiteral("/logs")).isDir());
}

void TestServiceStartup::refusedStore_data()
{
    QTest::addColumn<int>("userVersion");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("recreation declined") << 0 << int(QMessageBox::No)
                                         << "БД отсутствует или повреждена. Пересоздать БД?";
    QTest::newRow("newer program's file")
        << 99 << int(QMessageBox::Ok) << "Несовместимая версия БД (99, требуется 11 или меньше)";
}

void TestServiceStartup::refusedStore()
{
    QFETCH(int, userVersion);
    QFETCH(int, answer);
    QFETCH(QString, text);
    const QString path = databaseFilePath(AppIdentity::serviceAppName());
    QFile::remove(path);
    QDir().mkpath(dataDir());
    setUserVersion(path, userVersion);

    MessageBox::answerNext(QMessageBox::StandardButton(answer));
    bool ran = false;
    const int rc = startService(application(), {QStringLiteral("velmoraservice")}, [&ran](MainWindow&) {
        ran = true;
        return 0;
    });
    QCOMPARE(rc, -1);
    QVERIFY(!ran);
    QCOMPARE(MessageBox::lastShown().text, text);
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        QVERIFY(!qobject_cast<MainWindow*>(w));

    // A good store for the tests after this one.
    QFile::remove(path);
    MessageBox::answerNext(QMessageBox::Yes);
    QCOMPARE(startService(application(), {QStringLiteral("velmoraservice")}, [](MainWindow&) { return 0; }), 0);
}

void TestServiceStartup::failedConversionIsTold()
{
    // An older store whose critical copy cannot be written: the backup folder's name is
    // taken by a file.
    const QString path = databaseFilePath(AppIdentity::serviceAppName());
    setUserVersion(path, 9);
    const QString backup = dataDir() + QStringLiteral("/backup");
    QVERIFY(QDir(backup).removeRecursively());
    {
        QFile blocker(backup);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Whatever happens, the tests after this one find a current store.
    const auto restore = qScopeGuard([&path, &backup] {
        QFile::remove(backup);
        MessageBox::clear();
        if (QFileInfo::exists(path))
            setUserVersion(path, 11);
    });

    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    bool ran = false;
    const int rc = startService(application(), {QStringLiteral("velmoraservice")}, [&ran](MainWindow&) {
        ran = true;
        return 0;
    });
    QVERIFY(!ran);
    QVERIFY(rc >= 1 && rc <= 4);
    // The question, then one critical box that carries the exit code.
    QCOMPARE(MessageBox::shown().size(), 2);
    const MessageBox::Shown box = MessageBox::lastShown();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(QStringLiteral("(код %1)").arg(rc)), qPrintable(box.text));
}

void TestServiceStartup::cloudScheme_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("scheme");
    QTest::newRow("none") << QStringList() << "https";
    QTest::newRow("short") << QStringList{QStringLiteral("-n")} << "http";
    QTest::newRow("long") << QStringList{QStringLiteral("--no-ssl")} << "http";
}

void TestServiceStartup::cloudScheme()
{
    QFETCH(QStringList, options);
    QFETCH(QString, scheme);
    QString seen;
    const int rc =
        startService(application(), QStringList{QStringLiteral("velmoraservice")} + options, [&seen](MainWindow&) {
            seen = CloudController::instance()->scheme();
            return 3;
        });
    QCOMPARE(rc, 3);
    QCOMPARE(seen, scheme);
    QCOMPARE(CloudController::instance()->host(), CloudController::defaultHost());
}

VELMORA_TEST_GUI_MAIN(TestServiceStartup)
#include "tst_servicestartup.moc"
