#pragma once

#include <QString>

class QTableView;

// Column widths of a table view as a settings text ("120;80;200") and back.
QString saveColumnWidths(QTableView* view);
// Empty text: nothing. Otherwise each part sets its column's width unless it reads as 0
// (not a number counts as 0); parts beyond the view's columns are ignored.
void restoreColumnWidths(QTableView* view, const QString& widths);
