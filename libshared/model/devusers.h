#pragma once

#include "bomtextconv.h"

#include <QByteArray>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

// The names and EAN-13 codes of the 16 users of a new image.
const QStringList& defaultUserNames();
const QStringList& defaultUserCodes();

// One device user: a 118-byte record. The password is a secret: records are never logged.
class DevUser
{
public:
    DevUser() = default;
    explicit DevUser(BomTextConv* conv) : conv(conv) {}

    char shortName[14] = {};
    char userCode[13] = {}; // 13-digit code in EAN-13 form
    char userInn[12] = {};
    char fullName[64] = {};
    char password[6] = {};
    quint8 rights = 0;   // 1 cashier, 2 senior cashier, 3 administrator, 4 technician
    quint8 jobTitle = 0; // 1..8
    quint16 flags = 0;   // bit 0 stored by the users page, bit 2 active, bit 3 hidden
    OwnedTextConv conv;
};

// The 16 users, packed from image offset 1792.
class DevUsers
{
public:
    static constexpr int Offset = 1792;
    static constexpr int RecordSize = 118;
    static constexpr int Count = 16;

    explicit DevUsers(BomTextConv* conv);

    void read(const QByteArray& image);
    void write(QByteArray& image);

    // Per user the full name, or the short name while the full name is empty.
    QStringList names() const;

    QVector<DevUser> users;
};
