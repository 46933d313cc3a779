// The notification import dialog over its procedure: its form and texts, the checks before
// either action (the device answers an echo, the output folder exists), the controls locked
// while a run goes on, Start, Stop and Refresh bound to the procedure, the waiting count and
// the progress panel following it, and closing the dialog during an import: it asks, lets
// the run stop after the notification in hand and write its archive, and a second close goes
// at once, leaving the confirmed records to the next import; what the log says when the
// output folder goes under a run, or another file takes its archive's name. What the import
// itself does is tested on the procedure (tst_notificationimport).
#include "filetest.h"
#include "guitest.h"
#include "importfixtures.h"
#include "testenv.h"
#include "ui/importnotificationsdialog.h"
#include "ui/notificationstatwidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using fixtures::FdSerial;
using fixtures::RegNumber;
using fixtures::umtArchive;

namespace {

// The dialog is opened with Serial, and the fake is registered under it; archive names and
// deviceRecord() carry fixtures::FdSerial instead, as umt() and importRunLocksAndShowsTheProcedure
// show.
const QByteArray Serial = "00012345";
// This must equal the close question's text exactly, newline included, because the close tests
// compare it whole against the one box they expect.
const QString CloseQuestion = "Импорт уведомлений не завершен. Остановить импорт и закрыть окно?\n"
                              "Импорт остановится после текущего уведомления, подтвержденные уведомления будут "
                              "записаны в архив.";

} // namespace

// Each test gets a fresh fake device and fresh output and work folders from init(). MessageBox
// records every box shown and answers each from a queue filled beforehand, and cleanup() fails if
// a queued answer was never used.
class TestNotificationsDialog : public QObject
{
    Q_OBJECT

private:
    // The fake device holds the notes the dialog imports. It is made in init() after the folders
    // and reset first in cleanup(), before the folders go.
    std::unique_ptr<fixtures::NotificationDevice> dev;
    // This is the folder the dialog writes archives to: dialog() types its path into outputEdit,
    // and umt() and outputFiles() look only here.
    std::unique_ptr<QTemporaryDir> out;
    // It is made the current directory for each test, so anything written by a relative path stays
    // out of out. outputFiles() relies on that when it expects to list archives only.
    std::unique_ptr<QTemporaryDir> work;

    // Passing false skips registering the device again and reuses the registration an earlier call
    // made; closingTwiceLeavesTheRecordsToTheNextImport opens its second dialog this way.
    std::unique_ptr<ImportNotificationsDialog> dialog(bool registerAfresh = true)
    {
        if (registerAfresh)
            guitest::registerDevices({guitest::device(Serial, dev->fake->address().toLatin1())});
        auto d = std::make_unique<ImportNotificationsDialog>(Serial);
        d->outputEdit->setText(out->path());
        // The dialog is shown so that isVisible() after a close, and the visibility of stopButton,
        // mean something.
        d->show();
        return d;
    }

    // An empty log still splits into one empty string, so first() and last() never run on an empty
    // list.
    static QStringList lines(ImportNotificationsDialog& d) { return d.logView->toPlainText().split(QLatin1Char('\n')); }

    // Both conditions are needed, so a QTRY on idle waits until the dialog has re-enabled Start as
    // well as until the run has ended.
    static bool idle(ImportNotificationsDialog& d) { return !d.isRunning() && d.startButton->isEnabled(); }

    // These are the controls disabled during a run and enabled after it; stopButton is shown and
    // hidden instead, so it is checked apart.
    static QList<QWidget*> lockable(ImportNotificationsDialog& d)
    {
        return {d.startButton, d.updateButton, d.outputEdit, d.browseButton};
    }

    // This gives the archive path expected for records first to last; for example, umt(31, 33) is
    // out/Umt_<FdSerial>_31_33.crpt2.
    QString umt(quint32 first, quint32 last) const
    {
        return out->filePath(
            QStringLiteral("Umt_%1_%2_%3.crpt2").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }

    // QDir sorts by name by default, so an exact list comparison can rely on Umt_…_31_32 coming
    // before Umt_…_33_33.
    QStringList outputFiles() const { return QDir(out->path()).entryList(QDir::Files); }

    // Closes the dialog from its event loop (as a click on the window's close button would).
    static void closeLater(ImportNotificationsDialog* d, bool escape)
    {
        // The call comes from inside the fake device's callback, so the close is queued and runs
        // in d's thread on its next event-loop pass, not during the callback.
        QMetaObject::invokeMethod(
            d,
            [d, escape]() {
                if (escape)
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    d->close();
            },
            Qt::QueuedConnection);
    }

private slots:
    void init()
    {
        guitest::installEcho();
        MessageBox::clear();
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        work = std::make_unique<QTemporaryDir>(testenv::root() + "/work-XXXXXX");
        // Each test runs with work as its current directory; cleanup() leaves it before work is
        // removed.
        QDir::setCurrent(work->path());
        dev = std::make_unique<fixtures::NotificationDevice>(Serial, 4);
        // A zero port would mean the fake is not listening, and every later step would then fail
        // for that reason alone.
        QVERIFY(dev->fake->port() != 0);
    }
    // The fake goes first. The current directory then moves back to testenv::root(), because work
    // cannot be the current directory when it is removed.
    void cleanup()
    {
        dev.reset();
        QDir::setCurrent(testenv::root());
        out.reset();
        work.reset();
        // A leftover answer means a box the test expected never appeared.
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void formAndTexts()
    {
        auto d = dialog();
        QCOMPARE(d->windowTitle(), QString("Импорт уведомлений КМ"));
        QStringList buttons;
        for (QPushButton* b : {d->browseButton, d->updateButton, d->startButton, d->stopButton})
            buttons << b->text();
        QCOMPARE(buttons, (QStringList{"Выбрать", "1. Обновить", "2. Старт", "Стоп"}));
        QVERIFY(!d->stopButton->isVisible());
        QStringList texts;
        // Labels are checked by presence among all QLabel texts, not by position, so the layout
        // may reorder them.
        for (QLabel* l : d->findChildren<QLabel*>())
            texts << l->text();
        for (const QString& t : {"Путь для выгрузки:", "Всего для выгрузки:", "Номер первого УМТ: ",
                                 "Обрабатываемый УМТ: ", "Подтверждение УМТ: ", "Осталось УМТ: ", "Осталось времени: "})
            QVERIFY2(texts.contains(t), qPrintable(t));
        // Before any Refresh or run, the waiting count is blank rather than zero.
        QVERIFY(d->waitingValue->text().isEmpty());
    }

    void importRunLocksAndShowsTheProcedure()
    {
        dev->addNote(31, "first notification");
        dev->addNote(32, QByteArray(40, 'b'));
        dev->addNote(33, "third");
        auto d = dialog();
        // Right after the click, the controls are already locked, with no waiting, so the lock
        // happens inside the click handler.
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        for (QWidget* w : lockable(*d))
            QVERIFY(!w->isEnabled());
        QVERIFY(d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        for (QWidget* w : lockable(*d))
            QVERIFY(w->isEnabled());
        QVERIFY(!d->stopButton->isVisible());

        // The archive must match byte for byte what umtArchive builds from the same three notes.
        QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, 4));
        QCOMPARE(lines(*d).first(), QString("Запрос информации о ККТ"));
        QCOMPARE(lines(*d).last(), QString("Информация о состоянии уведомлений КМ обновлена"));
        QCOMPARE(d->waitingValue->text(), QString("0"));
        NotificationStatWidget* s = d->statWidget;
        // The panel follows the run: first record 31, last downloaded and last confirmed 33, none
        // left of either.
        QCOMPARE((QStringList{s->firstValue->text(), s->downloadValue->text(), s->downloadsLeftValue->text(),
                              s->confirmValue->text(), s->confirmationsLeftValue->text()}),
                 (QStringList{"31", "33", "0", "33", "0"}));
        QCOMPARE(d->deviceRecord().fdNumber, FdSerial);
    }

    void stopButtonDuringTheDownload()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        auto d = dialog();
        // The click is queued, so it reaches the dialog through its event loop while the first
        // download is still under way.
        dev->onFirstDownload = [&d]() { QMetaObject::invokeMethod(d->stopButton, "click", Qt::QueuedConnection); };
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(lines(*d).last(), QString("Прерывание"));
        // The stop lands before any confirmation request, so no archive is written.
        QVERIFY(dev->fake->requests(410).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void refreshShowsTheCounters()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        auto d = dialog();
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        // Refresh disables its own button, but stopButton stays hidden, so Refresh offers nothing
        // to stop.
        QVERIFY(!d->updateButton->isEnabled());
        QVERIFY(!d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        // The waiting count is 2, equal to the two notes added, and the log holds exactly the two
        // refresh lines.
        QCOMPARE(d->waitingValue->text(), QString("2"));
        QCOMPARE(lines(*d),
                 (QStringList{"Запрос состояния уведомлений КМ", "Информация о состоянии уведомлений КМ обновлена"}));
    }

    void nothingStarts_data()
    {
        QTest::addColumn<int>("echo");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        // The first row makes the echo return a nonzero code while the folder exists. The second
        // keeps the echo at 0 but points at a missing folder. Its text has no %1, so arg() leaves
        // it as it is.
        QTest::newRow("device does not answer")
            << 110 << true << int(QMessageBox::Warning) << "ККТ по адресу %1 не доступен";
        QTest::newRow("output folder gone")
            << 0 << false << int(QMessageBox::Critical) << "Путь для выгрузки не доступен";
    }
    void nothingStarts()
    {
        QFETCH(int, echo);
        QFETCH(bool, folder);
        QFETCH(QString, text);
        guitest::echo().code = echo;
        auto d = dialog();
        // This names a subfolder of out that was never created.
        if (!folder)
            d->outputEdit->setText(out->filePath("gone"));
        // Both Start and Refresh must run the same checks: each shows one box, answered Ok, and
        // leaves the dialog idle.
        for (QPushButton* button : {d->startButton, d->updateButton}) {
            MessageBox::answerNext(QMessageBox::Ok);
            QTest::mouseClick(button, Qt::LeftButton);
            QTEST(int(MessageBox::lastShown().icon), "icon");
            QCOMPARE(MessageBox::lastShown().title, QString("Импорт данных из ФН"));
            QCOMPARE(MessageBox::lastShown().text, text.arg(dev->fake->address()));
            QVERIFY(idle(*d));
        }
        // The fake saw no request at all, so both checks stop the dialog before it asks the device
        // anything.
        QVERIFY(dev->fake->requests().isEmpty());
    }

    void closingDuringAnImportAsksFirst_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("yes");
        QTest::newRow("close button, stop") << false << true;
        QTest::newRow("Escape, stop") << true << true;
        // No row covers Escape followed by No.
        QTest::newRow("close button, go on") << false << false;
    }
    void closingDuringAnImportAsksFirst()
    {
        QFETCH(bool, escape);
        QFETCH(bool, yes);
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        auto d = dialog();
        ImportNotificationsDialog* shown = d.get();
        // The user closes the window while the device confirms the second record.
        dev->onConfirmation = [this, shown, escape](const FakeRequest& r, int count) {
            if (count == 2)
                closeLater(shown, escape);
            FakeReply reply = dev->drive.handle(r);
            // Time for the close to reach the dialog before the answer does.
            reply.delayMs = count == 2 ? 200 : 0;
            return reply;
        };
        // The answer is queued before Start because the box opens during the run, with no step of
        // the test in between.
        MessageBox::answerNext(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
        QCOMPARE(MessageBox::lastShown().title, QString("Импорт уведомлений КМ"));
        QCOMPARE(MessageBox::lastShown().text, CloseQuestion);
        if (yes) {
            // Stopped after the record in hand; what was confirmed is in the archive.
            QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
            QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), 4));
            QVERIFY(lines(*d).contains("Прерывание"));
            // QTRY is needed because the dialog hides only once the stopped run has written its
            // archive, not when Yes is given.
            QTRY_VERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Rejected));
        } else {
            // With No, the run goes on to the end and the dialog stays open.
            QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
            QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, 4));
            QVERIFY(d->isVisible());
        }
    }

    void runEndingWhileTheCloseQuestionIsOpen()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        auto d = dialog();
        ImportNotificationsDialog* shown = d.get();
        dev->onConfirmation = [this, shown](const FakeRequest& r, int count) {
            if (count == 2)
                closeLater(shown, false);
            FakeReply reply = dev->drive.handle(r);
            reply.delayMs = count == 2 ? 200 : 0;
            return reply;
        };
        // The run comes to its end while the question is open; then the user says Yes.
        bool endedUnderTheBox = false;
        // The callback runs while the question is open and waits up to 30 s for the run to end
        // before Yes is given; endedUnderTheBox records whether it did.
        MessageBox::answerNextAfter(QMessageBox::Yes, [shown, &endedUnderTheBox]() {
            endedUnderTheBox = QTest::qWaitFor([shown]() { return !shown->isRunning(); }, 30000);
        });
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        // The test first waits for the question to appear, then for the run to finish.
        QTRY_VERIFY_WITH_TIMEOUT(MessageBox::shown().size() == 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QVERIFY(endedUnderTheBox);
        QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, 4));
        QTRY_VERIFY(!d->isVisible());
        // Yes still closes the dialog with Rejected, even though the run had already archived all
        // three records.
        QCOMPARE(d->result(), int(QDialog::Rejected));

        // Opened again, a close during the next run asks again.
        dev->onConfirmation = nullptr;
        dev->addNote(34, "four");
        dev->addNote(35, "five");
        dev->onConfirmation = [this, shown](const FakeRequest& r, int count) {
            if (count == 4)
                closeLater(shown, false);
            FakeReply reply = dev->drive.handle(r);
            reply.delayMs = count == 4 ? 200 : 0;
            return reply;
        };
        // The same dialog object is shown again. The second question must appear, so shown() holds
        // two boxes, and No keeps the dialog open.
        d->show();
        MessageBox::answerNext(QMessageBox::No);
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(MessageBox::shown().size(), 2);
        QVERIFY(d->isVisible());
        QCOMPARE(readFile(umt(34, 35)), umtArchive(dev->notes.mid(3), 4));
    }

    void closingWhenIdleClosesAtOnce()
    {
        auto d = dialog();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void closingTwiceLeavesTheRecordsToTheNextImport()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        // The semaphores are shared so the device callback keeps them alive as long as it holds a
        // copy.
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<QSemaphore>();
        dev->onConfirmation = [this, reached, held](const FakeRequest& r, int count) {
            if (count == 2) {
                // The device does not answer the second confirmation for now.
                reached->release();
                // The timeout keeps the callback from blocking forever if the test fails before it
                // releases held.
                held->tryAcquire(1, 20000);
            }
            return dev->drive.handle(r);
        };
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        // The test waits until the second confirmation is being held.
        QTRY_VERIFY_WITH_TIMEOUT(reached->available() == 1, 30000);
        MessageBox::answerNext(QMessageBox::Yes);
        d->close();
        // The first close asks, and Yes is given, but the dialog stays open: the stop waits for
        // the record in hand, which the device is holding.
        QVERIFY(d->isVisible());
        d->close();
        // The second close hides the dialog at once and asks nothing more.
        QVERIFY(!d->isVisible());
        QCOMPARE(MessageBox::shown().size(), 1);
        // The dialog is destroyed while the confirmation is still held, and only then is the
        // device released.
        d.reset();
        held->release();
        // The test waits until the abandoned connection is closed, so the next import does not
        // overlap it.
        QTRY_VERIFY_WITH_TIMEOUT(dev->fake->openConnections() == 0, 20000);

        // The next import archives what the first one confirmed, then imports the rest.
        auto next = dialog(false);
        QTest::mouseClick(next->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*next), 30000);
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), 4));
        QCOMPARE(readFile(umt(33, 33)), umtArchive(dev->notes.mid(2, 1), 4));
        // Only these two archives exist: 31–32 from what the first run confirmed, and 33 from the
        // new run.
        QCOMPARE(outputFiles(), (QStringList{QFileInfo(umt(31, 32)).fileName(), QFileInfo(umt(33, 33)).fileName()}));
    }
    void archiveNameTakenNamesTheFileInTheWay()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        const QString archive = umt(31, 32);
        // This is the temporary file the log names for confirmed records it could not write into
        // the archive.
        const QString temp = out->filePath(QStringLiteral("tmp_%1._crpt").arg(QString::fromLatin1(FdSerial)));
        // Another file takes the archive's name while the device confirms the last record.
        dev->onConfirmation = [this, archive](const FakeRequest& r, int count) {
            FakeReply reply = dev->drive.handle(r);
            QFile taken(archive);
            if (count == 2 && taken.open(QIODevice::WriteOnly))
                taken.write("another file");
            return reply;
        };
        const QStringList explained = {
            "Подтвержденные уведомления сохранены в файле " + temp + ". Имя архива занято файлом " + archive
                + ": переместите его из папки, и уведомления будут записаны в архив при следующем импорте",
            "Ошибка создания файла " + archive + ": файл с таким именем уже существует"};
        QStringList seen;
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        // Both records count as confirmed although no archive was written.
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        // The last two log lines must be exactly these explanations, in this order.
        QCOMPARE(lines(*d).mid(lines(*d).size() - 2).join('\n'), explained.join('\n'));
        seen += lines(*d);

        // Every later Start says the same, and asks the device nothing, until the file is moved.
        const int requests = dev->fake->requests().size();
        d->logView->clear();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        // The second Start logs only that the temp file was found, then the same two explanations.
        QCOMPARE(lines(*d).join('\n'),
                 (QStringList{"Найден файл незавершенного импорта " + temp} + explained).join('\n'));
        QCOMPARE(dev->fake->requests().size(), requests);
        seen += lines(*d);

        // The blocking file is moved into work, so out keeps only what the dialog writes.
        QVERIFY(QFile::rename(archive, work->filePath("moved.crpt2")));
        d->logView->clear();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        // With the name free, the next Start writes the archive for both notes.
        QCOMPARE(readFile(archive), umtArchive(dev->notes, 4));
        QVERIFY(lines(*d).contains("Сформирован файл " + archive));
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        // The next import is promised only where the moved file makes it come true.
        for (const QString& line : qAsConst(seen))
            QVERIFY2(!line.contains("при следующем импорте") || line.contains("переместите его из папки"),
                     qPrintable(line));
    }

    void outputFolderGoneDuringTheConfirmation_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("moved") << true;
        QTest::newRow("removed") << false;
    }
    void outputFolderGoneDuringTheConfirmation()
    {
        QFETCH(bool, moved);
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        // The destination lies outside out and is removed when the test ends.
        QTemporaryDir elsewhere(testenv::root() + "/elsewhere-XXXXXX");
        const QString folder = out->path();
        const QString movedTo = elsewhere.filePath("moved");
        // The output folder goes once the device took the first record.
        dev->onConfirmation = [this, folder, movedTo, moved](const FakeRequest& r, int count) {
            FakeReply reply = dev->drive.handle(r);
            if (count == 1 && moved)
                QDir().rename(folder, movedTo);
            else if (count == 1)
                QDir(folder).removeRecursively();
            return reply;
        };
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        // Only record 31 was confirmed before the confirmation stopped.
        QCOMPARE(dev->drive.confirmed(), QList<quint32>{31});
        // The log says where the confirmed notifications are.
        const QString now = moved ? QFileInfo(movedTo).canonicalFilePath() : folder;
        const QString archive =
            QDir(now).filePath(QStringLiteral("Umt_%1_31_31.crpt2").arg(QString::fromLatin1(FdSerial)));
        const QStringList said = lines(*d);
        QCOMPARE(readFile(archive), umtArchive(dev->notes.mid(0, 1), 4));
        const QStringList expected =
            moved ? QStringList{"Папка " + folder + " перемещена в " + now, "Подтверждение уведомлений прервано",
                                "Сформирован файл " + archive}
                  : QStringList{"Папка " + folder + " удалена", "Подтверждение уведомлений прервано",
                                "Папка " + folder + " создана заново", "Сформирован файл " + archive};
        // Earlier log lines may come first, so the expected lines are located by their first line
        // and then compared as one contiguous block.
        const int at = said.indexOf(expected.first());
        QVERIFY2(at >= 0, qPrintable(said.join('\n')));
        QCOMPARE(said.mid(at, expected.size()).join('\n'), expected.join('\n'));
        // No line may tell the user to move a file or say that something is unknown.
        for (const QString& line : said)
            QVERIFY2(!line.contains("переместите файл") && !line.contains("неизвестны"), qPrintable(line));
    }
};

VELMORA_TEST_GUI_MAIN(TestNotificationsDialog)
#include "tst_notificationsdialog.moc"
