#include "registeruserdialog.h"

#include "cloud/cloudcontroller.h"
#include "clouddialoglayout.h"
#include "cloudqueryobject.h"
#include "core/json.h"
#include "widgets/messagebox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char* const kTitle = "Регистрация пользователя";

} // namespace

RegisterUserDialog::RegisterUserDialog(QWidget* parent)
    : QDialog(parent),
      loginEdit(new QLineEdit(this)),
      passwordEdit(new QLineEdit(this)),
      emailEdit(new QLineEdit(this)),
      registerButton(new QPushButton(tr("Регистрировать"), this))
{
    // A password typed on a shared service desk is not shown.
    passwordEdit->setEchoMode(QLineEdit::Password);

    QFormLayout* form = newCloudForm();
    form->addRow(tr("Пользователь:"), loginEdit);
    form->addRow(tr("Email:"), emailEdit);
    form->addRow(tr("Пароль:"), passwordEdit);

    registerButton->setStyleSheet(QStringLiteral("padding: 4px 8px;"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(registerButton, QDialogButtonBox::ActionRole);
    buttons->addButton(tr("Закрыть"), QDialogButtonBox::RejectRole);
    connect(registerButton, &QPushButton::clicked, this, &RegisterUserDialog::onRegister);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setCloudDialogLayout(this, form, buttons);

    setWindowTitle(tr(kTitle));
}

QByteArray RegisterUserDialog::requestBody() const
{
    Json body = Json::object();
    body["login"] = loginEdit->text().toStdString();
    body["password"] = passwordEdit->text().toStdString();
    body["email"] = emailEdit->text().toStdString();
    return velmora::dumpJsonBytes(body);
}

void RegisterUserDialog::onRegister()
{
    bool created = false;
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [&created]() { created = true; });
    runner->run(CloudController::instance()->createAccount(requestBody()), this, tr(kTitle));
    if (!created)
        return;
    MessageBox::information(this, tr(kTitle), tr("Пользователь зарегистрирован успешно."),
                            QMessageBox::Ok);
    accept();
}
