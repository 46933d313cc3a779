#pragma once

#include "importsession.h"
#include "notificationphase.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

// Copies the unconfirmed marking notifications of one registered device into an archive
// and confirms each of them to the device: firmware gate, device state, drive state,
// counters, the download of every notification, then per record a confirmation state, the
// CRC check, the record made durable in the temporary file, and the confirmation. The
// archive and a refresh of the counters close the confirmation phase, whatever ended it.
//
// Nothing the device may have confirmed is lost: a record leaves the temporary file again
// only when the device refused its confirmation; when the answer did not come (or came
// damaged) it stays and goes into the archive. A phase an interrupted run left behind, in
// this output folder or another, becomes its archive at the start of the next import run
// (NotificationPhase), or when the confirmation begins once the drive is known.
class NotificationImport : public ImportSession
{
    Q_OBJECT

public:
    explicit NotificationImport(const QByteArray& serial, QObject* parent = nullptr);
    ~NotificationImport() override;

    // Reads the counters only.
    void refresh();
    // An import run into outputFolder.
    void start(const QString& outputFolder);

signals:
    void waitingChanged(quint16 count);
    void downloadStarted(int first, int total);
    void notificationDownloaded();
    void confirmationStarted();
    void recordConfirmed();

private slots:
    void receiveConfirmation(int error);
    void receiveConfirmationState(int error, QByteArray response);
    void receiveFiscalState(int error, QByteArray response);
    void receiveNotification(int error, QByteArray response);
    void receiveNotificationState(int error, QByteArray response);
    void receiveInfo(int error, QByteArray response);
    void receiveState(int error, QByteArray response);

private:
    void requestInfo();
    void requestState();
    void requestFiscalState();
    void requestNotificationState();
    void requestNextNotification();
    void resetBuffers();
    void finishDownload();
    void startConfirmation();
    void queryConfirmationState();
    void confirmNotification();
    // The registry gets the counters the device reported last; a failure fails the run.
    void saveCounters();
    // The record being confirmed counts as confirmed.
    void takeRecord();
    // Ends the confirmation phase: the archive of what was confirmed, then the refresh of the
    // counters. endMessage is logged once the archive is written, or ends the run when no
    // archive was due.
    void closeConfirmation(const QString& endMessage = QString());

    NotificationPhase phase;
    QByteArray notificationData;
    QList<int> downloadedNumbers;
    QList<uint> confirmedNumbers;
    QString regNumber;
    bool updateOnly = false;
    int position = 0;
    int confirmedCount = 0;
    // The record being confirmed: its length, and the file's size before it was appended.
    int pendingLength = 0;
    qint64 sizeBeforeRecord = 0;
    qint8 kktFfdVersion = 0;
    static constexpr qint64 CountersSaveIntervalMs = 1000;
    QElapsedTimer countersSaved;
    bool countersPending = false;
    // Why the registry could not be saved during the phase; empty while it could.
    QString registryError;
};
