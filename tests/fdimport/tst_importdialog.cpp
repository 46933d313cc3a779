// The fiscal document import dialog over its procedure: its form and texts, the controls
// locked while a run goes on, Start, Stop and Refresh bound to the procedure, the edits,
// labels and progress panel following it, and the checks it makes before a run starts. What
// the import itself does is tested on the procedure (tst_documentimport).
#include "filetest.h"
#include "guitest.h"
#include "import/documentimport.h"
#include "importfixtures.h"
#include "testenv.h"
#include "ui/importdialog.h"
#include "ui/statwidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using fixtures::document;
using fixtures::FdSerial;

namespace {

// Device serial for both the registered record and the fake device; the dialog is expected to show
// it unchanged in serialValue.
const QByteArray Serial = "00012345";

} // namespace

// Each test slot gets a fresh fake device and a fresh output folder from init(), and cleanup()
// requires every queued message-box answer to have been used.
class TestImportDialog : public QObject
{
    Q_OBJECT

private:
    // Fake device holding the drive of documents the dialog reads; built in init() and reset in
    // cleanup() before the folder.
    std::unique_ptr<fixtures::DocumentDevice> dev;
    // Temporary output folder under the test root; every dialog built here has its output edit
    // pointed at it, so archives land in it.
    std::unique_ptr<QTemporaryDir> out;

    // Registers only the given record before building the dialog from the serial alone, so the
    // dialog takes its data from the registry. The output path is set after construction,
    // replacing whatever the dialog filled in. The dialog is shown because QWidget::isVisible()
    // stays false for a child of a hidden window, which would make the Stop-button checks
    // meaningless.
    std::unique_ptr<ImportDialog> dialog(const DeviceRecord& record)
    {
        guitest::registerDevices({record});
        auto d = std::make_unique<ImportDialog>(record.serial);
        d->outputEdit->setText(out->path());
        d->show();
        return d;
    }

    // Record that points at the fake's address. An empty fd gives a record with no drive serial,
    // which tests use to check that the dialog fills the drive serial in from the device.
    DeviceRecord registered(const QByteArray& fd = FdSerial)
    {
        return guitest::device(Serial, dev->fake->address().toLatin1(), fd);
    }

    // An empty log still yields one empty string, not an empty list.
    static QStringList lines(ImportDialog& d) { return d.logView->toPlainText().split(QLatin1Char('\n')); }

    // Both conditions are needed so a wait ends only after the dialog has unlocked its controls,
    // not merely when the procedure stops running.
    static bool idle(ImportDialog& d) { return !d.isRunning() && d.startButton->isEnabled(); }

    // The controls a run or a refresh disables; Stop is left out because it is shown and hidden
    // instead.
    static QList<QWidget*> lockable(ImportDialog& d)
    {
        return {d.startButton, d.updateButton, d.firstEdit, d.lastEdit, d.onlyMarkedBox, d.outputEdit, d.browseButton};
    }

    // The archive is named after the drive serial, not the device serial: archive(1, 3) is
    // Arc_<FdSerial>_1_3.crpt in the output folder.
    QString archive(uint first, uint last) const
    {
        return out->filePath(
            QStringLiteral("Arc_%1_%2_%3.crpt").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }

private slots:
    // The retry settings are static, so they apply to every import; two tries spaced 10 ms apart
    // keep failing runs short. A port of 0 means the fake is not listening.
    void init()
    {
        guitest::installEcho();
        MessageBox::clear();
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        dev = std::make_unique<fixtures::DocumentDevice>(Serial, FdSerial);
        QVERIFY(dev->fake->port() != 0);
        DocumentImport::retryLimit = 2;
        DocumentImport::retryDelayMs = 10;
    }
    // Fails any test that queued a message-box answer the dialog never asked for.
    void cleanup()
    {
        dev.reset();
        out.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    // With 10 imported and 12 recorded as the last document, the form must offer 11 as the start.
    // Only labels parented directly to the dialog are collected.
    void formAndTexts()
    {
        DeviceRecord record = registered();
        record.lastImported = 10;
        record.lastDocument = 12;
        auto d = dialog(record);
        QCOMPARE(d->windowTitle(), QString("Импорт документов ФН"));
        QStringList texts;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->parent() == d.get())
                texts << l->text();
        for (const QString& t : {"Путь для выгрузки:", "Зав.номер ККТ:", "Зав.номер ФН:", "Последний ФД:",
                                 "Начальный ФД:", "Конечный ФД:"})
            QVERIFY2(texts.contains(t), qPrintable(t));
        QStringList buttons;
        for (QAbstractButton* b :
             {static_cast<QAbstractButton*>(d->browseButton), static_cast<QAbstractButton*>(d->updateButton),
              static_cast<QAbstractButton*>(d->startButton), static_cast<QAbstractButton*>(d->stopButton),
              static_cast<QAbstractButton*>(d->onlyMarkedBox)})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Выбрать", "Обновить", "Старт", "Стоп", "Только с маркировкой"}));
        QVERIFY(!d->stopButton->isVisible());
        QCOMPARE(d->serialValue->text(), QString::fromLatin1(Serial));
        QCOMPARE(d->fdNumberValue->text(), QString::fromLatin1(FdSerial));
        // The recorded last document (12) is not shown before the device has been asked.
        QVERIFY(d->lastDocumentValue->text().isEmpty());
        // The range starts after the last imported document.
        QCOMPARE(d->firstEdit->text(), QString("11"));
        QVERIFY(d->lastEdit->text().isEmpty());
        QCOMPARE(d->statWidget->importValue->text(), QString("n/a"));
    }

    // A record with no drive serial and three documents on the drive, imported by clicking Start.
    void importRunLocksAndShowsTheProcedure()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        auto d = dialog(registered(QByteArray()));
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        // Checked right after the click, before the event loop runs again, so Start must disable
        // the controls synchronously.
        for (QWidget* w : lockable(*d))
            QVERIFY(!w->isEnabled());
        QVERIFY(d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        for (QWidget* w : lockable(*d))
            QVERIFY(w->isEnabled());
        QVERIFY(!d->stopButton->isVisible());

        // The archive holds exactly documents 1 to 3, and the log runs from the version request to
        // the completion line.
        QCOMPARE(readFile(archive(1, 3)), fixtures::archiveBytes(1, {document(1), document(2), document(3)}));
        QCOMPARE(lines(*d).first(), QString("Запрос версии ККТ"));
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        QCOMPARE(d->fdNumberValue->text(), QString::fromLatin1(FdSerial));
        // Shows the last document the device reports, not the last one imported (3).
        QCOMPARE(d->lastDocumentValue->text(), QString("100"));
        // The next start is the last imported plus one, 3 + 1 = 4, and the registry record now
        // holds 3 as well.
        QCOMPARE(d->firstEdit->text(), QString("4"));
        QCOMPARE(d->statWidget->importValue->text(), QString("3"));
        QCOMPARE(d->statWidget->leftValue->text(), QString("0"));
        QCOMPARE(d->deviceRecord().lastImported, 3u);
    }

    // A run killed after its archive was written and before the registry noted it, and the
    // till printed two receipts since: Start with the fields as offered goes on after the
    // archive.
    void offeredFieldsStartAfterAnEarlierArchive()
    {
        for (quint32 n = 1; n <= 5; ++n)
            dev->drive.documents.insert(n, document(n));
        // The device reports 5 as its last document, so with the last field empty the run stops at
        // 5.
        dev->lastDocument = 5;
        // Stands for the killed run: documents 1 to 3 are already in the folder.
        writeFile(archive(1, 3), fixtures::archiveBytes(1, {document(1), document(2), document(3)}));
        auto d = dialog(registered());
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        // Only 4 and 5 are fetched into a new archive; no combined 1 to 5 archive appears, and the
        // log names the existing file it skipped.
        QCOMPARE(readFile(archive(4, 5)), fixtures::archiveBytes(1, {document(4), document(5)}));
        QVERIFY(!QFileInfo::exists(archive(1, 5)));
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        QVERIFY(lines(*d).contains("ФД с 1 по 3 уже в файле " + archive(1, 3)));
        QCOMPARE(d->firstEdit->text(), QString("6"));
        QCOMPARE(d->deviceRecord().lastImported, 5u);
    }

    // The first field shows where the next run starts and follows the procedure when a
    // refresh, or a run that read the drive, moves that on: here a drive never imported from
    // (the window offers 0 until the drive is known to hold documents) and a first run killed
    // after its archive of 1 to 3 and before the registry noted it. Start with the field as
    // shown goes on after the archive; a first document typed by hand stays as typed.
    void offeredStartFollowsTheDrive_data()
    {
        QTest::addColumn<bool>("refresh");  // the earlier action: Refresh, or else a run that failed
        QTest::addColumn<QString>("typed"); // into the first field before it; empty: nothing
        QTest::addColumn<QString>("shown"); // the first field at Start
        // The range of the new archive as "first-last", split on the dash in the test.
        QTest::addColumn<QString>("written");
        QTest::newRow("refresh") << true << ""
                                 << "1"
                                 << "4-5";
        QTest::newRow("a run that read the drive and failed") << false << ""
                                                              << "1"
                                                              << "4-5";
        // Shows the same "1" as the offered rows but must write 1 to 5 with no skip line, so the
        // dialog tells a typed start from an offered one even when the text is equal.
        QTest::newRow("typed, then refresh") << true << "1"
                                             << "1"
                                             << "1-5";
    }
    void offeredStartFollowsTheDrive()
    {
        // The "shown" column is read directly by QTEST, so it is not fetched.
        QFETCH(bool, refresh);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        for (quint32 n = 1; n <= 5; ++n)
            dev->drive.documents.insert(n, document(n));
        dev->lastDocument = 5;
        writeFile(archive(1, 3), fixtures::archiveBytes(1, {document(1), document(2), document(3)}));
        // The earlier run fails once it has read the drive, at the registration data.
        auto failing = std::make_shared<std::atomic<bool>>(!refresh);
        dev->fake->setHandler(406, [failing](const FakeRequest&) {
            return failing->exchange(false) ? FakeReply::withStatus(3) : FakeReply::withStatus(5, fixtures::RegData);
        });
        auto d = dialog(registered());
        // Before anything has read the drive, the field offers 0.
        QCOMPARE(d->firstEdit->text(), QString("0"));
        if (!typed.isEmpty()) {
            d->firstEdit->clear();
            // Typed key by key rather than set, so the edit reports a user edit (QLineEdit emits
            // textEdited only for user input).
            QTest::keyClicks(d->firstEdit, typed);
        }
        QTest::mouseClick(refresh ? d->updateButton : d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        // Either earlier action read the drive, so the device's last document 5 is shown.
        QCOMPARE(d->lastDocumentValue->text(), QString("5"));
        QTEST(d->firstEdit->text(), "shown");

        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        const uint a = written.section('-', 0, 0).toUInt();
        const uint b = written.section('-', 1, 1).toUInt();
        QList<QByteArray> fresh;
        for (uint n = a; n <= b; ++n)
            fresh << document(n);
        QCOMPARE(readFile(archive(a, b)), fixtures::archiveBytes(1, fresh));
        // Exactly two files may exist, the pre-written one and the new one; sorting both lists
        // makes the comparison independent of listing order.
        QStringList files = QDir(out->path()).entryList(QDir::Files);
        QStringList expected{QFileInfo(archive(1, 3)).fileName(), QFileInfo(archive(a, b)).fileName()};
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        // The skip line appears exactly when the run went on after the archive, that is, when it
        // started at 4.
        QCOMPARE(lines(*d).contains("ФД с 1 по 3 уже в файле " + archive(1, 3)), a == 4);
        QCOMPARE(d->firstEdit->text(), QString("6"));
        QCOMPARE(d->deviceRecord().lastImported, 5u);
    }

    // Ten documents; the reply for document 3 is held on a semaphore for up to 20 s, so the run is
    // stuck mid-document when Stop is clicked.
    void stopButtonStopsTheRun()
    {
        for (quint32 n = 1; n <= 10; ++n)
            dev->drive.documents.insert(n, document(n));
        auto held = std::make_shared<QSemaphore>();
        dev->drive.tweak = [held](quint32 id, FakeReply reply) {
            if (id == 3)
                held->tryAcquire(1, 20000);
            return reply;
        };
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("10");
        // Started through the slot directly instead of a click.
        d->startImport();
        // Wait until document 3 has been requested, meaning the run is blocked on its reply.
        QTRY_VERIFY_WITH_TIMEOUT(dev->drive.openedIds().contains(3), 20000);
        QTest::mouseClick(d->stopButton, Qt::LeftButton);
        // Released only after Stop, so the stop request is already pending when the held reply
        // arrives.
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QVERIFY(lines(*d).contains("Прерывание"));
        // A stopped run still writes what it has read; the archive ends at 3 because that reply
        // was released.
        QVERIFY(QFileInfo::exists(archive(1, 3)));
    }

    // An empty or larger last field is replaced by the drive's last document, 100; a smaller one
    // (40) is kept.
    void refreshFillsTheLastEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << ""
                               << "100";
        QTest::newRow("larger") << "500"
                                << "100";
        QTest::newRow("smaller") << "40"
                                 << "40";
    }
    void refreshFillsTheLastEdit()
    {
        QFETCH(QString, before);
        auto d = dialog(registered(QByteArray()));
        d->lastEdit->setText(before);
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        // A refresh locks Update at once but never shows Stop, so it cannot be interrupted.
        QVERIFY(!d->updateButton->isEnabled());
        QVERIFY(!d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QTEST(d->lastEdit->text(), "after");
        QCOMPARE(d->lastDocumentValue->text(), QString("100"));
        QCOMPARE(d->fdNumberValue->text(), QString::fromLatin1(FdSerial));
        // The log has exactly these two lines, so a refresh does not ask for the version.
        QCOMPARE(lines(*d), (QStringList{"Запрос состояния ФН", "Информация о состоянии ФН обновлена"}));
    }

    // Everything up to 100 has already been imported and the drive ends at 100, so after a refresh
    // Start must open no document and write no file.
    void nothingNewSinceTheLastImport()
    {
        for (quint32 n = 60; n <= 100; ++n)
            dev->drive.documents.insert(n, document(n));
        DeviceRecord record = registered();
        record.lastImported = 100;
        record.lastDocument = 100;
        auto d = dialog(record);
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(lines(*d).last(), QString("Нет документов для импорта"));
        QVERIFY(dev->drive.openedIds().isEmpty());
        QVERIFY(QDir(out->path()).entryList(QDir::Files).isEmpty());
    }

    // A reversed range (5 > 3) is rejected in the log even though the folder is missing too: no
    // message box and no request to the device.
    void rangeIsCheckedBeforeTheFolder()
    {
        auto d = dialog(registered());
        d->outputEdit->setText(out->filePath("gone"));
        d->firstEdit->setText("5");
        d->lastEdit->setText("3");
        d->startImport();
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(lines(*d), QStringList{"Начало интервала должно быть меньше или равно концу интервала"});
        QVERIFY(idle(*d));
        QVERIFY(dev->fake->requests().isEmpty());
    }

    // The range is valid here, so the missing folder is what stops Start and Refresh. Each click
    // uses one queued answer for the critical box, the log stays empty, and the device gets no
    // request.
    void missingOutputFolderStartsNothing()
    {
        auto d = dialog(registered());
        d->outputEdit->setText(out->filePath("gone"));
        d->lastEdit->setText("10");
        for (QPushButton* button : {d->startButton, d->updateButton}) {
            MessageBox::answerNext(QMessageBox::Ok);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
            QCOMPARE(MessageBox::lastShown().title, QString("Импорт данных из ФН"));
            QCOMPARE(MessageBox::lastShown().text, QString("Путь для выгрузки не доступен"));
            QVERIFY(idle(*d));
        }
        QVERIFY(dev->fake->requests().isEmpty());
        QVERIFY(d->logView->toPlainText().isEmpty());
    }

    // Whole seconds only: 3 h 25 min 7 s and 999 ms gives "03:25:07". A full day or a negative
    // value gives an empty string.
    void clockText_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("hours") << qint64((3 * 3600 + 25 * 60 + 7) * 1000LL + 999) << "03:25:07";
        QTest::newRow("a day") << qint64(24LL * 3600 * 1000) << "";
        QTest::newRow("negative") << qint64(-1) << "";
    }
    void clockText()
    {
        QFETCH(qint64, ms);
        // The :: selects the free function over this class's slot of the same name.
        QTEST(::clockText(ms), "text");
    }
};

// Entry point that runs the class with a GUI application object.
VELMORA_TEST_GUI_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
