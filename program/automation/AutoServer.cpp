/*
 * Carries request lines from socket clients to the GUI thread and the replies back. The socket
 * thread's Loop polls, reads and cuts input into numbered requests, which QueueLocked puts on one
 * shared queue and announces through the post hook. RunPending takes them on the GUI thread,
 * stores each reply under its number and wakes the loop, which writes replies out in number order.
 * m_mutex guards the connections, the queue and the counters both threads use, and it is not held
 * while the handle, mayRun, closed or lastClientGone hooks run.
 */
#include "program/automation/AutoServer.h"

#include "platform/fw/TempFolder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace automation {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) *error = std::move(text);
}

// One reply line; text that is not UTF-8 is replaced, never thrown over.
std::string Dump(const Json& reply)
{
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

void CloseFd(int& fd)
{
    // Resetting to -1 makes a second call harmless, so the failure paths and Stop can both call
    // this.
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Thrown from the parser when a request nests too deep.
struct TooDeep {};

// One request line as JSON; discarded when it is not JSON. TooDeep when it
// nests deeper than the limit: refused before anything deep is built.
Json ParseRequest(const std::string& line)
{
    // With a limit of 64, the 64th nested container starts at level 63 and passes; the 65th starts
    // at level 64 and throws.
    const Json::parser_callback_t depth = [](int level, Json::parse_event_t event, Json&) {
        // level counts the containers around this one: 0 for the request itself.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            level >= AutoServer::kMaxDepth)
            throw TooDeep{};
        return true;
    };
    // The false switches off the parser's own exceptions for bad JSON; TooDeep comes from the
    // callback and still reaches the caller.
    return Json::parse(line, depth, false);
}

size_t DefaultMaxConnections()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 64;
    // A limit of 1024 gives 256, cut to 64; 100 gives 25; a limit below 4 gives 0, raised to 1 so
    // that a client can still connect.
    return std::clamp<size_t>(static_cast<size_t>(limit.rlim_cur / 4), 1, 64);
}

} // namespace

std::optional<std::filesystem::path> SocketFolder(std::string* error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or relative value falls through to the temporary folder.
    if (runtime && *runtime == '/') return fw::PrivateFolder(std::filesystem::path(runtime) / "colvex", error);
    const std::optional<std::filesystem::path> temp = fw::PrivateTempDir(error);
    if (!temp) return std::nullopt;
    return fw::PrivateFolder(*temp / "automation", error);
}

std::filesystem::path SocketPathFor(const std::filesystem::path& folder, pid_t pid)
{
    return folder / (std::to_string(pid) + ".sock");
}

AutoServer::AutoServer(Hooks hooks) : AutoServer(std::move(hooks), Limits()) {}

AutoServer::AutoServer(Hooks hooks, Limits limits) : m_hooks(std::move(hooks)), m_limits(limits)
{
    if (m_limits.maxConnections == 0) m_limits.maxConnections = DefaultMaxConnections();
}

AutoServer::~AutoServer()
{
    Stop();
}

bool AutoServer::Start(const std::filesystem::path& path, std::string* error)
{
    // A second Start ends the earlier run first, so there is one thread and one listening socket
    // at a time.
    Stop();
    std::string why;
    if (!fw::PrivateFolder(path.parent_path(), &why)) {
        SetError(error, "no automation socket: " + why);
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof addr.sun_path) {
        SetError(error, "no automation socket: the path " + name + " is too long");
        return false;
    }
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);

    // A socket left by a program that has gone (the pid came round again).
    struct stat st {};
    // lstat does not follow a symbolic link, so a link at this path is refused as not being a
    // socket. A leftover socket must be removed because bind fails on an existing name.
    if (::lstat(name.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            SetError(error, "no automation socket: " + name + " exists and is not a socket");
            return false;
        }
        ::unlink(name.c_str());
    }

    // Non-blocking, because Accept keeps accepting until nothing is left and must then return
    // instead of waiting.
    m_listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::chmod(name.c_str(), 0600) != 0 || ::listen(m_listenFd, 16) != 0) {
        SetError(error, "no automation socket at " + name + ": " + std::strerror(errno));
        if (m_listenFd >= 0) ::unlink(name.c_str());
        CloseFd(m_listenFd);
        return false;
    }
    // Lets other threads interrupt poll: Stop uses it to end the loop, RunPending to announce a
    // reply.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        SetError(error, std::string("no automation socket: ") + std::strerror(errno));
        ::unlink(name.c_str());
        CloseFd(m_listenFd);
        return false;
    }
    m_path = path;
    m_stop = false;
    // Set before the thread starts, since from then on the thread uses it without a lock. The zero
    // time point means accepting begins at once.
    m_acceptAgain = {};
    m_thread = std::thread([this] { Loop(); });
    return true;
}

void AutoServer::Stop()
{
    if (m_thread.joinable()) {
        // The flag is set before the wake-up, so the loop sees it when poll returns; without the
        // wake-up, poll could sleep with no timeout and join would hang. Descriptors are closed
        // only after the join, when the thread no longer polls them. Stop must therefore not be
        // called on the socket thread.
        m_stop = true;
        Wake();
        m_thread.join();
    }
    std::lock_guard lock(m_mutex);
    for (auto& [id, c] : m_connections) CloseFd(c.fd);
    m_connections.clear();
    if (m_listenFd >= 0) {
        ::unlink(m_path.c_str());
        CloseFd(m_listenFd);
    }
    CloseFd(m_wakeFd);
}

void AutoServer::Wake()
{
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    // The result can be ignored: wake-ups add up in the counter, and a write that would overflow
    // it finds it readable already.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

size_t AutoServer::ClientCount() const
{
    std::lock_guard lock(m_mutex);
    return m_clients;
}

size_t AutoServer::QueuedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool AutoServer::HasHeldRequests() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() && !m_postPending;
}

void AutoServer::Loop()
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds;
    std::vector<ConnectionId> ids;
    while (!m_stop) {
        // Slot 0 is the listening socket, slot 1 the wake-up descriptor, and connection ids[i]
        // sits in slot i + 2. Both lists are rebuilt each turn and must stay in step.
        fds.clear();
        ids.clear();
        Clock::time_point now = Clock::now();
        // Out of descriptors: the listening socket stays readable, so it waits.
        const bool accepting = now >= m_acceptAgain;
        Clock::time_point wakeAt = accepting ? Clock::time_point::max() : m_acceptAgain;
        // poll skips an entry with descriptor -1, which keeps the slot numbers unchanged while
        // accepting is paused.
        fds.push_back({accepting ? m_listenFd : -1, POLLIN, 0});
        fds.push_back({m_wakeFd, POLLIN, 0});
        {
            std::lock_guard lock(m_mutex);
            for (auto& [id, c] : m_connections) {
                // Moves out replies the GUI thread has stored since the last turn, which may free
                // room for lines already buffered. No new input need arrive for those, so poll
                // alone would not bring them up.
                FlushReady(c);
                // Lines read while the connection was saturated.
                if (!c.closeAfterReplies) TakeLines(id, c);
                short events = 0;
                // At the end of input the socket stays readable, so asking for POLLIN again would
                // make the loop spin.
                if (!c.endOfInput && !c.closeAfterReplies && !Saturated(c)) events |= POLLIN;
                if (!c.output.empty()) events |= POLLOUT;
                // Waiting for the GUI thread, which wakes this loop when it answers.
                fds.push_back({events ? c.fd : -1, events, 0});
                ids.push_back(id);
                // Only an idle connection sets a deadline; one waiting for a slow request is not
                // timed out.
                if (Idle(c)) wakeAt = std::min(wakeAt, c.lastActive + m_limits.idleTimeout);
            }
        }
        int timeout = -1;
        if (wakeAt != Clock::time_point::max()) {
            // Rounding up avoids waking just before the deadline and spinning: 0.3 ms left waits 1
            // ms. Longer waits are cut to a minute, after which the deadline is worked out afresh.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60'000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents & POLLIN) {
            // Reading resets the counter to zero; otherwise poll would return at once on every
            // turn.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        // Connections accepted here are not in ids yet and get their first turn in the next round.
        if (fds[0].revents & POLLIN) Accept();

        now = Clock::now();
        std::vector<ConnectionId> gone;
        {
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < ids.size(); ++i) {
                const auto it = m_connections.find(ids[i]);
                if (it == m_connections.end()) continue;
                Connection& c = it->second;
                const short revents = fds[i + 2].revents;
                if (revents & POLLIN) ReadFrom(ids[i], c);
                // A hang-up that comes with readable data is read first, so the last requests
                // before it are not lost.
                if (revents & (POLLERR | POLLHUP | POLLNVAL) && !(revents & POLLIN)) {
                    gone.push_back(ids[i]);
                    continue;
                }
                FlushReady(c);
                if (!c.output.empty()) WriteTo(c);
                // A descriptor of -1 means WriteTo met an error and closed it. The size test runs
                // after writing, so it counts only what the client has not taken.
                if (c.fd < 0 || c.output.size() > kMaxUnread) {
                    gone.push_back(ids[i]);
                    continue;
                }
                // A complete line still in the buffer keeps the connection open for another round;
                // an unfinished one at the end of input is dropped.
                const bool answered = Idle(c) && c.input.find('\n') == std::string::npos;
                if ((c.endOfInput || c.closeAfterReplies) && answered)
                    gone.push_back(ids[i]);
                else if (Idle(c) && now - c.lastActive >= m_limits.idleTimeout)
                    gone.push_back(ids[i]);
            }
        }
        // Drop locks m_mutex itself, so it has to wait until the block above has released it.
        for (const ConnectionId id : gone) Drop(id);
    }
}

void AutoServer::Accept()
{
    for (;;) {
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            // The waiting connection stays pending and the listening socket readable, so without
            // the pause the loop would retry without rest.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                m_acceptAgain = std::chrono::steady_clock::now() + kAcceptBackOff;
            return;
        }
        // Only this user's programs may drive the program.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        std::lock_guard lock(m_mutex);
        if (m_connections.size() >= m_limits.maxConnections) {
            const std::string refusal = Dump(ErrorReply(
                nullptr, kErrRefused, "too many connections: at most " + std::to_string(m_limits.maxConnections)));
            // A single attempt that never waits; the connection is closed whether or not the
            // refusal got through.
            [[maybe_unused]] const ssize_t n = ::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close(fd);
            continue;
        }
        Connection c;
        c.fd = fd;
        c.lastActive = std::chrono::steady_clock::now();
        // Ids only count up and are not reused, so a late reply or queue entry cannot reach a
        // newer connection.
        m_connections.emplace(m_nextId++, std::move(c));
    }
}

void AutoServer::ReadFrom(ConnectionId id, Connection& c)
{
    // One buffer per turn: the other connections get theirs before this one reads on.
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.input.append(buffer, static_cast<size_t>(n));
            c.lastActive = std::chrono::steady_clock::now();
            TakeLines(id, c);
            return;
        }
        // The end of input only stops further reading. Requests already taken are still answered,
        // as a client may shut down just its sending side.
        if (n == 0)
            c.endOfInput = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            c.endOfInput = true;
        return;
    }
}

// Runs with m_mutex held. With six requests in one read, numbers 0 to 3 are queued and the other
// two lines stay in input; once reply 0 has moved to output, the fifth line can be taken.
void AutoServer::TakeLines(ConnectionId id, Connection& c)
{
    size_t start = 0;
    for (;;) {
        if (Saturated(c)) {
            // Error replies of bad lines go out; requests wait for the GUI thread.
            FlushReady(c);
            if (Saturated(c)) break;
        }
        const size_t end = c.input.find('\n', start);
        // An unfinished line is measured as well, so a client that sends no newline cannot make
        // the buffer grow without bound.
        const size_t length = (end == std::string::npos ? c.input.size() : end) - start;
        if (length > kMaxLine) {
            if (!c.client) {
                c.client = true;
                ++m_clients;
            }
            // The error takes the next number, so replies to earlier requests still go out before
            // it and before the close. The rest of the input is thrown away.
            c.ready[c.nextSeq++] = Dump(ErrorReply(nullptr, kErrTooLong, "a request line is longer than 1 MiB"));
            c.closeAfterReplies = true;
            c.input.clear();
            return;
        }
        if (end == std::string::npos) break;
        if (!c.client) {
            c.client = true;
            ++m_clients;
        }
        std::string line = c.input.substr(start, length);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A blank line gets neither a number nor a reply, though it has already made the
        // connection a client.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // Numbered before parsing, so that an error reply keeps its line's place among the others.
        const uint64_t seq = c.nextSeq++;
        Json request;
        try {
            request = ParseRequest(line);
        } catch (const TooDeep&) {
            c.ready[seq] = Dump(ErrorReply(nullptr, kErrParse,
                                           "a request is nested deeper than " + std::to_string(kMaxDepth) + " levels"));
            continue;
        }
        if (request.is_discarded() || !request.is_object()) {
            c.ready[seq] = Dump(ErrorReply(nullptr, kErrParse, "a request is one JSON object on one line"));
            continue;
        }
        QueueLocked({id, seq, false, false, std::move(request)});
    }
    // Taken lines are removed in one go, also after stopping at a full share; start then points at
    // the first line not taken.
    c.input.erase(0, start);
}

void AutoServer::FlushReady(Connection& c)
{
    // Stops at the first missing number: with replies 0 and 2 ready, only 0 moves on, and 2 waits
    // for 1. This happens when a bad line is answered at once while an earlier request is still
    // queued.
    for (auto it = c.ready.find(c.nextWrite); it != c.ready.end(); it = c.ready.find(c.nextWrite)) {
        c.output += it->second;
        c.ready.erase(it);
        ++c.nextWrite;
    }
}

void AutoServer::WriteTo(Connection& c)
{
    while (!c.output.empty()) {
        const ssize_t n = ::send(c.fd, c.output.data(), c.output.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            c.output.erase(0, static_cast<size_t>(n));
            c.lastActive = std::chrono::steady_clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket's buffer is full. The rest stays in output, and the loop asks for POLLOUT on
        // its next turn.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        CloseFd(c.fd);
        return;
    }
}

void AutoServer::Drop(ConnectionId id)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(id);
    if (it == m_connections.end()) return;
    CloseFd(it->second.fd);
    const bool wasClient = it->second.client;
    m_connections.erase(it);
    // The mark goes in behind the connection's own requests, so those run before the closed hook.
    // Their replies then find no connection and are dropped.
    QueueLocked({id, 0, true, wasClient, Json()});
}

void AutoServer::QueueLocked(Pending pending)
{
    m_queue.push_back(std::move(pending));
    // One posted run covers whatever is queued by the time it starts. The post hook is called with
    // m_mutex held, so it must only schedule the call: running it on the spot would lock the mutex
    // twice.
    if (m_postPending || !m_hooks.post) return;
    m_postPending = true;
    m_hooks.post([this] { RunPending(); });
}

void AutoServer::RunPending()
{
    {
        std::lock_guard lock(m_mutex);
        // Cleared before any request runs, so that a line arriving during a handler posts a new
        // run, which a modal loop inside that handler can pick up.
        m_postPending = false;
    }
    ++m_depth;
    const bool nested = m_depth > 1;
    for (;;) {
        // Only the GUI thread takes from the queue, and adding at the back
        // leaves the front in place: it can be looked at without the lock.
        const Pending* front = nullptr;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty()) break;
            front = &m_queue.front();
        }
        if (!front->closedMark) {
            const bool may = m_hooks.mayRun ? m_hooks.mayRun(front->request, nested) : !nested;
            // A refused request stays at the front and holds back everything behind it, which
            // keeps arrival order.
            if (!may) break;
        }
        Pending next;
        {
            std::lock_guard lock(m_mutex);
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (next.closedMark) {
            if (m_hooks.closed) m_hooks.closed(next.connection);
            // A connection that never sent a line was not counted, so its end must not lower the
            // count.
            if (!next.wasClient) continue;
            size_t left = 0;
            {
                std::lock_guard lock(m_mutex);
                if (m_clients > 0) --m_clients;
                left = m_clients;
            }
            // If client B sends its first line before A's end is handled here, one client is left
            // and the hook is not called. It runs outside the lock, so it may ask the server for
            // its counts.
            if (left == 0 && m_hooks.lastClientGone) m_hooks.lastClientGone();
            continue;
        }
        Json reply;
        try {
            reply = m_hooks.handle
                        ? m_hooks.handle(next.connection, next.request)
                        : ErrorReply(next.request.value("id", Json()), kErrFailed, "nothing serves requests");
        } catch (const std::exception& e) {
            // A request left without a reply would block the later ones of its connection, so an
            // exception is answered as well.
            reply = ErrorReply(next.request.value("id", Json()), kErrFailed, e.what());
        }
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_connections.find(next.connection);
            if (it != m_connections.end()) it->second.ready[next.seq] = Dump(reply);
            // The rest waits behind whatever the request posted.
            if (!m_queue.empty() && m_hooks.post && !m_postPending) {
                m_postPending = true;
                m_hooks.post([this] { RunPending(); });
            }
        }
        // The reply is only stored so far; the socket thread may be asleep in poll and has to be
        // told to send it.
        Wake();
        // With a post hook, a run handles at most one request, plus any connection ends before it.
        // Without one, the loop works through the queue itself.
        if (m_hooks.post) break;
    }
    --m_depth;
}

} // namespace automation
