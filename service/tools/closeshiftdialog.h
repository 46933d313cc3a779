/*
 * Declares the shift form of the close dialog, which supplies only its own close query.
 */
#pragma once

#include "closeoperationdialog.h"

// Closes the device's shift.
class CloseShiftDialog : public CloseOperationDialog
{
    Q_OBJECT

public:
    explicit CloseShiftDialog(QWidget* parent = nullptr);

protected:
    NetQuery* closeQuery(quint16 userId, bool force) override;
};
