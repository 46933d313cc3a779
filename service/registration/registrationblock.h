#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The registration parameters as the parameters page collects them.
struct RegistrationParams {
    quint32 fdMode = 0;       // work-mode bits
    quint32 fdExtMode = 0;    // extended modes in the device's bit layout
    quint32 taxcode = 0;      // tax-system bits
    quint32 userNumber = 0;   // responsible user counted from 1; 0 for none
    quint32 agents = 0;       // agent-type bits
    quint32 regReason = 0;    // RegReason code
    quint32 regReasonExt = 0; // reasons for the change of registration data (bit set)
};

// The registration block that both the device and the cloud receive: reason, tax systems,
// work modes, extended modes, agent types and responsible user one byte each, then the
// registration number and the organisation INN, each UTF-8 with a zero byte after it.
QByteArray registrationBlock(const RegistrationParams& params, const QString& regNumber, const QString& inn);

// The body of the registration command: the block as `binary` (tag 12) and the reasons of
// change as `reg_reason_ext` (tag 167, u32). Empty when the block does not fit a TLV.
QByteArray registrationRequestBody(const QByteArray& block, quint32 regReasonExt);

// The type of the cloud task that registers a device.
inline constexpr char RegistrationTaskType[] = "raw_registration";

// The cloud task that carries the same block: {"task_type":"raw_registration","body":Base64}.
QByteArray registrationTaskBody(const QByteArray& block);

// The body of the registration data edit: registration number and fiscal-drive number, each
// UTF-8 with a zero byte after it.
QByteArray editRegistrationBody(const QString& regNumber, const QString& fdNumber);
