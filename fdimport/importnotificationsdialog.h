#pragma once

#include "devicerecord.h"
#include "json.h"
#include "notificationtempfile.h"

#include <QByteArray>
#include <QDialog>
#include <QList>

class ImportInterface;
class NotificationStatWidget;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Copies the unconfirmed marking notifications of one registered device into an archive
// and confirms each of them to the device: firmware gate, device state, drive state,
// counters, the download of every notification, then per record a confirmation state, the
// CRC check, the record made durable in the temporary file, and the confirmation. The
// archive and a refresh of the counters close the confirmation phase. One request is in
// flight at a time; the controls stay locked until the chain has ended.
class ImportNotificationsDialog : public QDialog
{
    Q_OBJECT

public:
    ImportNotificationsDialog(const QByteArray& serial, QWidget* parent = nullptr);
    ~ImportNotificationsDialog() override;

    const DeviceRecord& deviceRecord() const { return device; }
    bool isRunning() const { return running; }

    QLineEdit* outputEdit;
    QPushButton* browseButton;
    QPushButton* updateButton;
    QPushButton* startButton;
    QPushButton* stopButton;
    QLabel* waitingValue;
    NotificationStatWidget* statWidget;
    QPlainTextEdit* logView;

private slots:
    void browseOutputFolder();
    void receiveConfirmation(int error);
    void receiveConfirmationState(int error, QByteArray response);
    void receiveFiscalState(int error, QByteArray response);
    void receiveNotification(int error, QByteArray response);
    void receiveNotificationState(int error, QByteArray response);
    void receiveInfo(int error, QByteArray response);
    void receiveState(int error, QByteArray response);
    void startImport();
    void stopProcessing();
    void updateNotificationState();

private:
    void log(const QString& message);
    // Ends the chain: the message (when not empty) goes to the log, the controls unlock.
    void finish(const QString& message);
    void lockControls(bool importRun);
    bool readyToRun();
    // The reply as JSON; false with the error message in *message otherwise.
    static bool acceptReply(int error, const QByteArray& response, Json* reply, QString* message);
    // The same, ending the chain on a failure; at a stop point a pressed Stop ends it first.
    bool takeReply(int error, const QByteArray& response, Json* reply, bool stopPoint);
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
    // Ends the confirmation phase: the archive of what was confirmed, then the refresh of the
    // counters. endMessage is logged once the archive is written, or ends the chain when no
    // archive was due.
    void closeConfirmation(const QString& endMessage);
    void writeBack();

    DeviceRecord device;
    ImportInterface* deviceInterface;
    NotificationTempFile tempFile;
    QString runFolder;
    QByteArray notificationData;
    QList<int> downloadedNumbers;
    QList<uint> confirmedNumbers;
    QString regNumber;
    bool running = false;
    bool updateOnly = false;
    int position = 0;
    int confirmedCount = 0;
    // The record being confirmed: its length, and the file's size before it was appended.
    int pendingLength = 0;
    qint64 sizeBeforeRecord = 0;
    qint8 kktFfdVersion = 0;
    int stopRequested = 0;
};
