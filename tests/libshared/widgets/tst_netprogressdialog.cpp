/*
 * Exercises NetProgressDialog on its own, with no network behind it. The tests cover the busy look
 * it starts with, the expiry that ends a running exec() and emits timeout, the switch of the bar
 * from busy to a percentage as updates arrive, and the label taken over on connect. Each test
 * builds its own parentless dialog and sets public fields such as expiryMs and connectedLabel
 * before exec() or onConnect(). exec() ends either by the expiry or by a single-shot close queued
 * on the dialog.
 */
#include "testenv.h"
#include "widgets/netprogressdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestNetProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void startsBusy_data();
    void startsBusy();
    void expiryClosesAndSignals();
    void noExpiryWaits();
    void progressFromBusyToPercent();
    void connectedLabel();
};

void TestNetProgressDialog::startsBusy_data()
{
    // The value goes to the constructor's second argument; true builds the dialog with no cancel
    // button, which is what the button check in startsBusy expects.
    QTest::addColumn<bool>("noCancel");
    QTest::newRow("with cancel") << false;
    QTest::newRow("without cancel") << true;
}

void TestNetProgressDialog::startsBusy()
{
    QFETCH(bool, noCancel);
    NetProgressDialog dialog(nullptr, noCancel);
    auto* bar = dialog.findChild<QProgressBar*>();
    QVERIFY(bar);
    // A range of 0 to 0 is QProgressBar's busy indicator, so no percentage or text can show yet.
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 0);
    QVERIFY(!bar->isTextVisible());
    QCOMPARE(bar->alignment(), Qt::AlignCenter);
    QCOMPARE(dialog.findChild<QPushButton*>() == nullptr, noCancel);
    // A title bar without close, minimise or maximise buttons.
    QVERIFY(dialog.windowFlags() & Qt::CustomizeWindowHint);
    QVERIFY(dialog.windowFlags() & Qt::WindowTitleHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestNetProgressDialog::expiryClosesAndSignals()
{
    NetProgressDialog dialog(nullptr, true);
    dialog.expiryMs = 300;
    QSignalSpy timeout(&dialog, &NetProgressDialog::timeout);
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    // The 5 ms margin below the 300 ms expiry allows for timer coarseness, and the upper bound
    // catches an end far later than the expiry.
    QVERIFY(clock.elapsed() >= 295);
    QVERIFY(clock.elapsed() < 3000);
    QCOMPARE(timeout.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestNetProgressDialog::noExpiryWaits()
{
    NetProgressDialog dialog(nullptr, true);
    QSignalSpy timeout(&dialog, &NetProgressDialog::timeout);

    // Ended by its caller before the expiry: the armed time must not outlive that exec().
    dialog.expiryMs = 300;
    QTimer::singleShot(50, &dialog, &QWidget::close);
    dialog.exec();
    QCOMPARE(timeout.count(), 0);

    // With expiryMs at 0 no expiry is armed, so only the close queued at 700 ms ends exec(): at
    // least 690 ms pass and timeout stays silent.
    dialog.expiryMs = 0;
    QTimer::singleShot(700, &dialog, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    QVERIFY(clock.elapsed() >= 690);
    QCOMPARE(timeout.count(), 0);
}

void TestNetProgressDialog::progressFromBusyToPercent()
{
    NetProgressDialog dialog(nullptr, false);
    auto* bar = dialog.findChild<QProgressBar*>();

    // A report without a maximum leaves the bar busy and the next report decides.
    dialog.onUpdate(3, 0);
    QCOMPARE(dialog.maximum(), 0);

    // The first report with a maximum sets the range to 0..40 and turns the text on; the value is
    // 0 as reported.
    dialog.onUpdate(0, 40);
    QCOMPARE(dialog.maximum(), 40);
    QCOMPARE(dialog.value(), 0);
    QVERIFY(bar->isTextVisible());

    // Once a range is set, a later maximum such as 99 is not taken: only the value moves to 10 and
    // 40 stays the maximum.
    dialog.onUpdate(10, 99);
    QCOMPARE(dialog.maximum(), 40);
    QCOMPARE(dialog.value(), 10);

    dialog.setTextVisible(false);
    QVERIFY(!bar->isTextVisible());
}

void TestNetProgressDialog::connectedLabel()
{
    NetProgressDialog dialog(nullptr, false);
    dialog.setLabelText(QStringLiteral("Подключение..."));
    // With connectedLabel still empty, onConnect keeps the label that was set before it.
    dialog.onConnect();
    QCOMPARE(dialog.labelText(), QStringLiteral("Подключение..."));
    dialog.connectedLabel = QStringLiteral("Чтение...");
    dialog.onConnect();
    QCOMPARE(dialog.labelText(), QStringLiteral("Чтение..."));
}

VELMORA_TEST_GUI_MAIN(TestNetProgressDialog)
#include "tst_netprogressdialog.moc"
