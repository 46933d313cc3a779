#pragma once

#include <QProgressDialog>
#include <QString>

#include <functional>

class QProgressBar;
class QTimer;

// The modal busy dialog shown while one network request runs: an endless busy bar, a first
// label while the connection is made and a second one once it is up, an optional cancel
// button and an optional expiry time. A request that reports progress turns the bar into a
// percentage bar through showProgress().
class ProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    // A title bar without close, minimise or system-menu buttons.
    static constexpr Qt::WindowFlags busyFlags() { return Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint; }

    ProgressDialog(QWidget* parent, Qt::WindowFlags flags, bool cancellable);
    ~ProgressDialog() override;

    // The form of a device exchange: "Подключение к ККТ..." until the connection is up, then
    // "Обмен данными...". The dialog belongs to the exchange: a progress report that reaches
    // the maximum neither hides nor resets it while the device is still answering.
    void showAsExchange();
    // Shows the dialog modally until ended() says the exchange is over. The dialog may go away
    // before that (Cancel, Escape, the window's close command): stop() is then called and the
    // dialog comes back until the exchange has really ended. Nothing of the exchange is looked
    // at but through the two calls.
    void execUntil(const std::function<bool()>& ended, const std::function<void()>& stop);

    QString connectedLabel; // label once the connection is up; empty keeps the label
    int timeoutSeconds = 0; // > 0: close this long after exec() starts and emit timeout()
    QProgressBar* bar;

signals:
    void timeout();

public slots:
    int exec() override;
    void connected();
    // The first report with a maximum, while the dialog's maximum is still 0, sets the
    // maximum and shows the percentage; later maxima are not looked at.
    void showProgress(int pos, int max);

protected:
    // Runs the modal loop; expiryMs > 0 closes it after that time through the time-out path.
    int execFor(int expiryMs);
    // Emits timeout() and closes the dialog.
    void expireNow();

private slots:
    void onTimeout();

private:
    QTimer* expiryTimer;
};
