#pragma once

#include "directorycsv.h"
#include "qrpayload.h"

#include <QList>
#include <QPrinter>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class CheckBoxProxyModel;
class CornerTableView;
class QAbstractProxyModel;

class QSqlTableModel;

// Reads the stored record with that id; false when it does not load.
template <class Record>
bool loadRecord(Record& record, qint64 id)
{
    record.setId(id);
    return record.select();
}

// A page of the agents and clients window: a table of one directory whose rows are chosen
// by the check boxes of the vertical header. The window's tool bar drives the operations;
// the flows both pages run alike (deletion, CSV save and load, the QR sheet) live here.
class AbstractClientWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractClientWidget(QWidget* parent = nullptr);

    CornerTableView* tableView() const { return view; }
    QSqlTableModel* tableModel() const { return model; }
    CheckBoxProxyModel* checkModel() const { return checks; }

public slots:
    virtual void newClient() = 0;
    virtual void removeClients() = 0;
    virtual void removeAll() = 0;
    virtual void saveToFile() = 0;
    virtual void loadFromFile() = 0;
    // With at least one checked row: the print preview of the QR sheet. Records whose text
    // no QR symbol holds are named in a warning first and left off the sheet.
    virtual void qrcodeGenerate();

protected slots:
    virtual void onPreviewQrCode(QPrinter* printer) = 0;

protected:
    // The texts and the statements of a page's shared flows.
    struct Directory {
        QString table;
        QString removeQuestion; // %1: the number of checked rows
        QString removeAllQuestion;
        QString failureTitle;
        QString failureText;
        std::function<int(qint64)> deleteOne;
        std::function<int()> deleteAll;
        QString csvHeader;
        // The CSV line of the stored row with that id; null when it does not load.
        std::function<QString(qint64 id)> csvLine;
        std::function<bool(const QString&, const QByteArray&, QList<DirectoryRow>*)> readCsv;
        // The QR sheet entry of the stored row with that id; empty when it does not load.
        std::function<std::optional<QrSheetEntry>(qint64 id)> qrEntry;
    };

    // Puts the page's model under the checks and shows shown (the checks, or a proxy over
    // them) in the view; the first sort loads the table.
    void setUpModel(QSqlTableModel* tableModel, const Directory& directory, QAbstractProxyModel* shown = nullptr);

    void removeChecked();
    void removeEverything();
    void saveCsv();
    void loadCsv();
    void printQrCodes(QPrinter* printer);

    // Pending edits of the table are written first; when the database refuses them the
    // user discards them and goes on, or keeps them and the flow ends (false).
    bool settlePendingEdits();

    // The ids of the checked rows in ascending order.
    QList<qint64> checkedIds() const;
    QList<QrSheetEntry> qrEntries() const;

private:
    CornerTableView* view;
    QSqlTableModel* model = nullptr;
    CheckBoxProxyModel* checks = nullptr;
    Directory directory;
};
