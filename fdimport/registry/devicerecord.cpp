#include "devicerecord.h"

#include "core/tlvparser.h"

namespace {

std::string storedText(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    const QByteArray text = zero < 0 ? bytes : bytes.left(zero);
    return text.toStdString();
}

void readText(const Json& json, const char* key, QByteArray& field)
{
    const auto it = json.find(key);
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
