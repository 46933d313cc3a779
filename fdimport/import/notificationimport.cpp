#include "notificationimport.h"

#include "archive/notificationrecord.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/wholefile.h"
#include "firmwaregates.h"
#include "importinterface.h"
#include "net/netquery.h"
#include "replyfields.h"

#include <QDir>

NotificationImport::NotificationImport(const QByteArray& serial, QObject* parent) : ImportSession(serial, parent)
{
    ImportInterface* link = deviceInterface();
    connect(link, &ImportInterface::receiveConfirmation, this, &NotificationImport::receiveConfirmation);
    connect(link, &ImportInterface::receiveConfirmationState, this, &NotificationImport::receiveConfirmationState);
    connect(link, &ImportInterface::receiveFiscalState, this, &NotificationImport::receiveFiscalState);
    connect(link, &ImportInterface::receiveNotification, this, &NotificationImport::receiveNotification);
    connect(link, &ImportInterface::receiveNotificationState, this, &NotificationImport::receiveNotificationState);
    connect(link, &ImportInterface::receiveInfo, this, &NotificationImport::receiveInfo);
    connect(link, &ImportInterface::receiveState, this, &NotificationImport::receiveState);
}

NotificationImport::~NotificationImport() = default;

void NotificationImport::refresh()
{
    if (isRunning())
        return;
    begin(QString(), Run::Refresh);
    updateOnly = true;
    requestNotificationState();
}

void NotificationImport::start(const QString& outputFolder)
{
    if (isRunning())
        return;
    begin(outputFolder, Run::Import);
    updateOnly = false;
    resetBuffers();
    // Records an interrupted run confirmed go into their archive before the device is asked
    // anything.
    QStringList lines;
    QString message;
    const bool free = NotificationPhase::recoverPending(device.serial, device.fdNumber, folder, &lines, &message);
    for (const QString& line : qAsConst(lines))
        log(line);
    if (!free) {
        fail(message);
        return;
    }
    requestInfo();
}

void NotificationImport::resetBuffers()
{
    downloadedNumbers.clear();
    notificationData.clear();
    confirmedNumbers.clear();
    confirmedCount = 0;
    position = 0;
}

void NotificationImport::requestInfo()
{
    log(QStringLiteral("Запрос информации о ККТ"));
    deviceInterface()->queryInfo();
}

void NotificationImport::requestState()
{
    log(QStringLiteral("Запрос рег.информации о ККТ"));
    deviceInterface()->queryState();
}

void NotificationImport::requestFiscalState()
{
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface()->queryFiscalState();
}

void NotificationImport::requestNotificationState()
{
    log(QStringLiteral("Запрос состояния уведомлений КМ"));
    deviceInterface()->queryNotificationState(updateOnly ? 1 : 0);
}

void NotificationImport::receiveInfo(int error, QByteArray response)
{
    if (!isRunning() || !takeInfo(error, response, supportsNotificationImport))
        return;
    requestState();
}

void NotificationImport::receiveState(int error, QByteArray response)
{
    if (!isRunning())
        return;
    Json reply;
    if (!takeReply(error, response, &reply))
        return;
    regNumber = QString::fromUtf8(replyfields::text(reply, tags::Regnum));
    requestFiscalState();
}

void NotificationImport::receiveFiscalState(int error, QByteArray response)
{
    Json reply;
    if (!isRunning() || !takeDriveState(error, response, &reply))
        return;
    kktFfdVersion = qint8(replyfields::number(reply, tags::KktFfdVersion));
    requestNotificationState();
}

void NotificationImport::receiveNotificationState(int error, QByteArray response)
{
    if (!isRunning() || stopSeen())
        return;
    Json reply;
    if (!takeReply(error, response, &reply))
        return;
    device.waitingNotifications = quint16(replyfields::number(reply, tags::UnconfNotifications));
    device.firstNotification = quint32(replyfields::number(reply, tags::FirstUnconfNotify));
    device.exportedNotifications = quint16(replyfields::number(reply, tags::ExportedNotifications));
    device.firstExportedNotification = quint32(replyfields::number(reply, tags::FirstExportedNotify));
    emit waitingChanged(device.waitingNotifications);
    if (updateOnly) {
        finish(QStringLiteral("Информация о состоянии уведомлений КМ обновлена"));
        return;
    }
    emit downloadStarted(int(device.firstNotification), device.waitingNotifications);
    requestNextNotification();
}

void NotificationImport::requestNextNotification()
{
    // Stopped during the download: nothing downloaded is confirmed or archived.
    if (stopSeen())
        return;
    deviceInterface()->importNotification(downloadedNumbers.isEmpty() ? 1 : 0);
}

void NotificationImport::receiveNotification(int error, QByteArray response)
{
    if (!isRunning())
        return;
    if (error == NetQuery::NoData) {
        finishDownload();
        return;
    }
    Json reply;
    QString message;
    QByteArray bytes;
    if (acceptReply(error, response, &reply, &message) && !replyfields::data(reply, &bytes))
        message = QStringLiteral("Ошибка формата ответа");
    if (!message.isEmpty()) {
        mark(Failed);
        log(message);
        finishDownload();
        return;
    }
    // The confirmation pairs each record with its number: a notification that is not exactly
    // one whole record ends the download here.
    const NotificationRecord record = NotificationRecord::at(bytes, 0);
    if (!record.isValid() || record.length() != bytes.size()) {
        mark(Failed);
        log(QStringLiteral("Ошибка формата уведомления"));
        finishDownload();
        return;
    }
    int number = 0;
    const auto it = reply.find("number");
    if (it != reply.end() && it->is_number()) {
        number = it->get<int>();
        // A copy for the user's convenience: whole or absent, but not worth a sync each.
        WholeFile note(QDir::current().absoluteFilePath(QStringLiteral("note%1.dat").arg(number)));
        note.setDurable(false);
        if (!note.open() || note.write(bytes) < 0 || !note.commit())
            VLOG_WARNING(QStringLiteral("note%1.dat: %2").arg(number).arg(note.errorString()));
    }
    downloadedNumbers.append(number);
    notificationData.append(bytes);
    VLOG_DEBUG(
        QStringLiteral("append notification %1, documentindex.size = %2").arg(number).arg(downloadedNumbers.size()));
    VLOG_DEBUG(QStringLiteral("documentdata.size = %1").arg(notificationData.size()));
    emit notificationDownloaded();
    requestNextNotification();
}

void NotificationImport::finishDownload()
{
    if (stopSeen())
        return;
    if (downloadedNumbers.isEmpty()) {
        finish(QStringLiteral("Импорт завершен"));
        return;
    }
    log(QStringLiteral("Подготовлено для подтверждения %1 уведомлений").arg(downloadedNumbers.size()));
    startConfirmation();
}

void NotificationImport::startConfirmation()
{
    VLOG_DEBUG(QStringLiteral("start confirm notifications"));
    position = 0;
    countersSaved.invalidate();
    countersPending = false;
    registryError.clear();
    // The journal names every notification this phase may confirm, with its record's CRC-16.
    NotificationTempFile::Journal journal;
    journal.fdNumber = device.fdNumber;
    journal.regNumber = regNumber;
    journal.kktFfdVersion = kktFfdVersion;
    int offset = 0;
    for (int number : qAsConst(downloadedNumbers)) {
        const NotificationRecord record = NotificationRecord::at(notificationData, offset);
        journal.numbers.append(uint(number));
        journal.crcs.append(record.storedCrc());
        offset += record.length();
    }
    QStringList lines;
    QString message;
    const bool begun = phase.begin(device.serial, folder, journal, &lines, &message);
    for (const QString& line : qAsConst(lines))
        log(line);
    if (!begun) {
        // Nothing may be confirmed that could not be kept.
        fail(message);
        return;
    }
    emit confirmationStarted();
    queryConfirmationState();
}

void NotificationImport::queryConfirmationState()
{
    VLOG_DEBUG(QStringLiteral("query confirmation state"));
    deviceInterface()->queryConfirmationState();
}

void NotificationImport::receiveConfirmationState(int error, QByteArray response)
{
    if (!isRunning())
        return;
    VLOG_DEBUG(QStringLiteral("recv confirmation state. error=%1").arg(error));
    Json reply;
    QString message;
    if (!acceptReply(error, response, &reply, &message)) {
        mark(Failed);
        log(message);
        closeConfirmation();
        return;
    }
    device.waitingNotifications = quint16(replyfields::number(reply, tags::UnconfNotifications));
    device.firstNotification = quint32(replyfields::number(reply, tags::FirstUnconfNotify));
    VLOG_DEBUG(QStringLiteral("notifications: first= %1, count= %2")
                   .arg(device.firstNotification)
                   .arg(device.waitingNotifications));
    // The counters reach the registry at most once a second while records are confirmed, and
    // whenever the phase closes: a save is a synced rewrite of "devices.json", which each
    // notification would otherwise pay for.
    countersPending = true;
    if (!countersSaved.isValid() || countersSaved.hasExpired(CountersSaveIntervalMs))
        saveCounters();
    if (confirmedCount >= downloadedNumbers.size()
        || device.firstNotification != quint32(downloadedNumbers.at(confirmedCount))) {
        mark(Failed);
        log(QStringLiteral("Номер уведомления для подтверждения не совпадает"));
        closeConfirmation();
        return;
    }
    if (stopRequested()) {
        mark(Stopped);
        log(QStringLiteral("Прерывание"));
        closeConfirmation();
        return;
    }
    confirmNotification();
}

void NotificationImport::saveCounters()
{
    QString error;
    if (!writeBack(&error)) {
        // The run ends failed; the confirmation goes on, the journal keeps what it needs.
        mark(Failed);
        if (registryError.isEmpty())
            log(error);
        registryError = error;
    }
    countersPending = false;
    countersSaved.start();
}

void NotificationImport::confirmNotification()
{
    // Confirmed only into the files where the phase began them: one removed or moved under
    // the run would hold nothing a later run finds.
    QStringList lines;
    if (!phase.inPlace(&lines)) {
        for (const QString& line : qAsConst(lines))
            log(line);
        mark(Failed);
        log(QStringLiteral("Подтверждение уведомлений прервано"));
        closeConfirmation();
        return;
    }
    const NotificationRecord record = NotificationRecord::at(notificationData, position);
    if (!record.crcMatches()) {
        mark(Failed);
        log(QStringLiteral("Несовпадет контрольная сумма для уведомления"));
        closeConfirmation();
        return;
    }
    // The record is on the disk, its number in the journal since the phase began, before the
    // device is told: a confirmed notification is never handed out again.
    sizeBeforeRecord = phase.size();
    if (sizeBeforeRecord < 0 || !phase.append(record.bytes())) {
        phase.withdraw(confirmedCount, sizeBeforeRecord);
        mark(Failed);
        log(QStringLiteral("Ошибка записи файла %1").arg(phase.path()));
        closeConfirmation();
        return;
    }
    pendingLength = record.length();
    deviceInterface()->confirmNotification(int(device.firstNotification), record.storedCrc());
}

void NotificationImport::takeRecord()
{
    position += pendingLength;
    confirmedNumbers.append(device.firstNotification);
    ++confirmedCount;
    VLOG_DEBUG(QStringLiteral("write confirmed notification %1").arg(device.firstNotification));
    VLOG_DEBUG(QStringLiteral("currentconfirmed = %1").arg(confirmedCount));
    VLOG_DEBUG(
        QStringLiteral("ConfirmationPosition = %1, DocumentData.size = %2").arg(position).arg(notificationData.size()));
}

void NotificationImport::receiveConfirmation(int error)
{
    if (!isRunning())
        return;
    VLOG_DEBUG(QStringLiteral("recv confirmation. error=%1").arg(error));
    if (error == NetQuery::OperationError) {
        // The device refused it (or stayed busy): not confirmed, the record leaves the file,
        // and the journal says so should the file keep it.
        if (!phase.withdraw(confirmedCount, sizeBeforeRecord))
            log(QStringLiteral("Ошибка записи файла %1").arg(phase.path()));
        mark(Failed);
        log(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        closeConfirmation();
        return;
    }
    if (error != NetQuery::Done) {
        // No answer, or a damaged one: the device may have confirmed it and would then never
        // hand it out again. It stays in the file and goes into the archive; should the
        // device still hold it, a later archive holds it once more.
        mark(Failed);
        log(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        log(QStringLiteral("Подтверждение уведомления %1 не получено: уведомление записывается в архив")
                .arg(device.firstNotification));
        takeRecord();
        closeConfirmation();
        return;
    }
    takeRecord();
    emit recordConfirmed();
    if (stopRequested()) {
        mark(Stopped);
        log(QStringLiteral("Прерывание"));
        closeConfirmation(QStringLiteral("Импорт завершен"));
        return;
    }
    if (position >= notificationData.size()) {
        closeConfirmation(QStringLiteral("Импорт завершен"));
        return;
    }
    VLOG_DEBUG(QStringLiteral("next query..."));
    queryConfirmationState();
}

void NotificationImport::closeConfirmation(const QString& endMessage)
{
    VLOG_DEBUG(QStringLiteral("before create archive"));
    if (countersPending)
        saveCounters();
    QStringList lines;
    const ArchiveResult result = phase.close(&lines);
    for (const QString& line : qAsConst(lines))
        log(line);
    if (result.status == ArchiveResult::Failed) {
        fail(result.message);
        return;
    }
    if (result.status == ArchiveResult::NothingToWrite) {
        if (registryError.isEmpty())
            finish(endMessage);
        else
            fail(registryError);
        return;
    }
    log(QStringLiteral("Сформирован файл %1").arg(result.path));
    // The archive holds what was confirmed; a registry that cannot be saved fails the run as
    // it fails a document run.
    QString error;
    if (!writeBack(&error)) {
        fail(error);
        return;
    }
    if (!endMessage.isEmpty())
        log(endMessage);
    // The counters after the archive; their answer ends the run.
    updateOnly = true;
    withdrawStop();
    requestNotificationState();
}
