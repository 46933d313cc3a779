#pragma once

#include "core/json.h"

#include <QString>
#include <QtGlobal>

#include <string>

// A device's firmware identity, from the information reply or from a stored version text.
class DeviceVersion
{
public:
    int major = 0;
    int minor = 0;
    int build = 0;     // 0: no build number
    quint32 flags = 0; // device flags of the information reply
    int flashBank = 0;
    int flashSize = 0;
    int goodsCount = 0; // capacity of the goods table
    bool debug = false; // flags bit 0
    bool valid = false; // only after fromJson
    quint32 bootVersion = 0;
    int netInterface = 0; // 1 wired, 2 Wi-Fi, 0 unknown
    int country = 0;      // 1 Kazakhstan, 0 Russia
    std::string serial;

    void clear();
    // Fills major, minor and build from a text such as "3.64.120"; valid stays false.
    void parse(const QString& text);
    // Fills the record from the JSON of the information reply (keys are main tag names).
    void fromJson(const Json& info);
    // "3.64.120d Lan Kz"; the build shows as "*" when it is 0.
    QString toString() const;
};

// Finds the first "major.minor.build" in the text; a non-numeric build such as "*" gives
// 0, and a text without a version gives 0.0.0.
void parseVersion(const QString& text, int& major, int& minor, int& build);
bool isSupportedVersion(int major, int minor, int build);
bool isSupportedVersion(const QString& text);
// The version assumed for a device registered without reaching it.
QString defaultDeviceVersion();
// Bit 2 of the device flags: 1 Kazakhstan, 0 Russia.
int countryFromFlags(quint32 flags);
