#pragma once

#include <QString>

#include <functional>

class DeviceExchange;
class QWidget;

// The one way a window runs a device exchange: under the modal busy dialog, whose label
// follows the connection and whose bar follows the exchange's progress.
namespace exchangedialog {

enum class Cancel {
    Offered,    // Cancel, Escape and the dialog's closing stop the exchange
    NotOffered, // the dialog comes back until the exchange has ended
};

// Calls start(), which starts exchange, and returns once the exchange has ended (at once when
// start() began nothing). A failed device query is shown in a critical box, a stop in a
// warning box, both titled `title`; every other end is the caller's to show.
void run(QWidget* parent, DeviceExchange& exchange, const std::function<void()>& start, const QString& title,
         Cancel cancel);

} // namespace exchangedialog
