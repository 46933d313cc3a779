#pragma once

// What the cloud service does with the requests that create something, behind the fake
// cloud server (FakeCloudServer::setHandler(service.handler())): it keeps device tasks and
// accounts as the REST interface describes them.
//
//   PATCH /api/kkt/<id>/add_task   {"task_type", "body"}: a new task of that device in the
//                                  state "ready"; the answer is its id in decimal. Ids start
//                                  above 2^32.
//   PATCH /api/kkt/<id>/get_tasks  {"task_state": [states]}: the device's tasks as a JSON array
//                                  of task objects ("id", "taskType", "taskState",
//                                  "createdTs", "modifiedTs"; times with six fraction digits
//                                  and a zone), oldest first; an empty array asks for every state.
//   POST  /api/account             {"email", "login", "password"}: a new account, answered
//                                  201 with {"id"}; a login taken already is refused with 400
//                                  and {"error": "Пользователь с таким логином уже существует"}.
//   GET   /api/account/current     the account of the Basic credentials, {"id", "login"}; 401
//                                  when there is none.
// Anything else is answered 501 with a JSON "error" naming it.
//
// A slow cloud (slowNext) answers a creating request late, after it has done it; one that
// keeps what it made only when it answers (storesWhenAnswered) lists it only from then on,
// as a cloud that stores a task when it has finished with it.
// A creating request whose answer is lost (loseNext) is carried out all the same; the client
// gets what stands in for the answer (FakeCloudAnswer::lost: the connection closed or reset,
// a gateway's 502 or 504).

#include "fakecloudserver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QString>

class FakeCloudService
{
public:
    FakeCloudService();
    FakeCloudService(const FakeCloudService&) = delete;
    FakeCloudService& operator=(const FakeCloudService&) = delete;

    // Runs on the server thread; the service outlives the server it is given to.
    FakeCloudServer::Handler handler();

    // The next `count` creating requests are answered after delayMs. With storesWhenAnswered
    // what they create is listed only once the answer goes out.
    void slowNext(int count, int delayMs, bool storesWhenAnswered = false);
    // The next `count` creating requests are carried out, and `instead` goes out in place of
    // their answers.
    void loseNext(int count, const FakeCloudAnswer& instead);

    struct Task {
        qint64 id = 0;
        qint64 device = 0;
        QString type;
        QString state;
        QByteArray body; // the payload as sent (Base64 text)
    };
    // Every task made so far, also those not yet listed.
    QList<Task> tasks() const;
    // Logins of the accounts made so far.
    QStringList logins() const;
    void addAccount(const QString& login, const QString& password);

private:
    struct Stored {
        qint64 shownFrom = 0; // ms on the service's clock
    };
    struct StoredTask : Stored {
        Task task;
        QString created;
    };
    struct Account : Stored {
        qint64 id = 0;
        QString login;
        QString password;
    };

    FakeCloudAnswer serve(const FakeCloudRequest& request);
    // The delay of the next creating request and the moment what it makes is shown.
    int takeDelay(qint64& shownFrom);
    // The answer of a creating request that has been carried out, or what stands in for it.
    FakeCloudAnswer deliver(FakeCloudAnswer answer, int delayMs);

    mutable QMutex mutex;
    QElapsedTimer clock;
    QList<StoredTask> taskList;
    QList<Account> accounts;
    qint64 nextTaskId = 4294967301LL;
    qint64 nextAccountId = 1001;
    int slowCount = 0;
    int slowDelayMs = 0;
    bool slowStoresWhenAnswered = false;
    int lostCount = 0;
    FakeCloudAnswer lostAnswer;
};
