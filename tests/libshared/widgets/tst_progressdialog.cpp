/*
 * Checks ProgressDialog built with its busyFlags(): the cancel button and title-bar flags it
 * starts with, its defaults, a timeout counted in whole seconds that ends exec() with the timeout
 * signal, and the label connected() takes over. Its bar is reached through the public bar member,
 * and a timeoutSeconds of 0 arms nothing.
 */
#include "testenv.h"
#include "widgets/progressdialog.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void startsBusy_data();
    void startsBusy();
    void timeoutInSeconds();
    void noTimeoutWaits();
    void connectedLabel();
};

void TestProgressDialog::startsBusy_data()
{
    QTest::addColumn<bool>("cancellable");
    QTest::newRow("cancellable") << true;
    QTest::newRow("not cancellable") << false;
}

void TestProgressDialog::startsBusy()
{
    QFETCH(bool, cancellable);
    // The third argument decides whether a cancel button is made; a dialog built with busyFlags()
    // has neither a close button nor a system menu.
    ProgressDialog dialog(nullptr, ProgressDialog::busyFlags(), cancellable);
    QCOMPARE(dialog.findChild<QPushButton*>() != nullptr, cancellable);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
    QCOMPARE(dialog.bar->minimum(), 0);
    QCOMPARE(dialog.bar->maximum(), 0);
    QVERIFY(!dialog.bar->isTextVisible());
    QCOMPARE(dialog.timeoutSeconds, 0);
    QVERIFY(dialog.connectedLabel.isEmpty());
}

void TestProgressDialog::timeoutInSeconds()
{
    ProgressDialog dialog(nullptr, ProgressDialog::busyFlags(), false);
    // timeoutSeconds counts seconds, so 1 keeps exec() running for about 1000 ms, allowed 5 ms of
    // timer slack, before the timeout closes it.
    dialog.timeoutSeconds = 1;
    QSignalSpy timeout(&dialog, &ProgressDialog::timeout);
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    QVERIFY(clock.elapsed() >= 995);
    QCOMPARE(timeout.count(), 1);
    QVERIFY(!dialog.isVisible());
}

void TestProgressDialog::noTimeoutWaits()
{
    ProgressDialog dialog(nullptr, ProgressDialog::busyFlags(), true);
    QSignalSpy timeout(&dialog, &ProgressDialog::timeout);
    // timeoutSeconds keeps its default 0, so only this close ends exec() and timeout never fires.
    QTimer::singleShot(300, &dialog, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    QVERIFY(clock.elapsed() >= 295);
    QCOMPARE(timeout.count(), 0);
}

void TestProgressDialog::connectedLabel()
{
    ProgressDialog dialog(nullptr, ProgressDialog::busyFlags(), true);
    dialog.setLabelText(QStringLiteral("Подключение к облаку..."));
    dialog.connected();
    QCOMPARE(dialog.labelText(), QStringLiteral("Подключение к облаку..."));
    dialog.connectedLabel = QStringLiteral("Обмен данными...");
    // A second connected() with the same label keeps that text unchanged.
    dialog.connected();
    dialog.connected();
    QCOMPARE(dialog.labelText(), QStringLiteral("Обмен данными..."));
}

VELMORA_TEST_GUI_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
