#pragma once

#include "archive/fiscalarchive.h"
#include "importsession.h"

#include <QByteArray>

class QTimer;

// Copies a range of fiscal documents of one registered device out of its fiscal drive into
// archives: firmware gate, drive state, registration data, a search for the first document
// the drive still delivers, then one download per document. A failed download is asked for
// again a few times, each time after the documents kept so far went into an archive of their
// own. A refresh reads the drive's state only.
class DocumentImport : public ImportSession
{
    Q_OBJECT

public:
    // A failed download is asked for again this many times, this long apart.
    static int retryLimit;
    static int retryDelayMs;

    explicit DocumentImport(const QByteArray& serial, QObject* parent = nullptr);
    ~DocumentImport() override;

    // Where a new run starts: the document after the last imported one; for a drive never
    // imported from, 1, or 0 while the drive is not known to hold any document.
    uint nextDocument() const;
    // True when start() takes the range (first to last, 0 for an end not given); otherwise
    // start() ends at once with the reason.
    bool acceptsRange(uint first, uint last) const;

    // Reads the drive's state; an end of the range of 0 (none given) or past the drive's last
    // document becomes that document (rangeEndChanged).
    void refresh(uint last);
    // Imports first to last into outputFolder, keeping only documents with marking codes when
    // onlyMarked. An end of 0 (none given) is the drive's last document, and so is an end
    // that a run read from the drive before when first is the document after the last
    // imported one: whether anything is new is known only once the drive was asked. The
    // hidden temporary files of archives that nobody writes any more go first. The range is
    // taken as typed by hand.
    void start(const QString& outputFolder, uint first, uint last, bool onlyMarked);
    // The same from the document offered (nextDocument()), the first field as the window
    // showed it. It follows the registry as the file holds it now, since another instance
    // may have imported meanwhile; and the download then starts after what archives of the
    // drive in outputFolder provably hold from the first document found on (a run that went
    // away before the registry noted its archive), the last of them becoming the last
    // imported document.
    void startOffered(const QString& outputFolder, uint last, bool onlyMarked);
    void requestStop() override;

signals:
    // deviceRecord() holds the drive's serial and last document as the drive reported them.
    void driveStateRead();
    void rangeEndChanged(uint last);
    // The last imported document moved: the next run starts at first.
    void nextStartChanged(uint first);
    void downloadStarted(uint first, uint last);
    void documentRead();

private slots:
    void receiveInfo(int error, QByteArray response);
    void receiveFiscalState(int error, QByteArray response);
    void receiveRegistration(int error, QByteArray response);
    void foundDocument(int error, QByteArray response);
    void receiveDocument(int error, QByteArray response);
    void continueImport();

private:
    enum Range { RangeOk, UpToTheDrive, RangeInverted };
    Range checkRange(uint first, uint last) const;
    void startRun(const QString& outputFolder, uint first, uint last, bool onlyMarked, bool offered);
    void registrationStep();
    void searchStep();
    // The search found its document: the download starts there, or after what archives hold.
    void beginDownload(int error, const QByteArray& response);
    void importNextDocument(bool repeat);
    void endOfRun();
    void downloadFailed(const QString& message);
    // Writes what the current archive holds and moves the last imported document on to the
    // last one read. False when the run ended on a failure.
    bool writeArchive();
    // False when the run ended because the registry could not be saved.
    bool advanceTo(uint lastImported);

    QTimer* retryTimer;
    FiscalArchive archive;
    QByteArray regBlock;
    bool updateOnly = false;
    bool onlyMarked = false;
    bool rangeOffered = false;
    quint8 regCount = 0;
    uint rangeFirst = 0;
    uint rangeLast = 0;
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
