// The notification import end to end against the fake register's notification drive: the
// archive byte for byte, the confirmation of each record only once it is on the disk, a
// CRC-16 or number mismatch, a failing confirmation cutting the record out again, and an
// output folder that is gone before the first confirmation.
#include "fakemodelsnotifications.h"
#include "fakeregister.h"
#include "filetest.h"
#include "guitest.h"
#include "importnotificationsdialog.h"
#include "testenv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

namespace {

const QByteArray Serial = "00012345";
const QByteArray FdSerial = "9999078900001234";
const QByteArray RegNumber = "0000000001012345";

QByteArray le(quint32 v, int width)
{
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray padded(const QByteArray& bytes, int width)
{
    return bytes.left(width) + QByteArray(qMax(0, width - bytes.size()), ' ');
}

// The archive as the format describes it, written out here on its own.
QByteArray umtArchive(const QList<QPair<quint32, QByteArray>>& confirmed, qint8 ffd)
{
    QTextCodec* cp866 = QTextCodec::codecForName("IBM866");
    QByteArray header = padded(cp866->fromUnicode(QStringLiteral("Отчет о реализации маркированного товара")), 66);
    header += padded("Velmora FDImport 3.9.58 (x32)", 256);
    header += padded(RegNumber, 20);
    header += padded(FdSerial, 16);
    header += char(ffd);
    header += le(confirmed.first().first, 4) + le(confirmed.last().first, 4) + le(quint32(confirmed.size()), 4);
    QByteArray body;
    for (const auto& c : confirmed)
        body += le(201, 2) + le(quint32(c.second.size()), 2) + c.second;
    return header + le(faketlv::crc(header + body), 4) + body;
}

} // namespace

class TestNotificationsDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeRegister> fake;
    std::unique_ptr<FakeNotificationDrive> drive;
    std::unique_ptr<QTemporaryDir> out;
    std::unique_ptr<QTemporaryDir> work;
    QList<QPair<quint32, QByteArray>> notes;
    // Confirmations (410) answered by the test instead of the drive: the n-th one (1-based)
    // is refused with status 3; 0 never.
    std::atomic<int> refuseConfirmation{0};
    std::atomic<int> confirmations{0};
    std::function<void()> onFirstDownload;

    void addNote(quint32 number, const QByteArray& content)
    {
        const QByteArray record = FakeNotificationDrive::record(content);
        notes.append({number, record});
        drive->add(number, record);
    }

    std::unique_ptr<ImportNotificationsDialog> dialog()
    {
        guitest::registerDevices({guitest::device(Serial, fake->address().toLatin1())});
        auto d = std::make_unique<ImportNotificationsDialog>(Serial);
        d->outputEdit->setText(out->path());
        d->show();
        return d;
    }

    static QStringList lines(ImportNotificationsDialog& d)
    {
        return d.logView->toPlainText().split(QLatin1Char('\n'));
    }

    static bool idle(ImportNotificationsDialog& d)
    {
        return !d.isRunning() && d.startButton->isEnabled();
    }

    QString umt(quint32 first, quint32 last) const
    {
        return out->filePath(QStringLiteral("Umt_%1_%2_%3.crpt2").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }

    QString temp() const { return out->filePath(QStringLiteral("tmp_%1._crpt").arg(QString::fromLatin1(FdSerial))); }

    QStringList outputFiles() const { return QDir(out->path()).entryList(QDir::Files); }

private slots:
    void init()
    {
        guitest::installEcho();
        MessageBox::clear();
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        work = std::make_unique<QTemporaryDir>(testenv::root() + "/work-XXXXXX");
        QDir::setCurrent(work->path());
        notes.clear();
        refuseConfirmation = 0;
        confirmations = 0;
        onFirstDownload = nullptr;
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        drive = std::make_unique<FakeNotificationDrive>();
        drive->chunk = 7;
        drive->install(*fake);
        fake->setHandler(1, [](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x3040, 120, Serial)); });
        fake->setHandler(6, [](const FakeRequest&) { return FakeReply::ok(faketlv::text(28, RegNumber)); });
        fake->setHandler(104, [](const FakeRequest&) {
            return FakeReply::ok(guitest::fdStateBody(FdSerial, 10) + faketlv::u8(125, 4));
        });
        fake->setHandler(408, [this](const FakeRequest& r) {
            if (r.uintValue(148) == 1 && onFirstDownload)
                onFirstDownload();
            return drive->handle(r);
        });
        fake->setHandler(410, [this](const FakeRequest& r) {
            if (++confirmations == refuseConfirmation)
                return FakeReply::withStatus(3);
            return drive->handle(r);
        });
    }
    void cleanup()
    {
        fake.reset();
        drive.reset();
        QDir::setCurrent(testenv::root());
        out.reset();
        work.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void importConfirmsArchivesAndRefreshes()
    {
        addNote(31, "first notification");
        addNote(32, QByteArray(40, 'b'));
        addNote(33, "third");
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QVERIFY(!d->startButton->isEnabled());
        QVERIFY(!d->updateButton->isEnabled());
        QVERIFY(d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);

        QCOMPARE(drive->confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 33)), umtArchive(notes, 4));
        QVERIFY(!QFileInfo::exists(temp()));
        for (const auto& n : notes)
            QCOMPARE(readFile(work->filePath(QStringLiteral("note%1.dat").arg(n.first))), n.second);
        QCOMPARE(drive->openActions(), (QList<int>{1, 0, 0, 0}));
        QCOMPARE(drive->stateActions(), (QList<int>{0, 1}));
        QCOMPARE(lines(*d).mid(lines(*d).size() - 4),
                 (QStringList{"Сформирован файл " + umt(31, 33), "Импорт завершен", "Запрос состояния уведомлений КМ",
                              "Информация о состоянии уведомлений КМ обновлена"}));
        QVERIFY(lines(*d).contains("Подготовлено для подтверждения 3 уведомлений"));
        QCOMPARE(d->waitingValue->text(), QString("0"));
        const DeviceRecord stored = DeviceDatabase::instance()->devices().first();
        QCOMPARE(stored.fdNumber, FdSerial);
        QCOMPARE(stored.waitingNotifications, quint16(1));
        QCOMPARE(stored.firstNotification, 33u);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"fdnumber\": \"" + FdSerial + "\""));
    }

    void nothingToImport()
    {
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        QVERIFY(fake->requests(410).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void crcMismatchEndsBeforeTheBadRecord()
    {
        addNote(31, "one");
        addNote(32, "two");
        QByteArray bad = FakeNotificationDrive::record("three");
        bad[2] = char(bad[2] ^ 0x01);
        drive->add(33, bad);
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(drive->confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(fake->requests(410).size(), 2);
        QCOMPARE(readFile(umt(31, 32)), umtArchive(notes, 4));
        QVERIFY(lines(*d).contains("Несовпадет контрольная сумма для уведомления"));
        QCOMPARE(lines(*d).last(), QString("Информация о состоянии уведомлений КМ обновлена"));
    }

    void numberMismatchEndsTheConfirmation()
    {
        addNote(31, "one");
        addNote(32, "two");
        fake->enqueue(108, FakeReply::ok(faketlv::u16(144, 2) + faketlv::u32(145, 31)));
        fake->enqueue(108, FakeReply::ok(faketlv::u16(144, 1) + faketlv::u32(145, 99)));
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(drive->confirmed(), (QList<quint32>{31}));
        QCOMPARE(readFile(umt(31, 31)), umtArchive(notes.mid(0, 1), 4));
        QVERIFY(lines(*d).contains("Номер уведомления для подтверждения не совпадает"));
    }

    void refusedConfirmationLeavesTheFile()
    {
        addNote(31, "one");
        addNote(32, "two");
        addNote(33, "three");
        refuseConfirmation = 2;
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(drive->confirmed(), (QList<quint32>{31}));
        // The archive is made of the temporary file: the refused record was cut out of it.
        QCOMPARE(readFile(umt(31, 31)), umtArchive(notes.mid(0, 1), 4));
        QVERIFY(lines(*d).contains("Ошибка: Ошибка выполнения операции"));
        QVERIFY(!QFileInfo::exists(temp()));
    }

    void unknownConfirmationOutcomeKeepsTheRecord_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("connection lost") << int(FakeReply::Close);
        QTest::newRow("damaged reply") << int(FakeReply::BadCrc);
    }
    void unknownConfirmationOutcomeKeepsTheRecord()
    {
        QFETCH(int, kind);
        addNote(31, "one");
        addNote(32, "two");
        addNote(33, "three");
        // The device takes the second confirmation, but its answer never arrives whole.
        fake->setHandler(410, [this, kind](const FakeRequest& r) {
            FakeReply reply = drive->handle(r);
            if (++confirmations == 2)
                return FakeReply::make(FakeReply::Kind(kind));
            return reply;
        });
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(drive->confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(notes.mid(0, 2), 4));
        QVERIFY(!QFileInfo::exists(temp()));
    }

    void interruptedRunIsArchivedNextTime()
    {
        addNote(31, "one");
        addNote(32, "two");
        addNote(33, "three");
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<QSemaphore>();
        fake->setHandler(410, [this, reached, held](const FakeRequest& r) {
            FakeReply reply = drive->handle(r);
            if (++confirmations == 2) {
                // The program goes away while the device confirms the second record.
                reached->release();
                held->tryAcquire(1, 20000);
                return FakeReply::make(FakeReply::Close);
            }
            return reply;
        });
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(reached->available() == 1, 30000);
        d.reset();
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(fake->openConnections() == 0, 20000);

        // The next run archives what the first one confirmed, then imports the rest.
        auto next = std::make_unique<ImportNotificationsDialog>(Serial);
        next->outputEdit->setText(out->path());
        QTest::mouseClick(next->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*next), 30000);
        QCOMPARE(drive->confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(notes.mid(0, 2), 4));
        QCOMPARE(readFile(umt(33, 33)), umtArchive(notes.mid(2, 1), 4));
        QCOMPARE(outputFiles(), (QStringList{"Umt_9999078900001234_31_32.crpt2", "Umt_9999078900001234_33_33.crpt2"}));
    }

    void nothingIsConfirmedWithoutATemporaryFile()
    {
        addNote(31, "one");
        const QString folder = out->path();
        onFirstDownload = [folder]() { QDir(folder).removeRecursively(); };
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(lines(*d).last(), "Ошибка создания файла " + temp());
        QVERIFY(fake->requests(410).isEmpty());
        QVERIFY(drive->confirmed().isEmpty());
    }

    void stopDuringTheDownloadConfirmsNothing()
    {
        addNote(31, "one");
        addNote(32, "two");
        auto d = dialog();
        onFirstDownload = [&d]() { QMetaObject::invokeMethod(d->stopButton, "click", Qt::QueuedConnection); };
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);
        QCOMPARE(lines(*d).last(), QString("Прерывание"));
        QVERIFY(fake->requests(410).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void refreshShowsTheCounters()
    {
        addNote(31, "one");
        addNote(32, "two");
        auto d = dialog();
        const QByteArray registry = guitest::readAll(guitest::registryFile());
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        QVERIFY(!d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(d->waitingValue->text(), QString("2"));
        QCOMPARE(drive->stateActions(), (QList<int>{1}));
        QCOMPARE(lines(*d), (QStringList{"Запрос состояния уведомлений КМ", "Информация о состоянии уведомлений КМ обновлена"}));
        QCOMPARE(guitest::readAll(guitest::registryFile()), registry);
    }

    void unreachableDeviceStartsNothing()
    {
        guitest::echo().code = 110;
        auto d = dialog();
        MessageBox::answerNext(QMessageBox::Ok);
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::lastShown().title, QString("Импорт данных из ФН"));
        QCOMPARE(MessageBox::lastShown().text, "ККТ по адресу " + fake->address() + " не доступен");
        QVERIFY(idle(*d));
        QVERIFY(fake->requests().isEmpty());
    }

    void oldFirmwareIsRefused()
    {
        fake->setHandler(1, [](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x2040, 200, Serial)); });
        auto d = dialog();
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QVERIFY(d->logView->toPlainText().endsWith("Версия ККТ 2.64.200 не поддерживается.\nОбновите ПО ККТ"));
        QVERIFY(fake->requests(6).isEmpty());
    }
};

VELMORA_TEST_GUI_MAIN(TestNotificationsDialog)
#include "tst_notificationsdialog.moc"
