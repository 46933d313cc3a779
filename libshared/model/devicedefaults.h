#pragma once

#include <QByteArray>

// Factory values that a new configuration image starts with. The device users' password is
// a setting ("device-defaults/user-password" of the program's settings) so that a site can
// replace the factory value; without the setting it is the factory value below.
class DeviceDefaults
{
public:
    static constexpr const char* FactoryUserPassword = "864";

    // At most six characters (the device's password field); read once per process.
    static QByteArray userPassword();
    // Replaces the value for this process (tests, or a program that edits the setting).
    static void setUserPassword(const QByteArray& password);
};
