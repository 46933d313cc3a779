/*
 * Converts department records to table rows and back, and checks each row's tax system against the
 * registered ones as bit masks.
 */
#include "deptrules.h"

#include "model/devdepartments.h"

namespace deptrules {

QList<DeptItem> items(const DevDepartments& departments)
{
    QList<DeptItem> out;
    for (const DevDepartment& d : departments.departments) {
        DeptItem item;
        item.name = fromDeviceText(d.conv, d.deptName, sizeof d.deptName);
        item.vat = d.vat;
        // For example, tax byte 0x09 reads as 0, while 0x04 stays 4.
        item.tax = (d.taxSystem & 0x08) ? 0 : d.taxSystem;
        out.append(item);
    }
    return out;
}

void storeItems(const QList<DeptItem>& rows, DevDepartments& departments)
{
    // Stops at the shorter of the two lists, so extra rows or extra records are left alone.
    for (int k = 0; k < rows.size() && k < departments.departments.size(); ++k) {
        DevDepartment& d = departments.departments[k];
        const DeptItem& item = rows.at(k);
        toDeviceText(d.conv, item.name.trimmed(), d.deptName, sizeof d.deptName);
        d.vat = quint8(item.vat);
        d.taxSystem = quint8(item.tax);
    }
}

bool taxFits(int tax, quint8 taxSystems)
{
    // With registered systems 0x05, tax 4 fits and tax 2 does not; tax 0 never fits.
    return tax >= 0 && (tax & taxSystems) != 0;
}

int fallbackTax(quint8 taxSystems)
{
    if (taxSystems == 0 || (taxSystems & 0x01))
        return 1;
    // The two's complement isolates the lowest set bit: 0x0C & -0x0C gives 0x04.
    return taxSystems & -taxSystems;
}

PageIssues issues(const QList<DeptItem>& rows, int defaultIndex, quint8 taxSystems)
{
    PageIssues out;
    if (defaultIndex < 0)
        out.append(PageIssue::control(DefaultDeptCombo, 3, QString::fromUtf8("Не установлен отдел по умолчанию")));
    // When no systems are registered, no row is checked.
    if (taxSystems != 0)
        for (int row = 0; row < rows.size(); ++row)
            if (!taxFits(rows.at(row).tax, taxSystems))
                out.append(PageIssue::cell(row, DeptTableModel::Tax, 3,
                                           QString::fromUtf8("СНО содержит некорректное значение")));
    return out;
}

} // namespace deptrules
