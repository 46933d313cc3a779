#pragma once

#include "core/json.h"
#include "net/exchangeoutcome.h"
#include "registry/devicerecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class ImportInterface;

// What the document and the notification import share: one registered device (a copy of its
// registry record, written back as a run goes), the device interface, the output folder of
// the run, the stop request and the end of the run.
//
// A run is a chain of device requests, one in flight at a time, each started by the answer
// to the one before. It reports every step as a log line and ends once, through finished(),
// with its outcome (Completed, Stopped or Failed; a run that met a stop and a failure ends
// Failed) and its last line. Answers that come after the end are dropped.
class ImportSession : public QObject, public ExchangeOutcome
{
    Q_OBJECT

public:
    // serial must be registered: the record is copied from the registry.
    ImportSession(const QByteArray& serial, QObject* parent);
    ~ImportSession() override;

    const DeviceRecord& deviceRecord() const { return device; }
    ImportInterface* deviceInterface() const { return link; }
    bool isRunning() const { return running; }
    // Whether the running run can still be stopped (an import run before its closing steps).
    bool isStoppable() const { return running && stoppable; }
    // Asks the running run to stop at its next step that looks; nothing when none runs.
    virtual void requestStop();
    bool stopRequested() const { return stop; }

signals:
    void logLine(const QString& line);
    // A run began; stoppable for an import run, false for a refresh.
    void runStarted(bool stoppable);
    // The run goes on only to close itself: Stop no longer applies.
    void stopWithdrawn();
    // The run ended; message is its last log line (empty when it had none of its own).
    void finished(ExchangeOutcome::Outcome outcome, const QString& message);

protected:
    // A refresh only reads the drive's state and cannot be stopped; an import writes into
    // its output folder and can be.
    enum class Run { Refresh, Import };

    void begin(const QString& outputFolder, Run run);
    void log(const QString& line);
    // Raises the outcome the run will end with.
    void mark(Outcome outcome);
    // Ends the run: the message (when not empty) goes to the log.
    void finish(const QString& message);
    // Ends the run as failed.
    void fail(const QString& message);
    void withdrawStop();
    // The reply as JSON; false with "Ошибка: <result text>" or "Ошибка формата ответа" in
    // *message.
    static bool acceptReply(int error, const QByteArray& response, Json* reply, QString* message);
    // The same, ending the run as failed when the reply is not usable.
    bool takeReply(int error, const QByteArray& response, Json* reply);
    // Ends the run with "Прерывание" when a stop was asked for.
    bool stopSeen();
    // The information answer tried against the firmware gate; false when the run ended (a
    // failed request, a reply that is not JSON, firmware the gate refuses).
    bool takeInfo(int error, const QByteArray& response, bool (*gate)(quint16 version, quint16 build));
    // The drive-state answer, after a stop was looked for; a record without a drive serial
    // takes the drive's. False when the run ended (stopped, failed, another drive).
    bool takeDriveState(int error, const QByteArray& response, Json* reply);
    // What the run changed in the record since it took it from the registry, into the
    // registry and "devices.json" (what others changed in the record meanwhile stays); the
    // record then is as saved. False with "Ошибка записи списка ККТ: <reason>" in *error when
    // it could not be saved.
    bool writeBack(QString* error = nullptr);
    // Takes the record again from "devices.json" as other instances may have saved it since;
    // what the run changed and has not yet written back stays.
    void reloadRecord();

    DeviceRecord device;
    QString folder;

private:
    // The record as last taken from or written to the registry.
    DeviceRecord recorded;
    ImportInterface* link;
    bool running = false;
    bool stoppable = false;
    bool stop = false;
    Outcome outcome = Completed;
};
