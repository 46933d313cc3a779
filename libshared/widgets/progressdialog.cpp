/*
 * Wraps QProgressDialog around an endless busy bar and a single-shot expiry timer. execFor() arms
 * the timer only for the length of the modal loop. The timer's timeout and expireNow() both emit
 * timeout() and close the dialog. showProgress() turns the busy bar into a percentage bar on the
 * first report that carries a maximum.
 */
#include "progressdialog.h"

#include "core/logging.h"

#include <QProgressBar>
#include <QTimer>

ProgressDialog::ProgressDialog(QWidget* parent, Qt::WindowFlags flags, bool cancellable)
    : QProgressDialog(parent, flags), bar(new QProgressBar(this)), expiryTimer(new QTimer(this))
{
    VLOG_FUNC();
    if (!cancellable)
        setCancelButton(nullptr);
    // A minimum and maximum of 0 make the bar endless. showProgress() relies on maximum() staying
    // 0 until the first report.
    bar->setMinimum(0);
    bar->setMaximum(0);
    bar->setTextVisible(false);
    setBar(bar);

    expiryTimer->setSingleShot(true);
    expiryTimer->setTimerType(Qt::PreciseTimer);
    connect(expiryTimer, &QTimer::timeout, this, &ProgressDialog::onTimeout);
}

ProgressDialog::~ProgressDialog() = default;

int ProgressDialog::exec()
{
    return execFor(timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0);
}

int ProgressDialog::execFor(int expiryMs)
{
    VLOG_FUNC();
    if (expiryMs > 0)
        expiryTimer->start(expiryMs);
    const int result = QProgressDialog::exec();
    // A timer left running would close a later exec() of the same dialog too early.
    expiryTimer->stop();
    return result;
}

void ProgressDialog::showAsExchange()
{
    setLabelText(QStringLiteral("Подключение к ККТ..."));
    connectedLabel = QStringLiteral("Обмен данными...");
    setAutoClose(false);
    setAutoReset(false);
    reset();
}

void ProgressDialog::execUntil(const std::function<bool()>& ended, const std::function<void()>& stop)
{
    // ended() is asked again after each exec(), so stop() is called only when the dialog closed
    // while the exchange was still running.
    while (!ended()) {
        exec();
        if (ended())
            break;
        stop();
    }
}

void ProgressDialog::connected()
{
    VLOG_FUNC();
    if (!connectedLabel.isEmpty())
        setLabelText(connectedLabel);
}

void ProgressDialog::showProgress(int pos, int max)
{
    if (maximum() == 0) {
        setMaximum(max);
        bar->setTextVisible(true);
        bar->setAlignment(Qt::AlignCenter);
    }
    setValue(pos);
}

void ProgressDialog::onTimeout()
{
    expireNow();
}

void ProgressDialog::expireNow()
{
    VLOG_FUNC();
    emit timeout();
    close();
}
