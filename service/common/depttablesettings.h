#pragma once

#include <QObject>
#include <QString>

// Column widths of the departments table of the configuration window.
class DeptTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};
