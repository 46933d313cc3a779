#pragma once

#include "net/netcontroller.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class NetQuery;
class QCheckBox;
class QComboBox;
class QLabel;

// The common form of the close-shift and close-archive dialogs: the device's serial, the
// device user on whose behalf the close runs and the emergency (forced) close.
class CloseOperationDialog : public QDialog
{
    Q_OBJECT

public:
    // The serial label shows the serial, the users are appended to the user box and the
    // controller is pointed at the device.
    void setDevice(const QString& serial, const QString& address, const QStringList& users);

protected:
    CloseOperationDialog(const QString& title, const QString& action, QWidget* parent);

    // The close request for the user (counted from 1) and the force flag.
    virtual NetQuery* closeQuery(quint16 userId, bool force) = 0;

    NetController controller;

private slots:
    void validate();

private:
    QLabel* serialLabel = nullptr;
    QComboBox* userBox = nullptr;
    QCheckBox* emergencyBox = nullptr;
};
