#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSharedPointer>

class BomShift;

// The shift journal's table: one row per shift-totals record, in the order the device keeps
// them. Money columns carry their values as numbers; the view's delegates format them.
class ShiftTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        NumberColumn,
        CloseColumn,
        DocumentsColumn,
        CashColumn,
        SalesColumn,
        SalesReturnColumn,
        PurchasesColumn,
        PurchasesReturnColumn,
        ColumnCount
    };

    explicit ShiftTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setShifts(const QList<QSharedPointer<BomShift>>& shifts);
    // Null for a row outside the list.
    QSharedPointer<BomShift> shift(int row) const;
    const QList<QSharedPointer<BomShift>>& shifts() const { return list; }

private:
    QList<QSharedPointer<BomShift>> list;
};
