#pragma once

#include "importrundialog.h"
#include "registry/devicerecord.h"

#include <QByteArray>

class DocumentImport;
class QCheckBox;
class QLabel;
class StatWidget;

// The fiscal document import of one registered device: the form over a DocumentImport, whose
// progress and log it shows.
class ImportDialog : public ImportRunDialog
{
    Q_OBJECT

public:
    ImportDialog(const QByteArray& serial, QWidget* parent = nullptr);
    ~ImportDialog() override;

    DocumentImport* procedure() const { return import; }
    const DeviceRecord& deviceRecord() const;

    QLabel* serialValue;
    QLabel* fdNumberValue;
    QLabel* lastDocumentValue;
    QPushButton* updateButton;
    QLineEdit* firstEdit;
    QLineEdit* lastEdit;
    QCheckBox* onlyMarkedBox;
    QPushButton* startButton;
    StatWidget* statWidget;

public slots:
    void startImport();
    void stopImport();
    void updateFiscalState();

private:
    uint editValue(QLineEdit* edit) const;
    // Shows where the next run starts as the procedure offers it.
    void offerFirst(uint first);
    // The first field still shows what the window offered: the user did not type a range.
    bool firstAsOffered() const;

    DocumentImport* import;
    QString offeredFirst;
};
