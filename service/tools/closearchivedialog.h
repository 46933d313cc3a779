#pragma once

#include "closeoperationdialog.h"

// Closes the fiscal archive of the device's fiscal drive.
class CloseArchiveDialog : public CloseOperationDialog
{
    Q_OBJECT

public:
    explicit CloseArchiveDialog(QWidget* parent = nullptr);

protected:
    NetQuery* closeQuery(quint16 userId, bool force) override;
};
