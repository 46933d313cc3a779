#pragma once

// The world of the cloud task tests: the fake cloud server on loopback behind the
// process-wide controller, and task objects as the service sends them.

#include "cloud/cloudcontroller.h"
#include "cloud/ui/cloudqueryobject.h"
#include "fakecloudserver.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QTextDocument>
#include <QtTest>

namespace cloudtest {

// Points the controller at the server (plain HTTP on 127.0.0.1).
inline bool useServer(FakeCloudServer& server)
{
    if (server.port() == 0 && server.start() == 0)
        return false;
    CloudController::instance()->setServer(QStringLiteral("http"), server.hostPort());
    CloudController::instance()->setCredentials(QStringLiteral("user"), QStringLiteral("secret"));
    return true;
}

// One task object; times are server timestamps or empty for none.
inline QByteArray task(qint64 id, const char* type, const char* state, const QString& created = QString(),
                       const QString& modified = QString())
{
    QByteArray object = QByteArray("{\"id\":") + QByteArray::number(id) + ",\"taskType\":\"" + type
                        + "\",\"taskState\":\"" + state + "\"";
    if (!created.isEmpty())
        object += ",\"createdTs\":\"" + created.toUtf8() + "\"";
    if (!modified.isEmpty())
        object += ",\"modifiedTs\":\"" + modified.toUtf8() + "\"";
    return object + "}";
}

inline QByteArray list(const QList<QByteArray>& tasks)
{
    QByteArray text = "[";
    for (int i = 0; i < tasks.size(); ++i)
        text += (i ? "," : "") + tasks[i];
    return text + "]";
}

// A server timestamp (six fraction digits, UTC) of a day and an hour.
inline QString ts(const char* date, int hour = 10, int minute = 0)
{
    return QStringLiteral("%1T%2:%3:00.123456+00:00")
        .arg(QLatin1String(date))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// The requests the server saw, as "VERB path".
inline QStringList seen(const FakeCloudServer& server)
{
    QStringList lines;
    for (const FakeCloudRequest& r : server.requests())
        lines.append(QString::fromLatin1(r.verb) + QLatin1Char(' ') + r.path);
    return lines;
}

inline int countOf(const FakeCloudServer& server, const QString& line)
{
    return seen(server).count(line);
}

// A point of the link caption that the cell at index shows, in viewport coordinates;
// (-1, -1) when the cell has no link.
inline QPoint linkPoint(const QTableView* view, const QModelIndex& index)
{
    const QRect rect = view->visualRect(index);
    QTextDocument document;
    document.setHtml(index.data().toString());
    for (int y = 0; y < rect.height(); ++y) {
        for (int x = 0; x < rect.width(); ++x) {
            if (!document.documentLayout()->anchorAt(QPointF(x, y)).isEmpty())
                return rect.topLeft() + QPoint(x + 3, y + 3);
        }
    }
    return QPoint(-1, -1);
}

} // namespace cloudtest
