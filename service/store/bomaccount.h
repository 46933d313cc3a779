#pragma once

#include "perobject.h"

// A remembered cloud login; Password holds the stored (encoded) form.
class BomAccount : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Login READ login WRITE setLogin)
    Q_PROPERTY(QVariant Password READ password WRITE setPassword)
public:
    explicit BomAccount(const QString& connection, QObject* parent = nullptr);

    // The stored form of the login's password; a null string when the login has no row.
    static QString findPassword(const QString& login, const QString& connection);

    VELMORA_STORED_VALUE(login, setLogin)
    VELMORA_STORED_VALUE(password, setPassword)
};
