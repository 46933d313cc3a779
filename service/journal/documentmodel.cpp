/*
 * Shows the receipt items of one document as a read-only display table. setItems swaps the item
 * list and the document date inside one model reset. data derives the sum and the total of each
 * row from its price, quantity and discount. The configuration is built once in the constructor
 * from the device's version and names the VAT rates as valid on the stored date.
 */
#include "documentmodel.h"

#include "model/bomconfigfactory.h"
#include "model/shiftdocument.h"

#include <QStringList>

// The configuration is fixed for the model's lifetime; setItems changes only the items and the
// date.
DocumentModel::DocumentModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent)
    : QAbstractTableModel(parent),
      bomConfig(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
}

DocumentModel::~DocumentModel() = default;

int DocumentModel::rowCount(const QModelIndex&) const
{
    return list.size();
}

int DocumentModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant DocumentModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= list.size())
        return QVariant();
    const ShiftDocumentItem* item = list.at(index.row()).data();
    // A null entry in the list shows as an empty row rather than being dereferenced.
    if (!item)
        return QVariant();
    switch (index.column()) {
    case IntcodeColumn:
        return item->intcode;
    case NameColumn:
        return item->goodsName;
    case DeptColumn:
        return item->deptName;
    case VatColumn:
        // VAT codes count from 1; code 0 wraps to an index no bundle has and names nothing.
        return bomConfig->vat->name(item->taxId - 1u, date);
    case PriceColumn:
        return QString::number(item->price, 'f', 2);
    case QuantityColumn:
        return QString::number(item->quantity, 'f', 3);
    case SumColumn:
        // For price 12.5 and quantity 2, the sum is "25.00".
        return QString::number(item->price * item->quantity, 'f', 2);
    case DiscountColumn:
        return QString::number(item->discount, 'f', 2);
    case TotalColumn:
        // With price 12.5, quantity 2 and discount 1.5, the total is "23.50". A negative discount
        // raises the total.
        return QString::number(item->price * item->quantity - item->discount, 'f', 2);
    default:
        return QVariant();
    }
}

QVariant DocumentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{QStringLiteral("Вн.код"), QStringLiteral("Наименование"),
                                     QStringLiteral("Отдел"),  QStringLiteral("Ставка НДС"),
                                     QStringLiteral("Цена"),   QStringLiteral("Количество"),
                                     QStringLiteral("Сумма"),  QStringLiteral("Скидка(наценка)"),
                                     QStringLiteral("Итого")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QVariant();
    return headers.at(section);
}

void DocumentModel::setItems(const QList<QSharedPointer<ShiftDocumentItem>>& items, const QDate& documentDate)
{
    // The date is replaced inside the reset too, so the VAT column is read again with the new
    // document's date.
    beginResetModel();
    list = items;
    date = documentDate;
    endResetModel();
}
