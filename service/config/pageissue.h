#pragma once

#include <QList>
#include <QString>

// One problem found by a page's checks, before the page turns it into an entry of the issue
// list: a control of the page (named by the page's own target numbers) or a table cell.
struct PageIssue {
    int level = 0; // 1 information, 2 warning, 3 critical
    QString text;
    int target = -1; // the page's control; -1 for a table cell
    int row = -1;
    int column = -1;

    static PageIssue control(int target, int level, const QString& text)
    {
        return PageIssue{level, text, target, -1, -1};
    }
    static PageIssue cell(int row, int column, int level, const QString& text)
    {
        return PageIssue{level, text, -1, row, column};
    }
};

using PageIssues = QList<PageIssue>;
