/*
 * Exercises AutoServer over real Unix sockets: reply order, malformed input, limits, idle and
 * dropped connections, and the rights on the socket and its folder. The server reads requests on a
 * thread of its own and posts their runs to a queue, which the test thread empties by hand as the
 * program's GUI loop would. Fixture joins the two: its hooks answer from one shared value and
 * record what ran and which connections closed. A test that waits for an answer must therefore
 * keep running the queue, and one that wants requests to pile up must leave it alone.
 */
#include "program/automation/AutoClient.h"
#include "program/automation/AutoServer.h"

#include "tests/program/automation/PostedCalls.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using automation::AutoClient;
using automation::AutoServer;
using automation::ConnectionId;
using automation::Json;

namespace {

using TestQueue = test_support::PostedCalls;

// Server, queue and records in one. Requests are answered from value, which Set changes at once
// and PostSet through the queue; other methods just return it. The hooks hold this and the server
// takes limits when it is built, so these members are declared before it.
struct Fixture {
    test_support::TempFolder folder;
    TestQueue queue;
    double value = 1.0;
    // While false, the gate hook holds requests back. A nested run is turned away whatever this
    // says.
    bool gateOpen = true;
    std::vector<std::string> ran;
    std::vector<ConnectionId> closed;
    int lastGone = 0;
    AutoServer::Limits limits;
    AutoServer server{AutoServer::Hooks{[this](std::function<void()> fn) { queue.Post(std::move(fn)); },
                                        [this](ConnectionId, const Json& request) {
                                            const std::string method = request.value("method", "");
                                            ran.push_back(method);
                                            if (method == "Set") value = request["params"][0].get<double>();
                                            // As a command posted to the frame: it runs after the reply.
                                            if (method == "PostSet") queue.Post([this] { value = 7.0; });
                                            // The reply carries value as it is now; for PostSet
                                            // that is still the old one, since the posted change
                                            // has not run yet.
                                            return Json{{"id", request.value("id", Json())}, {"result", value}};
                                        },
                                        [this](const Json&, bool nested) { return gateOpen && !nested; },
                                        [this](ConnectionId id) { closed.push_back(id); }, [this] { ++lastGone; }},
                      limits};
    std::filesystem::path path = folder / "1.sock";

    explicit Fixture(AutoServer::Limits l = {}) : limits(l) { EXPECT_TRUE(server.Start(path)); }
    // Stopping comes first, so that the server posts nothing more; what is left in the queue then
    // runs while the members it refers to still exist.
    ~Fixture()
    {
        server.Stop();
        queue.RunAll();
    }

    // Waits for one reply line while running the GUI queue, as the program's loop would.
    std::optional<std::string> Reply(AutoClient& client)
    {
        // ReadLine blocks, so it gets its own thread while this one makes the answer. An empty
        // result means that the connection ended without a line, which some tests expect.
        auto line = std::async(std::launch::async, [&client] { return client.ReadLine(); });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
            queue.RunAll();
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "no reply";
                // Stopping the server is meant to end the connection and the blocked read with it,
                // so that line.get below can return.
                server.Stop();
                break;
            }
        }
        return line.get();
    }

    // Leaves the queue alone while waiting, so the count covers requests read but not yet served.
    // The last check asks for equality: too many queued fails as well. A failure ends this method
    // but not the test that called it.
    void WaitQueued(size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server.QueuedCount() < count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(server.QueuedCount(), count);
    }

    // Takes the next reply line whatever request it belongs to, so earlier replies on this client
    // must have been read before.
    Json Call(AutoClient& client, const Json& request)
    {
        EXPECT_TRUE(client.SendLine(request.dump()));
        const std::optional<std::string> line = Reply(client);
        return line ? Json::parse(*line) : Json();
    }
};

} // namespace

TEST(AutoServer, SocketIsPrivateAndRemovedAtStop)
{
    Fixture f;
    struct stat st {};
    // lstat does not follow links, so the path itself must be the socket. Mode 0600 lets no other
    // ordinary user connect.
    ASSERT_EQ(::lstat(f.path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    f.server.Stop();
    EXPECT_FALSE(std::filesystem::exists(f.path));
}

TEST(AutoServer, RepliesComeInRequestOrderAndBadLinesGetErrors)
{
    Fixture f;
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    // Three requests in one write, the middle one not JSON.
    ASSERT_TRUE(
        client.SendLine("{\"id\":1,\"method\":\"Set\",\"params\":[2.5]}\nnot json\n{\"id\":3,\"method\":\"Get\"}"));
    // The error for the bad line keeps its place between the two results, and the 2.5 that Get
    // returns shows that Set ran before it.
    const Json first = Json::parse(*f.Reply(client));
    const Json second = Json::parse(*f.Reply(client));
    const Json third = Json::parse(*f.Reply(client));
    EXPECT_EQ(first["id"], 1);
    EXPECT_EQ(second["error"]["code"], automation::kErrParse);
    EXPECT_EQ(third, (Json{{"id", 3}, {"result", 2.5}}));
    // An array, a cut-off object, a bare number and a number too large for a double all count as
    // parse errors. None of them ends the connection, as the Get after the loop shows.
    for (const char* bad : {"[1,2]", "{\"id\":4,", "42", "{\"id\":4,\"method\":\"Set\",\"params\":[1e400]}"}) {
        const Json reply = Json::parse(client.SendLine(bad) ? f.Reply(client).value_or("null") : "null");
        EXPECT_EQ(reply["error"]["code"], automation::kErrParse) << bad;
    }
    EXPECT_EQ(f.Call(client, {{"id", 5}, {"method", "Get"}})["result"], 2.5);
}

// Uses two clients, so the order kept is that of arrival across connections. Waiting for the count
// after the first send fixes which request is first.
TEST(AutoServer, HeldRequestsRunInArrivalOrderWhenTheGateOpens)
{
    Fixture f;
    f.gateOpen = false;
    AutoClient a, b;
    ASSERT_TRUE(a.Connect(f.path));
    ASSERT_TRUE(b.Connect(f.path));
    ASSERT_TRUE(a.SendLine("{\"id\":1,\"method\":\"Set\",\"params\":[4]}"));
    f.WaitQueued(1);
    ASSERT_TRUE(b.SendLine("{\"id\":2,\"method\":\"Get\"}"));
    f.WaitQueued(2);
    // With the gate shut, the posted runs serve nothing; both requests stay queued until
    // RunPending.
    f.queue.RunAll();
    EXPECT_TRUE(f.ran.empty());
    f.gateOpen = true;
    f.server.RunPending();
    EXPECT_EQ(Json::parse(*f.Reply(a))["result"], 4.0);
    // b reads the 4 that a set, so a's request ran first.
    EXPECT_EQ(Json::parse(*f.Reply(b))["result"], 4.0);
    EXPECT_EQ(f.ran, (std::vector<std::string>{"Set", "Get"}));
}

TEST(AutoServer, OverlongLineGetsAnErrorAndClosesTheConnection)
{
    Fixture f;
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    // The x's alone fill kMaxLine, so the JSON around them takes the line over the limit.
    std::string line = "{\"id\":1,\"method\":\"Set\",\"params\":[\"" + std::string(AutoServer::kMaxLine, 'x') + "\"]}";
    // A blocking send can stall once the server stops reading, so it runs beside the thread that
    // fetches the reply.
    std::thread sender([&] { client.SendLine(line); });
    const std::optional<std::string> reply = f.Reply(client);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(*reply)["error"]["code"], automation::kErrTooLong);
    EXPECT_FALSE(f.Reply(client));
    sender.join();
    EXPECT_TRUE(f.ran.empty());
    EXPECT_EQ(f.value, 1.0);
}

TEST(AutoServer, RequestsNestedTooDeepAreRefusedAndTheNextIsAnswered)
{
    Fixture f;
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    // The request object is the first level; the id adds one level per array.
    const struct {
        // Counting the object, 63 arrays reach level 64 and are served, while 64 arrays reach
        // level 65 and are refused.
        size_t arrays;
        bool served;
    } cases[] = {{63, true}, {64, false}, {100'000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrays);
        const std::string line =
            "{\"method\":\"Get\",\"id\":" + std::string(c.arrays, '[') + std::string(c.arrays, ']') + "}";
        ASSERT_TRUE(client.SendLine(line));
        const Json reply = Json::parse(f.Reply(client).value_or("null"));
        EXPECT_EQ(reply.contains("result"), c.served);
        if (!c.served) {
            EXPECT_EQ(reply["error"]["code"], automation::kErrParse);
            EXPECT_NE(reply["error"]["message"].get<std::string>().find("nested deeper than 64"), std::string::npos);
        }
    }
    // The one served row accounts for the single run; refused lines do not reach the request hook.
    EXPECT_EQ(f.ran.size(), 1u);
    EXPECT_EQ(f.Call(client, {{"id", 2}, {"method", "Get"}})["result"], 1.0);
}

namespace {

// A client that writes without reading, until the socket takes no more.
int Flood(const std::filesystem::path& path)
{
    // A bare socket in place of AutoClient allows sends that do not block: a full buffer then
    // shows as a short or failed send instead of a wait.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "{\"id\":" + std::to_string(i) + ",\"method\":\"Flood\"}\n";
    // At most 20 MB; the server stops reading long before.
    for (int round = 0; round < 500; ++round) {
        // MSG_NOSIGNAL makes a broken connection an error return; without it SIGPIPE could end the
        // whole test program.
        const ssize_t n = ::send(fd, lines.data(), lines.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < static_cast<ssize_t>(lines.size())) break;
    }
    // The descriptor is returned open, so the connection lasts while the server is watched; the
    // caller closes it.
    return fd;
}

// The process clock adds up the CPU time of its threads, so work on the server's thread is
// included. 2 s and 500,000,000 ns give 2.5.
double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time the process spends while the test thread sleeps.
double CpuWhileSleeping(std::chrono::milliseconds interval)
{
    // A server thread that waits adds almost nothing, while one spinning through 500 ms would add
    // about 0.5 s. The callers allow 0.1.
    const double before = ProcessCpuSeconds();
    std::this_thread::sleep_for(interval);
    return ProcessCpuSeconds() - before;
}

} // namespace

TEST(AutoServer, AFloodingClientNeitherGrowsTheQueueNorHoldsUpAnother)
{
    Fixture f;
    const int flood = Flood(f.path);
    ASSERT_GE(flood, 0);
    // Nothing runs the queue at this point, so the count climbs to kMaxInFlight and has to stop
    // there.
    f.WaitQueued(AutoServer::kMaxInFlight);
    // The socket thread has read all it will until those are answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(f.server.QueuedCount(), AutoServer::kMaxInFlight);

    AutoClient other;
    ASSERT_TRUE(other.Connect(f.path));
    ASSERT_TRUE(other.SendLine("{\"id\":1,\"method\":\"Get\"}"));
    // The limit holds for one connection: the second client's request is queued on top of the
    // flood's.
    f.WaitQueued(AutoServer::kMaxInFlight + 1);
    const std::optional<std::string> reply = f.Reply(other);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(*reply)["result"], 1.0);
    // Only what the flood had queued before ran ahead of it.
    const auto get = std::find(f.ran.begin(), f.ran.end(), "Get");
    ASSERT_NE(get, f.ran.end());
    EXPECT_EQ(get - f.ran.begin(), static_cast<std::ptrdiff_t>(AutoServer::kMaxInFlight));
    ::close(flood);
}

TEST(AutoServer, TheConnectionLimitRefusesTheExtraClientWithoutSpinning)
{
    AutoServer::Limits limits;
    limits.maxConnections = 3;
    Fixture f(limits);
    AutoClient clients[3];
    // A complete call on each client makes sure that its connection has been accepted before the
    // next one is made.
    for (AutoClient& c : clients) {
        ASSERT_TRUE(c.Connect(f.path));
        EXPECT_EQ(f.Call(c, {{"id", 1}, {"method", "Get"}})["result"], 1.0);
    }
    AutoClient extra;
    // Connecting succeeds even for the client to be refused, since the kernel completes it before
    // the server accepts. The refusal arrives as an error line, after which the connection ends.
    ASSERT_TRUE(extra.Connect(f.path));
    const Json refused = Json::parse(f.Reply(extra).value_or("null"));
    EXPECT_EQ(refused["error"]["code"], automation::kErrRefused);
    EXPECT_FALSE(f.Reply(extra));
    // More knock while at the limit; the server thread must wait, not spin.
    AutoClient knocking[4];
    for (AutoClient& c : knocking) ASSERT_TRUE(c.Connect(f.path));
    EXPECT_LT(CpuWhileSleeping(std::chrono::milliseconds(500)), 0.1);

    clients[0].Close();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The place is free once the server has noticed the close, so the closed hook is awaited
    // before a new client tries.
    while (f.closed.empty() && std::chrono::steady_clock::now() < until) {
        f.queue.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    AutoClient next;
    ASSERT_TRUE(next.Connect(f.path));
    EXPECT_EQ(f.Call(next, {{"id", 2}, {"method", "Get"}})["result"], 1.0);
}

TEST(AutoServer, OutOfDescriptorsTheServerBacksOffAndAcceptsLater)
{
    Fixture f;
    // Made before the limit drops, as no new descriptor can be had afterwards.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The lowest free descriptor becomes the limit: accepting fails with EMFILE.
    const int lowest = ::dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit tight = saved;
    // The limit is one above the highest descriptor number allowed: if 12 is the lowest free one,
    // a limit of 12 permits 0 to 11, which are in use.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, f.path.c_str());
    // The kernel completes this connection from the listen queue, so the client counts as
    // connected while the server cannot accept it.
    const int connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const double cpu = CpuWhileSleeping(std::chrono::milliseconds(500));
    // The old limit goes back before the checks that can leave the test; otherwise later tests
    // would run short of descriptors.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(connected, 0);
    EXPECT_LT(cpu, 0.1);

    // Goes out on the same socket, so the connection that could not be accepted before must be
    // served now without connecting again.
    const std::string request = "{\"id\":3,\"method\":\"Get\"}\n";
    ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    f.WaitQueued(1);
    f.queue.RunAll();
    char buffer[256] = {};
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20'000), 1);
    const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
    ASSERT_GT(n, 0);
    EXPECT_EQ(Json::parse(std::string(buffer, static_cast<size_t>(n)))["result"], 1.0);
    ::close(fd);
}

TEST(AutoServer, AnIdleConnectionIsClosedAfterTheTimeout)
{
    AutoServer::Limits limits;
    limits.idleTimeout = std::chrono::milliseconds(100);
    Fixture f(limits);
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    EXPECT_EQ(f.Call(client, {{"id", 1}, {"method", "Get"}})["result"], 1.0);
    // Silent after its answer: the server ends the connection.
    EXPECT_FALSE(f.Reply(client));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The client can see the end before the closed hook has run, so the queue is run until the
    // hook has recorded it.
    while (f.closed.empty() && std::chrono::steady_clock::now() < until) {
        f.queue.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(f.closed.size(), 1u);
}

TEST(AutoServer, LastClientGoneIsToldAfterItsRequests)
{
    Fixture f;
    {
        AutoClient client;
        ASSERT_TRUE(client.Connect(f.path));
        EXPECT_EQ(f.Call(client, {{"id", 1}, {"method", "Get"}})["result"], 1.0);
        // Having sent a request, the connection counts as a client; one that stays silent does
        // not, as a later test shows.
        EXPECT_EQ(f.server.ClientCount(), 1u);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (f.lastGone == 0 && std::chrono::steady_clock::now() < until) {
        f.queue.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(f.lastGone, 1);
    EXPECT_EQ(f.closed.size(), 1u);
    EXPECT_EQ(f.server.ClientCount(), 0u);
}

TEST(AutoServer, WhatARequestPostsRunsBeforeTheNextRequest)
{
    Fixture f;
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    // Both lines in one write: the second is queued before the first runs.
    ASSERT_TRUE(client.SendLine("{\"id\":1,\"method\":\"PostSet\"}\n{\"id\":2,\"method\":\"Get\"}"));
    f.WaitQueued(2);
    // 1.0 is the value before the posted change. The 7.0 in the second reply proves that the
    // change ran between the two requests, although both were queued beforehand.
    EXPECT_EQ(Json::parse(*f.Reply(client))["result"], 1.0);
    EXPECT_EQ(Json::parse(*f.Reply(client))["result"], 7.0);
}

// The idle loop takes only what a busy loop held back: a request whose run is
// posted waits its turn behind what the request before it posted.
TEST(AutoServer, TheIdleLoopTakesOnlyHeldRequests)
{
    Fixture f;
    AutoClient client;
    ASSERT_TRUE(client.Connect(f.path));
    ASSERT_TRUE(client.SendLine("{\"id\":1,\"method\":\"PostSet\"}"));
    f.WaitQueued(1);
    // Queued does not yet mean held: a request becomes held when its posted run meets a shut gate.
    EXPECT_FALSE(f.server.HasHeldRequests());
    EXPECT_EQ(Json::parse(*f.Reply(client))["result"], 1.0);
    EXPECT_EQ(f.Call(client, {{"id", 2}, {"method", "Get"}})["result"], 7.0);

    f.gateOpen = false;
    ASSERT_TRUE(client.SendLine("{\"id\":3,\"method\":\"Set\",\"params\":[5]}"));
    f.WaitQueued(1);
    // This run finds the gate shut and leaves the request held, to be taken by RunPending once the
    // gate opens.
    f.queue.RunAll();
    EXPECT_TRUE(f.server.HasHeldRequests());
    f.gateOpen = true;
    f.server.RunPending();
    EXPECT_FALSE(f.server.HasHeldRequests());
    EXPECT_EQ(Json::parse(*f.Reply(client))["result"], 5.0);
}

TEST(AutoServer, AConnectionThatSendsNothingIsNoClient)
{
    Fixture f;
    {
        AutoClient probe;
        ASSERT_TRUE(probe.Connect(f.path));
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (f.closed.empty() && std::chrono::steady_clock::now() < until) {
        f.queue.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(f.closed.size(), 1u);
    // The closed hook still runs for the connection, but with no request sent there was no client
    // whose leaving could be told.
    EXPECT_EQ(f.lastGone, 0);
    EXPECT_EQ(f.server.ClientCount(), 0u);
}

TEST(AutoServer, SocketFolderIsMadePrivateAndRefusedWhenNot)
{
    test_support::TempFolder base;
    test_support::ScopedEnv runtime("XDG_RUNTIME_DIR", base.Path().c_str());
    const auto folder = base / "colvex";
    std::string why;

    // The folder does not exist yet, so this call has to create it, with mode 0700.
    const std::optional<std::filesystem::path> made = automation::SocketFolder(&why);
    ASSERT_TRUE(made) << why;
    EXPECT_EQ(*made, folder);
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(automation::SocketFolder(&why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;

    std::filesystem::remove(folder);
    std::filesystem::create_directory(base / "real");
    ::chmod((base / "real").c_str(), 0700);
    // The link leads to a folder that is itself private, so the refusal is for the link and not
    // for the rights behind it.
    std::filesystem::create_directory_symlink(base / "real", folder);
    EXPECT_FALSE(automation::SocketFolder(&why));
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;

    // Giving a folder to another user needs root, so this case is left out for an ordinary user.
    if (::geteuid() == 0) {
        std::filesystem::remove(folder);
        std::filesystem::create_directory(folder);
        ::chmod(folder.c_str(), 0700);
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(automation::SocketFolder(&why));
        EXPECT_NE(why.find("another user"), std::string::npos) << why;
    }

    // Without the runtime folder: "automation" in the private temporary folder.
    test_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    test_support::ScopedTempDir temp;
    const std::optional<std::filesystem::path> fallback = automation::SocketFolder(&why);
    ASSERT_TRUE(fallback) << why;
    EXPECT_EQ(fallback->filename(), "automation");
    // Going two levels up from the result reaches the temporary folder, so one more folder lies
    // between it and "automation".
    EXPECT_EQ(fallback->parent_path().parent_path(), temp.Folder().Path());
}

TEST(AutoServer, FoldersOpenToOthersOrNotOursGiveNoSocket)
{
    test_support::TempFolder base;
    // Empty hooks are enough here: Start refuses the folders, so no request can arrive.
    AutoServer server(AutoServer::Hooks{});
    std::string why;

    const auto open = base / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0755);
    EXPECT_FALSE(server.Start(open / "1.sock", &why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;

    const auto link = base / "link";
    std::filesystem::create_directory(base / "real");
    ::chmod((base / "real").c_str(), 0700);
    std::filesystem::create_directory_symlink(base / "real", link);
    EXPECT_FALSE(server.Start(link / "1.sock", &why));

    if (::geteuid() == 0) {
        const auto theirs = base / "theirs";
        std::filesystem::create_directory(theirs);
        ::chmod(theirs.c_str(), 0700);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(server.Start(theirs / "1.sock", &why));
        EXPECT_NE(why.find("another user"), std::string::npos) << why;
    }
    EXPECT_FALSE(server.IsListening());
}

TEST(AutoServer, ClientOfAnotherUserIsClosedUnread)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing user needs root";
    Fixture f;
    // The other user must reach the socket to be refused by the server, not by the folder.
    ::chmod(f.folder.Path().c_str(), 0711);
    ::chmod(f.path.c_str(), 0666);
    // A process of its own is needed, since changing the user would hold for the whole test
    // program. The exit code tells the outcome: 0 for a connection closed without a reply, 1 for a
    // line received, 3 for a failed user change and 4 for a failed connect. Leaving by _exit keeps
    // the child from tearing down its copy of the fixture.
    const pid_t child = ::fork();
    if (child == 0) {
        // The group is changed first, because after setuid the process no longer has the right to
        // do it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        AutoClient client;
        if (!client.Connect(f.path)) ::_exit(4);
        client.SendLine("{\"id\":1,\"method\":\"Set\",\"params\":[9]}");
        ::_exit(client.ReadLine() ? 1 : 0);
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // WNOHANG lets the parent go on running the queue, so a request that got through would be
    // served and show up in ran.
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) {
        f.queue.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    f.queue.RunAll();
    EXPECT_TRUE(f.ran.empty());
    EXPECT_EQ(f.value, 1.0);
    EXPECT_EQ(f.server.ClientCount(), 0u);
}

TEST(AutoClient, FindsTheNewestProgramAndRemovesSocketsOfGoneOnes)
{
    Fixture f;
    // The socket a crashed program left: bound, never removed, nobody listening,
    // named after a pid that cannot exist.
    const auto stale = f.folder / "2147483646.sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, stale.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(stale));

    // The stale name has the higher number, yet the live socket is returned, and the dead file is
    // gone after the search.
    EXPECT_EQ(automation::FindProgramSocket(f.folder.Path()), f.path);
    EXPECT_FALSE(std::filesystem::exists(stale));
    f.server.Stop();
    // Stop has removed the live socket as well, so the search comes back empty.
    EXPECT_FALSE(automation::FindProgramSocket(f.folder.Path()));
}
