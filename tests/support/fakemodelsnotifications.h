#pragma once

#include "fakemodels.h"

// The fiscal drive's unconfirmed marking notifications, oldest first, as the register hands
// them out and takes their confirmations:
// - 107 (notify_action, tag 148) and 108 answer the counters: unconfirmed count (144) and the
//   first unconfirmed number (145); 107 adds the exported count (146) and first exported
//   number (147);
// - 408 opens a notification: notify_action 1 starts at the oldest unconfirmed one, 0 moves
//   to the one after the last opened; the reply names its number (145) and whole size (149)
//   and carries its first piece (150); status 5 when there is none left;
// - 409 asks for `notify_size` (149) bytes from `position` (46) of the open notification and
//   gets at most `chunk` of them (150), the size named again when `announceEveryPiece`;
// - 410 confirms the oldest unconfirmed notification by its number (145) and the CRC-16 (151)
//   of its record; a wrong number or CRC is refused with status 3.
// Numbers and sizes are the device's own: a notification is the record exactly as stored.
class FakeNotificationDrive
{
public:
    struct Notification {
        quint32 number;
        QByteArray record;
    };

    int chunk = 100;
    bool announceEveryPiece = false;
    quint16 exportedCount = 0;
    quint32 firstExported = 0;
    // The n-th reply to 409 (1-based) is cut in the middle of its frame and the connection
    // closed; 0 never.
    int cutPieceReply = 0;

    void add(quint32 number, const QByteArray& record);
    QList<Notification> unconfirmed() const;
    QList<quint32> confirmed() const;
    // notify_action of every 107 and 408 request, in order.
    QList<int> stateActions() const;
    QList<int> openActions() const;
    // (position, notify_size) of every 409 request, in order.
    QList<QPair<int, int>> pieceRequests() const;

    FakeReply handle(const FakeRequest& request);
    void install(FakeRegister& fake);

    // A notification record of the drive's layout: u16 length, u16 CRC-16/CCITT-FALSE over
    // the record without its CRC field, the content.
    static QByteArray record(const QByteArray& content);
    static quint16 recordCrc(const QByteArray& record);

private:
    FakeReply counters(bool withExported) const;
    FakeReply open(quint8 action);
    FakeReply piece(const FakeRequest& request);
    FakeReply confirm(const FakeRequest& request);

    mutable QMutex mutex;
    QList<Notification> pending;
    QList<quint32> confirmLog;
    QList<int> stateLog;
    QList<int> openLog;
    QList<QPair<int, int>> pieceLog;
    int cursor = -1;
    int pieceReplies = 0;
};
