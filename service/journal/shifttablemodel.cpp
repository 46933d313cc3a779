/*
 * Table model over a list of shift-totals records. data() maps each column to one record getter,
 * headerData() gives fixed captions, and setShifts() swaps the whole list inside a model reset.
 * shift() gives bounds-checked access to a row and is used both here and by the journal window.
 */
#include "shifttablemodel.h"

#include "model/bomshift.h"

#include <QStringList>

ShiftTableModel::ShiftTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ShiftTableModel::rowCount(const QModelIndex&) const
{
    return list.size();
}

int ShiftTableModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant ShiftTableModel::data(const QModelIndex& index, int role) const
{
    // shift() returns null for a bad row, so an invalid index gives no value here, and so does a
    // column outside the enum.
    const QSharedPointer<BomShift> record = shift(index.row());
    if (!record || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        // The cast to uint makes the QVariant hold an unsigned integer, whatever type the getter
        // returns.
        return uint(record->number());
    case CloseColumn:
        return record->closeDateTime();
    case DocumentsColumn:
        return int(record->documentCount());
    case CashColumn:
        return record->cashInDrawer();
    case SalesColumn:
        return record->salesTotal();
    case SalesReturnColumn:
        return record->salesReturnTotal();
    case PurchasesColumn:
        return record->purchasesTotal();
    case PurchasesReturnColumn:
        return record->purchasesReturnTotal();
    default:
        return QVariant();
    }
}

QVariant ShiftTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions follow the Column enum's order; a section outside the list gives no header.
    static const QStringList headers{QStringLiteral("Номер смены"),      QStringLiteral("Дата закрытия"),
                                     QStringLiteral("Всего документов"), QStringLiteral("Наличных в кассе"),
                                     QStringLiteral("Сумма прихода"),    QStringLiteral("Возврат прихода"),
                                     QStringLiteral("Сумма расхода"),    QStringLiteral("Возврат расхода")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QVariant();
    return headers.at(section);
}

void ShiftTableModel::setShifts(const QList<QSharedPointer<BomShift>>& shifts)
{
    // A reset is used instead of row inserts, so views drop all their rows and selections and read
    // the new list again.
    beginResetModel();
    list = shifts;
    endResetModel();
}

QSharedPointer<BomShift> ShiftTableModel::shift(int row) const
{
    // A negative or too-large row returns a null pointer instead of reaching at().
    return row >= 0 && row < list.size() ? list.at(row) : QSharedPointer<BomShift>();
}
