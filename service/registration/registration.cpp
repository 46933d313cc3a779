#include "registration.h"

#include "cloud/cloudcontroller.h"
#include "cloud/cloudqueryobject.h"
#include "common/netqueryobject.h"
#include "core/logging.h"
#include "model/bomconfig.h"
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

Registration::Registration(int major, int minor, int build, int country, int ffdVersion, QWidget* parent) :
    QDialog(parent),
    replyTimeoutMs(NetQuery::DefaultReplyTimeout),
    config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion)),
    stack(new QStackedWidget(this)),
    intro(new RegIntroWidget(this)),
    params(new RegConfigWidget(config->major, config->minor, config->build, config->country, config->ffdVersion,
                               this)),
    summary(new RegFinalWidget(config->major, config->minor, config->build, config->country, config->ffdVersion,
                               this))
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
    runner->run(CloudController::instance()->addTask(deviceId, registrationTaskBody(block)), this, Title);
}
