#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A device's fiscal registration parameters, read from the stored device state (JSON keyed
// by main tag names). A plain value, copied wherever it is needed.
class RegistrationData
{
public:
    // Tax systems, `taxcode`.
    static constexpr quint8 BASE = 0x01;
    static constexpr quint8 SIMPLE_INCOME = 0x02;
    static constexpr quint8 SIMPLE_PROFIT = 0x04;
    static constexpr quint8 SINGLE = 0x08;
    static constexpr quint8 SINGLE_AGR = 0x10;
    static constexpr quint8 PATENT = 0x20;

    // Work modes, `fdMode`.
    static constexpr quint8 CIPHER = 0x01;
    static constexpr quint8 OFFLINE = 0x02;
    static constexpr quint8 AUTOMAT = 0x04;
    static constexpr quint8 SERVICE = 0x08;
    static constexpr quint8 BSO = 0x10;
    static constexpr quint8 INTERNET = 0x20;

    // Agent types, `agents`.
    static constexpr quint8 BANK = 0x01;
    static constexpr quint8 BANK_SUB = 0x02;
    static constexpr quint8 PAYMENT = 0x04;
    static constexpr quint8 PAYMENT_SUB = 0x08;
    static constexpr quint8 ATTORNEY = 0x10;
    static constexpr quint8 COMMITENT = 0x20;
    static constexpr quint8 COMMON = 0x40;

    // Device state flags, `devContext`.
    static constexpr quint16 AF_SHIFT_OPEN = 0x002;
    static constexpr quint16 AF_FISCAL_OK = 0x004;
    static constexpr quint16 AF_FLASH_OK = 0x008;
    static constexpr quint16 AF_FD_CLOSED = 0x010;
    static constexpr quint16 AF_FD_OPEN = 0x020;
    static constexpr quint16 AF_FD_DIFFER = 0x040;
    static constexpr quint16 AF_FD_FIN = 0x080;
    static constexpr quint16 AF_FISCAL_MODE = 0x100;
    static constexpr quint16 AF_FFD_VERSION = 0x200;

    RegistrationData() = default;
    // Reads the record from JSON text whose keys are main tag names (tagNames true: the only
    // form the program stores). Text that is not a JSON object gives the empty record.
    RegistrationData(const QByteArray& text, bool tagNames);

    QString fdSerial;
    QString regNumber;
    quint8 fdMode = 0;
    quint8 fdExtMode = 0; // as the device keeps it; decoded by the model's BomFdExtMode
    quint8 taxcode = 0;
    quint8 agents = 0;
    quint8 ffdVersion = 0;
    quint16 devContext = 0;
};
