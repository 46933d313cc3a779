/*
 * Keeps the check states in a map from key-column value to bool, read and written through the
 * vertical header roles. Because the map is keyed by value, two rows with the same key share one
 * check. A key whose row has gone still counts in hasChecked() and checkedKeys() until the next
 * reset.
 */
#include "checkboxproxymodel.h"

#include "cornertableview.h"

CheckBoxProxyModel::CheckBoxProxyModel(int keyColumn, QObject* parent)
    : QIdentityProxyModel(parent), keyColumn(keyColumn)
{
    connect(this, &QAbstractItemModel::modelReset, this, &CheckBoxProxyModel::afterModelReset);
}

QVariant CheckBoxProxyModel::keyOf(int row) const
{
    // The key is read through this proxy, so it is the display value the source gives for the key
    // column of that row.
    return data(index(row, keyColumn), Qt::DisplayRole);
}

bool CheckBoxProxyModel::isChecked(int row) const
{
    return checks.value(keyOf(row), false);
}

QVariant CheckBoxProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        switch (role) {
        case Qt::CheckStateRole:
            return int(isChecked(section) ? Qt::Checked : Qt::Unchecked);
        case Qt::DecorationRole:
            return CornerTableView::checkBoxPixmap(isChecked(section));
        case Qt::DisplayRole:
            // No row number is given, so the vertical header shows only the check-box decoration.
            return QVariant();
        default:
            break;
        }
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

bool CheckBoxProxyModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Vertical)
        return QIdentityProxyModel::setHeaderData(section, orientation, value, role);
    // A section without a row has no key; storing one for it would leave a check that no
    // row shows but that checkedKeys() hands out.
    if (section < 0 || section >= rowCount())
        return false;
    checks.insert(keyOf(section), value.toBool());
    emit headerDataChanged(Qt::Vertical, section, section);
    return true;
}

void CheckBoxProxyModel::selectAll(bool state)
{
    // Because the map is cleared first, unchecking all stores nothing, while checking all stores
    // one true entry per current row.
    checks.clear();
    const int rows = rowCount();
    if (state) {
        for (int row = 0; row < rows; ++row)
            checks.insert(keyOf(row), true);
    }
    emit headerDataChanged(Qt::Vertical, 0, rows - 1);
}

void CheckBoxProxyModel::afterModelReset()
{
    checks.clear();
}

bool CheckBoxProxyModel::hasChecked() const
{
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        if (it.value())
            return true;
    }
    return false;
}

QList<QVariant> CheckBoxProxyModel::checkedKeys() const
{
    QList<QVariant> keys;
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        if (it.value())
            keys << it.key();
    }
    return keys;
}

QList<int> CheckBoxProxyModel::checkedRows() const
{
    QList<int> rows;
    const int count = rowCount();
    // Walks the current rows rather than the map, so unlike checkedKeys() it lists only the checks
    // a present row holds, in row order.
    for (int row = 0; row < count; ++row) {
        if (isChecked(row))
            rows << row;
    }
    return rows;
}
