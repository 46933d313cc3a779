#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QtGlobal>

// One cash register of the import tool's registry. Serial numbers and addresses are byte
// strings (Latin-1 text).
struct DeviceRecord {
    QByteArray serial;                // "serial": the registry key
    QByteArray fdNumber;              // "fdnumber": fiscal-drive serial, filled by the first import
    QByteArray ipAddress;             // "ipaddr": host, usually with ":port"
    quint32 lastDocument = 0;         // "last_document": the drive's last document at the last import
    quint32 lastImported = 0;         // "last_imported": the last document copied into an archive
    quint16 waitingNotifications = 0; // "waiting_notifications"
    quint32 firstNotification = 0;    // "first_notification"
    // Working values of the notification import; never stored.
    quint16 exportedNotifications = 0;
    quint32 firstExportedNotification = 0;

    // Empties the three texts and lastImported; the other numbers stay.
    void clear();

    // The object stored in "devices.json": the texts only when not empty (each up to its
    // first zero byte), the four stored numbers always.
    Json toJson() const;
    // clear(), then the fields of the keys present. A key holding another JSON type than its
    // field's is passed over; numbers take booleans as 0 or 1, drop fractions and are held to
    // their field's range.
    void fromJson(const Json& json);

    // The serial as the file stores it: up to its first zero byte.
    QByteArray storedSerial() const;

    // What one copy of a record changed, put onto the record as someone else left it: found,
    // with every stored field that differs between base (the copy as it was taken) and changed
    // (the copy now) taken from changed; texts count as they are stored. The working values
    // that are never stored come from changed.
    static DeviceRecord merged(const DeviceRecord& base, const DeviceRecord& changed, const DeviceRecord& found);
};
