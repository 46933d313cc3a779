#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The fourteen rows of the fiscal-drive state as the state dialog shows them, read from the
// JSON reply of the fiscal-drive state query.
struct FdStateRow {
    QString label;
    QString value; // empty when the drive's phase leaves the row out
};

// Always fourteen rows in display order. A null or unreadable reply leaves every value
// empty; a reply that is not an object reads as one without keys.
QList<FdStateRow> fdStateRows(const QByteArray& reply);
