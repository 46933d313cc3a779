/*
 * Registers a cloud account from the login, e-mail and password fields, which are built into one
 * JSON body that is both the request and the key of the unknown-outcome check. A click on the
 * register button checks that key, asks the user when an earlier request with it went unanswered,
 * and runs the creation request through a CloudQueryObject. On success it confirms and accepts the
 * dialog; any other end leaves the dialog open for another try.
 */
#include "registeruserdialog.h"

#include "cloud/cloudcontroller.h"
#include "cloud/cloudunknownoutcomes.h"
#include "clouddialoglayout.h"
#include "cloudqueryobject.h"
#include "core/json.h"
#include "widgets/messagebox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("Регистрация пользователя");

} // namespace

RegisterUserDialog::RegisterUserDialog(QWidget* parent)
    : QDialog(parent),
      loginEdit(new QLineEdit(this)),
      passwordEdit(new QLineEdit(this)),
      emailEdit(new QLineEdit(this)),
      registerButton(new QPushButton(QStringLiteral("Регистрировать"), this))
{
    // A password typed on a shared service desk is not shown.
    passwordEdit->setEchoMode(QLineEdit::Password);

    QFormLayout* form = newCloudForm();
    form->addRow(QStringLiteral("Пользователь:"), loginEdit);
    form->addRow(QStringLiteral("Email:"), emailEdit);
    form->addRow(QStringLiteral("Пароль:"), passwordEdit);

    registerButton->setStyleSheet(QStringLiteral("padding: 4px 8px;"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(registerButton, QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    connect(registerButton, &QPushButton::clicked, this, &RegisterUserDialog::onRegister);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setCloudDialogLayout(this, form, buttons);

    setWindowTitle(kTitle);
}

QByteArray RegisterUserDialog::requestBody() const
{
    // The fields go in exactly as typed, and onRegister uses this same body as the unknown-outcome
    // key, so the key follows the fields' current text.
    Json body = Json::object();
    body["login"] = loginEdit->text().toStdString();
    body["password"] = passwordEdit->text().toStdString();
    body["email"] = emailEdit->text().toStdString();
    return velmora::dumpJsonBytes(body);
}

void RegisterUserDialog::onRegister()
{
    // An account request of this login that went unanswered, from this dialog or another,
    // may have created the account: a second one is sent only on the user's word.
    const QByteArray body = requestBody();
    if (CloudController::instance()->unknownOutcomes().isUnknown(CloudCreation::account(body))) {
        const QString text =
            QStringLiteral("Ответ на прошлую регистрацию пользователя «%1» не получен: учетная запись, "
                           "возможно, уже создана. Войдите с этим логином, и вход покажет, есть ли "
                           "она.\nЗарегистрировать пользователя ещё раз?")
                .arg(loginEdit->text());
        // No is the default button, so pressing Enter sends nothing.
        if (MessageBox::question(this, kTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            != QMessageBox::Yes)
            return;
    }
    // created is read right after run returns, so it is true only if finished fired during run; an
    // error or an abandoned request leaves it false and the dialog stays open with its fields.
    bool created = false;
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [&created]() { created = true; });
    runner->run(CloudController::instance()->createAccount(body), this, kTitle);
    if (!created)
        return;
    MessageBox::information(this, kTitle, QStringLiteral("Пользователь зарегистрирован успешно."), QMessageBox::Ok);
    accept();
}
