/*
 * Imports notifications from one device's fiscal drive in two phases that share buffers. After the
 * info, registration and drive-state checks, the download phase asks for notifications one by one
 * until the device answers NoData or fails. It keeps each record's number in downloadedNumbers and
 * its bytes, joined together, in notificationData. The confirmation phase then walks those bytes
 * with position: for each record it checks the device's first unconfirmed number, appends the
 * record to tempFile, and only then confirms it. closeConfirmation builds the archive from the
 * file and confirmedNumbers, then re-reads the counters with updateOnly set, which ends the chain.
 */
#include "importnotificationsdialog.h"

#include "devicedatabase.h"
#include "firmwaregates.h"
#include "importchecks.h"
#include "importinterface.h"
#include "logging.h"
#include "messagebox.h"
#include "netquery.h"
#include "notificationarchive.h"
#include "notificationrecord.h"
#include "notificationstatwidget.h"
#include "outputfolder.h"
#include "reachability.h"
#include "replyfields.h"
#include "tags.h"
#include "wholefile.h"

#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Settings key for this dialog's output folder, separate from the "path/output" key used by the
// document import.
const QString OutputKey = QStringLiteral("notification/output");
const QString Title = QStringLiteral("Импорт данных из ФН");
// readyToRun refuses a run when the device's address gives no ping answer within this time.
constexpr int PingTimeoutMs = 1000;

} // namespace

ImportNotificationsDialog::ImportNotificationsDialog(const QByteArray& serial, QWidget* parent)
    : QDialog(parent),
      outputEdit(new QLineEdit(this)),
      browseButton(new QPushButton(QStringLiteral("Выбрать"), this)),
      updateButton(new QPushButton(QStringLiteral("1. Обновить"), this)),
      startButton(new QPushButton(QStringLiteral("2. Старт"), this)),
      stopButton(new QPushButton(QStringLiteral("Стоп"), this)),
      waitingValue(new QLabel(this)),
      statWidget(new NotificationStatWidget(this)),
      logView(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Импорт уведомлений КМ"));
    resize(600, 200);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Путь для выгрузки:"), this));
    folderRow->addWidget(outputEdit, 1);
    folderRow->addWidget(browseButton);

    auto* actionRow = new QHBoxLayout;
    updateButton->setStyleSheet(QStringLiteral("font: bold"));
    startButton->setStyleSheet(QStringLiteral("font: bold"));
    actionRow->addWidget(updateButton);
    actionRow->addWidget(startButton);
    actionRow->addWidget(stopButton);
    actionRow->addStretch(1);
    stopButton->hide();

    auto* form = new QFormLayout;
    waitingValue->setStyleSheet(QStringLiteral("font: bold"));
    form->addRow(QStringLiteral("Всего для выгрузки:"), waitingValue);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(2);

    logView->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addLayout(actionRow);
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addSpacing(16);
    layout->addWidget(statWidget);
    layout->addWidget(logView);

    outputEdit->setText(outputfolder::load(OutputKey));

    DeviceDatabase* db = DeviceDatabase::instance();
    const int index = db->indexOfSerial(serial);
    // An unknown serial leaves device with its default values.
    if (index >= 0)
        device = db->devices().at(index);

    deviceInterface = new ImportInterface(device.ipAddress, device.serial, this);
    connect(deviceInterface, &ImportInterface::receiveConfirmation, this, &ImportNotificationsDialog::receiveConfirmation);
    connect(deviceInterface, &ImportInterface::receiveConfirmationState, this,
            &ImportNotificationsDialog::receiveConfirmationState);
    connect(deviceInterface, &ImportInterface::receiveFiscalState, this, &ImportNotificationsDialog::receiveFiscalState);
    connect(deviceInterface, &ImportInterface::receiveNotification, this, &ImportNotificationsDialog::receiveNotification);
    connect(deviceInterface, &ImportInterface::receiveNotificationState, this,
            &ImportNotificationsDialog::receiveNotificationState);
    connect(deviceInterface, &ImportInterface::receiveInfo, this, &ImportNotificationsDialog::receiveInfo);
    connect(deviceInterface, &ImportInterface::receiveState, this, &ImportNotificationsDialog::receiveState);

    connect(browseButton, &QPushButton::clicked, this, &ImportNotificationsDialog::browseOutputFolder);
    connect(updateButton, &QPushButton::clicked, this, &ImportNotificationsDialog::updateNotificationState);
    connect(startButton, &QPushButton::clicked, this, &ImportNotificationsDialog::startImport);
    connect(stopButton, &QPushButton::clicked, this, &ImportNotificationsDialog::stopProcessing);
}

ImportNotificationsDialog::~ImportNotificationsDialog() = default;

void ImportNotificationsDialog::log(const QString& message)
{
    logView->appendPlainText(message);
}

void ImportNotificationsDialog::finish(const QString& message)
{
    // closeConfirmation passes empty messages, which end the run without a log line.
    if (!message.isEmpty())
        log(message);
    running = false;
    for (QWidget* w : std::initializer_list<QWidget*>{startButton, updateButton, outputEdit, browseButton})
        w->setEnabled(true);
    stopButton->hide();
    stopRequested = 0;
}

void ImportNotificationsDialog::lockControls(bool importRun)
{
    running = true;
    for (QWidget* w : std::initializer_list<QWidget*>{startButton, updateButton, outputEdit, browseButton})
        w->setEnabled(false);
    stopButton->setVisible(importRun);
}

void ImportNotificationsDialog::browseOutputFolder()
{
    outputfolder::choose(this, outputEdit, OutputKey);
}

bool ImportNotificationsDialog::readyToRun()
{
    if (running)
        return false;
    // A non-zero ping result is taken as unreachable: a warning box and no run.
    if (reachability::ping(QString::fromLatin1(device.ipAddress), PingTimeoutMs) != 0) {
        MessageBox::warning(this, Title,
                            QStringLiteral("ККТ по адресу %1 не доступен").arg(replyfields::latin1Text(device.ipAddress)));
        return false;
    }
    if (!outputfolder::check(this, outputEdit->text()))
        return false;
    // tempFile and the archive go to this snapshot of the folder.
    runFolder = outputEdit->text();
    return true;
}

void ImportNotificationsDialog::updateNotificationState()
{
    if (!readyToRun())
        return;
    lockControls(false);
    // updateOnly sends 1 with the state query and ends the chain once the counters are shown.
    updateOnly = true;
    stopRequested = 0;
    requestNotificationState();
}

void ImportNotificationsDialog::startImport()
{
    if (!readyToRun())
        return;
    lockControls(true);
    updateOnly = false;
    stopRequested = 0;
    // Clears the previous run's numbers, records and position, which the confirmation phase
    // indexes together.
    resetBuffers();
    requestInfo();
}

void ImportNotificationsDialog::stopProcessing()
{
    // Only a flag: it takes effect when a later reply reaches a check of it, so the request in
    // flight is still answered and handled.
    if (running)
        stopRequested = 1;
}

void ImportNotificationsDialog::resetBuffers()
{
    downloadedNumbers.clear();
    notificationData.clear();
    confirmedNumbers.clear();
    confirmedCount = 0;
    position = 0;
}

// Reports the problem through message without ending the run, so the confirmation phase can log it
// and still write its archive.
bool ImportNotificationsDialog::acceptReply(int error, const QByteArray& response, Json* reply, QString* message)
{
    if (error != 0) {
        *message = QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error));
        return false;
    }
    *reply = replyfields::parse(response);
    if (reply->is_null()) {
        *message = QStringLiteral("Ошибка формата ответа");
        return false;
    }
    return true;
}

bool ImportNotificationsDialog::takeReply(int error, const QByteArray& response, Json* reply, bool stopPoint)
{
    // At a stop point, a pending stop ends the run before the reply, even a failed one, is looked
    // at.
    if (stopPoint && stopRequested == 1) {
        finish(QStringLiteral("Прерывание"));
        return false;
    }
    QString message;
    if (acceptReply(error, response, reply, &message))
        return true;
    finish(message);
    return false;
}

void ImportNotificationsDialog::requestInfo()
{
    log(QStringLiteral("Запрос информации о ККТ"));
    deviceInterface->queryInfo();
}

void ImportNotificationsDialog::requestState()
{
    log(QStringLiteral("Запрос рег.информации о ККТ"));
    deviceInterface->queryState();
}

void ImportNotificationsDialog::requestFiscalState()
{
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface->queryFiscalState();
}

void ImportNotificationsDialog::requestNotificationState()
{
    log(QStringLiteral("Запрос состояния уведомлений КМ"));
    deviceInterface->queryNotificationState(updateOnly ? 1 : 0);
}

void ImportNotificationsDialog::receiveInfo(int error, QByteArray response)
{
    if (!running)
        return;
    Json reply;
    // Not a stop point, so a stop pressed now is seen at the drive-state reply.
    if (!takeReply(error, response, &reply, false))
        return;
    const QString refusal = firmwareRefusal(reply, supportsNotificationImport);
    if (!refusal.isEmpty()) {
        finish(refusal);
        return;
    }
    requestState();
}

void ImportNotificationsDialog::receiveState(int error, QByteArray response)
{
    if (!running)
        return;
    Json reply;
    if (!takeReply(error, response, &reply, false))
        return;
    // Kept for the archive's info and read as UTF-8 text.
    regNumber = QString::fromUtf8(replyfields::text(reply, tags::Regnum));
    requestFiscalState();
}

void ImportNotificationsDialog::receiveFiscalState(int error, QByteArray response)
{
    if (!running)
        return;
    Json reply;
    if (!takeReply(error, response, &reply, true))
        return;
    const QString refusal = adoptDriveSerial(device, reply);
    if (!refusal.isEmpty()) {
        finish(refusal);
        return;
    }
    // Cut to qint8 and passed on in the archive's info.
    kktFfdVersion = qint8(replyfields::number(reply, tags::KktFfdVersion));
    requestNotificationState();
}

void ImportNotificationsDialog::receiveNotificationState(int error, QByteArray response)
{
    if (!running)
        return;
    Json reply;
    if (!takeReply(error, response, &reply, true))
        return;
    // These values reach the database only through a later writeBack.
    device.waitingNotifications = quint16(replyfields::number(reply, tags::UnconfNotifications));
    device.firstNotification = quint32(replyfields::number(reply, tags::FirstUnconfNotify));
    device.exportedNotifications = quint16(replyfields::number(reply, tags::ExportedNotifications));
    device.firstExportedNotification = quint32(replyfields::number(reply, tags::FirstExportedNotify));
    waitingValue->setText(QString::number(device.waitingNotifications));
    if (updateOnly) {
        finish(QStringLiteral("Информация о состоянии уведомлений КМ обновлена"));
        return;
    }
    // Progress is counted from the first waiting number over the waiting count.
    statWidget->setup(int(device.firstNotification), device.waitingNotifications);
    statWidget->start();
    requestNextNotification();
}

void ImportNotificationsDialog::requestNextNotification()
{
    if (stopRequested == 1) {
        // Nothing downloaded is confirmed or archived.
        finish(QStringLiteral("Прерывание"));
        return;
    }
    // The argument is 1 only for the run's first request, while nothing has been downloaded yet.
    deviceInterface->importNotification(downloadedNumbers.isEmpty() ? 1 : 0);
}

void ImportNotificationsDialog::receiveNotification(int error, QByteArray response)
{
    if (!running)
        return;
    // NoData is the normal end of the download; what was gathered goes on to confirmation.
    if (error == NetQuery::NoData) {
        finishDownload();
        return;
    }
    Json reply;
    QString message;
    QByteArray bytes;
    // A failed, unreadable or data-less reply is logged and ends the download, but the
    // notifications already held are still confirmed.
    if (acceptReply(error, response, &reply, &message) && !replyfields::data(reply, &bytes))
        message = QStringLiteral("Ошибка формата ответа");
    if (!message.isEmpty()) {
        log(message);
        finishDownload();
        return;
    }
    // The confirmation pairs each record with its number: a notification that is not exactly
    // one whole record ends the download here.
    const NotificationRecord record = NotificationRecord::at(bytes, 0);
    if (!record.isValid() || record.length() != bytes.size()) {
        log(QStringLiteral("Ошибка формата уведомления"));
        finishDownload();
        return;
    }
    // A reply without a numeric "number" keeps 0, which the confirmation check later compares with
    // the device's first unconfirmed number.
    int number = 0;
    const auto it = reply.find("number");
    if (it != reply.end() && it->is_number()) {
        number = it->get<int>();
        // A copy of each record goes to noteN.dat in the current directory; a failure there is
        // only logged.
        WholeFile note(QDir::current().absoluteFilePath(QStringLiteral("note%1.dat").arg(number)));
        if (!note.open() || note.write(bytes) < 0 || !note.commit())
            VLOG_WARNING(QStringLiteral("note%1.dat: %2").arg(number).arg(note.errorString()));
    }
    // The two lists stay in step: the i-th number belongs to the i-th record in the joined data.
    downloadedNumbers.append(number);
    notificationData.append(bytes);
    VLOG_DEBUG(QStringLiteral("append notification %1, documentindex.size = %2").arg(number).arg(downloadedNumbers.size()));
    VLOG_DEBUG(QStringLiteral("documentdata.size = %1").arg(notificationData.size()));
    statWidget->nextNotification();
    requestNextNotification();
}

void ImportNotificationsDialog::finishDownload()
{
    // Stop ends the run here, before tempFile is opened, so no confirm request is sent for any
    // downloaded notification.
    if (stopRequested == 1) {
        finish(QStringLiteral("Прерывание"));
        return;
    }
    // An empty download has nothing to confirm and counts as a finished import.
    if (downloadedNumbers.isEmpty()) {
        finish(QStringLiteral("Импорт завершен"));
        return;
    }
    log(QStringLiteral("Подготовлено для подтверждения %1 уведомлений").arg(downloadedNumbers.size()));
    startConfirmation();
}

void ImportNotificationsDialog::startConfirmation()
{
    VLOG_DEBUG(QStringLiteral("start confirm notifications"));
    position = 0;
    if (!tempFile.open(runFolder, device.fdNumber)) {
        // Nothing may be confirmed that could not be kept.
        finish(QStringLiteral("Ошибка создания файла %1").arg(tempFile.path()));
        return;
    }
    // A non-empty setAsidePath is logged as the name an earlier file at the same path was kept
    // under.
    if (!tempFile.setAsidePath().isEmpty())
        log(QStringLiteral("Файл %1 сохранен как %2").arg(tempFile.path(), tempFile.setAsidePath()));
    statWidget->startConfirmation();
    queryConfirmationState();
}

void ImportNotificationsDialog::queryConfirmationState()
{
    VLOG_DEBUG(QStringLiteral("query confirmation state"));
    // This query comes before each confirmation, so the device's current first unconfirmed number
    // is checked every time.
    deviceInterface->queryConfirmationState();
}

void ImportNotificationsDialog::writeBack()
{
    DeviceDatabase* db = DeviceDatabase::instance();
    // The database is saved only when update returns true; a failed save is only logged.
    if (db->update(device) && !db->save())
        log(QStringLiteral("Ошибка записи списка ККТ: %1").arg(db->errorString()));
}

void ImportNotificationsDialog::receiveConfirmationState(int error, QByteArray response)
{
    if (!running)
        return;
    VLOG_DEBUG(QStringLiteral("recv confirmation state. error=%1").arg(error));
    Json reply;
    QString message;
    // A failed state query closes with what is confirmed so far, so confirmed records are still
    // archived.
    if (!acceptReply(error, response, &reply, &message)) {
        log(message);
        closeConfirmation(QString());
        return;
    }
    device.waitingNotifications = quint16(replyfields::number(reply, tags::UnconfNotifications));
    device.firstNotification = quint32(replyfields::number(reply, tags::FirstUnconfNotify));
    VLOG_DEBUG(QStringLiteral("notifications: first= %1, count= %2")
                   .arg(device.firstNotification)
                   .arg(device.waitingNotifications));
    // This runs after every state reply, so the database holds the counters from the latest one.
    writeBack();
    // The device must name the next downloaded number as its first unconfirmed one: with
    // downloaded 17, 18, 19 and confirmedCount 1 it must report 18. A mismatch, or nothing left to
    // match, closes the phase without confirming.
    if (confirmedCount >= downloadedNumbers.size()
        || device.firstNotification != quint32(downloadedNumbers.at(confirmedCount))) {
        log(QStringLiteral("Номер уведомления для подтверждения не совпадает"));
        closeConfirmation(QString());
        return;
    }
    // Stop is honoured only between confirmations, after the check and before anything is written.
    if (stopRequested == 1) {
        log(QStringLiteral("Прерывание"));
        closeConfirmation(QString());
        return;
    }
    confirmNotification();
}

void ImportNotificationsDialog::confirmNotification()
{
    // position is the offset of the next unconfirmed record in notificationData, advanced by each
    // confirmed record's length.
    const NotificationRecord record = NotificationRecord::at(notificationData, position);
    // A record whose checksum fails is neither written nor confirmed, and the phase closes.
    if (!record.crcMatches()) {
        log(QStringLiteral("Несовпадет контрольная сумма для уведомления"));
        closeConfirmation(QString());
        return;
    }
    // The record is on the disk before the device is told: a confirmed notification is
    // never handed out again.
    sizeBeforeRecord = tempFile.size();
    // A negative size leaves nothing to cut back to; otherwise a failed append is undone by
    // truncating to the old size.
    if (sizeBeforeRecord < 0 || !tempFile.append(record.bytes())) {
        if (sizeBeforeRecord >= 0)
            tempFile.truncate(sizeBeforeRecord);
        log(QStringLiteral("Ошибка записи файла %1").arg(tempFile.path()));
        closeConfirmation(QString());
        return;
    }
    // pendingLength and sizeBeforeRecord let the reply either keep or undo this record.
    pendingLength = record.length();
    // The number confirmed is the one the state query just matched with the downloaded record.
    deviceInterface->confirmNotification(int(device.firstNotification), record.storedCrc());
}

void ImportNotificationsDialog::receiveConfirmation(int error)
{
    if (!running)
        return;
    VLOG_DEBUG(QStringLiteral("recv confirmation. error=%1").arg(error));
    if (error != 0) {
        // Not confirmed: the record leaves the file again.
        if (!tempFile.truncate(sizeBeforeRecord))
            VLOG_ERROR(QStringLiteral("%1 could not be cut back").arg(tempFile.path()));
        log(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        closeConfirmation(QString());
        return;
    }
    // Only a confirmed record moves position and is listed for the archive.
    position += pendingLength;
    confirmedNumbers.append(device.firstNotification);
    ++confirmedCount;
    VLOG_DEBUG(QStringLiteral("write confirmed notification %1").arg(device.firstNotification));
    VLOG_DEBUG(QStringLiteral("currentconfirmed = %1").arg(confirmedCount));
    VLOG_DEBUG(QStringLiteral("ConfirmationPosition = %1, DocumentData.size = %2")
                   .arg(position)
                   .arg(notificationData.size()));
    statWidget->nextConfirmation();
    // A stop here still counts as a completed import of what was confirmed.
    if (stopRequested == 1) {
        log(QStringLiteral("Прерывание"));
        closeConfirmation(QStringLiteral("Импорт завершен"));
        return;
    }
    // All downloaded records are confirmed once position reaches the data size after the last one.
    if (position >= notificationData.size()) {
        closeConfirmation(QStringLiteral("Импорт завершен"));
        return;
    }
    VLOG_DEBUG(QStringLiteral("next query..."));
    queryConfirmationState();
}

void ImportNotificationsDialog::closeConfirmation(const QString& endMessage)
{
    VLOG_DEBUG(QStringLiteral("before create archive"));
    NotificationArchive::Info info;
    info.regNumber = regNumber;
    info.fdNumber = device.fdNumber;
    info.kktFfdVersion = kktFfdVersion;
    info.confirmedNumbers = confirmedNumbers;
    // The archive is built from tempFile and the confirmed numbers, with info carrying regNumber,
    // the drive's fdNumber and kktFfdVersion.
    const ArchiveResult result = NotificationArchive::write(info, runFolder, tempFile);
    if (result.status == ArchiveResult::Failed) {
        finish(result.message);
        return;
    }
    // NothingToWrite ends with endMessage alone, which is empty after a failed confirmation and so
    // logs nothing.
    if (result.status == ArchiveResult::NothingToWrite) {
        finish(endMessage);
        return;
    }
    log(QStringLiteral("Сформирован файл %1").arg(result.path));
    // The counters read during confirmation are saved once more after the file exists.
    writeBack();
    if (!endMessage.isEmpty())
        log(endMessage);
    // The counters after the archive; their answer ends the chain.
    updateOnly = true;
    // Cleared so the state reply, itself a stop point, refreshes the counters instead of ending as
    // an interruption; Stop is hidden for the same final step.
    stopRequested = 0;
    stopButton->hide();
    requestNotificationState();
}
