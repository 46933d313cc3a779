#pragma once

#include "importrundialog.h"
#include "registry/devicerecord.h"

#include <QByteArray>

class NotificationImport;
class NotificationStatWidget;
class QLabel;

// The marking-notification import of one registered device: the form over a
// NotificationImport, whose progress and log it shows. Both actions first check that the
// device answers an echo and that the output folder exists. Closing the dialog during an
// import asks, then lets the run stop after the notification in hand and write its archive.
class ImportNotificationsDialog : public ImportRunDialog
{
    Q_OBJECT

public:
    ImportNotificationsDialog(const QByteArray& serial, QWidget* parent = nullptr);
    ~ImportNotificationsDialog() override;

    NotificationImport* procedure() const { return import; }
    const DeviceRecord& deviceRecord() const;

    QPushButton* updateButton;
    QPushButton* startButton;
    QLabel* waitingValue;
    NotificationStatWidget* statWidget;

private slots:
    void startImport();
    void stopProcessing();
    void updateNotificationState();

private:
    bool readyToRun();

    NotificationImport* import;
};
