#include "netprogressdialog.h"

#include "logging.h"

#include <QProgressBar>
#include <QTimer>

NetProgressDialog::NetProgressDialog(QWidget* parent, bool noCancel)
    : QProgressDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      bar(new QProgressBar(this)),
      expiryTimer(new QTimer(this))
{
    VLOG_FUNC();
    if (noCancel)
        setCancelButton(nullptr);
    bar->setMinimum(0);
    bar->setMaximum(0);
    bar->setTextVisible(false);
    bar->setAlignment(Qt::AlignCenter);
    setBar(bar);

    expiryTimer->setSingleShot(true);
    expiryTimer->setTimerType(Qt::PreciseTimer);
    connect(expiryTimer, &QTimer::timeout, this, &NetProgressDialog::expire);
}

void NetProgressDialog::setTextVisible(bool visible)
{
    bar->setTextVisible(visible);
}

void NetProgressDialog::onConnect()
{
    VLOG_FUNC();
    if (!connectedLabel.isEmpty())
        setLabelText(connectedLabel);
}

int NetProgressDialog::exec()
{
    VLOG_FUNC();
    if (expiryMs > 0)
        expiryTimer->start(expiryMs);
    const int result = QProgressDialog::exec();
    // A timer left running would close a later exec() of the same dialog too early.
    expiryTimer->stop();
    return result;
}

void NetProgressDialog::expire()
{
    VLOG_FUNC();
    emit timeout();
    close();
}

void NetProgressDialog::onUpdate(int pos, int max)
{
    // The first report with a maximum turns the busy bar into a percentage bar; later
    // maxima are not looked at.
    if (maximum() == 0) {
        setMaximum(max);
        setTextVisible(true);
    }
    setValue(pos);
}
