#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QtGlobal>

// One marking notification as commands 408 and 409 deliver it: each reply may announce the
// notification's whole size (notify_size), name its number (first_unconf_notify) and carry
// the next piece of it (notify_data). Pure bookkeeping over reply bodies, without a socket.
class NotificationAssembly
{
public:
    enum Progress {
        Complete, // nothing more is missing
        More,     // ask for the missing bytes
        Stalled,  // replies keep bringing nothing while bytes are missing
    };

    // Replies in a row without a new byte after which the device is given up: a device
    // that answers "nothing yet" for ever would otherwise keep the exchange going for ever.
    static constexpr int MaxEmptyReplies = 16;

    // Takes one reply body with status 0.
    Progress readChunk(const QByteArray& body);

    // The body of request 409: position = bytes received, notify_size = bytes missing.
    QByteArray nextRequestBody() const;
    // {"number": n, "data": Base64 of the bytes collected}.
    Json result() const;

    int received() const { return receivedBytes; }
    int expected() const { return expectedBytes; }
    quint32 number() const { return notificationNumber; }
    const QByteArray& bytes() const { return collected; }

private:
    int receivedBytes = 0;
    int expectedBytes = 0;
    quint32 notificationNumber = 0;
    QByteArray collected;
    int emptyReplies = 0;
};
