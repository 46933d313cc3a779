/*
 * Edits the signed-in user's account info. loadUserInfo() starts a request, and parseUserInfo()
 * reads its reply into a CloudAccount, copies it into the fields and enables saving. save() writes
 * the fields back into that account's info and asks it for the changed values; when there are any,
 * updateInfo() sends them as a patch and closes the window on success. The account member is the
 * state these steps share: its id addresses the update, and its info is what the fields are
 * compared with.
 */
#include "userwindow.h"

#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

UserWindow::UserWindow(QWidget* parent)
    : QMainWindow(parent),
      emailLabel(new QLabel(this)),
      firstNameEdit(new QLineEdit(this)),
      secondNameEdit(new QLineEdit(this)),
      lastNameEdit(new QLineEdit(this)),
      mobileEdit(new QLineEdit(this)),
      workEdit(new QLineEdit(this)),
      homeEdit(new QLineEdit(this)),
      saveButton(new QPushButton(QStringLiteral("Записать"), this)),
      closeButton(new QPushButton(QStringLiteral("Закрыть"), this))
{
    // Plain text, so the address from the server is shown as written and never read as rich text.
    emailLabel->setTextFormat(Qt::PlainText);

    auto* central = new QWidget(this);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Email:"), emailLabel);
    form->addRow(QStringLiteral("Фамилия:"), lastNameEdit);
    form->addRow(QStringLiteral("Имя:"), firstNameEdit);
    form->addRow(QStringLiteral("Отчество:"), secondNameEdit);
    form->addRow(QStringLiteral("Моб.телефон:"), mobileEdit);
    form->addRow(QStringLiteral("Раб.телефон:"), workEdit);
    form->addRow(QStringLiteral("Дом.телефон:"), homeEdit);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setCentralWidget(central);

    // Saving before a load would compare the fields with empty saved copies and address
    // account 0.
    saveButton->setEnabled(false);
    connect(saveButton, &QPushButton::clicked, this, &UserWindow::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    // Only the width is set; the height stays what the layout gave.
    resize(480, height());
}

QString UserWindow::boxTitle() const
{
    // Message boxes fall back to a fixed title while the window has none.
    return windowTitle().isEmpty() ? QStringLiteral("Пользователь") : windowTitle();
}

void UserWindow::showError(int, const QString& message)
{
    MessageBox::critical(this, boxTitle(), message, QMessageBox::Ok);
}

void UserWindow::loadUserInfo()
{
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, &UserWindow::parseUserInfo);
    connect(runner, &CloudQueryObject::error, this, &UserWindow::showError);
    runner->run(CloudController::instance()->getCurrentAccount(1));
}

void UserWindow::parseUserInfo(int, const QByteArray& response)
{
    // Read into a copy first: a reply that is not an account leaves the window as it was.
    CloudAccount loaded;
    try {
        loaded.read(velmora::parseJson(response));
    } catch (const nlohmann::json::exception&) {
        showError(0, QStringLiteral("Сервер вернул неверные данные пользователя"));
        return;
    }
    // From here the loaded account is the base that later saves are compared with and whose id
    // they address.
    account = loaded;
    emailLabel->setText(account.email);
    firstNameEdit->setText(account.info.name.first);
    secondNameEdit->setText(account.info.name.second);
    lastNameEdit->setText(account.info.name.last);
    mobileEdit->setText(account.info.phones.mobile);
    workEdit->setText(account.info.phones.work);
    homeEdit->setText(account.info.phones.home);
    saveButton->setEnabled(true);
}

void UserWindow::save()
{
    // The slot acts only once a load has enabled the button; until then it does nothing.
    if (!saveButton->isEnabled())
        return;
    CloudUserInfo& info = account.info;
    info.name.first = firstNameEdit->text();
    info.name.second = secondNameEdit->text();
    info.name.last = lastNameEdit->text();
    info.phones.mobile = mobileEdit->text();
    info.phones.work = workEdit->text();
    info.phones.home = homeEdit->text();
    const Json diff = info.changesToJson();
    // A null diff means no field differs, and then nothing is sent and the window stays open.
    if (diff.is_null())
        return;
    updateInfo(diff);
}

void UserWindow::updateInfo(const Json& diff)
{
    Json body;
    // The body wraps the changes as {"patch": {"partial_json": diff}}.
    body["patch"]["partial_json"] = diff;
    auto* runner = new CloudQueryObject(this);
    // On success the window confirms and closes; on error it stays open with the user's text in
    // the fields.
    connect(runner, &CloudQueryObject::finished, this, [this]() {
        MessageBox::information(this, windowTitle(), QStringLiteral("Информация обновлена"), QMessageBox::Ok);
        close();
    });
    connect(runner, &CloudQueryObject::error, this, &UserWindow::showError);
    runner->run(CloudController::instance()->updateAccountInfo(account.id, velmora::dumpJsonBytes(body)));
}
