/*
 * Runs one import as a chain of replies. Start asks for firmware info, then the drive state, then
 * the registration block, then searches for the first deliverable document and downloads each one
 * after it; each answer issues the next request. The drive-state answer also fills the labels and
 * clamps the range, and Update stops the chain there. Documents collect in archive, which begins
 * with the registration block. writeArchive saves it as a file and starts a new one, both at the
 * end of a run and before each retry, so what was read is on disk before a retry. running makes
 * the receiving slots ignore replies after finish, and stopRequested is acted on only at the next
 * reply.
 */
#include "importdialog.h"

#include "devicedatabase.h"
#include "firmwaregates.h"
#include "importchecks.h"
#include "importinterface.h"
#include "logging.h"
#include "netquery.h"
#include "outputfolder.h"
#include "replyfields.h"
#include "statwidget.h"
#include "tags.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Settings key through which outputfolder loads and saves the chosen output folder.
const QString OutputKey = QStringLiteral("path/output");
// A search over 32-bit numbers ends long before this many probes.
constexpr int MaxSearchSteps = 80;

} // namespace

// Static, so every dialog shares these values.
int ImportDialog::retryLimit = 3;
int ImportDialog::retryDelayMs = 3000;

ImportDialog::ImportDialog(const QByteArray& serial, QWidget* parent)
    : QDialog(parent),
      outputEdit(new QLineEdit(this)),
      browseButton(new QPushButton(QStringLiteral("Выбрать"), this)),
      serialValue(new QLabel(this)),
      fdNumberValue(new QLabel(this)),
      lastDocumentValue(new QLabel(this)),
      updateButton(new QPushButton(QStringLiteral("Обновить"), this)),
      firstEdit(new QLineEdit(this)),
      lastEdit(new QLineEdit(this)),
      onlyMarkedBox(new QCheckBox(QStringLiteral("Только с маркировкой"), this)),
      startButton(new QPushButton(QStringLiteral("Старт"), this)),
      stopButton(new QPushButton(QStringLiteral("Стоп"), this)),
      statWidget(new StatWidget(this)),
      logView(new QPlainTextEdit(this)),
      retryTimer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Импорт документов ФН"));
    // The serials come from the device and the registry file: shown as text, never as markup.
    serialValue->setTextFormat(Qt::PlainText);
    fdNumberValue->setTextFormat(Qt::PlainText);
    resize(600, 200);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Путь для выгрузки:"), this));
    folderRow->addWidget(outputEdit, 1);
    folderRow->addWidget(browseButton);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Зав.номер ККТ:"), serialValue);
    form->addRow(QStringLiteral("Зав.номер ФН:"), fdNumberValue);
    form->addRow(QStringLiteral("Последний ФД:"), lastDocumentValue);

    auto* updateRow = new QHBoxLayout;
    updateRow->addWidget(updateButton);
    updateRow->addStretch(1);

    // The cap keeps typed numbers within int; empty text passes and editValue reads it as 0.
    for (QLineEdit* edit : {firstEdit, lastEdit})
        edit->setValidator(new QIntValidator(0, 2147483647, edit));
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(new QLabel(QStringLiteral("Начальный ФД:"), this));
    rangeRow->addWidget(firstEdit);
    rangeRow->addWidget(new QLabel(QStringLiteral("Конечный ФД:"), this));
    rangeRow->addWidget(lastEdit);
    rangeRow->addStretch(1);

    auto* runRow = new QHBoxLayout;
    runRow->addWidget(startButton);
    runRow->addWidget(stopButton);
    runRow->addStretch(1);
    stopButton->hide();

    logView->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addLayout(form);
    layout->addLayout(updateRow);
    layout->addLayout(rangeRow);
    layout->addWidget(onlyMarkedBox);
    layout->addLayout(runRow);
    layout->addWidget(statWidget);
    layout->addWidget(logView);

    outputEdit->setText(outputfolder::load(OutputKey));

    DeviceDatabase* db = DeviceDatabase::instance();
    const int index = db->indexOfSerial(serial);
    // A serial missing from the database leaves device with its default values, and the labels and
    // interface are built from those.
    if (index >= 0)
        device = db->devices().at(index);
    serialValue->setText(replyfields::latin1Text(device.serial));
    fdNumberValue->setText(replyfields::latin1Text(device.fdNumber));
    // Suggests continuing after the last imported document, capped at the drive's last one:
    // lastImported 40 and lastDocument 55 give 41, while lastImported 55 gives 55.
    firstEdit->setText(QString::number(qMin(device.lastImported + 1, device.lastDocument)));

    deviceInterface = new ImportInterface(device.ipAddress, device.serial, this);
    connect(deviceInterface, &ImportInterface::receiveInfo, this, &ImportDialog::receiveInfo);
    connect(deviceInterface, &ImportInterface::receiveFiscalState, this, &ImportDialog::receiveFiscalState);
    connect(deviceInterface, &ImportInterface::receiveDocument, this, &ImportDialog::receiveDocument);
    connect(deviceInterface, &ImportInterface::receiveRegistration, this, &ImportDialog::receiveRegistration);
    connect(deviceInterface, &ImportInterface::foundDocument, this, &ImportDialog::foundDocument);

    connect(browseButton, &QPushButton::clicked, this, &ImportDialog::browseOutputFolder);
    connect(updateButton, &QPushButton::clicked, this, &ImportDialog::updateFiscalState);
    connect(startButton, &QPushButton::clicked, this, &ImportDialog::startImport);
    connect(stopButton, &QPushButton::clicked, this, &ImportDialog::stopImport);

    // Single-shot, so each failed download schedules one continueImport.
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, &ImportDialog::continueImport);
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::log(const QString& message)
{
    logView->appendPlainText(message);
}

void ImportDialog::finish(const QString& message)
{
    log(message);
    retryTimer->stop();
    running = false;
    // Every ending passes here: the controls come back, Stop hides and the stop flag clears,
    // whatever the outcome.
    for (QWidget* w : std::initializer_list<QWidget*>{startButton, updateButton, firstEdit, lastEdit, onlyMarkedBox,
                                                     outputEdit, browseButton})
        w->setEnabled(true);
    stopButton->hide();
    stopRequested = 0;
}

void ImportDialog::lockControls(bool importRun)
{
    running = true;
    for (QWidget* w : std::initializer_list<QWidget*>{startButton, updateButton, firstEdit, lastEdit, onlyMarkedBox,
                                                     outputEdit, browseButton})
        w->setEnabled(false);
    // Only an import run shows Stop; a state update cannot be interrupted.
    stopButton->setVisible(importRun);
}

uint ImportDialog::editValue(QLineEdit* edit) const
{
    // Empty or unparsable text reads as 0.
    return edit->text().toUInt();
}

void ImportDialog::browseOutputFolder()
{
    outputfolder::choose(this, outputEdit, OutputKey);
}

void ImportDialog::updateFiscalState()
{
    if (running || !outputfolder::check(this, outputEdit->text()))
        return;
    lockControls(false);
    // updateOnly makes receiveFiscalState end the chain after refreshing the labels and the end
    // field.
    updateOnly = true;
    stopRequested = 0;
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface->queryFiscalState();
}

void ImportDialog::startImport()
{
    if (running)
        return;
    // This is checked before anything is locked, so first 10 and last 5 refuse the run at once.
    if (editValue(lastEdit) < editValue(firstEdit)) {
        finish(QStringLiteral("Начало интервала должно быть меньше или равно концу интервала"));
        return;
    }
    if (!outputfolder::check(this, outputEdit->text()))
        return;
    // writeArchive writes into this snapshot of the folder for the whole run.
    runFolder = outputEdit->text();
    lockControls(true);
    updateOnly = false;
    stopRequested = 0;
    onlyMarked = onlyMarkedBox->isChecked();
    retries = 0;
    log(QStringLiteral("Запрос версии ККТ"));
    deviceInterface->queryInfo();
}

void ImportDialog::stopImport()
{
    if (!running)
        return;
    // With a request in flight, the flag is acted on when its reply arrives: stopSeen,
    // importNextDocument and downloadFailed read it.
    stopRequested = 1;
    if (retryTimer->isActive()) {
        // Waiting to ask again: nothing is in flight, the run ends now.
        retryTimer->stop();
        finish(QStringLiteral("Прерывание"));
    }
}

bool ImportDialog::acceptReply(int error, const QByteArray& response, Json* reply)
{
    if (error != 0) {
        finish(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return false;
    }
    *reply = replyfields::parse(response);
    if (reply->is_null()) {
        finish(QStringLiteral("Ошибка формата ответа"));
        return false;
    }
    return true;
}

bool ImportDialog::stopSeen()
{
    if (stopRequested != 1)
        return false;
    finish(QStringLiteral("Прерывание"));
    return true;
}

void ImportDialog::receiveInfo(int error, QByteArray response)
{
    if (!running)
        return;
    Json reply;
    if (!acceptReply(error, response, &reply))
        return;
    // A non-empty text ends the run with it. Stop is not checked here; receiveFiscalState sees it
    // next.
    const QString refusal = firmwareRefusal(reply, supportsDocumentImport);
    if (!refusal.isEmpty()) {
        finish(refusal);
        return;
    }
    log(QStringLiteral("Запрос состояния ФН"));
    deviceInterface->queryFiscalState();
}

void ImportDialog::receiveFiscalState(int error, QByteArray response)
{
    if (!running || stopSeen())
        return;
    Json reply;
    if (!acceptReply(error, response, &reply))
        return;
    // device is handed to adoptDriveSerial, and its fdNumber is shown again below; a non-empty
    // text ends the run.
    const QString refusal = adoptDriveSerial(device, reply);
    if (!refusal.isEmpty()) {
        finish(refusal);
        return;
    }
    // Reply numbers are cut to the widths of the fields, quint32 and quint8.
    device.lastDocument = quint32(replyfields::number(reply, tags::FdLastDoc));
    regCount = quint8(replyfields::number(reply, tags::FdRegCount));
    fdNumberValue->setText(replyfields::latin1Text(device.fdNumber));
    lastDocumentValue->setText(QString::number(device.lastDocument));

    const uint last = editValue(lastEdit);
    if (updateOnly) {
        // An empty end (0) is filled with the drive's last document, and a larger end is lowered:
        // end 100 with lastDocument 80 becomes 80, while end 50 stays.
        if (last == 0 || device.lastDocument < last)
            lastEdit->setText(QString::number(device.lastDocument));
        finish(QStringLiteral("Информация о состоянии ФН обновлена"));
        return;
    }
    // An import only lowers the end. An end of 0 is possible only with a start of 0, and
    // searchStep then finds no documents.
    if (device.lastDocument < last)
        lastEdit->setText(QString::number(device.lastDocument));
    registrationStep();
}

void ImportDialog::registrationStep()
{
    if (stopSeen())
        return;
    log(QStringLiteral("Импорт регистрационных данных"));
    deviceInterface->importRegistration(regCount);
}

void ImportDialog::receiveRegistration(int error, QByteArray response)
{
    if (!running || stopSeen())
        return;
    Json reply;
    if (!acceptReply(error, response, &reply))
        return;
    QByteArray bytes;
    if (!replyfields::data(reply, &bytes)) {
        finish(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    // An empty result is treated as an unreadable reply.
    regBlock = FiscalArchive::registrationBlock(regCount, bytes);
    if (regBlock.isEmpty()) {
        finish(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    // Every archive begins with this block; continueImport and writeArchive restart from the same
    // one.
    archive.start(regBlock);
    archiveRead = false;
    searchStep();
}

void ImportDialog::searchStep()
{
    if (stopSeen())
        return;
    log(QStringLiteral("Поиск первого документа для импорта"));
    // The search range is the wanted range cut to the drive: first 0, last 500 and lastDocument
    // 300 give 1..300, probed first at 1.
    searchLow = qMax(editValue(firstEdit), 1u);
    searchHigh = qMin(editValue(lastEdit), device.lastDocument);
    searchProbe = searchLow;
    searchSteps = 0;
    if (searchLow > searchHigh) {
        finish(QStringLiteral("Нет документов для импорта"));
        return;
    }
    deviceInterface->findDocument(searchProbe);
}

void ImportDialog::foundDocument(int error, QByteArray response)
{
    if (!running || stopSeen())
        return;
    // NoData means the probed number is not delivered; any other error ends the run.
    if (error != 0 && error != NetQuery::NoData) {
        finish(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return;
    }
    // Built before the bounds move, so the debug line shows the probe just answered.
    const QString guess = QStringLiteral("GUESS: %1..%2..%3").arg(searchLow).arg(searchProbe).arg(searchHigh);
    if (error == NetQuery::NoData) {
        // The search relies on the delivered documents forming one run up to searchHigh. Each
        // NoData moves low up to the probe, and a NoData at searchHigh itself means none are left.
        if (searchProbe == searchHigh || ++searchSteps > MaxSearchSteps) {
            finish(QStringLiteral("Нет документов для импорта"));
            return;
        }
        // With adjacent bounds the midpoint would stay at low, so low jumps to high: low 10, high
        // 11 and probe 10 not found give probe 11.
        if (searchLow + 1 == searchHigh)
            searchLow = searchHigh;
        else
            searchLow = searchProbe;
        // The sum is taken in 64 bits so bounds near the top of uint don't wrap.
        searchProbe = uint((quint64(searchHigh) + searchLow) / 2);
        VLOG_DEBUG(guess + QStringLiteral(" GUESS NOT FOUND: %1").arg(searchProbe));
        deviceInterface->findDocument(searchProbe);
        return;
    }
    // A find at low, or one above a low that was refused, is the first delivered document.
    if (searchProbe == searchLow || searchProbe == searchLow + 1) {
        VLOG_DEBUG(guess + QStringLiteral(" GUESS FOUND: %1").arg(searchProbe));
        currentDocument = searchProbe;
        // The search narrowed searchHigh; it is reset to the range end, where importNextDocument
        // stops.
        searchHigh = qMin(editValue(lastEdit), device.lastDocument);
        archiveFirst = searchProbe;
        log(QStringLiteral("Импорт фискальных документов"));
        statWidget->setRange(searchProbe, searchHigh);
        statWidget->start();
        // The find reply is handled as the first document's download, so that document is not
        // requested again.
        receiveDocument(error, response);
        return;
    }
    if (++searchSteps > MaxSearchSteps) {
        finish(QStringLiteral("Нет документов для импорта"));
        return;
    }
    // Found above low means the first delivered document is at or below the probe, so high drops
    // to it. From 1..300 with 1 refused and 150 found, the next probe is 75.
    searchHigh = searchProbe;
    searchProbe = uint((quint64(searchProbe) + searchLow) / 2);
    VLOG_DEBUG(guess + QStringLiteral(" GUESS FOUND: %1").arg(searchProbe));
    deviceInterface->findDocument(searchProbe);
}

void ImportDialog::receiveDocument(int error, QByteArray response)
{
    if (!running)
        return;
    if (error != 0) {
        downloadFailed(QStringLiteral("Ошибка: %1").arg(NetQuery::errorText(error)));
        return;
    }
    QByteArray document;
    if (!replyfields::data(replyfields::parse(response), &document)) {
        downloadFailed(QStringLiteral("Ошибка формата ответа"));
        return;
    }
    // Documents filtered out by onlyMarked still advance lastRead, so the file's range covers
    // them.
    if (!onlyMarked || FiscalArchive::hasMarkingCodes(document))
        archive.append(document);
    lastRead = currentDocument;
    archiveRead = true;
    // A success resets the retry count, so the limit applies to each document on its own.
    retries = 0;
    statWidget->nextDocument();
    importNextDocument(false);
}

void ImportDialog::importNextDocument(bool repeat)
{
    // A stop still writes what was read.
    if (stopRequested == 1) {
        log(QStringLiteral("Прерывание"));
        endOfRun();
        return;
    }
    if (repeat) {
        // repeat asks again, after continueImport, for the same document that failed.
        deviceInterface->importDocument(currentDocument);
        return;
    }
    if (currentDocument >= searchHigh) {
        endOfRun();
        return;
    }
    ++currentDocument;
    deviceInterface->importDocument(currentDocument);
}

void ImportDialog::endOfRun()
{
    // If nothing was appended, for example because every document was filtered out by onlyMarked,
    // no file is written.
    if (!archive.hasDocuments()) {
        finish(QStringLiteral("Нет документов для записи"));
        return;
    }
    log(QStringLiteral("Подготовлено для записи %1 документов").arg(archive.documentCount()));
    if (writeArchive())
        finish(QStringLiteral("Импорт завершен"));
}

void ImportDialog::downloadFailed(const QString& message)
{
    log(message);
    if (stopRequested == 1) {
        log(QStringLiteral("Прерывание"));
        endOfRun();
        return;
    }
    // What was read is saved before waiting, because continueImport starts a fresh archive at the
    // failed document; a write failure has already ended the run.
    if (!writeArchive())
        return;
    // With retryLimit 3, one document is asked for at most four times in a row.
    if (retries >= retryLimit) {
        finish(QStringLiteral("ФД %1 не загружен").arg(currentDocument));
        return;
    }
    ++retries;
    log(QStringLiteral("Повторный запрос ФД %1").arg(currentDocument));
    retryTimer->start(retryDelayMs);
}

void ImportDialog::continueImport()
{
    if (!running)
        return;
    if (regBlock.isEmpty()) {
        finish(QStringLiteral("Регистрационные данные не загружены"));
        return;
    }
    // The new archive starts at the failed document, right after the range writeArchive just
    // saved.
    archive.start(regBlock);
    archiveRead = false;
    archiveFirst = currentDocument;
    importNextDocument(true);
}

bool ImportDialog::writeArchive()
{
    // Nothing appended, or nothing read since the last start, counts as success, so callers carry
    // on.
    if (!archive.hasDocuments() || !archiveRead)
        return true;
    // The file spans archiveFirst..lastRead, for example 41..57.
    const ArchiveResult result = archive.write(runFolder, device.fdNumber, archiveFirst, lastRead);
    if (result.status != ArchiveResult::Written) {
        finish(result.message);
        return false;
    }
    // lastImported goes to the database; a failed save is only logged and the run goes on.
    device.lastImported = lastRead;
    log(QStringLiteral("Сформирован файл %1").arg(result.path));
    DeviceDatabase* db = DeviceDatabase::instance();
    if (db->update(device) && !db->save())
        log(QStringLiteral("Ошибка записи списка ККТ: %1").arg(db->errorString()));
    // The start field and the next archive both begin right after the written range.
    firstEdit->setText(QString::number(lastRead + 1));
    archive.start(regBlock);
    archiveRead = false;
    archiveFirst = lastRead + 1;
    return true;
}
