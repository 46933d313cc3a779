#pragma once

#include "cloud/cloudaccount.h"
#include "core/json.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPushButton;

// The signed-in cloud user's own data: the e-mail address (read only), the three name parts
// and three phone numbers. Saving sends only the values that differ from the loaded ones,
// as a partial update of the account's info, then confirms and closes. Saving is possible
// only once the account has been loaded; every failed load or save is shown.
class UserWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit UserWindow(QWidget* parent = nullptr);

    // Requests the current account; the reply fills the window later.
    void loadUserInfo();

    CloudAccount account;
    QLabel* emailLabel;
    QLineEdit* firstNameEdit;
    QLineEdit* secondNameEdit;
    QLineEdit* lastNameEdit;
    QLineEdit* mobileEdit;
    QLineEdit* workEdit;
    QLineEdit* homeEdit;
    QPushButton* saveButton;
    QPushButton* closeButton;

private slots:
    void parseUserInfo(int, const QByteArray& response);
    void save();
    void updateInfo(const Json& diff);
    void showError(int, const QString& message);

private:
    QString boxTitle() const;
};
