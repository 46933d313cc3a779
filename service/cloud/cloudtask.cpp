#include "cloudtask.h"

#include "cloudqueryobject.h"
#include "cloudrecords.h"

void CloudTask::read(const nlohmann::json& object)
{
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

QString cloudTaskTypeTitle(const CloudTask& task)
{
    const QString& type = task.taskType;
    if (type == QLatin1String("raw_config_read"))
        return QStringLiteral("Загрузка конфигурации");
    if (type == QLatin1String("raw_config_write"))
        return QStringLiteral("Выгрузка конфигурации");
    if (type == QLatin1String("raw_get_state"))
        return QStringLiteral("Получение состояния ККТ");
    if (type == QLatin1String("raw_registration"))
        return QStringLiteral("Регистрация ККТ");
    if (type == QLatin1String("raw_reg_write"))
        return QStringLiteral("Редактирование регистрационных данных");
    return type;
}

QString cloudTaskStateTitle(const QString& state)
{
    if (state == QLatin1String("created"))
        return QStringLiteral("создана");
    if (state == QLatin1String("ready"))
        return QStringLiteral("ожидает");
    if (state == QLatin1String("started"))
        return QStringLiteral("выполняется");
    if (state == QLatin1String("completed"))
        return QStringLiteral("выполнена");
    if (state == QLatin1String("failed"))
        return QStringLiteral("провалена");
    if (state == QLatin1String("cancelled"))
        return QStringLiteral("отменена");
    return state;
}

bool cloudTaskStateIsFinal(const QString& state)
{
    return state == QLatin1String("completed") || state == QLatin1String("failed")
        || state == QLatin1String("cancelled");
}
