#pragma once

// What the tests of every window that creates something in the cloud expect when the answer
// to its request is lost on the way back: the four ways the fake cloud loses it, and the
// warning the user then gets.
#include "fakecloudserver.h"

#include <QNetworkReply>
#include <QString>
#include <QTest>

// The warning after a creating request that went out and got no answer of the service's own:
// the connection closed or reset before it (the platform then ends the reply as one it may
// not send again) or a gateway's page in its place.
inline QString lostAnswerText(FakeCloudAnswer::Loss loss)
{
    using Loss = FakeCloudAnswer::Loss;
    const QString what =
        loss == Loss::Closed || loss == Loss::Reset
            ? QString("Соединение с облачным сервисом прервано до ответа (%1)")
                  .arg(int(QNetworkReply::ContentReSendError))
            : QString("Шлюз облачного сервиса не дождался ответа (%1)").arg(loss == Loss::GatewayTimeout ? 504 : 502);
    return what
           + QString(": неизвестно, выполнен ли запрос.\n"
                     "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.");
}

// Data rows, one per way of losing the answer: columns "loss" (a FakeCloudAnswer::Loss) and
// "text" (the warning).
inline void lostAnswerRows()
{
    using Loss = FakeCloudAnswer::Loss;
    QTest::addColumn<int>("loss");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, Loss>> rows = {{"connection closed", Loss::Closed},
                                                  {"connection reset", Loss::Reset},
                                                  {"gateway time-out", Loss::GatewayTimeout},
                                                  {"bad gateway", Loss::BadGateway}};
    for (const auto& row : rows)
        QTest::newRow(row.first) << int(row.second) << lostAnswerText(row.second);
}
