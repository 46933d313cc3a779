// The fiscal document import end to end against the fake register: the search for the first
// document, the archive bytes, the registry write-back, Stop, a failed download retried and
// given up, the marking filter and the range checks.
#include "fakemodels.h"
#include "fakeregister.h"
#include "filetest.h"
#include "guitest.h"
#include "documentimport.h"
#include "importdialog.h"
#include "statwidget.h"
#include "testenv.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QByteArray Serial = "00012345";
const QByteArray FdSerial = "9999078900001234";
const QByteArray RegData = "REGDATA";

// A document of the drive: type 3, a body of one TLV carrying its number.
QByteArray document(quint32 number, const QByteArray& extra = QByteArray())
{
    const QByteArray body = faketlv::u32(1040, number) + extra;
    QByteArray doc;
    doc.append(char(3)).append(char(0));
    doc.append(char(body.size() & 0xFF)).append(char(body.size() >> 8));
    return doc + body;
}

// A receipt item with (or without) a marking code.
QByteArray item(bool marked)
{
    QByteArray fields = faketlv::text(1030, "goods");
    if (marked)
        fields += faketlv::item(1162, QByteArray::fromHex("444d0001"));
    return faketlv::item(1059, fields);
}

QByteArray archiveBytes(quint16 regType, const QList<QByteArray>& documents)
{
    QByteArray reg;
    reg.append(char(regType)).append(char(0)).append(char(RegData.size())).append(char(0));
    reg += RegData;
    QList<QByteArray> blocks = {reg};
    blocks += documents;
    QByteArray out("CRPT");
    auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    put32(quint32(blocks.size()));
    quint32 offset = 0;
    for (const QByteArray& b : blocks) {
        put32(offset);
        offset += quint32(b.size());
    }
    for (const QByteArray& b : blocks)
        out += b;
    return out;
}

} // namespace

class TestImportDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeRegister> fake;
    std::unique_ptr<QTemporaryDir> out;
    QMutex mutex;
    QMap<quint32, QByteArray> documents; // what the drive still delivers
    QList<quint32> opened;               // every document asked for (404)
    std::function<FakeReply(quint32 id, FakeReply reply)> tweak;
    quint32 lastDoc = 100;
    QByteArray pending;

    FakeReply fiscal(const FakeRequest& r)
    {
        QMutexLocker lock(&mutex);
        if (r.command == 404) {
            const quint32 id = quint32(r.uintValue(20));
            opened.append(id);
            pending = documents.value(id);
            FakeReply reply = FakeReply::withStatus(5, pending.left(60));
            if (pending.size() > 60)
                reply = FakeReply::ok(pending.left(60));
            pending.remove(0, 60);
            lock.unlock();
            return tweak ? tweak(id, reply) : reply;
        }
        const QByteArray part = pending.left(60);
        pending.remove(0, part.size());
        return pending.isEmpty() ? FakeReply::withStatus(5, part) : FakeReply::ok(part);
    }

    QList<quint32> openedIds()
    {
        QMutexLocker lock(&mutex);
        return opened;
    }

    std::unique_ptr<ImportDialog> dialog(const DeviceRecord& record)
    {
        guitest::registerDevices({record});
        auto d = std::make_unique<ImportDialog>(record.serial);
        d->outputEdit->setText(out->path());
        d->show();
        return d;
    }

    DeviceRecord registered(const QByteArray& fd = FdSerial)
    {
        return guitest::device(Serial, fake->address().toLatin1(), fd);
    }

    static QStringList lines(ImportDialog& d)
    {
        return d.logView->toPlainText().split(QLatin1Char('\n'));
    }

    static bool idle(ImportDialog& d)
    {
        return !d.isRunning() && d.startButton->isEnabled();
    }

    QString archive(uint first, uint last) const
    {
        return out->filePath(QStringLiteral("Arc_%1_%2_%3.crpt").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }

private slots:
    void init()
    {
        guitest::installEcho();
        MessageBox::clear();
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        documents.clear();
        opened.clear();
        tweak = nullptr;
        lastDoc = 100;
        fake->setHandler(1, [](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x303B, 120, Serial)); });
        fake->setHandler(104, [this](const FakeRequest&) { return FakeReply::ok(guitest::fdStateBody(FdSerial, lastDoc)); });
        fake->setHandler(406, [](const FakeRequest&) { return FakeReply::withStatus(5, RegData); });
        fake->setHandler(404, [this](const FakeRequest& r) { return fiscal(r); });
        fake->setHandler(405, [this](const FakeRequest& r) { return fiscal(r); });
        DocumentImport::retryLimit = 2;
        DocumentImport::retryDelayMs = 10;
    }
    void cleanup()
    {
        fake.reset();
        out.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void searchFindsTheFirstDocumentAndArchivesTheRange()
    {
        QList<QByteArray> expected;
        for (quint32 n = 60; n <= 100; ++n) {
            documents.insert(n, document(n, QByteArray(n % 7 * 20, 'x')));
            expected.append(documents.value(n));
        }
        DeviceRecord record = registered();
        record.lastImported = 0;
        auto d = dialog(record);
        d->firstEdit->setText("1");
        d->lastEdit->setText("100");
        QTest::mouseClick(d->startButton, Qt::LeftButton);
        QVERIFY(!d->startButton->isEnabled());
        QVERIFY(d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 30000);

        QList<quint32> probes = openedIds().mid(0, 7);
        QCOMPARE(probes, (QList<quint32>{1, 50, 75, 62, 56, 59, 60}));
        QCOMPARE(openedIds().size(), 7 + 40);
        QCOMPARE(readFile(archive(60, 100)), archiveBytes(1, expected));
        QCOMPARE(lines(*d).mid(lines(*d).size() - 3),
                 (QStringList{"Подготовлено для записи 41 документов", "Сформирован файл " + archive(60, 100),
                              "Импорт завершен"}));
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 100u);
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastDocument, 100u);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"last_imported\": 100"));
        QCOMPARE(d->firstEdit->text(), QString("101"));
        QCOMPARE(d->statWidget->leftValue->text(), QString("0"));
        QVERIFY(!d->stopButton->isVisible());
    }

    void firstEditAndRegistrationType()
    {
        // A new device shows 0; a device that read up to 10 of 12 starts at 11.
        DeviceRecord record = registered(QByteArray());
        auto fresh = dialog(record);
        QCOMPARE(fresh->firstEdit->text(), QString("0"));
        record.lastImported = 10;
        record.lastDocument = 12;
        auto known = dialog(record);
        QCOMPARE(known->firstEdit->text(), QString("11"));

        // A record without a drive serial takes the drive's; two registrations give type 11.
        fake->setHandler(104, [](const FakeRequest&) { return FakeReply::ok(guitest::fdStateBody(FdSerial, 12, 2)); });
        documents.insert(11, document(11));
        documents.insert(12, document(12));
        known->lastEdit->setText("12");
        known->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*known), 20000);
        QCOMPARE(readFile(archive(11, 12)), archiveBytes(11, {document(11), document(12)}));
        QCOMPARE(known->deviceRecord().fdNumber, FdSerial);
        QCOMPARE(known->fdNumberValue->text(), QString::fromLatin1(FdSerial));
    }

    void markingFilterKeepsMarkedDocumentsAndTheRangeRead()
    {
        documents.insert(1, document(1, item(false)));
        documents.insert(2, document(2, item(false) + item(true)));
        documents.insert(3, document(3));
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        d->onlyMarkedBox->setChecked(true);
        d->startImport();
        QVERIFY(!d->onlyMarkedBox->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {documents.value(2)}));
        QVERIFY(lines(*d).contains("Подготовлено для записи 1 документов"));
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 3u);
        QCOMPARE(d->firstEdit->text(), QString("4"));
        QCOMPARE(d->statWidget->importValue->text(), QString("3"));
    }

    void stopDuringTheDownloadWritesWhatWasKept()
    {
        for (quint32 n = 1; n <= 10; ++n)
            documents.insert(n, document(n));
        auto held = std::make_shared<QSemaphore>();
        tweak = [held](quint32 id, FakeReply reply) {
            if (id == 3)
                held->tryAcquire(1, 20000);
            return reply;
        };
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("10");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(openedIds().contains(3), 20000);
        // A second Start while the run goes on starts nothing.
        d->startImport();
        QTest::mouseClick(d->stopButton, Qt::LeftButton);
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(fake->requests(1).size(), 1);
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {document(1), document(2), document(3)}));
        QCOMPARE(lines(*d).mid(lines(*d).size() - 4),
                 (QStringList{"Прерывание", "Подготовлено для записи 3 документов",
                              "Сформирован файл " + archive(1, 3), "Импорт завершен"}));
        QVERIFY(!openedIds().contains(4));
    }

    void failedDownloadIsRetriedThenGivenUp()
    {
        for (quint32 n = 1; n <= 3; ++n)
            documents.insert(n, document(n));
        tweak = [](quint32 id, FakeReply reply) { return id == 2 ? FakeReply::withStatus(3) : reply; };
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(openedIds(), (QList<quint32>{1, 2, 2, 2}));
        QCOMPARE(readFile(archive(1, 1)), archiveBytes(1, {document(1)}));
        QCOMPARE(lines(*d).last(), QString("ФД 2 не загружен"));
        QCOMPARE(lines(*d).count("Ошибка: Ошибка выполнения операции"), 3);
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 1u);
        QCOMPARE(d->firstEdit->text(), QString("2"));
    }

    void retriedDownloadStartsANewArchive()
    {
        for (quint32 n = 1; n <= 3; ++n)
            documents.insert(n, document(n));
        auto failures = std::make_shared<int>(0);
        tweak = [failures](quint32 id, FakeReply reply) {
            return id == 3 && (*failures)++ == 0 ? FakeReply::make(FakeReply::Close) : reply;
        };
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(readFile(archive(1, 2)), archiveBytes(1, {document(1), document(2)}));
        QCOMPARE(readFile(archive(3, 3)), archiveBytes(1, {document(3)}));
        QCOMPARE(lines(*d).last(), QString("Импорт завершен"));
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 3u);
    }

    void stopDuringTheRetryWaitEndsAtOnce()
    {
        documents.insert(1, document(1));
        documents.insert(2, document(2));
        auto count = std::make_shared<int>(0);
        tweak = [count](quint32, FakeReply reply) { return (*count)++ == 0 ? reply : FakeReply::withStatus(3); };
        DocumentImport::retryDelayMs = 60000;
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("2");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(lines(*d).contains("Ошибка: Ошибка выполнения операции"), 20000);
        // Document 1 came with the search, document 2 failed: the run waits to ask again.
        QVERIFY(d->isRunning());
        QVERIFY(d->stopButton->isVisible());
        d->stopImport();
        QVERIFY(idle(*d));
        QCOMPARE(lines(*d).last(), QString("Прерывание"));
        QVERIFY(QFileInfo::exists(archive(1, 1)));
    }

    void nothingNewSinceTheLastImport()
    {
        for (quint32 n = 60; n <= 100; ++n)
            documents.insert(n, document(n));
        DeviceRecord record = registered();
        record.lastImported = 100;
        record.lastDocument = 100;
        auto d = dialog(record);
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(lines(*d).last(), QString("Нет документов для импорта"));
        QVERIFY(openedIds().isEmpty());
        QVERIFY(QDir(out->path()).entryList(QDir::Files).isEmpty());
    }

    void existingArchiveNameIsExplained()
    {
        for (quint32 n = 1; n <= 3; ++n)
            documents.insert(n, document(n));
        writeFile(archive(1, 3), "earlier run");
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(lines(*d).last(), "Ошибка создания файла " + archive(1, 3) + ": файл с таким именем уже существует");
        QCOMPARE(readFile(archive(1, 3)), QByteArray("earlier run"));
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 0u);
    }

    void markingRunThatKeepsNothingMovesOn()
    {
        for (quint32 n = 1; n <= 3; ++n)
            documents.insert(n, document(n, item(false)));
        auto d = dialog(registered());
        d->firstEdit->setText("1");
        d->lastEdit->setText("3");
        d->onlyMarkedBox->setChecked(true);
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QCOMPARE(lines(*d).last(), QString("Нет документов для записи"));
        QVERIFY(QDir(out->path()).entryList(QDir::Files).isEmpty());
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastImported, 3u);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"last_imported\": 3"));
        QCOMPARE(d->firstEdit->text(), QString("4"));
    }

    void rangesWithoutDocuments_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("probes");
        QTest::newRow("last below first") << "5" << "" << "Начало интервала должно быть меньше или равно концу интервала" << 0;
        QTest::newRow("both zero") << "0" << "0" << "Нет документов для импорта" << 0;
        QTest::newRow("beyond the drive") << "150" << "200" << "Нет документов для импорта" << 0;
        QTest::newRow("one missing document") << "5" << "5" << "Нет документов для импорта" << 1;
    }
    void rangesWithoutDocuments()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        auto d = dialog(registered());
        d->firstEdit->setText(first);
        d->lastEdit->setText(last);
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QTEST(lines(*d).last(), "message");
        QTEST(openedIds().size(), "probes");
        QVERIFY(QDir(out->path()).entryList(QDir::Files).isEmpty());
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QByteArray>("fdSerial");
        QTest::addColumn<QString>("message");
        QTest::newRow("old firmware") << guitest::infoBody(0x203A, 200, Serial) << FdSerial
                                      << "Версия ККТ 2.58.200 не поддерживается.\nОбновите ПО ККТ";
        QTest::newRow("drive replaced") << guitest::infoBody(0x203B, 79, Serial) << QByteArray("0000000000000001")
                                        << "Зав.номера ФН не совпадают. (0000000000000001)";
    }
    void refusals()
    {
        QFETCH(QByteArray, info);
        QFETCH(QByteArray, fdSerial);
        fake->setHandler(1, [info](const FakeRequest&) { return FakeReply::ok(info); });
        fake->setHandler(104, [fdSerial](const FakeRequest&) { return FakeReply::ok(guitest::fdStateBody(fdSerial, 10)); });
        documents.insert(1, document(1));
        auto d = dialog(registered());
        d->lastEdit->setText("10");
        d->startImport();
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QFETCH(QString, message);
        QVERIFY2(d->logView->toPlainText().endsWith(message), qPrintable(d->logView->toPlainText()));
        QVERIFY(fake->requests(406).isEmpty());
        QVERIFY(openedIds().isEmpty());
    }

    void refreshFillsTheLastEdit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty") << "" << "100";
        QTest::newRow("larger") << "500" << "100";
        QTest::newRow("smaller") << "40" << "40";
    }
    void refreshFillsTheLastEdit()
    {
        QFETCH(QString, before);
        auto d = dialog(registered());
        d->lastEdit->setText(before);
        QTest::mouseClick(d->updateButton, Qt::LeftButton);
        QVERIFY(!d->updateButton->isEnabled());
        QVERIFY(!d->stopButton->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(idle(*d), 20000);
        QTEST(d->lastEdit->text(), "after");
        QCOMPARE(d->lastDocumentValue->text(), QString("100"));
        QCOMPARE(lines(*d).last(), QString("Информация о состоянии ФН обновлена"));
        // A refresh never writes the registry.
        QCOMPARE(DeviceDatabase::instance()->devices().first().lastDocument, 0u);
    }

    void missingOutputFolderStartsNothing()
    {
        auto d = dialog(registered());
        d->outputEdit->setText(out->filePath("gone"));
        MessageBox::answerNext(QMessageBox::Ok);
        d->startImport();
        QCOMPARE(MessageBox::lastShown().title, QString("Импорт данных из ФН"));
        QCOMPARE(MessageBox::lastShown().text, QString("Путь для выгрузки не доступен"));
        QVERIFY(idle(*d));
        QVERIFY(fake->requests().isEmpty());
    }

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
        QTEST(::clockText(ms), "text");
    }
};

VELMORA_TEST_GUI_MAIN(TestImportDialog)
#include "tst_importdialog.moc"
