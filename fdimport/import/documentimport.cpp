/*
 * Drives one import run as a chain of device replies: version info, drive state, registration
 * data, a search for the first document that exists, then one document after another. Each reply
 * slot checks that the run is still going and starts the next query. Documents read collect in a
 * FiscalArchive. The archive is written and the last imported number saved through advanceTo at
 * the end of the run and after a failed download, before any retry. A refresh run only reads the
 * drive state and adjusts the range end.
 */
#include "documentimport.h"

#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/wholefile.h"
#include "firmwaregates.h"
#include "importinterface.h"
#include "net/netquery.h"
#include "replyfields.h"

#include <QTimer>

namespace {

// A search over 32-bit numbers ends long before this many probes.
constexpr int MaxSearchSteps = 80;

} // namespace

// The retries allowed for one document and the wait before each; these are statics, shared by
// every instance.
int DocumentImport::retryLimit = 3;
int DocumentImport::retryDelayMs = 3000;

DocumentImport::DocumentImport(const QByteArray& serial, QObject* parent)
    : ImportSession(serial, parent), retryTimer(new QTimer(this))
{
    ImportInterface* link = deviceInterface();
    connect(link, &ImportInterface::receiveInfo, this, &DocumentImport::receiveInfo);
    connect(link, &ImportInterface::receiveFiscalState, this, &DocumentImport::receiveFiscalState);
    connect(link, &ImportInterface::receiveDocument, this, &DocumentImport::receiveDocument);
    connect(link, &ImportInterface::receiveRegistration, this, &DocumentImport::receiveRegistration);
    connect(link, &ImportInterface::foundDocument, this, &DocumentImport::foundDocument);
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &DocumentImport::continueImport);
    // What is offered follows what other instances imported since the registry was read.
    reloadRecord();
}

DocumentImport::~DocumentImport() = default;

uint DocumentImport::nextDocument() const
{
    // Example: lastImported 41 offers 42. With nothing imported it offers 1, or 0 while the drive
    // holds no documents.
    if (device.lastImported > 0)
        return device.lastImported + 1;
    return qMin(1u, device.lastDocument);
}

DocumentImport::Range DocumentImport::checkRange(uint first, uint last) const
{
    if (last == 0)
        return UpToTheDrive;
    if (last >= first)
        return RangeOk;
    // From the document after the last imported one to the drive's last as an earlier run
    // read it: the drive may hold new documents since.
    if (last == device.lastDocument && first == nextDocument())
        return UpToTheDrive;
    return RangeInverted;
}

bool DocumentImport::acceptsRange(uint first, uint last) const
{
    return checkRange(first, last) != RangeInverted;
}

void DocumentImport::refresh(uint last)
{
    if (isRunning())
        return;
    begin(QString(), Run::Refresh);
    // updateOnly makes receiveFiscalState stop once it has adjusted the range end.
    updateOnly = true;
    rangeLast = last;
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface()->queryFiscalState();
}

void DocumentImport::start(const QString& outputFolder, uint first, uint last, bool marked)
{
    startRun(outputFolder, first, last, marked, false);
}

void DocumentImport::startOffered(const QString& outputFolder, uint last, bool marked)
{
    startRun(outputFolder, nextDocument(), last, marked, true);
}

void DocumentImport::startRun(const QString& outputFolder, uint first, uint last, bool marked, bool offered)
{
    if (isRunning())
        return;
    switch (checkRange(first, last)) {
    case RangeOk:
        break;
    case UpToTheDrive:
        // A last of 0 lets receiveFiscalState set the end to the drive's last document.
        last = 0;
        break;
    case RangeInverted:
        fail(QStringLiteral("Начало интервала должно быть меньше или равно концу интервала"));
        return;
    }
    begin(outputFolder, Run::Import);
    // A run that went away while it wrote an archive here (a kill, a crash, a power cut) left
    // its hidden temporary file, which nobody holds any more: a run at work holds its own.
    removeUnheldFiles(folder, WholeFile::temporaryNames(FiscalArchive::fileNames()));
    reloadRecord();
    // An offered run always starts after the last imported document as just reloaded, and the view
    // is told when that start moved.
    if (offered && first != nextDocument()) {
        first = nextDocument();
        emit nextStartChanged(first);
    }
    rangeOffered = offered;
    updateOnly = false;
    onlyMarked = marked;
    rangeFirst = first;
    rangeLast = last;
    // retries counts the attempts at the current document; each successful read also resets it.
    retries = 0;
    log(QStringLiteral("Запрос версии ККТ"));
    deviceInterface()->queryInfo();
}

void DocumentImport::requestStop()
{
    ImportSession::requestStop();
    if (stopRequested() && retryTimer->isActive()) {
        // Waiting to ask again: nothing is in flight, the run ends now.
        retryTimer->stop();
        stopSeen();
    }
}

void DocumentImport::receiveInfo(int error, QByteArray response)
{
    // takeInfo decides whether the run goes on; on false no further query is made here.
    if (!isRunning() || !takeInfo(error, response, supportsDocumentImport))
        return;
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface()->queryFiscalState();
}

void DocumentImport::receiveFiscalState(int error, QByteArray response)
{
    Json reply;
    if (!isRunning() || !takeDriveState(error, response, &reply))
        return;
    device.lastDocument = quint32(replyfields::number(reply, tags::FdLastDoc));
    regCount = quint8(replyfields::number(reply, tags::FdRegCount));
    emit driveStateRead();

    if (updateOnly) {
        // The range end only moves down to the drive's last document, and an end of 0 is replaced
        // by it; the same rule holds for an import run below.
        if (rangeLast == 0 || device.lastDocument < rangeLast) {
            rangeLast = device.lastDocument;
            emit rangeEndChanged(rangeLast);
        }
        finish(QStringLiteral("Информация о состоянии ФН обновлена"));
        return;
    }
    if (rangeLast == 0 || device.lastDocument < rangeLast) {
        rangeLast = device.lastDocument;
        emit rangeEndChanged(rangeLast);
    }
    registrationStep();
}

void DocumentImport::registrationStep()
{
    if (stopSeen())
        return;
    log(QStringLiteral("Импорт регистрационных данных"));
    deviceInterface()->importRegistration(regCount);
}

void DocumentImport::receiveRegistration(int error, QByteArray response)
{
    if (!isRunning() || stopSeen())
        return;
    Json reply;
    if (!takeReply(error, response, &reply))
        return;
    QByteArray bytes;
    if (!replyfields::data(reply, &bytes)) {
        fail(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    // An empty block means the registration data exceeds 65535 bytes.
    regBlock = FiscalArchive::registrationBlock(regCount, bytes);
    if (regBlock.isEmpty()) {
        fail(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    archive.start(regBlock);
    // archiveRead stays false until a document is read, so writeArchive has nothing to do before
    // then.
    archiveRead = false;
    searchStep();
}

void DocumentImport::searchStep()
{
    if (stopSeen())
        return;
    log(QStringLiteral("Поиск первого документа для импорта"));
    // The search window is the requested range clipped to start at 1 and to end at the drive's
    // last document; an empty window ends the run.
    searchLow = qMax(rangeFirst, 1u);
    searchHigh = qMin(rangeLast, device.lastDocument);
    searchProbe = searchLow;
    searchSteps = 0;
    if (searchLow > searchHigh) {
        finish(QStringLiteral("Нет документов для импорта"));
        return;
    }
    // The first probe is the range start itself. Only when it is missing does the search halve
    // towards the end, looking for the lowest document the drive still holds.
    deviceInterface()->findDocument(searchProbe);
}

void DocumentImport::foundDocument(int error, QByteArray response)
{
    if (!isRunning() || stopSeen())
        return;
    if (error != NetQuery::Done && error != NetQuery::NoData) {
        fail(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return;
    }
    const QString guess = QStringLiteral("GUESS: %1..%2..%3").arg(searchLow).arg(searchProbe).arg(searchHigh);
    if (error == NetQuery::NoData) {
        // A miss at the upper bound means nothing in the range exists. Otherwise the lower bound
        // moves up to the probe, and the next probe is the midpoint, computed in 64 bits so that
        // two large numbers do not wrap.
        if (searchProbe == searchHigh || ++searchSteps > MaxSearchSteps) {
            finish(QStringLiteral("Нет документов для импорта"));
            return;
        }
        if (searchLow + 1 == searchHigh)
            searchLow = searchHigh;
        else
            searchLow = searchProbe;
        // Example: low 1, high 9 and probe 1 missing give probe 5; if 5 is missing too, low
        // becomes 5 and the probe 7.
        searchProbe = uint((quint64(searchHigh) + searchLow) / 2);
        VLOG_DEBUG(guess + QStringLiteral(" GUESS NOT FOUND: %1").arg(searchProbe));
        deviceInterface()->findDocument(searchProbe);
        return;
    }
    // After the first probe, low is always a missing number, so a find at low + 1 is the first
    // document. A find at the initial low is taken as well.
    if (searchProbe == searchLow || searchProbe == searchLow + 1) {
        VLOG_DEBUG(guess + QStringLiteral(" GUESS FOUND: %1").arg(searchProbe));
        beginDownload(error, response);
        return;
    }
    if (++searchSteps > MaxSearchSteps) {
        finish(QStringLiteral("Нет документов для импорта"));
        return;
    }
    // Example: low 5 missing and probe 7 found give high 7 and probe 6; a find at 6 is low + 1 and
    // starts the download.
    searchHigh = searchProbe;
    searchProbe = uint((quint64(searchProbe) + searchLow) / 2);
    VLOG_DEBUG(guess + QStringLiteral(" GUESS FOUND: %1").arg(searchProbe));
    deviceInterface()->findDocument(searchProbe);
}

void DocumentImport::beginDownload(int error, const QByteArray& response)
{
    searchHigh = qMin(rangeLast, device.lastDocument);
    quint64 next = searchProbe;
    // A run that went away after its archive was written and before the registry noted it
    // left the archive here: what it holds is not archived a second time.
    while (rangeOffered && next <= searchHigh) {
        const FiscalArchive::Held held =
            FiscalArchive::holding(folder, device.fdNumber, regBlock, uint(next), device.lastDocument, onlyMarked);
        if (held.path.isEmpty())
            break;
        log(QStringLiteral("ФД с %1 по %2 уже в файле %3").arg(held.first).arg(held.last).arg(held.path));
        // Each archive found moves next past its range, and the loop goes on until no archive
        // holds next; only offered runs look.
        next = quint64(held.last) + 1;
    }
    if (next == searchProbe) {
        currentDocument = searchProbe;
        archiveFirst = searchProbe;
        log(QStringLiteral("Импорт фискальных документов"));
        emit downloadStarted(searchProbe, searchHigh);
        // The search's own reply is the first document's, so no second request is made for it.
        receiveDocument(error, response);
        return;
    }
    // Documents skipped that way count as imported and are saved before reading goes on.
    if (next - 1 > device.lastImported && !advanceTo(uint(next - 1)))
        return;
    if (next > searchHigh) {
        finish(QStringLiteral("Нет документов для импорта"));
        return;
    }
    currentDocument = uint(next);
    archiveFirst = currentDocument;
    log(QStringLiteral("Импорт фискальных документов"));
    emit downloadStarted(currentDocument, searchHigh);
    deviceInterface()->importDocument(currentDocument);
}

void DocumentImport::receiveDocument(int error, QByteArray response)
{
    if (!isRunning())
        return;
    if (error != NetQuery::Done) {
        downloadFailed(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return;
    }
    QByteArray document;
    if (!replyfields::data(replyfields::parse(response), &document)) {
        downloadFailed(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    // With the marking filter, a document without marking codes is read but not archived; it still
    // counts as read.
    if (!onlyMarked || FiscalArchive::hasMarkingCodes(document))
        archive.append(document);
    lastRead = currentDocument;
    archiveRead = true;
    retries = 0;
    emit documentRead();
    importNextDocument(false);
}

void DocumentImport::importNextDocument(bool repeat)
{
    if (stopRequested()) {
        mark(Stopped);
        log(QStringLiteral("Прерывание"));
        endOfRun();
        return;
    }
    if (repeat) {
        deviceInterface()->importDocument(currentDocument);
        return;
    }
    // searchHigh now holds the run's end: the range end clipped to the drive's last document.
    if (currentDocument >= searchHigh) {
        endOfRun();
        return;
    }
    ++currentDocument;
    deviceInterface()->importDocument(currentDocument);
}

void DocumentImport::endOfRun()
{
    // With nothing archived, writeArchive only records the filtered documents as imported.
    if (!archive.hasDocuments()) {
        if (writeArchive())
            finish(QStringLiteral("Нет документов для записи"));
        return;
    }
    log(QStringLiteral("Подготовлено для записи %1 документов").arg(archive.documentCount()));
    if (writeArchive())
        finish(QStringLiteral("Импорт завершен"));
}

void DocumentImport::downloadFailed(const QString& message)
{
    log(message);
    if (stopRequested()) {
        mark(Stopped);
        log(QStringLiteral("Прерывание"));
        endOfRun();
        return;
    }
    // What was read before the failure is written first, so the retry starts a new archive at the
    // failed document.
    if (!writeArchive())
        return;
    if (retries >= retryLimit) {
        fail(QStringLiteral("ФД %1 не загружен").arg(currentDocument));
        return;
    }
    ++retries;
    log(QStringLiteral("Повторный запрос ФД %1").arg(currentDocument));
    // continueImport runs when the timer fires, unless requestStop stops the timer first.
    retryTimer->start(retryDelayMs);
}

void DocumentImport::continueImport()
{
    if (!isRunning())
        return;
    if (regBlock.isEmpty()) {
        fail(QStringLiteral("Регистрационные данные не загружены"));
        return;
    }
    // A fresh archive begins with the registration block and starts at the failed document;
    // importNextDocument(true) asks for it again.
    archive.start(regBlock);
    archiveRead = false;
    archiveFirst = currentDocument;
    importNextDocument(true);
}

bool DocumentImport::writeArchive()
{
    if (!archiveRead)
        return true;
    if (!archive.hasDocuments()) {
        // Every document read was left out by the marking filter: they count as imported,
        // so that the next run does not read them again.
        if (!advanceTo(lastRead))
            return false;
        archiveRead = false;
        // The next archive's range starts after the last document read.
        archiveFirst = lastRead + 1;
        return true;
    }
    // The file is named by the range read, archiveFirst to lastRead, even when filtered documents
    // leave gaps inside it.
    const ArchiveResult result = archive.write(folder, device.fdNumber, archiveFirst, lastRead);
    if (result.status != ArchiveResult::Written) {
        fail(result.message);
        return false;
    }
    log(QStringLiteral("Сформирован файл %1").arg(result.path));
    if (!advanceTo(lastRead))
        return false;
    // The archive is reset only after the registry is saved; if the save fails, advanceTo has
    // already ended the run and the written file stays.
    archive.start(regBlock);
    archiveRead = false;
    archiveFirst = lastRead + 1;
    return true;
}

bool DocumentImport::advanceTo(uint lastImported)
{
    device.lastImported = lastImported;
    // The view is told the new start before the save, so it is told even when the save fails.
    emit nextStartChanged(lastImported + 1);
    QString error;
    if (writeBack(&error))
        return true;
    // The next run would read the same documents into a second archive: the user has to know.
    fail(QStringLiteral("%1. Номер последнего импортированного ФД (%2) не сохранен").arg(error).arg(lastImported));
    return false;
}
