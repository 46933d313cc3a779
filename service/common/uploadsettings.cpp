/*
 * Keeps the reboot-after-configuration-upload flag under the "upload-settings" group, defaulting
 * to true.
 */
#include "uploadsettings.h"

#include "appsettings.h"

bool UploadSettings::rebootAfterUploadConfig()
{
    return AppSettings::value(QStringLiteral("upload-settings"), QStringLiteral("reboot-after-upload-config"), true)
        .toBool();
}

void UploadSettings::setRebootAfterUploadConfig(bool reboot)
{
    AppSettings::setValue(QStringLiteral("upload-settings"), QStringLiteral("reboot-after-upload-config"), reboot);
}
