#pragma once

#include <QObject>
#include <QString>

// Column widths of the users table of the configuration window.
class UserTableSettings : public QObject
{
    Q_OBJECT

public:
    static QString columnsWidth();
    static void setColumnsWidth(const QString& widths);
};
