/*
 * Reads device tasks from the cloud service's JSON replies into CloudTask records and gives
 * display titles for their types and states. fromReply() and readCloudTasks() parse raw bytes and
 * pass each task object to read(). Titles come from two fixed tables, matched on the exact name
 * and falling back to the name itself.
 */
#include "cloudtask.h"

#include "cloudjson.h"
#include "cloudqueryrunner.h"

#include <iterator>

void CloudTask::read(const nlohmann::json& object)
{
    // All five keys go into locals before any field is assigned, so a failure in any lookup leaves
    // the whole record unchanged.
    const qint64 taskId = jsonId(object, "id");
    const QString type = jsonString(object, "taskType");
    const QString state = jsonString(object, "taskState");
    const QString created = jsonString(object, "createdTs");
    const QString modified = jsonString(object, "modifiedTs");
    id = taskId;
    taskType = type;
    taskState = state;
    createdTs = cloudDateTime(created);
    modifiedTs = cloudDateTime(modified);
}

CloudTask CloudTask::fromReply(const QByteArray& reply)
{
    CloudTask task;
    task.read(nlohmann::json::parse(reply.constData(), reply.constData() + reply.size()));
    return task;
}

namespace {

struct Title {
    const char* name;
    const char* title;
};

// Names compare exactly: another letter case is another (unknown) name.
QString titleOf(const QString& name, const Title* table, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (name == QLatin1String(table[i].name))
            return QString::fromUtf8(table[i].title);
    }
    // An unknown name is returned as it is: "Completed" stays "Completed".
    return name;
}

const Title TypeTitles[] = {
    {"raw_config_read", "Загрузка конфигурации"},
    {"raw_config_write", "Выгрузка конфигурации"},
    {"raw_get_state", "Получение состояния ККТ"},
    {"raw_registration", "Регистрация ККТ"},
    {"raw_reg_write", "Редактирование регистрационных данных"},
};

const Title StateTitles[] = {
    {"created", "создана"},     {"ready", "ожидает"},    {"started", "выполняется"},
    {"completed", "выполнена"}, {"failed", "провалена"}, {"cancelled", "отменена"},
};

} // namespace

QString cloudTaskTypeTitle(const CloudTask& task)
{
    return titleOf(task.taskType, TypeTitles, std::size(TypeTitles));
}

QString cloudTaskStateTitle(const QString& state)
{
    return titleOf(state, StateTitles, std::size(StateTitles));
}

bool cloudTaskStateIsFinal(const QString& state)
{
    return state == QLatin1String("completed") || state == QLatin1String("failed")
           || state == QLatin1String("cancelled");
}

QString cloudBadReplyText()
{
    return QStringLiteral("Некорректный ответ облачного сервиса");
}

void readCloudTasks(const QByteArray& json, QList<CloudTaskPtr>& tasks)
{
    const nlohmann::json reply = nlohmann::json::parse(json.constData(), json.constData() + json.size());
    // Tasks are appended without clearing, so entries already in the list stay ahead of the new
    // ones.
    for (const nlohmann::json& element : reply) {
        auto task = CloudTaskPtr::create();
        // A task is read before it is appended, so an element that raises is not added to the
        // list.
        task->read(element);
        tasks.append(task);
    }
}
