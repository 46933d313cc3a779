#pragma once

// An in-process stand-in for a networked cash register.
//
// It listens on 127.0.0.1 only (ephemeral port by default), accepts any number of
// connections, reassembles request frames from whatever pieces the stream delivers,
// records every request and answers from a script the test sets up. Each connection is
// served by its own thread with blocking sockets, so the fake works the same whether the
// test thread runs a Qt event loop (asynchronous client) or blocks in a synchronous client.
//
// The frame and TLV code here is deliberately independent of the product's own: a fault
// in the product's encoder must not be mirrored by the double that checks it.
//
// Scripts are consulted in this order for each request: the per-command FIFO, the global
// FIFO, the per-command handler, the default handler; with nothing scripted the fake
// answers status 0 with an empty body. Handlers and the observer run on the fake's
// connection threads, unlocked; they may script the fake but must not stop it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

struct FakeRequest {
    QByteArray frame;                           // whole request frame as received
    bool frameOk = true;                        // magic/length/CRC valid
    quint16 command = 0;                        // tag 7
    bool hasSerial = false;                     // tag 6 present
    QByteArray serial;                          // tag 6 value
    quint32 clientVersion = 0;                  // tag 65
    bool hasBody = false;                       // tag 9 present
    QByteArray body;                            // tag 9 value (raw TLV bytes)
    QList<QPair<quint16, QByteArray>> envelope; // envelope items in order
    QList<QPair<quint16, QByteArray>> items;    // body items in order
    int connection = 0;                         // 1-based index of the connection it came on
    QByteArray value(quint16 tag) const;        // last body item of tag, empty if absent
    bool has(quint16 tag) const;
    quint64 uintValue(quint16 tag) const;        // LE, zero-extended, 0 if absent
    QList<QByteArray> values(quint16 tag) const; // every body item of tag, in order
};

struct FakeReply {
    enum Kind { Answer, BadMagic, BadCrc, Close, Silent, Raw };
    Kind kind = Answer;
    std::optional<quint16> status = 0; // tag 8 (nullopt: tag left out)
    std::optional<quint32> extended;   // tag 30
    std::optional<quint16> command;    // tag 7; nullopt: echo the request's command
    bool omitCommand = false;
    QByteArray body;         // tag 9 value; tag omitted when empty
    QByteArray raw;          // Raw: exact bytes to send
    int busy = 0;            // answer status 1 this many times first, then this reply
    QList<int> chunks;       // send the reply in pieces of these sizes (rest last) ...
    int chunkPauseMs = 0;    // ... with this pause between pieces
    int delayMs = 0;         // wait before answering
    bool closeAfter = false; // close the connection after sending

    static FakeReply ok(const QByteArray& body = {});
    static FakeReply withStatus(quint16 status, const QByteArray& body = {});
    static FakeReply make(Kind kind);

    // The bytes this reply puts on the wire for a request of the given command (empty for
    // Close and Silent). BadMagic and BadCrc spoil an otherwise correct Answer frame.
    QByteArray encode(quint16 requestCommand) const;
};

class FakeRegister
{
public:
    FakeRegister();
    ~FakeRegister(); // stops and joins
    FakeRegister(const FakeRegister&) = delete;
    FakeRegister& operator=(const FakeRegister&) = delete;

    quint16 start();             // listen on 127.0.0.1:0, returns the port
    quint16 start(quint16 port); // a given port (0: ephemeral); 0 on failure
    quint16 port() const;
    QString address() const; // "127.0.0.1:<port>"
    void stop();
    void enqueue(const FakeReply& reply);                  // global FIFO
    void enqueue(quint16 command, const FakeReply& reply); // per-command FIFO (wins over global)
    using Handler = std::function<FakeReply(const FakeRequest&)>;
    void setHandler(quint16 command, Handler handler); // used when no queued reply for it
    void setDefaultHandler(Handler handler);           // any command, last resort
    // With nothing scripted for a request: status 0 with an empty body.
    QList<FakeRequest> requests() const; // thread-safe snapshot
    QList<FakeRequest> requests(quint16 command) const;
    bool waitForRequests(int count, int timeoutMs) const; // blocks the calling thread
    int connections() const;                              // connections accepted so far
    int openConnections() const;                          // connections still open
    void clear();                                         // forget requests and scripts

    // Called on the connection thread for every request, after it is recorded and before
    // it is answered (the standalone program logs through it).
    using Observer = std::function<void(const FakeRequest&)>;
    void setObserver(Observer observer);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace faketlv { // reply-body builders (little-endian)
QByteArray item(quint16 tag, const QByteArray& value);
QByteArray u8(quint16 tag, quint8 v);
QByteArray u16(quint16 tag, quint16 v);
QByteArray u32(quint16 tag, quint32 v);
QByteArray u64(quint16 tag, quint64 v);
QByteArray text(quint16 tag, const QByteArray& bytes);
QByteArray frame(const QList<QPair<quint16, QByteArray>>& envelope); // a whole reply frame with CRC

// Splits a TLV area into its items; stops at an item that runs past the end.
QList<QPair<quint16, QByteArray>> split(const QByteArray& area);
quint32 crc(const QByteArray& bytes); // reflected CRC-32 (zlib)
} // namespace faketlv
