#include "importrundialog.h"

#include "import/importsession.h"
#include "outputfolder.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

ImportRunDialog::ImportRunDialog(const QString& outputKey, QWidget* parent)
    : QDialog(parent),
      outputEdit(new QLineEdit(this)),
      browseButton(new QPushButton(QStringLiteral("Выбрать"), this)),
      stopButton(new QPushButton(QStringLiteral("Стоп"), this)),
      logView(new QPlainTextEdit(this)),
      key(outputKey)
{
    stopButton->hide();
    logView->setReadOnly(true);
    outputEdit->setText(outputfolder::load(key));
    connect(browseButton, &QPushButton::clicked, this, &ImportRunDialog::browseOutputFolder);
}

ImportRunDialog::~ImportRunDialog() = default;

QHBoxLayout* ImportRunDialog::folderRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Путь для выгрузки:"), this));
    row->addWidget(outputEdit, 1);
    row->addWidget(browseButton);
    return row;
}

void ImportRunDialog::bind(ImportSession* session, const QList<QWidget*>& controls)
{
    procedure = session;
    lockable = controls;
    lockable << outputEdit << browseButton;
    connect(session, &ImportSession::logLine, logView, &QPlainTextEdit::appendPlainText);
    connect(session, &ImportSession::runStarted, this, &ImportRunDialog::lock);
    connect(session, &ImportSession::stopWithdrawn, this, [this]() {
        stopButton->hide();
        // Only the closing refresh is left, which keeps nothing: the dialog may go.
        if (closeWhenStopped)
            closeNow();
    });
    // A close asked for during the run is done when the run ends, and forgotten with it.
    connect(session, &ImportSession::finished, this, [this]() {
        unlock();
        if (closeWhenStopped)
            closeNow();
    });
    connect(stopButton, &QPushButton::clicked, session, &ImportSession::requestStop);
}

bool ImportRunDialog::isRunning() const
{
    return procedure && procedure->isRunning();
}

void ImportRunDialog::lock(bool stoppable)
{
    for (QWidget* w : qAsConst(lockable))
        w->setEnabled(false);
    stopButton->setVisible(stoppable);
}

void ImportRunDialog::unlock()
{
    for (QWidget* w : qAsConst(lockable))
        w->setEnabled(true);
    stopButton->hide();
}

void ImportRunDialog::browseOutputFolder()
{
    outputfolder::choose(this, outputEdit, key);
}

bool ImportRunDialog::outputFolderReady()
{
    return outputfolder::check(this, outputEdit->text());
}

QString ImportRunDialog::outputFolder() const
{
    return outputEdit->text();
}

void ImportRunDialog::reject()
{
    // Asked once: closing again while the run stops leaves it to the next import to archive
    // what it confirmed.
    if (closeQuestion.isEmpty() || !procedure || !procedure->isStoppable() || closeWhenStopped) {
        closeNow();
        return;
    }
    if (MessageBox::question(this, windowTitle(), closeQuestion) != QMessageBox::Yes)
        return;
    // The run went on while the question was open: it may have ended, or be past the steps
    // a stop applies to, and then nothing is left to wait for.
    if (!procedure->isStoppable()) {
        closeNow();
        return;
    }
    closeWhenStopped = true;
    procedure->requestStop();
}

void ImportRunDialog::closeNow()
{
    closeWhenStopped = false;
    QDialog::reject();
}
