#pragma once

#include "model/registrationdata.h"

#include <QString>
#include <QtGlobal>

// What the configuration pages share during one validation or repair pass. The window
// builds a fresh one per pass; pages that know a value other pages check fill it in
// fillContext before any page validates or repairs.
struct ValidationContext {
    // The OFD operator's INN passes the taxpayer-ID check and is not all zeros.
    bool ofdInnPresent = false;
    // The organisation INN as typed on the organisation page.
    QString orgInn;
    // Tax systems the device is registered for (the registration data's taxcode bits).
    quint8 taxSystems = 0;
    // The registration data of the stored device state.
    RegistrationData registration;
};
