/*
 * Keeps the run bookkeeping both imports share. begin() opens a run, mark() raises its outcome,
 * and finish() or fail() closes it with a single finished(). Replies pass through acceptReply or
 * takeReply, and takeInfo and takeDriveState add the firmware and drive checks on top; each of
 * these ends the run itself when it returns false. The record is held twice: device as the run
 * changes it, and recorded as last seen in the registry. writeBack and reloadRecord merge those
 * two with the registry's current entry.
 */
#include "importsession.h"

#include "importchecks.h"
#include "importinterface.h"
#include "net/netquery.h"
#include "registry/devicedatabase.h"
#include "replyfields.h"

ImportSession::ImportSession(const QByteArray& serial, QObject* parent) : QObject(parent)
{
    DeviceDatabase* db = DeviceDatabase::instance();
    const int index = db->indexOfSerial(serial);
    // An unregistered serial leaves both records default-constructed, and the interface below is
    // then built from their empty address and serial.
    if (index >= 0)
        device = recorded = db->devices().at(index);
    link = new ImportInterface(device.ipAddress, device.serial, this);
}

ImportSession::~ImportSession() = default;

void ImportSession::begin(const QString& outputFolder, Run run)
{
    folder = outputFolder;
    running = true;
    stoppable = run == Run::Import;
    // A stop left over from an earlier run is cleared, so it cannot end this one.
    stop = false;
    outcome = Completed;
    emit runStarted(stoppable);
}

void ImportSession::requestStop()
{
    if (isStoppable())
        stop = true;
}

void ImportSession::log(const QString& line)
{
    emit logLine(line);
}

void ImportSession::mark(Outcome o)
{
    // qMax keeps the larger outcome, so a later, lesser mark never lowers one already set.
    outcome = qMax(outcome, o);
}

void ImportSession::finish(const QString& message)
{
    if (!message.isEmpty())
        log(message);
    running = false;
    stoppable = false;
    stop = false;
    // The outcome is copied and reset before finished() is emitted, so a slot that starts a new
    // run at once begins from Completed.
    const Outcome ended = outcome;
    outcome = Completed;
    emit finished(ended, message);
}

void ImportSession::fail(const QString& message)
{
    mark(Failed);
    finish(message);
}

void ImportSession::withdrawStop()
{
    stoppable = false;
    stop = false;
    emit stopWithdrawn();
}

bool ImportSession::acceptReply(int error, const QByteArray& response, Json* reply, QString* message)
{
    if (error != NetQuery::Done) {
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

bool ImportSession::takeReply(int error, const QByteArray& response, Json* reply)
{
    QString message;
    if (acceptReply(error, response, reply, &message))
        return true;
    fail(message);
    return false;
}

bool ImportSession::stopSeen()
{
    if (!stop)
        return false;
    mark(Stopped);
    finish(QStringLiteral("Прерывание"));
    return true;
}

bool ImportSession::takeInfo(int error, const QByteArray& response, bool (*gate)(quint16 version, quint16 build))
{
    Json reply;
    if (!takeReply(error, response, &reply))
        return false;
    const QString refusal = firmwareRefusal(reply, gate);
    if (refusal.isEmpty())
        return true;
    fail(refusal);
    return false;
}

bool ImportSession::takeDriveState(int error, const QByteArray& response, Json* reply)
{
    // The stop check comes first. A requested stop ends the run whatever the drive answered, and
    // the drive serial is then not adopted.
    if (stopSeen() || !takeReply(error, response, reply))
        return false;
    const QString refusal = adoptDriveSerial(device, *reply);
    if (refusal.isEmpty())
        return true;
    fail(refusal);
    return false;
}

bool ImportSession::writeBack(QString* error)
{
    DeviceDatabase* db = DeviceDatabase::instance();
    const int index = db->indexOfSerial(device.serial);
    // A device removed from the registry meanwhile has nothing to write to.
    if (index < 0)
        return true;
    // Three copies go to merged: the baseline recorded, the run's device and the registry's
    // current entry.
    db->update(DeviceRecord::merged(recorded, device, db->devices().at(index)));
    if (db->save()) {
        // The index is looked up again after the save. Both copies then match what was saved, so
        // the next writeBack merges only later changes.
        const int saved = db->indexOfSerial(device.serial);
        if (saved >= 0)
            device = recorded = db->devices().at(saved);
        return true;
    }
    const QString message = QStringLiteral("Ошибка записи списка ККТ: %1").arg(db->errorString());
    // Without an error pointer, the message goes to the log and the run is not ended here.
    if (error)
        *error = message;
    else
        log(message);
    return false;
}

void ImportSession::reloadRecord()
{
    DeviceDatabase* db = DeviceDatabase::instance();
    db->reload();
    const int index = db->indexOfSerial(device.serial);
    // A device no longer registered leaves both copies untouched.
    if (index < 0)
        return;
    const DeviceRecord& stored = db->devices().at(index);
    // device keeps the run's unwritten changes merged over the fresh entry, and recorded becomes
    // that entry, the baseline for the next merge.
    device = DeviceRecord::merged(recorded, device, stored);
    recorded = stored;
}
