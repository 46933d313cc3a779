/*
 * Keeps one device's stored profile in step with the cloud through a chain of requests. queryState
 * fetches the device record and stores its state, then queryConfig lists the device's tasks, and
 * onTaskList fetches only those state and configuration task results that are newer than what
 * rememberStored last noted. Every request goes through request, which ties the answer to the
 * device shown when it was sent, so setDeviceId can abandon pending queries and drop late answers.
 * Cloud data is written only through updateConfig and updateState, which save into the profile
 * record and emit their signals only once the row is synced.
 */
#include "devicedataprovider.h"

#include "cloud/cloudcontroller.h"
#include "cloud/cloudjson.h"
#include "cloudqueryobject.h"
#include "cloudtasklist.h"
#include "core/json.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvparser.h"
#include "store/bomprofile.h"
#include "store/database.h"

namespace {

const char* const LoadingConfig = "Загрузка конфигурации";

} // namespace

bool decodeCloudTaskData(const QByteArray& response, QByteArray& data)
{
    // Cleared first so that every false return leaves data empty.
    data.clear();
    QByteArray text = response.trimmed();
    // A quoted body is parsed as a JSON string and its content replaces the text, so a quoted and
    // an unquoted body decode alike; a quoted body that does not parse, or parses to something
    // other than a string, gives false.
    if (text.startsWith('"')) {
        Json value;
        if (!velmora::parseJson(text, value) || !value.is_string())
            return false;
        text = QByteArray::fromStdString(value.get<std::string>());
    }
    // Checked after unquoting, so an empty body, an empty JSON string and the literal null all
    // succeed with data left empty.
    if (text.isEmpty() || text == "null")
        return true;
    // AbortOnBase64DecodingErrors makes any character outside the Base64 alphabet fail the whole
    // decode instead of being skipped.
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    data = std::move(decoded.decoded);
    return true;
}

DeviceDataProvider::DeviceDataProvider(QObject* parent)
    : QObject(parent), record(new BomProfile(velmora::db::connectionName(), this))
{
}

DeviceDataProvider::~DeviceDataProvider()
{
    // Abandoning disconnects every runner first, so no handler capturing this runs once
    // destruction has begun.
    queries.abandonAll();
}

qint64 DeviceDataProvider::deviceId() const
{
    // A record without a device id gives 0.
    return record->devId().toLongLong();
}

void DeviceDataProvider::setDeviceId(qint64 id)
{
    // Pending requests are abandoned only when the device really changes; selecting the same
    // device again keeps them, and their answers still apply because the captured id still
    // matches.
    if (id != deviceId() && queries.running() > 0) {
        queries.abandonAll();
        emit clearMessage();
    }
    // Reloads the row for the new id; rememberStored then resets the known task and time, so the
    // next task list is compared against this device's stored values.
    record->clear();
    record->setDevId(id);
    record->select();
    rememberStored();
}

void DeviceDataProvider::rememberStored()
{
    // An empty task field gives 0 and an unset state date an invalid time, so a device with
    // nothing stored treats the first picked tasks as newer.
    knownConfigTask = record->configTask().toLongLong();
    knownStateTime = record->stateDate().toDateTime();
}

void DeviceDataProvider::updateConfig(const QByteArray& config, const QDateTime& date, qlonglong taskId)
{
    // A device that had no profile when it was shown may have one now, stored by another
    // window: the values go into that row rather than into a second one.
    record->findStoredRow();
    record->setConfig(config);
    record->setConfigDate(date);
    record->setConfigTask(taskId);
    record->setModified(true);
    record->save();
    // Only a save that reached the synced state moves the known values and notifies; after a
    // failed save the same task still counts as newer on the next task list.
    if (record->state == PerObject::Synced) {
        rememberStored();
        emit configUpdated(date);
    }
}

void DeviceDataProvider::updateConfig(const QByteArray& config, const QDateTime& date)
{
    // Task id 0 marks a configuration that did not come from a cloud task, so any configuration
    // task with a larger id counts as newer.
    updateConfig(config, date, 0);
}

void DeviceDataProvider::updateState(const QByteArray& state, const QDateTime& date)
{
    record->findStoredRow();
    record->setDevState(state);
    record->setStateDate(date);
    record->setModified(true);
    record->save();
    if (record->state == PerObject::Synced) {
        rememberStored();
        emit stateUpdated();
    }
}

void DeviceDataProvider::request(CloudQueryInterface* query, const QString& message,
                                 std::function<void(const QByteArray&)> handler)
{
    // Captured by value at send time; both handlers compare it with the current device, so once
    // setDeviceId has moved on, an error is not shown and a result is not handed on.
    const qint64 device = deviceId();
    CloudQueryObject* runner = queries.start(this, query);
    connect(runner, &CloudQueryObject::error, this, [this, device](int, const QString& text) {
        if (device == deviceId())
            emit showError(text);
    });
    connect(runner, &CloudQueryObject::finished, this, [this, device, handler](int, const QByteArray& response) {
        if (device != deviceId())
            return;
        emit clearMessage();
        handler(response);
    });
    runner->run(query);
    emit showMessage(message);
}

void DeviceDataProvider::queryState()
{
    request(CloudController::instance()->getKkt(deviceId(), 1), QStringLiteral("Запрос состояния ККТ"),
            [this](const QByteArray& response) { onDevice(response); });
}

void DeviceDataProvider::onDevice(const QByteArray& response)
{
    // An empty body skips parsing, and a parse error only shows an error; either way queryConfig
    // still runs below, so the task check happens even when the device record cannot be read.
    if (!response.isEmpty()) {
        try {
            const Json device = Json::parse(response.constData(), response.constData() + response.size());
            QDateTime stateTime;
            if (device.is_object() && device.contains("lastSeen"))
                stateTime = cloudDateTime(jsonString(device, "lastSeen"));
            // Emitted even without lastSeen, in which case listeners get an invalid time.
            emit lastVisitedChanged(stateTime);
            if (device.is_object() && device.contains("info")) {
                const Json& info = device["info"];
                if (info.is_object() && info.contains("state")) {
                    // The stored state time prefers ts.last_power_on over lastSeen when it is
                    // present and not null; a record with both stores the power-on time.
                    if (info.contains("ts")) {
                        const Json& ts = info["ts"];
                        if (ts.is_object() && ts.contains("last_power_on") && !ts["last_power_on"].is_null())
                            stateTime = cloudDateTime(jsonString(ts, "last_power_on"));
                    }
                    updateState(velmora::dumpJsonBytes(info["state"]), stateTime);
                }
            }
        } catch (const Json::exception&) {
            emit showError(cloudBadReplyText());
        }
    }
    queryConfig();
}

void DeviceDataProvider::queryConfig()
{
    CloudQueryInterface* query = CloudController::instance()->getTasks(
        deviceId(), QByteArrayLiteral(R"({"task_state":["completed","ready","started","created"]})"));
    request(query, QStringLiteral("Запрос настроек ККТ"), [this](const QByteArray& response) { onTaskList(response); });
}

void DeviceDataProvider::onTaskList(const QByteArray& response)
{
    QList<CloudTaskPtr> tasks;
    try {
        readCloudTasks(response, tasks);
    } catch (const Json::exception&) {
        emit showError(cloudBadReplyText());
        return;
    }
    // pick collects from the offered tasks at most one state task and one configuration task;
    // either may stay null.
    CloudTaskPick pick;
    for (const CloudTaskPtr& task : qAsConst(tasks))
        pick.offer(task);

    // An unknown time counts as earlier than any the service sends.
    if (pick.state && pick.state->modifiedTs.isValid()
        && (!knownStateTime.isValid() || knownStateTime < pick.state->modifiedTs))
        getCloudState(pick.state->id, pick.state->modifiedTs);

    // Example: with knownConfigTask 40, a picked task 41 is fetched, while 40 or lower emits
    // configUpToDate. The state fetch above has no effect on which of the two happens.
    if (pick.config && knownConfigTask < pick.config->id)
        getCloudConfig(pick.config->id, pick.config->modifiedTs, pick.config->taskType);
    else
        emit configUpToDate();
}

void DeviceDataProvider::getCloudState(qlonglong taskId, const QDateTime& modified)
{
    request(CloudController::instance()->getTaskResult(taskId), QString::fromUtf8(LoadingConfig),
            [this, modified](const QByteArray& response) { onStateResult(response, modified); });
}

void DeviceDataProvider::onStateResult(const QByteArray& response, const QDateTime& modified)
{
    QByteArray blob;
    if (!decodeCloudTaskData(response, blob)) {
        emit showError(cloudBadReplyText());
        return;
    }
    // An empty or null result stores nothing and shows no error.
    if (!blob.isEmpty())
        updateState(contextToJson(blob), modified);
}

void DeviceDataProvider::getCloudConfig(qlonglong taskId, const QDateTime& modified, const QString& type)
{
    CloudController* cloud = CloudController::instance();
    // For raw_config_write tasks the configuration is read from the task's request rather than
    // from its result.
    CloudQueryInterface* query =
        type == QLatin1String("raw_config_write") ? cloud->getTaskRequest(taskId) : cloud->getTaskResult(taskId);
    request(query, QString::fromUtf8(LoadingConfig),
            [this, modified, taskId](const QByteArray& response) { onConfig(response, modified, taskId); });
}

void DeviceDataProvider::onConfig(const QByteArray& response, const QDateTime& modified, qint64 taskId)
{
    QByteArray config;
    if (!decodeCloudTaskData(response, config)) {
        emit showError(cloudBadReplyText());
        return;
    }
    // Stored as the cloud holds it; the configuration editor validates it before any write.
    if (!config.isEmpty())
        updateConfig(config, modified, taskId);
}

QByteArray DeviceDataProvider::contextToJson(const QByteArray& blob)
{
    // Only the six listed tags are copied into the JSON; any other tags in the blob are dropped.
    TLVParser parser(TLVDictionaryRegistry::instance().context);
    parser.parse(blob);
    Json state;
    using namespace tags::context;
    for (quint16 tag : {DevContext, Agents, FdMode, Taxcode, FdNumber, Regnum})
        parser.setJsonField(state, tag);
    return velmora::dumpJsonBytes(state);
}
