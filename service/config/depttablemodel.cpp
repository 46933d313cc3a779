/*
 * Shows a list of DeptItem rows as a three-column table, with a model bundle built from the five
 * identity values that supplies the VAT names. data gives the VAT column as a name for display and
 * as the stored code for editing, so an editor works on codes while the view shows names.
 * setDepartments replaces both the bundle and the rows inside one model reset, so any attached
 * view queries everything again.
 */
#include "depttablemodel.h"

#include "core/clock.h"
#include "model/bomconfigfactory.h"

DeptTableModel::DeptTableModel(int major, int minor, int build, int country, int ffdVersion, QObject* parent)
    : QAbstractTableModel(parent),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
}

DeptTableModel::~DeptTableModel() = default;

int DeptTableModel::rowCount(const QModelIndex& parent) const
{
    // Rows hang only under the invisible root, so any valid parent has no children.
    return parent.isValid() ? 0 : rows.size();
}

int DeptTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeptTableModel::data(const QModelIndex& index, int role) const
{
    // Only the display and edit roles carry values, and a row past the list's end gives an empty
    // value.
    if (!index.isValid() || index.row() >= rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const DeptItem& d = rows.at(index.row());
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case Name:
        return d.name;
    case Vat:
        // Code 0 means no VAT and shows as empty text; code 2 shows the bundle's entry 1 as of
        // today, so the shown name can change with the date.
        if (display)
            return d.vat >= 1 ? config->vat->name(uint(d.vat - 1), Clock::today()) : QString();
        return d.vat;
    case Tax:
        // The tax-system bit is the same value in both roles.
        return d.tax;
    default:
        return QVariant();
    }
}

bool DeptTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows.size() || role != Qt::EditRole)
        return false;
    DeptItem& d = rows[index.row()];
    switch (index.column()) {
    case Name:
        d.name = value.toString();
        break;
    case Vat:
        d.vat = value.toInt();
        break;
    case Tax:
        d.tax = value.toInt();
        break;
    default:
        return false;
    }
    // Only the edited cell is announced; in the VAT column its display name follows from the new
    // code on the next data() call.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DeptTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is editable, the name column included.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant DeptTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Name:
        return QString::fromUtf8("Наименование");
    case Vat:
        return QString::fromUtf8("Ставка НДС");
    case Tax:
        return QString::fromUtf8("СНО");
    default:
        return QVariant();
    }
}

void DeptTableModel::setDepartments(int major, int minor, int build, int country, int ffdVersion,
                                    const QList<DeptItem>& departments)
{
    // Both assignments sit inside the reset so no view reads the new rows against the old bundle.
    beginResetModel();
    config = BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion);
    rows = departments;
    endResetModel();
}

QStringList DeptTableModel::vatNames() const
{
    QStringList names;
    const QDate today = Clock::today();
    // Index i is VAT code i + 1, matching the code − 1 lookup in data().
    for (int i = 0; i < config->vat->count(); ++i)
        names.append(config->vat->name(uint(i), today));
    return names;
}
