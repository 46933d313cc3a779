/*
 * Builds the marking-notification import window for one device around a NotificationImport that
 * the window creates and owns. Both "1. Обновить" and "2. Старт" go through readyToRun. It refuses
 * during a run and otherwise needs the device's address to answer and the output folder to be
 * ready. The procedure's signals set the waiting count and drive the statistics through two
 * phases, download and then confirmation. The base ImportRunDialog locks the buttons and the
 * folder row during a run and, with the close question set, turns closing the window into a stop
 * request.
 */
#include "importnotificationsdialog.h"

#include "import/notificationimport.h"
#include "import/replyfields.h"
#include "notificationstatwidget.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

ImportNotificationsDialog::ImportNotificationsDialog(const QByteArray& serial, QWidget* parent)
    : ImportRunDialog(QStringLiteral("notification/output"), parent),
      updateButton(new QPushButton(QStringLiteral("1. Обновить"), this)),
      startButton(new QPushButton(QStringLiteral("2. Старт"), this)),
      waitingValue(new QLabel(this)),
      statWidget(new NotificationStatWidget(this)),
      import(new NotificationImport(serial, this))
{
    setWindowTitle(QStringLiteral("Импорт уведомлений КМ"));
    resize(600, 200);

    auto* actionRow = new QHBoxLayout;
    updateButton->setStyleSheet(QStringLiteral("font: bold"));
    startButton->setStyleSheet(QStringLiteral("font: bold"));
    actionRow->addWidget(updateButton);
    actionRow->addWidget(startButton);
    actionRow->addWidget(stopButton);
    actionRow->addStretch(1);

    auto* form = new QFormLayout;
    waitingValue->setStyleSheet(QStringLiteral("font: bold"));
    form->addRow(QStringLiteral("Всего для выгрузки:"), waitingValue);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow());
    layout->addLayout(actionRow);
    layout->addLayout(form);
    layout->addWidget(line);
    layout->addSpacing(16);
    layout->addWidget(statWidget);
    layout->addWidget(logView);

    // Only these two buttons and the folder row are locked; "Стоп" comes from the base class.
    bind(import, {startButton, updateButton});
    // With a question set, closing during a stoppable run asks the user, requests a stop and
    // closes once the run ends, instead of closing at once.
    setCloseQuestion(QStringLiteral("Импорт уведомлений не завершен. Остановить импорт и закрыть окно?\n"
                                    "Импорт остановится после текущего уведомления, подтвержденные "
                                    "уведомления будут записаны в архив."));
    connect(import, &NotificationImport::waitingChanged, this,
            [this](quint16 count) { waitingValue->setText(QString::number(count)); });
    // setup receives the starting position and the total before start begins timing the download
    // phase.
    connect(import, &NotificationImport::downloadStarted, this, [this](int first, int total) {
        statWidget->setup(first, total);
        statWidget->start();
    });
    connect(import, &NotificationImport::notificationDownloaded, statWidget, &NotificationStatWidget::nextNotification);
    // The statistics switch from counting downloads to counting confirmations when the procedure
    // starts confirming.
    connect(import, &NotificationImport::confirmationStarted, statWidget, &NotificationStatWidget::startConfirmation);
    connect(import, &NotificationImport::recordConfirmed, statWidget, &NotificationStatWidget::nextConfirmation);

    connect(updateButton, &QPushButton::clicked, this, &ImportNotificationsDialog::updateNotificationState);
    connect(startButton, &QPushButton::clicked, this, &ImportNotificationsDialog::startImport);
}

ImportNotificationsDialog::~ImportNotificationsDialog() = default;

const DeviceRecord& ImportNotificationsDialog::deviceRecord() const
{
    return import->deviceRecord();
}

// The running check comes first and shows nothing. The && then stops at the first failed check, so
// the folder is looked at only after the device answered the echo.
bool ImportNotificationsDialog::readyToRun()
{
    if (isRunning())
        return false;
    // The address is stored as bytes in the record and is turned into Latin-1 text for the check.
    const QString address = replyfields::latin1Text(import->deviceRecord().ipAddress);
    return reachability::check(this, QStringLiteral("Импорт данных из ФН"), address, reachability::Echo::Send)
           && outputFolderReady();
}

void ImportNotificationsDialog::updateNotificationState()
{
    if (readyToRun())
        import->refresh();
}

void ImportNotificationsDialog::startImport()
{
    if (readyToRun())
        import->start(outputFolder());
}

void ImportNotificationsDialog::stopProcessing()
{
    import->requestStop();
}
