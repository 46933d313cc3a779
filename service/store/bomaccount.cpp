/*
 * Looks up a login's stored password by selecting its row; a row not Synced after select gives a
 * null string.
 */
#include "bomaccount.h"

BomAccount::BomAccount(const QString& connection, QObject* parent) : PerObject(connection, parent) {}

QString BomAccount::findPassword(const QString& login, const QString& connection)
{
    BomAccount account(connection);
    account.setLogin(login);
    account.select();
    if (account.state != Synced)
        return QString();
    return account.password().toString();
}
