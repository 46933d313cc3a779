/*
 * Builds the document-import window for one device around a DocumentImport that the window creates
 * and owns. The window shows the device's serial numbers, offers the first document of the next
 * run and hands the user's range to the procedure. The procedure's signals then move the offered
 * start and the range end, feed the statistics and fill the log. The base ImportRunDialog disables
 * the controls while a run goes on. The field offeredFirst holds the text the window last offered,
 * so a press on "Старт" can tell an untouched first field from a typed one.
 */
#include "importdialog.h"

#include "import/documentimport.h"
#include "import/replyfields.h"
#include "statwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImportDialog::ImportDialog(const QByteArray& serial, QWidget* parent)
    : ImportRunDialog(QStringLiteral("path/output"), parent),
      serialValue(new QLabel(this)),
      fdNumberValue(new QLabel(this)),
      lastDocumentValue(new QLabel(this)),
      updateButton(new QPushButton(QStringLiteral("Обновить"), this)),
      firstEdit(new QLineEdit(this)),
      lastEdit(new QLineEdit(this)),
      onlyMarkedBox(new QCheckBox(QStringLiteral("Только с маркировкой"), this)),
      startButton(new QPushButton(QStringLiteral("Старт"), this)),
      statWidget(new StatWidget(this)),
      import(new DocumentImport(serial, this))
{
    setWindowTitle(QStringLiteral("Импорт документов ФН"));
    resize(600, 200);
    // The serials come from the device and the registry file: shown as text, never as markup.
    serialValue->setTextFormat(Qt::PlainText);
    fdNumberValue->setTextFormat(Qt::PlainText);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Зав.номер ККТ:"), serialValue);
    form->addRow(QStringLiteral("Зав.номер ФН:"), fdNumberValue);
    form->addRow(QStringLiteral("Последний ФД:"), lastDocumentValue);

    auto* updateRow = new QHBoxLayout;
    updateRow->addWidget(updateButton);
    updateRow->addStretch(1);

    // Both range fields accept only whole numbers from 0 to INT_MAX, so editValue's toUInt always
    // fits. An empty field reads as 0.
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

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow());
    layout->addLayout(form);
    layout->addLayout(updateRow);
    layout->addLayout(rangeRow);
    layout->addWidget(onlyMarkedBox);
    layout->addLayout(runRow);
    layout->addWidget(statWidget);
    layout->addWidget(logView);

    // lastDocumentValue stays empty until the procedure first reports the drive state. The serial
    // labels start from the stored record.
    const DeviceRecord& device = import->deviceRecord();
    serialValue->setText(replyfields::latin1Text(device.serial));
    fdNumberValue->setText(replyfields::latin1Text(device.fdNumber));
    // Records the offered text as well, so firstAsOffered holds until the user edits the field.
    offerFirst(import->nextDocument());

    // The listed controls and the folder row are disabled for the length of a run.
    bind(import, {startButton, updateButton, firstEdit, lastEdit, onlyMarkedBox});
    connect(import, &DocumentImport::driveStateRead, this, [this]() {
        fdNumberValue->setText(replyfields::latin1Text(import->deviceRecord().fdNumber));
        lastDocumentValue->setText(QString::number(import->deviceRecord().lastDocument));
        // What the drive reported may move the start on (a drive never imported from offers
        // its first document once it is known to hold one); a typed range stays as typed.
        if (firstAsOffered())
            offerFirst(import->nextDocument());
    });
    connect(import, &DocumentImport::rangeEndChanged, this,
            [this](uint last) { lastEdit->setText(QString::number(last)); });
    connect(import, &DocumentImport::nextStartChanged, this, [this](uint first) { offerFirst(first); });
    connect(import, &DocumentImport::downloadStarted, this, [this](uint first, uint last) {
        statWidget->setRange(first, last);
        statWidget->start();
    });
    // Each document read advances the statistics started by downloadStarted.
    connect(import, &DocumentImport::documentRead, statWidget, &StatWidget::nextDocument);

    connect(updateButton, &QPushButton::clicked, this, &ImportDialog::updateFiscalState);
    connect(startButton, &QPushButton::clicked, this, &ImportDialog::startImport);
}

ImportDialog::~ImportDialog() = default;

const DeviceRecord& ImportDialog::deviceRecord() const
{
    return import->deviceRecord();
}

// Text that is empty or not a number gives 0, which is QString::toUInt's value on failure.
uint ImportDialog::editValue(QLineEdit* edit) const
{
    return edit->text().toUInt();
}

// The comparison in firstAsOffered is on text. If 15 is offered and the user types "015", the
// field counts as typed even though the number is the same.
void ImportDialog::offerFirst(uint first)
{
    offeredFirst = QString::number(first);
    firstEdit->setText(offeredFirst);
}

bool ImportDialog::firstAsOffered() const
{
    return firstEdit->text() == offeredFirst;
}

// Asks the procedure to read the drive state, passing the typed end. Nothing happens during a run
// or when the output folder is not available.
void ImportDialog::updateFiscalState()
{
    if (isRunning() || !outputFolderReady())
        return;
    import->refresh(editValue(lastEdit));
}

void ImportDialog::startImport()
{
    if (isRunning())
        return;
    // An untouched first field takes the procedure's current nextDocument, not the text shown. For
    // example, if 15 is offered and left as it is, startOffered runs and the procedure picks the
    // start itself.
    const bool offered = firstAsOffered();
    const uint first = offered ? import->nextDocument() : editValue(firstEdit);
    const uint last = editValue(lastEdit);
    // A range the import refuses ends it with the reason before the folder is looked at.
    if (import->acceptsRange(first, last) && !outputFolderReady())
        return;
    // Only the typed branch passes first; the offered branch leaves the start to the procedure.
    if (offered)
        import->startOffered(outputFolder(), last, onlyMarkedBox->isChecked());
    else
        import->start(outputFolder(), first, last, onlyMarkedBox->isChecked());
}

void ImportDialog::stopImport()
{
    import->requestStop();
}
