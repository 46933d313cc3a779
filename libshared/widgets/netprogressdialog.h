#pragma once

#include "progressdialog.h"

// The busy dialog of the device searches and of the import tool's queries: a progress
// dialog with the busy title bar, its expiry given in milliseconds.
class NetProgressDialog : public ProgressDialog
{
    Q_OBJECT

public:
    explicit NetProgressDialog(QWidget* parent = nullptr, bool noCancel = false);

    int expiryMs = 0; // > 0: close this long after exec() starts and emit timeout()

    void setTextVisible(bool visible);

public slots:
    void onConnect();
    int exec() override;
    void expire();
    void onUpdate(int pos, int max);
};
