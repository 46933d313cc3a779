#pragma once

#include "depttablemodel.h"
#include "pageissue.h"

#include <QList>
#include <QtGlobal>

class DevDepartments;

// How the departments page moves departments between the block and its table, and its
// checks of the tax systems against those the device is registered for.
namespace deptrules {

// Issue targets of the departments page.
enum Target { DefaultDeptCombo };

// The 16 rows of the block; a tax byte with bit 3 set (a tax system the page never offers)
// reads as none.
QList<DeptItem> items(const DevDepartments& departments);
// Row k into record k: the name trimmed, the VAT and tax bytes; the number byte stays.
void storeItems(const QList<DeptItem>& rows, DevDepartments& departments);

// A tax system that fits the registered ones: not negative and sharing a bit with them.
bool taxFits(int tax, quint8 taxSystems);
// What repair puts in place of a tax system that does not fit: the general system when it
// is registered (or nothing is), else the lowest registered one.
int fallbackTax(quint8 taxSystems);

PageIssues issues(const QList<DeptItem>& rows, int defaultIndex, quint8 taxSystems);

} // namespace deptrules
