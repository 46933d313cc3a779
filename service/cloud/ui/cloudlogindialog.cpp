#include "cloudlogindialog.h"

#include "cloud/cloudcontroller.h"
#include "cloud/cloudjson.h"
#include "cloud/cloudunknownoutcomes.h"
#include "clouddialoglayout.h"
#include "cloudqueryobject.h"
#include "store/bomaccount.h"
#include "store/database.h"
#include "store/passwordcodec.h"
#include "widgets/messagebox.h"

#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

const QString kSignInTitle = QStringLiteral("Авторизация на сервере");

} // namespace

CloudLoginDialog::CloudLoginDialog(QWidget* parent)
    : QDialog(parent),
      loginEdit(new QLineEdit(this)),
      passwordEdit(new QLineEdit(this)),
      rememberBox(new QCheckBox(this)),
      loginModel(new QSqlQueryModel(this)),
      completer(new QCompleter(this))
{
    passwordEdit->setEchoMode(QLineEdit::Password);

    // Logins only: a remembered password is decoded when its login is chosen, never
    // loaded in bulk.
    loginModel->setQuery(QSqlQuery(QStringLiteral("select login from account"), velmora::db::localDatabase()));
    completer->setModel(loginModel);
    completer->setCompletionColumn(0);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    loginEdit->setCompleter(completer);
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this, &CloudLoginDialog::completeLogin);

    QFormLayout* form = newCloudForm();
    form->addRow(QStringLiteral("Пользователь:"), loginEdit);
    form->addRow(QStringLiteral("Пароль:"), passwordEdit);
    form->addRow(QStringLiteral("Запомнить меня"), rememberBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CloudLoginDialog::validate);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setCloudDialogLayout(this, form, buttons);

    setWindowTitle(QStringLiteral("Вход в облако"));
}

void CloudLoginDialog::completeLogin(const QString& login)
{
    const QString stored = BomAccount::findPassword(login, velmora::db::localConnectionName());
    if (!stored.isEmpty())
        passwordEdit->setText(velmora::db::decodePassword(stored));
    rememberBox->setChecked(!passwordEdit->text().isEmpty());
}

qint64 CloudLoginDialog::accountIdOf(const Json& reply)
{
    try {
        return jsonId(reply, "id");
    } catch (const nlohmann::json::exception&) {
        return 0;
    }
}

void CloudLoginDialog::validate()
{
    CloudController* cloud = CloudController::instance();
    const CloudController::Credentials previous = cloud->credentials();
    cloud->setCredentials(loginEdit->text(), passwordEdit->text());

    // The reply is taken in here and handled once the runner has returned: the runner
    // reports a failure itself and reports nothing after a cancel.
    bool replied = false;
    QByteArray response;
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [&replied, &response](int, const QByteArray& body) {
        replied = true;
        response = body;
    });
    runner->run(cloud->getCurrentAccount(1), this, kSignInTitle);

    if (!replied) {
        cloud->setCredentials(previous);
        return;
    }
    const Json reply = velmora::parseJson(response);
    const qint64 id = accountIdOf(reply);
    // An answer that names no account signs nobody in: 0 is "nobody" to every caller.
    if (id == 0) {
        cloud->setCredentials(previous);
        MessageBox::critical(this, kSignInTitle, QStringLiteral("Сервер не сообщил номер учетной записи"));
        return;
    }
    account = reply;
    cloud->accountId = id;
    // The account exists: a registration of this login that went unanswered is settled.
    cloud->unknownOutcomes().forget(CloudCreation::account(loginEdit->text()));
    rememberAccount();
    accept();
}

void CloudLoginDialog::rememberAccount()
{
    // A store failure is only logged by the persistence layer: the sign-in stands.
    BomAccount stored(velmora::db::localConnectionName());
    stored.setLogin(loginEdit->text());
    if (rememberBox->isChecked()) {
        stored.select();
        stored.setPassword(velmora::db::encodePassword(passwordEdit->text()));
        stored.setModified(true);
    } else {
        stored.remove();
    }
    stored.save();
}
