/*
 * Converts registry records to and from their JSON objects and merges two copies of one record
 * field by field. Texts are written and compared only up to their first zero byte, so bytes after
 * a zero never reach the file and never count as a change; merged() starts from the file's copy
 * and overwrites only what the local copy changed.
 */
#include "devicerecord.h"

#include "core/tlvparser.h"

namespace {

QByteArray storedBytes(const QByteArray& bytes)
{
    // Example: "12\0ab" becomes "12"; without a zero byte the bytes come back whole.
    const int zero = bytes.indexOf('\0');
    return zero < 0 ? bytes : bytes.left(zero);
}

std::string storedText(const QByteArray& bytes)
{
    return storedBytes(bytes).toStdString();
}

// The field from changed when this copy changed it, else as found.
void takeText(QByteArray& out, const QByteArray& base, const QByteArray& changed)
{
    // The whole changed bytes are taken, tail after a zero included, though the test compares the
    // stored forms only.
    if (storedBytes(base) != storedBytes(changed))
        out = changed;
}

template <typename T>
void takeNumber(T& out, T base, T changed)
{
    if (base != changed)
        out = changed;
}

void readText(const Json& json, const char* key, QByteArray& field)
{
    const auto it = json.find(key);
    // A missing key or a non-string value leaves the field as clear() left it.
    if (it != json.end() && it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        field = QByteArray(text.data(), int(text.size()));
    }
}

template <typename T>
void readNumber(const Json& json, const char* key, T& field)
{
    const auto it = json.find(key);
    if (it != json.end())
        jsonToInteger<T>(*it, field);
}

} // namespace

void DeviceRecord::clear()
{
    serial.clear();
    fdNumber.clear();
    ipAddress.clear();
    lastImported = 0;
}

Json DeviceRecord::toJson() const
{
    Json json = Json::object();
    if (!serial.isEmpty())
        json["serial"] = storedText(serial);
    if (!fdNumber.isEmpty())
        json["fdnumber"] = storedText(fdNumber);
    if (!ipAddress.isEmpty())
        json["ipaddr"] = storedText(ipAddress);
    json["last_imported"] = lastImported;
    json["last_document"] = lastDocument;
    json["waiting_notifications"] = waitingNotifications;
    json["first_notification"] = firstNotification;
    return json;
}

void DeviceRecord::fromJson(const Json& json)
{
    // clear() keeps lastDocument, waitingNotifications and firstNotification, so a reused record
    // keeps them when their keys are missing.
    clear();
    if (!json.is_object())
        return;
    readText(json, "serial", serial);
    readText(json, "ipaddr", ipAddress);
    readText(json, "fdnumber", fdNumber);
    readNumber(json, "last_imported", lastImported);
    readNumber(json, "last_document", lastDocument);
    readNumber(json, "waiting_notifications", waitingNotifications);
    readNumber(json, "first_notification", firstNotification);
}

QByteArray DeviceRecord::storedSerial() const
{
    return storedBytes(serial);
}

DeviceRecord DeviceRecord::merged(const DeviceRecord& base, const DeviceRecord& changed, const DeviceRecord& found)
{
    DeviceRecord out = found;
    takeText(out.serial, base.serial, changed.serial);
    takeText(out.fdNumber, base.fdNumber, changed.fdNumber);
    takeText(out.ipAddress, base.ipAddress, changed.ipAddress);
    takeNumber(out.lastDocument, base.lastDocument, changed.lastDocument);
    takeNumber(out.lastImported, base.lastImported, changed.lastImported);
    takeNumber(out.waitingNotifications, base.waitingNotifications, changed.waitingNotifications);
    takeNumber(out.firstNotification, base.firstNotification, changed.firstNotification);
    // These two are never stored, so found has no value for them to keep.
    out.exportedNotifications = changed.exportedNotifications;
    out.firstExportedNotification = changed.firstExportedNotification;
    return out;
}
