/*
 * Lists the documents of a journal, one row per shift document, for display. setDocuments replaces
 * the whole list under a model reset, and document(row) gives out-of-range rows as null. data
 * builds every cell from that document: the type name from a fixed list, the tax-system name from
 * the configuration made in the constructor, and a sum of the payment kinds less change.
 */
#include "documenttablemodel.h"

#include "model/bomconfigfactory.h"
#include "model/shiftdocument.h"

#include <QStringList>

// The position in this list, counted from 1, is the document type. There are sixteen names, so
// types 1 to 16 have a name.
DocumentTableModel::DocumentTableModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent)
    : QAbstractTableModel(parent),
      typeNames({QStringLiteral("Открытие смены"), QStringLiteral("Закрытие смены"), QStringLiteral("Приход"),
                 QStringLiteral("Возврат прихода"), QStringLiteral("Внесение"), QStringLiteral("Выплата"),
                 QStringLiteral("Позиция чека"), QStringLiteral("reserved_1"), QStringLiteral("Отложенный чек"),
                 QStringLiteral("Расход"), QStringLiteral("Возврат расхода"), QStringLiteral("Х отчет"),
                 QStringLiteral("Коррекция прихода"), QStringLiteral("Коррекция расхода"), QStringLiteral("reserved_3"),
                 QStringLiteral("Наименование")}),
      bomConfig(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
}

DocumentTableModel::~DocumentTableModel() = default;

int DocumentTableModel::rowCount(const QModelIndex&) const
{
    return list.size();
}

int DocumentTableModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QString DocumentTableModel::typeName(int type) const
{
    // Type 3 gives the third name. Type 0, a negative type or a type above the list size gives an
    // empty text.
    return type >= 1 && type <= typeNames.size() ? typeNames.at(type - 1) : QString();
}

QVariant DocumentTableModel::data(const QModelIndex& index, int role) const
{
    // document() is null for an out-of-range row, so this one check covers both a bad index and a
    // missing document.
    const QSharedPointer<ShiftDocument> doc = document(index.row());
    if (!doc || role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case NumberColumn:
        // The number is shown unsigned.
        return uint(doc->number);
    case TypeColumn:
        return typeName(doc->type);
    case ShiftColumn:
        return int(doc->shiftId);
    case DateColumn:
        return doc->dateTime;
    case CashierColumn:
        return doc->userName;
    case TaxSystemColumn:
        // taxSystem() is 0 when none of the six tax-system bits is set: index -1 names nothing.
        return doc->taxcode == 0 ? QString() : bomConfig->taxcode->name(uint(doc->taxSystem() - 1));
    case SumColumn:
        // Cash 100, credit 50 and change 20 give "130.00"; postpay, prepay and otherpay add in the
        // same way.
        return QString::number(doc->cash + doc->credit + doc->postpay + doc->prepay + doc->otherpay - doc->change, 'f',
                               2);
    default:
        return QVariant();
    }
}

QVariant DocumentTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{QStringLiteral("Номер"), QStringLiteral("Вид"),    QStringLiteral("Смена"),
                                     QStringLiteral("Дата"),  QStringLiteral("Кассир"), QStringLiteral("СНО"),
                                     QStringLiteral("Сумма")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers.size())
        return QVariant();
    return headers.at(section);
}

void DocumentTableModel::setDocuments(const QList<QSharedPointer<ShiftDocument>>& documents)
{
    // The reset makes attached views drop every cached row before reading the new list.
    beginResetModel();
    list = documents;
    endResetModel();
}

QSharedPointer<ShiftDocument> DocumentTableModel::document(int row) const
{
    // The shared pointer is copied, so the caller keeps the document alive even if the list is
    // replaced later.
    return row >= 0 && row < list.size() ? list.at(row) : QSharedPointer<ShiftDocument>();
}
