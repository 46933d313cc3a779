#pragma once

#include <QByteArray>
#include <QString>

#include <set>

// What a request that creates something would create, and where: the key under which an
// unknown outcome of it is kept. Two requests with equal keys would make the same thing
// twice.
struct CloudCreation {
    enum class Kind { None, Device, DeviceTask, Account, Organisation, Invitation };

    Kind kind = Kind::None;
    // The cloud object it is made for or under: the device's cloud id for a task, the
    // organisation's id for an invitation, the login for an account; empty for a new device
    // or organisation, which have none yet.
    QString object;
    // What tells two of one kind on one object apart: the task type of a task; the digest of
    // the body of a device, an organisation or an invitation, whose bodies the callers build;
    // empty for an account (its body carries the password, which is not kept).
    QString detail;

    bool isNull() const { return kind == Kind::None; }
    bool operator==(const CloudCreation& other) const;
    bool operator<(const CloudCreation& other) const;

    static CloudCreation deviceTask(qint64 deviceId, const QString& taskType);
    static CloudCreation account(const QString& login);
    // From the bodies the endpoints take: {"task_type", "body"} of a task, {"login", ...} of an
    // account; a body that is not such an object gives an empty type or login.
    static CloudCreation deviceTask(qint64 deviceId, const QByteArray& body);
    static CloudCreation account(const QByteArray& body);
    static CloudCreation device(const QByteArray& body);
    static CloudCreation organisation(const QByteArray& body);
    static CloudCreation invitation(qint64 organisationId, const QByteArray& body);
};

// The requests whose outcome the program does not know: a request that creates something
// ended without a definite answer (its time-out; or, after it had gone out, the connection
// closed or reset, a gateway's 502 or 504, a cancel), so the cloud may hold what it asked
// for, or may not, or may still be making it. Kept for as long as the program runs and shared
// by every window (CloudController::unknownOutcomes): a window that can send such a request
// asks here first, and looks at what the cloud holds or asks the user before it sends it
// again.
//
// The request runner remembers an entry and forgets it when a request of the same key
// succeeds. A window that learns for certain that the thing exists forgets it too (a sign-in
// with the login of an account whose registration went unanswered). A look that finds
// nothing proves nothing (the cloud may still be at work), and one that finds something
// leaves the choice to the user: neither forgets.
class CloudUnknownOutcomes
{
public:
    void remember(const CloudCreation& what);
    void forget(const CloudCreation& what);
    bool isUnknown(const CloudCreation& what) const;
    // Forgets everything: a new start (the tests' fixtures).
    void forgetAll() { entries.clear(); }

private:
    std::set<CloudCreation> entries;
};
