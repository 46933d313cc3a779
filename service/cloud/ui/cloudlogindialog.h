#pragma once

#include "core/json.h"

#include <QDialog>

class QCheckBox;
class QCompleter;
class QLineEdit;
class QSqlQueryModel;

// Signs in to the cloud service: the typed login and password become the controller's
// credentials, one request for the current account proves them, and its id becomes
// CloudController::accountId. With "Запомнить меня" the login and its encoded password are
// remembered in the local store (otherwise that login is forgotten), so that a later
// sign-in can complete them. Running the dialog yields Accepted exactly when a sign-in
// succeeded; a failed or cancelled one puts the previous credentials back.
class CloudLoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CloudLoginDialog(QWidget* parent = nullptr);

    QLineEdit* loginEdit;
    QLineEdit* passwordEdit;
    QCheckBox* rememberBox;
    // The remembered logins (never their passwords), read once when the dialog is built.
    QSqlQueryModel* loginModel;
    QCompleter* completer;

    // The account object of the last successful sign-in; null until then.
    Json account;

private slots:
    void validate();
    void completeLogin(const QString& login);

private:
    // The account id of a reply, or 0 when it names none.
    static qint64 accountIdOf(const Json& reply);
    void rememberAccount();
};
