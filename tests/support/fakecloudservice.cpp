/*
 * Acts as a scriptable cloud behind FakeCloudServer. handler returns a callback that passes each
 * request to serve, which matches the verb and decoded path against the supported endpoints and
 * keeps tasks and accounts in memory. All state sits under one mutex, taken by serve on the server
 * thread and by the scripting and inspection methods on the test thread. A creating request draws
 * its delay and visibility time from takeDelay, and its answer then passes through deliver, where
 * a scheduled loss may replace it. Listing and login only see items whose shownFrom time has come
 * on the service clock.
 */
#include "fakecloudservice.h"

#include <QDateTime>
#include <QMutexLocker>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The service writes its times with six fraction digits and a zone.
QString serviceTime(const QDateTime& moment)
{
    // Qt gives milliseconds, so three zeros pad them to six digits; for example 12:00:00.123
    // becomes 12:00:00.123000Z.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("000Z");
}

FakeCloudAnswer jsonAnswer(int status, const json& body)
{
    return FakeCloudAnswer::withStatus(status, QByteArray::fromStdString(body.dump()));
}

FakeCloudAnswer refusal(int status, const QString& text)
{
    return jsonAnswer(status, json{{"error", text.toStdString()}});
}

bool parseObject(const QByteArray& body, json& out)
{
    // With exceptions off, bad JSON parses to a discarded value, which is not an object, so
    // malformed and non-object bodies alike are rejected.
    out = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return out.is_object();
}

QString text(const json& object, const char* key)
{
    const auto it = object.find(key);
    // A missing or non-string field reads as an empty string rather than failing the request.
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

FakeCloudService::FakeCloudService()
{
    clock.start();
}

FakeCloudServer::Handler FakeCloudService::handler()
{
    return [this](const FakeCloudRequest& request) { return serve(request); };
}

void FakeCloudService::slowNext(int count, int delayMs, bool storesWhenAnswered)
{
    QMutexLocker lock(&mutex);
    slowCount = count;
    slowDelayMs = delayMs;
    slowStoresWhenAnswered = storesWhenAnswered;
}

void FakeCloudService::loseNext(int count, const FakeCloudAnswer& instead)
{
    QMutexLocker lock(&mutex);
    lostCount = count;
    lostAnswer = instead;
}

QList<FakeCloudService::Task> FakeCloudService::tasks() const
{
    QMutexLocker lock(&mutex);
    QList<Task> out;
    for (const StoredTask& t : taskList)
        out << t.task;
    return out;
}

QStringList FakeCloudService::logins() const
{
    QMutexLocker lock(&mutex);
    QStringList out;
    for (const Account& a : accounts)
        out << a.login;
    return out;
}

void FakeCloudService::addAccount(const QString& login, const QString& password)
{
    QMutexLocker lock(&mutex);
    Account account;
    account.id = nextAccountId++;
    account.login = login;
    account.password = password;
    accounts << account;
}

// Called with the mutex held. shownFrom starts at now; while slow requests remain, one is used up
// and, with storesWhenAnswered, shownFrom moves to the moment the delayed answer goes out: now
// 1000 with 300 ms gives 1300.
int FakeCloudService::takeDelay(qint64& shownFrom)
{
    shownFrom = clock.elapsed();
    if (slowCount <= 0)
        return 0;
    --slowCount;
    if (slowStoresWhenAnswered)
        shownFrom += slowDelayMs;
    return slowDelayMs;
}

FakeCloudAnswer FakeCloudService::deliver(FakeCloudAnswer answer, int delayMs)
{
    // The loss replaces the answer only after the work is done, so the item stays stored, and a
    // lost answer still waits out the slow delay.
    if (lostCount > 0) {
        --lostCount;
        answer = lostAnswer;
    }
    if (delayMs > 0)
        answer.delayMs = delayMs;
    return answer;
}

FakeCloudAnswer FakeCloudService::serve(const FakeCloudRequest& request)
{
    // The device id may be negative; any other path under /api/kkt falls through to 501.
    static const QRegularExpression kktPath(QStringLiteral("^/api/kkt/(-?\\d+)/(add_task|get_tasks)$"));
    QMutexLocker lock(&mutex);
    const qint64 now = clock.elapsed();
    json body;
    const QRegularExpressionMatch kkt = kktPath.match(request.path);
    if (request.verb == "PATCH" && kkt.hasMatch()) {
        const qint64 device = kkt.captured(1).toLongLong();
        if (!parseObject(request.body, body))
            return refusal(400, QStringLiteral("Неверный запрос"));
        if (kkt.captured(2) == QLatin1String("add_task")) {
            StoredTask stored;
            const int delay = takeDelay(stored.shownFrom);
            stored.task.id = nextTaskId++;
            stored.task.device = device;
            stored.task.type = text(body, "task_type");
            stored.task.state = QStringLiteral("ready");
            stored.task.body = text(body, "body").toUtf8();
            // created is the wall-clock time that matches shownFrom, so a deferred task reports
            // the later creation time.
            stored.created = serviceTime(QDateTime::currentDateTimeUtc().addMSecs(stored.shownFrom - now));
            taskList << stored;
            return deliver(FakeCloudAnswer::ok(QByteArray::number(stored.task.id)), delay);
        }
        // A missing or non-array task_state, or one with no strings in it, leaves states empty,
        // which lists every state.
        QStringList states;
        const auto filter = body.find("task_state");
        if (filter != body.end() && filter->is_array()) {
            for (const json& s : *filter) {
                if (s.is_string())
                    states << QString::fromStdString(s.get<std::string>());
            }
        }
        json list = json::array();
        for (const StoredTask& t : qAsConst(taskList)) {
            // Tasks not yet shown on the service clock are left out; the list keeps creation
            // order.
            if (t.task.device != device || t.shownFrom > now)
                continue;
            if (!states.isEmpty() && !states.contains(t.task.state))
                continue;
            list.push_back(json{{"id", t.task.id},
                                {"taskType", t.task.type.toStdString()},
                                {"taskState", t.task.state.toStdString()},
                                {"createdTs", t.created.toStdString()},
                                {"modifiedTs", t.created.toStdString()}});
        }
        return jsonAnswer(200, list);
    }
    if (request.verb == "POST" && request.path == QLatin1String("/api/account")) {
        if (!parseObject(request.body, body))
            return refusal(400, QStringLiteral("Неверный запрос"));
        const QString login = text(body, "login");
        for (const Account& a : qAsConst(accounts)) {
            // Only accounts already shown count as taken, so a login whose deferred creation has
            // not surfaced yet can be registered again.
            if (a.login == login && a.shownFrom <= now)
                return refusal(400, QStringLiteral("Пользователь с таким логином уже существует"));
        }
        Account account;
        const int delay = takeDelay(account.shownFrom);
        account.id = nextAccountId++;
        account.login = login;
        account.password = text(body, "password");
        accounts << account;
        return deliver(jsonAnswer(201, json{{"id", account.id}}), delay);
    }
    if (request.verb == "GET" && request.path == QLatin1String("/api/account/current")) {
        const QByteArray authorization = request.header("Authorization");
        for (const Account& a : qAsConst(accounts)) {
            // Credentials are compared as the exact Basic header string, so any difference in case
            // or spacing fails with 401.
            const QByteArray basic = "Basic " + (a.login + QLatin1Char(':') + a.password).toUtf8().toBase64();
            if (a.shownFrom <= now && authorization == basic)
                return jsonAnswer(200, json{{"id", a.id}, {"login", a.login.toStdString()}});
        }
        return refusal(401, QStringLiteral("Неверный логин или пароль"));
    }
    return refusal(
        501,
        QStringLiteral("not served: %1 %2").arg(QString::fromLatin1(request.verb), QString::fromUtf8(request.target)));
}
