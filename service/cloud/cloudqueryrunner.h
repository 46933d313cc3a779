#pragma once

#include "cloudunknownoutcomes.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

class CloudQueryInterface;

// Runs one cloud request without a window and turns its outcome into the reply or one fixed
// Russian error text, reported through signals (background work). After reporting, the
// runner and the request delete themselves (deferred); a caller does not touch either once
// the outcome has been reported. The form under a progress dialog, for actions the user
// waits for, is CloudQueryObject beside the cloud windows.
//
// For a request that creates something the runner keeps the program-wide account of unknown
// outcomes (CloudController::unknownOutcomes): a time-out, or an end without a definite answer
// after the request went out (the connection closed or reset, a gateway's 502 or 504, a
// cancel, the runner's window closed), is remembered; a success forgets what an earlier
// request of the same key left unknown.
class CloudQueryRunner : public QObject
{
    Q_OBJECT

public:
    explicit CloudQueryRunner(QObject* parent = nullptr);
    // A creating request still under way that had gone out is remembered as unknown.
    ~CloudQueryRunner() override;

    // Returns at once; the outcome comes as finished() or error(). A runner destroyed
    // before it reports (with its parent window) aborts the request.
    void run(CloudQueryInterface* request);

    // The report of a failed request: the HTTP status (0 when there was none) and the text
    // of the fixed table. Server texts enter only through the member "error" of a JSON
    // error body.
    struct Failure {
        int code = 0;
        QString text;
        // A request that creates something ended without a definite answer (failure(request)):
        // whether the server did it is not known, and the text says so.
        bool unknownOutcome = false;
    };
    static Failure failure(int networkError, int statusCode, const QByteArray& response);
    // The report of a request that ended with an error; the one place that tells an unknown
    // outcome of a creating request from a failure.
    static Failure failure(const CloudQueryInterface& request);
    // The warning when the user stopped waiting for a creating request that had gone out.
    static QString abandonedText();

signals:
    // A request that creates something (CloudQueryInterface::creates) ended without a
    // definite answer (failure(request)), or the dialog form's user stopped waiting after it
    // went out: the server may have done it, so the caller looks at what the server holds
    // before it sends the same again. Emitted just before the outcome is reported (error(), or
    // the dialog form's box).
    void outcomeUnknown();
    void connected();
    void error(int httpCode, const QString& message);
    void finished(int httpCode, const QByteArray& response);

protected:
    // The debug log lines of a failed request: `what` names the part of the URL given.
    static void logFailure(const char* what, const QString& url, int statusCode, const QByteArray& response);

    // Both forms: before the request runs, what it creates and whether it has gone out.
    void follow(CloudQueryInterface* request);
    // The request has ended: a success settles its key, an unknown outcome is remembered.
    void settle(const CloudQueryInterface& request, const Failure* failed);
    // The request is given up before its end. True when it creates something and had gone
    // out: the outcome is then unknown, and remembered.
    bool giveUp();

private:
    void complete(CloudQueryInterface* request);

    CloudCreation creation;
    bool sent = false;
    // Ended or given up: nothing more to remember.
    bool over = false;
};

// A server timestamp with six fraction digits ("2021-03-04T10:20:30.123456+03:00") as a
// QDateTime with milliseconds in the text's zone; invalid when the text has another form.
QDateTime cloudDateTime(const QString& text);
