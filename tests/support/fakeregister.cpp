/*
 * Plays a register over loopback TCP. The acceptor thread hands each socket to a serving thread,
 * which cuts the byte stream into frames, checks the CRC and parses the envelope and body TLVs
 * into a FakeRequest. It then records the request, lets decide() pick a reply and sends it with
 * transmit(). Scripts, pending busy runs and recorded requests share one mutex in Impl. A frame is
 * a two-byte magic, a two-byte length covering magic, length and TLV area, the area, then a CRC-32
 * of those bytes.
 */
#include "fakeregister.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr quint16 TagSerial = 6;
constexpr quint16 TagCommand = 7;
constexpr quint16 TagStatus = 8;
constexpr quint16 TagBody = 9;
constexpr quint16 TagExtended = 30;
constexpr quint16 TagClientVersion = 65;
constexpr quint16 StatusBusy = 1;
constexpr int PollSliceMs = 20;

// Little-endian read of at most width bytes, zero-extended. {0x34, 0x12} with width 2 gives
// 0x1234, and an empty input gives 0.
quint64 readLe(const QByteArray& bytes, int width)
{
    quint64 v = 0;
    const int n = qMin(width, bytes.size());
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(bytes[i]);
    return v;
}

QByteArray le(quint64 v, int width)
{
    QByteArray out(width, '\0');
    for (int i = 0; i < width; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// When a tag repeats, its last item wins; found lets an empty value be told apart from an absent
// tag.
QByteArray lastOf(const QList<QPair<quint16, QByteArray>>& list, quint16 tag, bool* found = nullptr)
{
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list[i].first == tag) {
            if (found)
                *found = true;
            return list[i].second;
        }
    }
    if (found)
        *found = false;
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------
// faketlv

namespace faketlv {

quint32 crc(const QByteArray& bytes)
{
    uLong c = crc32(0L, Z_NULL, 0);
    c = crc32(c, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    return quint32(c);
}

QByteArray item(quint16 tag, const QByteArray& value)
{
    // A value that does not fit the 16-bit length is a bug in the test, not a wire case:
    // cut it rather than emit a header that disagrees with the bytes behind it.
    const QByteArray v = value.left(0xFFFF);
    return le(tag, 2) + le(quint16(v.size()), 2) + v;
}

QByteArray u8(quint16 tag, quint8 v)
{
    return item(tag, le(v, 1));
}
QByteArray u16(quint16 tag, quint16 v)
{
    return item(tag, le(v, 2));
}
QByteArray u32(quint16 tag, quint32 v)
{
    return item(tag, le(v, 4));
}
QByteArray u64(quint16 tag, quint64 v)
{
    return item(tag, le(v, 8));
}
QByteArray text(quint16 tag, const QByteArray& bytes)
{
    return item(tag, bytes);
}

QByteArray frame(const QList<QPair<quint16, QByteArray>>& envelope)
{
    QByteArray area;
    for (const auto& it : envelope)
        area += item(it.first, it.second);
    // A 6-byte area gives length 10 and, with the CRC, a 14-byte frame.
    QByteArray out = le(0xBEEF, 2) + le(quint16(area.size() + 4), 2) + area;
    return out + le(crc(out), 4);
}

QList<QPair<quint16, QByteArray>> split(const QByteArray& area)
{
    QList<QPair<quint16, QByteArray>> out;
    int pos = 0;
    // A trailing partial header, or an item whose stated length overruns the area, ends the split
    // and is dropped without notice.
    while (area.size() - pos >= 4) {
        const quint16 tag = quint16(readLe(area.mid(pos, 2), 2));
        const int len = int(readLe(area.mid(pos + 2, 2), 2));
        if (len > area.size() - pos - 4)
            break;
        out.append({tag, area.mid(pos + 4, len)});
        pos += 4 + len;
    }
    return out;
}

} // namespace faketlv

// ---------------------------------------------------------------------------------------
// FakeRequest / FakeReply

QByteArray FakeRequest::value(quint16 tag) const
{
    return lastOf(items, tag);
}

bool FakeRequest::has(quint16 tag) const
{
    bool found = false;
    lastOf(items, tag, &found);
    return found;
}

quint64 FakeRequest::uintValue(quint16 tag) const
{
    return readLe(value(tag), 8);
}

QList<QByteArray> FakeRequest::values(quint16 tag) const
{
    QList<QByteArray> out;
    for (const auto& it : items)
        if (it.first == tag)
            out.append(it.second);
    return out;
}

FakeReply FakeReply::ok(const QByteArray& body)
{
    return withStatus(0, body);
}

FakeReply FakeReply::withStatus(quint16 status, const QByteArray& body)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    return r;
}

FakeReply FakeReply::make(Kind kind)
{
    FakeReply r;
    r.kind = kind;
    return r;
}

QByteArray FakeReply::encode(quint16 requestCommand) const
{
    switch (kind) {
    case Close:
    case Silent:
        return {};
    case Raw:
        return raw;
    case Answer:
    case BadMagic:
    case BadCrc:
        break;
    }
    // Envelope order is command, status, extended code, body. Status defaults to 0, so it is
    // present unless set to nullopt.
    QList<QPair<quint16, QByteArray>> env;
    if (!omitCommand)
        env.append({TagCommand, le(command.value_or(requestCommand), 2)});
    if (status)
        env.append({TagStatus, le(*status, 2)});
    if (extended)
        env.append({TagExtended, le(*extended, 4)});
    if (!body.isEmpty())
        env.append({TagBody, body});
    QByteArray out = faketlv::frame(env);
    if (kind == BadMagic) {
        out[0] = char(0xAD);
        out[1] = char(0xDE);
    } else if (kind == BadCrc) {
        out[out.size() - 4] = char(out[out.size() - 4] ^ 0x01);
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// FakeRegister

struct FakeRegister::Impl {
    // fdLock guards fd, which serve(), sendAll(), closeConnection() and stop() read or change from
    // different threads.
    struct Connection {
        std::thread thread;
        std::mutex fdLock;
        int fd = -1;
        int index = 0;
        std::atomic<bool> done{false};
    };
    // A handler reply waiting out its busy count; left is how many more status-1 answers come
    // before reply itself is sent.
    struct Pending {
        FakeReply reply;
        int left = 0;
    };
    // Negative, so as an int key in pending it cannot clash with any 16-bit command number.
    static constexpr int DefaultKey = -1;

    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::atomic<bool> stopping{false};
    int listenFd = -1;
    quint16 port = 0;
    std::thread acceptor;
    std::list<std::unique_ptr<Connection>> conns; // touched by the acceptor and stop() only
    std::mutex connsLock;
    int accepted = 0;
    std::atomic<int> open{0};

    QList<FakeRequest> recorded;
    std::deque<FakeReply> global;
    std::map<quint16, std::deque<FakeReply>> perCommand;
    std::map<quint16, Handler> handlers;
    Handler defaultHandler;
    std::map<int, Pending> pending; // busy runs of handler replies, by command or DefaultKey
    Observer observer;

    void acceptLoop();
    void serve(Connection* c);
    bool handleFrame(Connection* c, const QByteArray& frame, bool frameOk);
    FakeReply decide(const FakeRequest& req);
    bool transmit(Connection* c, const FakeReply& reply, quint16 command);
    bool sendAll(Connection* c, const QByteArray& bytes);
    bool pause(int ms) const;
    void closeConnection(Connection* c);
    void record(FakeRequest& req, Connection* c);
};

namespace {

FakeReply busyReply()
{
    return FakeReply::withStatus(StatusBusy);
}

// Takes the head of a queue, honouring its busy count.
FakeReply takeQueued(std::deque<FakeReply>& q)
{
    // Callers pass only non-empty queues. With busy 2, the first two requests get status 1 and the
    // third gets the reply, which only then leaves the queue.
    FakeReply& head = q.front();
    if (head.busy > 0) {
        --head.busy;
        return busyReply();
    }
    FakeReply r = head;
    q.pop_front();
    return r;
}

} // namespace

bool FakeRegister::Impl::pause(int ms) const
{
    // Sleeps in slices of at most 10 ms and checks stopping between them; false tells the caller
    // to drop the connection.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(qMin(ms, 10)));
    }
    return !stopping;
}

void FakeRegister::Impl::closeConnection(Connection* c)
{
    std::lock_guard<std::mutex> g(c->fdLock);
    if (c->fd >= 0) {
        ::close(c->fd);
        c->fd = -1;
    }
}

bool FakeRegister::Impl::sendAll(Connection* c, const QByteArray& bytes)
{
    // The fd is reread under its lock before each send, so a close from another thread ends the
    // loop. MSG_NOSIGNAL keeps a vanished peer from raising SIGPIPE.
    int sent = 0;
    while (sent < bytes.size()) {
        int fd;
        {
            std::lock_guard<std::mutex> g(c->fdLock);
            fd = c->fd;
        }
        if (fd < 0)
            return false;
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += int(n);
    }
    return true;
}

FakeReply FakeRegister::Impl::decide(const FakeRequest& req)
{
    Handler handler;
    int key;
    {
        std::lock_guard<std::mutex> g(lock);
        // Queued replies come before any pending busy run, so a reply queued for a command is
        // served even while its handler's busy run waits.
        auto q = perCommand.find(req.command);
        if (q != perCommand.end() && !q->second.empty())
            return takeQueued(q->second);
        if (!global.empty())
            return takeQueued(global);
        auto h = handlers.find(req.command);
        // The handler is copied under the lock, so setHandler() or clear() on another thread
        // cannot replace it while it runs.
        if (h != handlers.end() && h->second) {
            key = req.command;
            handler = h->second;
        } else if (defaultHandler) {
            key = DefaultKey;
            handler = defaultHandler;
        } else {
            return FakeReply::ok();
        }
        auto p = pending.find(key);
        if (p != pending.end()) {
            if (p->second.left > 0) {
                --p->second.left;
                return busyReply();
            }
            FakeReply r = p->second.reply;
            pending.erase(p);
            return r;
        }
    }
    // The handler runs unlocked so that it may script the fake further.
    FakeReply r = handler(req);
    // A handler reply with busy 2 is stored with left 1, and this request gets status 1. The next
    // request gets status 1 again without calling the handler. The third receives the stored
    // reply, and the entry is erased.
    if (r.busy <= 0)
        return r;
    std::lock_guard<std::mutex> g(lock);
    pending[key] = Pending{r, r.busy - 1};
    return busyReply();
}

bool FakeRegister::Impl::transmit(Connection* c, const FakeReply& reply, quint16 command)
{
    if (reply.delayMs > 0 && !pause(reply.delayMs))
        return false;
    // Returning false makes serve() close the connection; Silent returns true and keeps it open
    // without a reply.
    if (reply.kind == FakeReply::Close)
        return false;
    if (reply.kind == FakeReply::Silent)
        return true;
    const QByteArray bytes = reply.encode(command);
    int pos = 0;
    // For a 30-byte frame with chunks {10, 0, 15}, 10 bytes go out, the zero is skipped and 15
    // follow, each piece followed by chunkPauseMs. The last 5 bytes go after the loop. A chunk
    // larger than what is left sends the rest.
    for (int size : reply.chunks) {
        if (pos >= bytes.size())
            break;
        if (size <= 0)
            continue;
        if (!sendAll(c, bytes.mid(pos, size)))
            return false;
        pos += size;
        if (reply.chunkPauseMs > 0 && !pause(reply.chunkPauseMs))
            return false;
    }
    if (pos < bytes.size() && !sendAll(c, bytes.mid(pos)))
        return false;
    return !reply.closeAfter;
}

void FakeRegister::Impl::record(FakeRequest& req, Connection* c)
{
    // The observer is copied under the lock and called only after unlocking and waking waiters, so
    // calling into the fake from it does not block on this mutex.
    req.connection = c->index;
    Observer obs;
    {
        std::lock_guard<std::mutex> g(lock);
        recorded.append(req);
        obs = observer;
    }
    changed.notify_all();
    if (obs)
        obs(req);
}

// Returns false when the connection is to be closed.
bool FakeRegister::Impl::handleFrame(Connection* c, const QByteArray& frame, bool frameOk)
{
    FakeRequest req;
    req.frame = frame;
    req.frameOk = frameOk;
    // Absent tags leave command 0, clientVersion 0 and an empty serial and body. A frame with a
    // bad CRC is still parsed and answered, with frameOk false.
    if (frame.size() >= 8) {
        const int len = int(readLe(frame.mid(2, 2), 2));
        req.envelope = faketlv::split(frame.mid(4, qMin(len, frame.size()) - 4));
    }
    req.serial = lastOf(req.envelope, TagSerial, &req.hasSerial);
    req.clientVersion = quint32(readLe(lastOf(req.envelope, TagClientVersion), 4));
    req.command = quint16(readLe(lastOf(req.envelope, TagCommand), 2));
    req.body = lastOf(req.envelope, TagBody, &req.hasBody);
    req.items = faketlv::split(req.body);
    record(req, c);
    const FakeReply reply = decide(req);
    return transmit(c, reply, req.command);
}

void FakeRegister::Impl::serve(Connection* c)
{
    QByteArray buffer;
    char chunk[4096];
    bool keep = true;
    while (keep && !stopping) {
        int fd;
        {
            std::lock_guard<std::mutex> g(c->fdLock);
            fd = c->fd;
        }
        if (fd < 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollSliceMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, int(n));

        // Every complete frame already buffered is handled before reading again, so several frames
        // from one recv() are answered in order.
        while (keep) {
            // The magic EF BE is checked as soon as two bytes exist. A length below 4 cannot be
            // valid since it counts the header itself. Fewer than four bytes give len -1 and wait
            // for more.
            bool garbage = buffer.size() >= 2 && (quint8(buffer[0]) != 0xEF || quint8(buffer[1]) != 0xBE);
            const int len = buffer.size() >= 4 ? int(readLe(buffer.mid(2, 2), 2)) : -1;
            garbage = garbage || (len >= 0 && len < 4);
            if (garbage) {
                // Without a sound header there is no telling where the next frame starts:
                // record what came and drop the connection, as a register would.
                FakeRequest req;
                req.frame = buffer;
                req.frameOk = false;
                record(req, c);
                keep = false;
                break;
            }
            if (len < 0 || buffer.size() < len + 4)
                break;
            const QByteArray frame = buffer.left(len + 4);
            buffer.remove(0, len + 4);
            const bool crcOk = faketlv::crc(frame.left(len)) == quint32(readLe(frame.mid(len, 4), 4));
            keep = handleFrame(c, frame, crcOk);
        }
    }
    // done is set last, so the acceptor reaps this thread only after it has finished with the
    // connection.
    closeConnection(c);
    --open;
    c->done = true;
}

void FakeRegister::Impl::acceptLoop()
{
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        const int ready = ::poll(&p, 1, PollSliceMs);
        if (ready <= 0)
            continue;
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::lock_guard<std::mutex> g(connsLock);
        // Reap connections that have ended so a long run does not pile up threads.
        for (auto it = conns.begin(); it != conns.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = conns.erase(it);
            } else {
                ++it;
            }
        }
        // The Connection stays in conns until its thread is joined, so the raw pointer given to
        // the thread stays valid for the thread's whole life.
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        {
            std::lock_guard<std::mutex> g2(lock);
            c->index = ++accepted;
        }
        ++open;
        Connection* raw = c.get();
        c->thread = std::thread([this, raw] { serve(raw); });
        conns.push_back(std::move(c));
    }
}

FakeRegister::FakeRegister() : d(std::make_unique<Impl>()) {}

FakeRegister::~FakeRegister()
{
    stop();
}

quint16 FakeRegister::start()
{
    return start(0);
}

quint16 FakeRegister::start(quint16 port)
{
    stop();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never anything but loopback
    addr.sin_port = htons(port);
    socklen_t alen = sizeof addr;
    // getsockname reads back the port the system chose when 0 was asked for; any failure closes
    // the socket and returns 0.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0) {
        ::close(fd);
        return 0;
    }
    d->listenFd = fd;
    d->port = ntohs(addr.sin_port);
    // stop() left stopping set, so it is cleared before the acceptor starts; otherwise its loop
    // would exit at once.
    d->stopping = false;
    d->acceptor = std::thread([this] { d->acceptLoop(); });
    return d->port;
}

quint16 FakeRegister::port() const
{
    return d->port;
}

QString FakeRegister::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

void FakeRegister::stop()
{
    // Stopping makes the accept and serve loops and any pause() end within one slice. The acceptor
    // is joined before the connection list is walked, so nothing is added to it meanwhile. A
    // second stop() finds nothing to join or close.
    d->stopping = true;
    d->changed.notify_all();
    if (d->acceptor.joinable())
        d->acceptor.join();
    if (d->listenFd >= 0) {
        ::close(d->listenFd);
        d->listenFd = -1;
    }
    std::lock_guard<std::mutex> g(d->connsLock);
    for (auto& c : d->conns) {
        {
            // Wakes a thread blocked in send() towards a client that stopped reading.
            std::lock_guard<std::mutex> fg(c->fdLock);
            if (c->fd >= 0)
                ::shutdown(c->fd, SHUT_RDWR);
        }
        if (c->thread.joinable())
            c->thread.join();
    }
    d->conns.clear();
}

void FakeRegister::enqueue(const FakeReply& reply)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->global.push_back(reply);
}

void FakeRegister::enqueue(quint16 command, const FakeReply& reply)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->perCommand[command].push_back(reply);
}

void FakeRegister::setHandler(quint16 command, Handler handler)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->handlers[command] = std::move(handler);
    // Dropping the command's pending entry keeps a busy run started by the old handler from ending
    // with that handler's stored reply.
    d->pending.erase(command);
}

void FakeRegister::setDefaultHandler(Handler handler)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->defaultHandler = std::move(handler);
    d->pending.erase(Impl::DefaultKey);
}

void FakeRegister::setObserver(Observer observer)
{
    std::lock_guard<std::mutex> g(d->lock);
    d->observer = std::move(observer);
}

QList<FakeRequest> FakeRegister::requests() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->recorded;
}

QList<FakeRequest> FakeRegister::requests(quint16 command) const
{
    std::lock_guard<std::mutex> g(d->lock);
    QList<FakeRequest> out;
    for (const FakeRequest& r : d->recorded)
        if (r.command == command)
            out.append(r);
    return out;
}

bool FakeRegister::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> g(d->lock);
    // Counts every request recorded since the last clear(), and returns true at once when that
    // many are already there.
    return d->changed.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return d->recorded.size() >= count; });
}

int FakeRegister::connections() const
{
    std::lock_guard<std::mutex> g(d->lock);
    return d->accepted;
}

int FakeRegister::openConnections() const
{
    return d->open;
}

void FakeRegister::clear()
{
    std::lock_guard<std::mutex> g(d->lock);
    d->recorded.clear();
    d->global.clear();
    d->perCommand.clear();
    d->handlers.clear();
    d->defaultHandler = nullptr;
    d->pending.clear();
}
