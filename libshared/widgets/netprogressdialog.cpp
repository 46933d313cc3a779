/*
 * A busy dialog with a centred bar. Its expiry comes from expiryMs or timeoutSeconds, and its
 * slots pass on to the ProgressDialog helpers.
 */
#include "netprogressdialog.h"

#include <QProgressBar>

NetProgressDialog::NetProgressDialog(QWidget* parent, bool noCancel) : ProgressDialog(parent, busyFlags(), !noCancel)
{
    bar->setAlignment(Qt::AlignCenter);
}

void NetProgressDialog::setTextVisible(bool visible)
{
    bar->setTextVisible(visible);
}

void NetProgressDialog::onConnect()
{
    connected();
}

int NetProgressDialog::exec()
{
    // A positive expiryMs wins; otherwise timeoutSeconds is used, so 0 and 5 give 5000 ms.
    return execFor(expiryMs > 0 ? expiryMs : timeoutSeconds * 1000);
}

void NetProgressDialog::expire()
{
    expireNow();
}

void NetProgressDialog::onUpdate(int pos, int max)
{
    showProgress(pos, max);
}
