#pragma once

#include <QObject>
#include <QString>

// Column widths of the goods table of the goods window.
class GoodsTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};
