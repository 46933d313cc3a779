#pragma once

#include <QByteArray>
#include <QString>

class NetController;
class QWidget;

// The outcome of one information request run behind the busy dialog.
struct InfoOutcome {
    bool cancelled = false; // the user cancelled: no answer, nothing to report
    int code = 0;           // the query's result code; 1 also when the wait ran out
    QByteArray response;    // the JSON text, empty unless code is 0
};

// Asks the device at address (host, optionally ":port") for its information, without a
// serial, behind a modal busy dialog "Запрос сведений о ККТ" that can be cancelled. A device
// that never answers ends with the network error once the reply time-out has passed.
InfoOutcome queryDeviceInfo(QWidget* parent, NetController* controller, const QString& address);

// How long the busy dialog waits at most (ms); tests shorten it.
extern int infoQueryExpiryMs;
