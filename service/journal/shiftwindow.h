/*
 * Declares the shift window, its row and group enums, and read-only accessors to every label,
 * panel, view and model it builds. The enums index its fixed arrays: totals by TotalRow, groups
 * and payment panels by Group, total panels by the first four groups, and correction panels by the
 * last two, shifted down by SalesCorrectionGroup.
 */
#pragma once

#include "net/netcontroller.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QSharedPointer>
#include <QString>

#include <memory>

class BomConfig;
class BomShift;
class DocumentModel;
class DocumentTableModel;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTableView;
class ShiftCorrectionBox;
class ShiftPaymentBox;
class ShiftTotalBox;

// One shift of the journal: its totals from the shift-totals record, and its fiscal documents
// with the items of the selected one, read from the device when the window is shown.
class ShiftWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Rows of the totals form, in form order.
    enum TotalRow {
        NumberRow,
        OpenedRow,
        ClosedRow,
        DocumentsRow,
        CashRow,
        DepositsRow,
        WithdrawalsRow,
        DiscountsRow,
        MarkupsRow,
        TotalRowCount
    };
    // Operation groups, in display order.
    enum Group {
        SalesGroup,
        SalesReturnGroup,
        PurchasesGroup,
        PurchasesReturnGroup,
        SalesCorrectionGroup,
        PurchasesCorrectionGroup,
        GroupCount
    };

    ShiftWindow(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~ShiftWindow() override;

    // Shows the window, fills the totals and starts reading the shift's documents.
    void setShift(const QString& ipaddr, const QString& serial, QSharedPointer<BomShift> record);

    QTabWidget* tabs() const { return tabWidget; }
    QLabel* totalLabel(TotalRow row) const { return totals[row]; }
    QGroupBox* groupBox(Group group) const { return groups[group]; }
    // A correction group has no total box, so it gets null instead of a read past the four-entry
    // array.
    ShiftTotalBox* totalBox(Group group) const { return group < SalesCorrectionGroup ? totalBoxes[group] : nullptr; }
    ShiftCorrectionBox* correctionBox(Group group) const
    {
        // Groups 4 and 5 map to correction entries 0 and 1; any plain operation group gets null.
        return group >= SalesCorrectionGroup ? correctionBoxes[group - SalesCorrectionGroup] : nullptr;
    }
    ShiftPaymentBox* paymentBox(Group group) const { return paymentBoxes[group]; }
    QTableView* documentsView() const { return documentView; }
    QTableView* itemsView() const { return itemView; }
    DocumentTableModel* documentsModel() const { return documentTableModel; }
    DocumentModel* itemsModel() const { return documentModel; }

private slots:
    void changeDocument(QModelIndex current, QModelIndex previous);
    void parseDocumentData(QByteArray data);
    void exportSummary();
    void exportDetails();
    void loadDocumentsError(int code, QString message);

private:
    QWidget* makeTotalsPage();
    QWidget* makeDocumentsPage(int major, int minor, int build, int country, int ffdVersion);
    void fillTotals(const BomShift& record);
    // shift is the 16-bit shift number, and first and last are the document addresses that bound
    // the read.
    void loadDocuments(quint16 shift, quint32 first, quint32 last);

    QTabWidget* tabWidget = nullptr;
    // Every array starts out null and is filled in only by makeTotalsPage, which the constructor
    // calls.
    QLabel* totals[TotalRowCount] = {};
    QGroupBox* groups[GroupCount] = {};
    ShiftTotalBox* totalBoxes[4] = {};
    ShiftCorrectionBox* correctionBoxes[2] = {};
    ShiftPaymentBox* paymentBoxes[GroupCount] = {};
    QTableView* documentView = nullptr;
    QTableView* itemView = nullptr;
    DocumentTableModel* documentTableModel = nullptr;
    DocumentModel* documentModel = nullptr;
    NetController netController;
    // Owns the configuration built in the constructor; its vat member feeds the detailed export.
    std::shared_ptr<BomConfig> bomConfig;
};
