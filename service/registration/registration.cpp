#include "registration.h"

#include "cloud/cloudcontroller.h"
#include "cloud/cloudtask.h"
#include "cloud/cloudunknownoutcomes.h"
#include "cloud/ui/cloudqueryobject.h"
#include "common/netqueryobject.h"
#include "core/logging.h"
#include "model/bomconfigfactory.h"
#include "model/deviceparams.h"
#include "net/netqueryregistration.h"
#include "regconfigwidget.h"
#include "regfinalwidget.h"
#include "regintrowidget.h"
#include "registrationblock.h"
#include "regsummary.h"
#include "widgets/messagebox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Регистрация ККТ");

} // namespace

Registration::Registration(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : QDialog(parent),
      replyTimeoutMs(NetQuery::DefaultReplyTimeout),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion)),
      stack(new QStackedWidget(this)),
      intro(new RegIntroWidget(this)),
      params(
          new RegConfigWidget(config->major, config->minor, config->build, config->country, config->ffdVersion, this)),
      summary(
          new RegFinalWidget(config->major, config->minor, config->build, config->country, config->ffdVersion, this))
{
    stack->addWidget(intro);
    stack->addWidget(params);
    stack->addWidget(summary);
    stack->setCurrentWidget(intro);

    connect(intro, &RegIntroWidget::next, this, [this]() { stack->setCurrentWidget(params); });
    connect(params, &RegConfigWidget::prev, this, [this]() { stack->setCurrentWidget(intro); });
    connect(params, &RegConfigWidget::next, this, &Registration::validate);
    connect(summary, &RegFinalWidget::prev, this, [this]() { stack->setCurrentWidget(params); });
    connect(summary, &RegFinalWidget::start, this, &Registration::registration);

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch();
}

Registration::~Registration() = default;

void Registration::setData(qint64 id, const QString& serial, DeviceParams* current, DeviceParams* stored,
                           const RegistrationData& registration, const QString& deviceAddress)
{
    deviceId = id;
    address = deviceAddress;
    inn = organisationInn(stored);
    intro->setData(serial, current, stored);
    params->setData(registration, stored ? stored->users : nullptr);
    summary->setData(stored);
    controller.setDevice(address, serial);
}

void Registration::validate()
{
    const RegistrationParams values = params->values();
    summary->setSummary(values.fdMode, values.fdExtMode, values.taxcode, values.userNumber, values.agents,
                        values.regReason, values.regReasonExt, params->regNumber(), params->responsible());
    stack->setCurrentWidget(summary);
}

void Registration::registration()
{
    VLOG_FUNC();
    const RegistrationParams values = params->values();
    const QByteArray block = registrationBlock(values, params->regNumber(), inn);
    // Signed in to the cloud, the device is reached through its task queue.
    if (CloudController::instance()->accountId != 0)
        sendToCloud(block);
    else
        sendToDevice(block, values.regReasonExt);
}

void Registration::sendToDevice(const QByteArray& block, quint32 regReasonExt)
{
    const QByteArray body = registrationRequestBody(block, regReasonExt);
    if (body.isEmpty()) {
        MessageBox::critical(this, Title, QStringLiteral("Ошибка выполнения операции"));
        return;
    }
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this]() {
        MessageBox::information(this, windowTitle(), QStringLiteral("Регистрация ККТ завершена успешно"));
        accept();
    });
    NetQueryRegistration* query = controller.registration(body);
    query->setReplyTimeout(replyTimeoutMs);
    runner->run(query, this, Title, true);
}

void Registration::sendToCloud(const QByteArray& block)
{
    const QByteArray body = registrationTaskBody(block);
    // A task request that went unanswered, from this window or any other, may have queued the
    // task: the same task is not sent again before the user has seen what the cloud holds
    // and has answered.
    const CloudCreation task = CloudCreation::deviceTask(deviceId, body);
    if (CloudController::instance()->unknownOutcomes().isUnknown(task) && !mayQueueAgain())
        return;
    queueTask(body);
}

void Registration::queueTask(const QByteArray& body)
{
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [this](int, const QByteArray& response) {
        // The reply carries the id of the queued task in decimal.
        if (!response.isEmpty()) {
            bool ok = false;
            const qlonglong id = response.trimmed().toLongLong(&ok);
            emit queuedTask(ok ? id : 0);
        }
        MessageBox::information(this, Title, QStringLiteral("Задача поставлена в очередь"));
        accept();
    });
    runner->run(CloudController::instance()->addTask(deviceId, body), this, Title);
}

bool Registration::mayQueueAgain()
{
    // The runner's dialog form returns once it has reported, or after a cancel, when it
    // reports nothing; so the reply is read here, after the list request's dialog is gone.
    bool listed = false;
    QByteArray reply;
    auto* runner = new CloudQueryObject(this);
    connect(runner, &CloudQueryObject::finished, this, [&listed, &reply](int, const QByteArray& response) {
        listed = true;
        reply = response;
    });
    // Every state: a task already carried out counts as much as one still waiting.
    runner->run(CloudController::instance()->getTasks(deviceId, QByteArrayLiteral(R"({"task_state":[]})")), this,
                Title);
    if (!listed)
        return false;
    QList<CloudTaskPtr> tasks;
    try {
        readCloudTasks(reply, tasks);
    } catch (const nlohmann::json::exception&) {
        MessageBox::critical(this, Title, cloudBadReplyText());
        return false;
    }
    // The newest registration task; one without a creation time counts as the oldest.
    CloudTaskPtr newest;
    for (const CloudTaskPtr& task : qAsConst(tasks)) {
        if (task->taskType != QLatin1String(RegistrationTaskType))
            continue;
        if (!newest
            || (task->createdTs.isValid() && (!newest->createdTs.isValid() || newest->createdTs < task->createdTs))
            || (task->createdTs == newest->createdTs && newest->id < task->id))
            newest = task;
    }
    QString text;
    if (newest) {
        QString about = cloudTaskStateTitle(newest->taskState);
        if (newest->createdTs.isValid())
            about += QStringLiteral(", создана %1")
                         .arg(newest->createdTs.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        text = QStringLiteral("Ответ на прошлую отправку не получен, а в облаке для этой ККТ уже есть задача "
                              "«%1» № %2 (%3).\nПоставить ещё одну задачу регистрации?")
                   .arg(cloudTaskTypeTitle(*newest), QString::number(newest->id), about);
    } else {
        // A cloud slow enough to miss the time-out may store the task only once it has
        // finished with it: an empty list does not say the first request did nothing.
        CloudTask kind;
        kind.taskType = QLatin1String(RegistrationTaskType);
        text = QStringLiteral("Ответ на прошлую отправку не получен, а в облаке для этой ККТ задачи «%1» пока нет: "
                              "облачный сервис, возможно, ещё обрабатывает первый запрос.\n"
                              "Поставить ещё одну задачу регистрации?")
                   .arg(cloudTaskTypeTitle(kind));
    }
    return MessageBox::question(this, Title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}
