#pragma once
// The automation socket: one Unix-domain stream socket per running program,
// in a folder only its user can enter, carrying one JSON request per line.
// Reading and writing run on a thread of their own; every request runs on
// the GUI thread, one at a time, in the order requests arrived across all
// connections, and each connection gets its replies in its requests' order.
// The GUI thread never waits on a socket: a client that stops reading is
// disconnected. A connection with a few requests unanswered is not read until
// they are, so one busy client neither grows the program nor holds up others.
#include "program/automation/AutoTable.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace automation {

// $XDG_RUNTIME_DIR/colvex, or the folder "automation" in the private
// temporary folder; made with mode 0700, and an existing one used only when
// it is this user's real folder closed to everyone else.
std::optional<std::filesystem::path> SocketFolder(std::string* error = nullptr);
// "<pid>.sock" in the folder.
std::filesystem::path SocketPathFor(const std::filesystem::path& folder, pid_t pid);

using ConnectionId = uint64_t;

class AutoServer {
public:
    static constexpr size_t kMaxLine = size_t{1} << 20;
    // Replies a client has not read; beyond this it is disconnected.
    static constexpr size_t kMaxUnread = size_t{16} << 20;
    // Requests of one connection read and not yet answered.
    static constexpr uint64_t kMaxInFlight = 4;
    // Arrays and objects nested deeper are refused while parsing: copying and
    // writing a value recurse once per level.
    static constexpr int kMaxDepth = 64;
    // Pause before accepting again when the program is out of descriptors.
    static constexpr std::chrono::milliseconds kAcceptBackOff{250};

    struct Limits {
        // Open connections; more are refused. 0: a quarter of the descriptor
        // limit, at most 64.
        size_t maxConnections = 0;
        // A connection with nothing unanswered that sends nothing for this long is closed.
        std::chrono::milliseconds idleTimeout = std::chrono::minutes(10);
    };

    struct Hooks {
        // Runs a call later on the GUI thread; called from the socket thread.
        std::function<void(std::function<void()>)> post;
        // Runs one request on the GUI thread and gives its reply.
        std::function<Json(ConnectionId connection, const Json& request)> handle;
        // Whether the request may run now; nested while another request runs
        // (a modal loop inside its handler). Empty: always, unless nested.
        std::function<bool(const Json& request, bool nested)> mayRun;
        // A connection ended, after its requests ran (GUI thread).
        std::function<void(ConnectionId connection)> closed;
        // The last client went away (GUI thread). A connection counts as a
        // client from its first line: one that only looks whether the
        // program answers is none.
        std::function<void()> lastClientGone;
    };

    explicit AutoServer(Hooks hooks);
    AutoServer(Hooks hooks, Limits limits);
    ~AutoServer();
    AutoServer(const AutoServer&) = delete;
    AutoServer& operator=(const AutoServer&) = delete;

    // Listens on the path, whose folder must be private (as SocketFolder
    // checks); the socket gets mode 0600. False, with the reason, otherwise.
    bool Start(const std::filesystem::path& path, std::string* error = nullptr);
    // Closes every connection and removes the socket.
    void Stop();
    bool IsListening() const { return m_listenFd >= 0; }
    const std::filesystem::path& Path() const { return m_path; }

    // GUI thread: runs the queued requests that may run now, in arrival
    // order. After each request the rest is posted again, so that what the
    // request posted runs before the next one.
    void RunPending();
    size_t ClientCount() const;
    // Requests and connection ends waiting for the GUI thread.
    size_t QueuedCount() const;
    // Waiting with no run posted for them: held back by a busy loop. Only these
    // are the idle loop's; a posted run takes the others after what earlier
    // requests posted.
    bool HasHeldRequests() const;

private:
    struct Connection {
        int fd = -1;
        std::string input;
        std::string output;
        uint64_t nextSeq = 0;   // the next request line's number
        uint64_t nextWrite = 0; // the next reply to go out
        std::map<uint64_t, std::string> ready;
        bool endOfInput = false; // the client sent all it will send
        bool closeAfterReplies = false;
        bool client = false; // it has sent a line
        std::chrono::steady_clock::time_point lastActive;
    };
    struct Pending {
        ConnectionId connection = 0;
        uint64_t seq = 0;
        bool closedMark = false; // the connection ended
        bool wasClient = false;  // ... after sending a line
        Json request;
    };

    void Loop();
    void Accept();
    // Requests read and not yet answered fill the connection's share.
    static bool Saturated(const Connection& c) { return c.nextSeq - c.nextWrite >= kMaxInFlight; }
    static bool Idle(const Connection& c) { return c.nextSeq == c.nextWrite && c.output.empty(); }
    void ReadFrom(ConnectionId id, Connection& c);
    // Takes the complete lines of a connection's input.
    void TakeLines(ConnectionId id, Connection& c);
    void FlushReady(Connection& c);
    void WriteTo(Connection& c);
    // Closes the socket; the GUI thread hears of it after the requests before.
    void Drop(ConnectionId id);
    void QueueLocked(Pending pending);
    void Wake();

    Hooks m_hooks;
    Limits m_limits;
    std::filesystem::path m_path;
    int m_listenFd = -1;
    int m_wakeFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::chrono::steady_clock::time_point m_acceptAgain; // socket thread only

    mutable std::mutex m_mutex;
    std::map<ConnectionId, Connection> m_connections;
    std::deque<Pending> m_queue;
    ConnectionId m_nextId = 1;
    bool m_postPending = false;
    size_t m_clients = 0; // clients the GUI thread has not yet seen end
    int m_depth = 0;      // requests running on the GUI thread
};

} // namespace automation
