#pragma once

#include <QByteArray>
#include <QDialog>

class QLineEdit;
class QPushButton;

// Creates a new cloud account from a login, an e-mail address and a password with one
// request that carries no Authorization. It signs nobody in and stores nothing: running
// the dialog yields Accepted exactly when the account was created. After a request for the
// same login whose outcome is unknown (CloudUnknownOutcomes) it asks before it sends again.
class RegisterUserDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RegisterUserDialog(QWidget* parent = nullptr);

    // {"email", "login", "password"}: compact, UTF-8, validated by the server alone.
    QByteArray requestBody() const;

    QLineEdit* loginEdit;
    QLineEdit* passwordEdit;
    QLineEdit* emailEdit;
    QPushButton* registerButton;

private slots:
    void onRegister();
};
