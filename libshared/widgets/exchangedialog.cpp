/*
 * Runs one device exchange under a ProgressDialog. The exchange's signals drive the dialog's label
 * and bar and close it, and execUntil() keeps the dialog up until the exchange stops running.
 * After the dialog is gone, the exchange's outcome decides which message box, if any, is shown.
 */
#include "exchangedialog.h"

#include "core/logging.h"
#include "messagebox.h"
#include "net/deviceexchange.h"
#include "progressdialog.h"

#include <QPointer>

namespace exchangedialog {

void run(QWidget* parent, DeviceExchange& exchange, const std::function<void()>& start, const QString& title,
         Cancel cancel)
{
    VLOG_FUNC();
    const bool cancellable = cancel == Cancel::Offered;
    // The QPointer becomes null if the parent is destroyed during the exchange, so the message
    // boxes then get no parent instead of a deleted one.
    const QPointer<QWidget> owner(parent);
    {
        // The dialog is scoped to this block, so it is destroyed before any message box opens.
        ProgressDialog dialog(parent, ProgressDialog::busyFlags(), cancellable);
        dialog.showAsExchange();
        QObject::connect(&exchange, &DeviceExchange::connected, &dialog, &ProgressDialog::connected);
        QObject::connect(&exchange, &DeviceExchange::updated, &dialog, &ProgressDialog::showProgress);
        // Also an exchange stopped by other means than this dialog closes it.
        QObject::connect(&exchange, &DeviceExchange::finished, &dialog, &QWidget::close);
        // The dialog also reports a cancel when it closes after the end; a stop then finds
        // nothing running.
        if (cancellable)
            QObject::connect(&dialog, &QProgressDialog::canceled, &exchange, &DeviceExchange::requestStop);

        start();
        dialog.execUntil([&exchange]() { return !exchange.isRunning(); },
                         [&exchange, cancellable]() {
                             if (cancellable)
                                 exchange.requestStop();
                         });
    }
    // An exchange that has not ended leaves nothing to report.
    if (!exchange.hasEnded())
        return;
    if (exchange.outcome() == DeviceExchange::Failed && exchange.detail() == DeviceExchange::DeviceQuery)
        MessageBox::critical(owner, title, exchange.text());
    else if (exchange.outcome() == DeviceExchange::Stopped)
        MessageBox::warning(owner, title, exchange.text());
}

} // namespace exchangedialog
