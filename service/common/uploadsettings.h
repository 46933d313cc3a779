#pragma once

#include <QObject>

class UploadSettings : public QObject
{
    Q_OBJECT

public:
    // Reboot the device after a configuration was written to it; true when never set.
    static bool rebootAfterUploadConfig();
    static void setRebootAfterUploadConfig(bool reboot);
};
