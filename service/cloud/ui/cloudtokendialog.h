#pragma once

#include <QDialog>
#include <QString>

class QLabel;

// Shows a cash register's factory serial number and the connection token that the user
// types on the register to finish connecting it to the cloud service. Sends nothing.
class CloudTokenDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CloudTokenDialog(QWidget* parent = nullptr);

    void setToken(const QString& serial, const QString& token);
    // The token in groups of four characters, each group followed by one blank.
    static QString formatToken(const QString& token);

    QLabel* serialLabel;
    QLabel* tokenLabel;
};
