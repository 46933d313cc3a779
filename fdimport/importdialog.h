#pragma once

#include "devicerecord.h"
#include "fiscalarchive.h"

#include <QByteArray>
#include <QDialog>

class ImportInterface;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class StatWidget;

// Copies a range of fiscal documents of one registered device out of its fiscal drive into
// an archive: firmware gate, drive state, registration data, a search for the first
// document the drive still delivers, then one download per document. One request is in
// flight at a time, each started by the answer to the one before; the controls stay locked
// until the chain has ended.
class ImportDialog : public QDialog
{
    Q_OBJECT

public:
    // A failed download is asked for again this many times, this long apart.
    static int retryLimit;
    static int retryDelayMs;

    ImportDialog(const QByteArray& serial, QWidget* parent = nullptr);
    ~ImportDialog() override;

    const DeviceRecord& deviceRecord() const { return device; }
    bool isRunning() const { return running; }

    QLineEdit* outputEdit;
    QPushButton* browseButton;
    QLabel* serialValue;
    QLabel* fdNumberValue;
    QLabel* lastDocumentValue;
    QPushButton* updateButton;
    QLineEdit* firstEdit;
    QLineEdit* lastEdit;
    QCheckBox* onlyMarkedBox;
    QPushButton* startButton;
    QPushButton* stopButton;
    StatWidget* statWidget;
    QPlainTextEdit* logView;

public slots:
    void browseOutputFolder();
    void startImport();
    void stopImport();
    void updateFiscalState();
    void receiveInfo(int error, QByteArray response);
    void receiveFiscalState(int error, QByteArray response);
    void receiveDocument(int error, QByteArray response);
    void receiveRegistration(int error, QByteArray response);
    void foundDocument(int error, QByteArray response);
    void continueImport();

private:
    void log(const QString& message);
    void finish(const QString& message);
    void lockControls(bool importRun);
    // The reply as JSON, or the run ended with its error and false.
    bool acceptReply(int error, const QByteArray& response, Json* reply);
    // Ends the run with "Прерывание" when Stop was pressed.
    bool stopSeen();
    void registrationStep();
    void searchStep();
    void keepDocument(const QByteArray& response);
    void importNextDocument(bool repeat);
    void endOfRun();
    void downloadFailed(const QString& message);
    // Writes what the current archive holds. False when the run ended on a failure.
    bool writeArchive();
    uint editValue(QLineEdit* edit) const;

    DeviceRecord device;
    ImportInterface* deviceInterface;
    QTimer* retryTimer;
    QString runFolder;
    FiscalArchive archive;
    QByteArray regBlock;
    bool running = false;
    bool updateOnly = false;
    bool onlyMarked = false;
    int stopRequested = 0;
    quint8 regCount = 0;
    uint currentDocument = 0;
    uint searchLow = 0;
    uint searchHigh = 0;
    uint searchProbe = 0;
    int searchSteps = 0;
    // The range of the archive being built: its first document, and the last one read.
    uint archiveFirst = 0;
    uint lastRead = 0;
    bool archiveRead = false;
    int retries = 0;
};
