#pragma once

#include <QList>
#include <QString>

class DeviceWidget;

// One configuration page with the title of its tab.
struct ConfigPage {
    DeviceWidget* page = nullptr;
    QString title;
};

// The configuration pages of one device model in tab order, each built with the identity
// and no parent; the caller owns them. The marking page exists only on models with
// marking. The registration page (RegistrationTab53, last) emits registerDevice() and
// editRegistration() for the window to connect.
QList<ConfigPage> createConfigPages(int major, int minor, int build, int country, int ffdVersion);
