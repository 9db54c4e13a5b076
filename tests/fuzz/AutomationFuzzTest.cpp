// The automation socket of a program running in this process, fed random and
// damaged requests: each is answered or refused, and the server goes on
// answering.
#include "tests/fuzz/FuzzDriver.h"

#include "program/automation/AutoHost.h"
#include "program/automation/AutoServer.h"
#include "program/app/DocDispatch.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/program/automation/PostedCalls.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>

using automation::Json;

namespace {

// Rows that neither touch files, start programs, nor run a simulation or the
// optimiser: the fuzzer calls these, the table refuses the others for it.
const std::set<std::string> kCallable = {
    "GetPolyFriction",
    "SetPolyFriction",
    "GetNrOfFrictionPolys",
    "SetParameterDouble",
    "GetParameterDouble",
    "SetParameterArray",
    "SetTargetPos",
    "SetMessageLevel",
    "GetTime",
    "GetCollidedObjects",
    "GetObjectsCount",
    "GetTColl",
    "GetDT",
    "SetDriverModel",
    "GetDriverModel",
    "GetPIDValues",
    "SetPIDValues",
    "DxfSelectAll",
    "DxfRotateSel",
    "DeleteAllFrictionPolygons",
    "GetImpactParameter",
    "SetDefaultImpactParameters",
    "ResetUndo",
    "GotoColl",
    "SetDriverModelCar",
    "GetPIDValuesCar",
    "SetPIDValuesCar",
    "ModelToUser",
    "WriteDataSet",
    "GetBusy",
    "GetParameterStr",
    "GetNrOfSlopePolys",
    "GetSolidCoordinates",
    "AddFrictionPoly",
    "AddDxfPoint",
    "GetNrOfOptTireMarkInfo",
    "DeleteTireMarkInfo",
    "SetPathPoints",
    "MoveFollowPathXY",
    "GetNrOfPathPoints",
    "GetPathPoint",
    "DeletePathPoints",
    "SetState",
    "GetState",
    "GetSequenceCount",
    "AddSequence",
    "DeleteSequence",
    "GetSequenceType",
    "GetSeqBrakingAccIntensity",
    "SetSeqBrakingAccIntensity",
    "ResetWindForceDef",
    "FileNew",
    "StartPos",
    "NewSim",
    "GetMBDefVal",
    "SetMBDefVal",
};

using Queue = test_support::PostedCalls;

// One connection; reading pumps the queue, so that requests run meanwhile.
class Connection {
public:
    // A failed socket or connect leaves m_fd at -1, which IsOpen reports; the constructor does not
    // throw for it.
    explicit Connection(const std::filesystem::path& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The address was zeroed and one byte less than its size is copied, so the path stays
        // terminated; a longer path is cut.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool IsOpen() const { return m_fd >= 0; }

    // Sends all the bytes or returns false when the connection fails. The bytes may then have gone
    // out in part.
    bool Send(const std::string& bytes, Queue& queue)
    {
        for (size_t done = 0; done < bytes.size();) {
            // MSG_DONTWAIT keeps this thread from blocking on a full socket buffer: it also has to
            // run the queued requests, and the server could otherwise wait for it in turn.
            // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // With the buffer full, the requests already queued are run, then up to 10 ms is
                // spent waiting for room.
                queue.RunAll();
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 10);
            } else {
                return false;
            }
        }
        return true;
    }

    // The next line; nothing when the connection ended or `limit` passed.
    std::optional<std::string> Line(Queue& queue, std::chrono::milliseconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // One read may bring several lines. With "a\nb\nc" in m_input, two calls return "a"
            // and "b", and "c" waits for the rest of its line.
            if (const size_t end = m_input.find('\n'); end != std::string::npos) {
                std::string line = m_input.substr(0, end);
                m_input.erase(0, end + 1);
                return line;
            }
            // Tested after the buffer, so a complete line already received is returned even when
            // the time has passed.
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            queue.RunAll();
            pollfd p{m_fd, POLLIN, 0};
            // The short wait brings the loop back to the queue every few milliseconds. A timeout
            // or an interrupted poll just goes round again until the limit.
            if (::poll(&p, 1, 5) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means that the server closed the connection. A line begun but not ended is not
            // returned.
            if (n <= 0) return std::nullopt;
            m_input.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int m_fd = -1;
    std::string m_input;
};

// Request values of every JSON kind, with the numbers at the edges of the
// argument types.
class RequestMaker {
public:
    explicit RequestMaker(uint64_t seed) : m_random(seed) {}

    Json Value(int depth)
    {
        // The values sit on both sides of the 16-bit and 32-bit limits: 32767 fits a signed 16-bit
        // integer and 32768 does not, and 4294967296 is the first value beyond 32 unsigned bits.
        static const int64_t kWhole[] = {
            0,         1,        -1, 5, 32767, 32768, -32769, 2147483647, 2147483648LL, -2147483649LL, 4294967296LL,
            INT64_MIN, INT64_MAX};
        // 3.4e38 still fits a float while 3.5e38 is beyond its largest value; 5e-324 is the
        // smallest positive double.
        static const double kReal[] = {0.5, -0.0, 1e308, -1e308, 5e-324, 3.4e38, 3.5e38, -3.5e38, 1e-300, 123.25};
        static const char* const kText[] = {"", "x", "\xC3\xA4", "ID_1", "$dde.execute", "[1]"};
        // Nesting stays shallow: a random tree grows with every level. The
        // deep requests the server must refuse come from the seeds.
        constexpr int kMaxDepth = 6;
        // Arrays and objects are cases 7 and 8. At depth 6 the draw is from 0 to 6, so neither can
        // come up and the recursion ends.
        switch (Below(depth < kMaxDepth ? 9 : 7)) {
        case 0: return nullptr;
        case 1: return Below(2) == 1;
        case 2: return kWhole[Below(std::size(kWhole))];
        case 3: return kReal[Below(std::size(kReal))];
        // One text in eight is a run of 300 characters; the others come from the short list.
        case 4: return Below(8) ? std::string(kText[Below(std::size(kText))]) : std::string(300, 'a');
        case 5: return static_cast<int>(Below(6));
        case 6: return std::uniform_real_distribution<double>(-100, 100)(m_random);
        case 7: {
            Json a = Json::array();
            for (size_t n = Below(5); n > 0; --n) a.push_back(Value(depth + 1));
            return a;
        }
        default: {
            Json o = Json::object();
            // The keys are a, b or c, so two rounds may draw the same key, and the later value
            // then replaces the earlier.
            for (size_t n = Below(3); n > 0; --n)
                o[std::string(1, static_cast<char>('a' + Below(3)))] = Value(depth + 1);
            return o;
        }
        }
    }

    // Makes mostly plausible requests, so that many get past the lookup of the method to its
    // arguments, and mixes in wrong names, wrong types and missing members.
    Json Request(const automation::AutoTable& table)
    {
        Json r = Json::object();
        const auto pick = [&] {
            auto it = kCallable.begin();
            std::advance(it, static_cast<std::ptrdiff_t>(Below(kCallable.size())));
            return *it;
        };
        std::string method = pick();
        // Cases 5 to 11 keep the drawn name, so seven requests in twelve call a listed method.
        // Case 0 sets a dispid and no method.
        switch (Below(12)) {
        case 0: r["dispid"] = static_cast<int>(Below(130)); break;
        case 1: r["method"] = "$describe"; break;
        case 2: r["method"] = "NoSuchMethod"; break;
        case 3: r["method"] = Value(0); break;
        case 4: r["method"] = "$dde." + std::string(Below(2) ? "request" : "execute"); break;
        default: r["method"] = method; break;
        }
        if (Below(10)) {
            // The row is that of the drawn name even when the request names something else, so the
            // parameter count then has no tie to the method sent.
            const automation::AutoRow* row = table.Find(method);
            size_t count = row ? row->params.size() : 0;
            // One time in six the count is drawn from 0 to 4 regardless of the row, to give too
            // few or too many arguments.
            if (!Below(6)) count = Below(5);
            Json params = Json::array();
            for (size_t i = 0; i < count; ++i) params.push_back(Value(0));
            r["params"] = params;
        } else {
            // One request in ten has a value of a random kind as params, which need not be an
            // array.
            r["params"] = Value(0);
        }
        // One request in eight has no id; half of the others have a whole number and the rest a
        // value of a random kind.
        if (Below(8)) r["id"] = Below(2) ? Json(static_cast<int>(Below(1000))) : Value(0);
        return r;
    }

private:
    // A number from 0 to n - 1. n must be at least 1, since 0 - 1 would wrap to the largest
    // size_t.
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    std::mt19937_64 m_random;
};

// Whether the line is a reply: one object with an id and either a result or
// an error with a whole-number code.
bool IsReply(const std::string& line)
{
    // The false makes the parser return a discarded value for bad text instead of throwing, so a
    // damaged line is simply no reply.
    const Json reply = Json::parse(line, nullptr, false);
    if (reply.is_discarded() || !reply.is_object() || !reply.contains("id")) return false;
    if (reply.contains("error"))
        return !reply.contains("result") && reply["error"].is_object() && reply["error"].contains("code") &&
               reply["error"]["code"].is_number_integer();
    return reply.contains("result");
}

// The requests the server reads from the bytes: lines that are not blank.
size_t RequestLines(const std::string& bytes)
{
    // Counts lines ended by a newline, so a rest without one is left out. For "a\r\n \n\nb\nc" the
    // result is 2: the second and third lines are blank and c has no end.
    size_t n = 0;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) break;
        std::string line = bytes.substr(start, end - start);
        // The carriage return goes first, or a line of just "\r" would count as a request.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) ++n;
        start = end + 1;
    }
    return n;
}

// A server on a real socket in front of a real document. The server is the last member and so is
// destroyed first, while the queue, the table and the host that its hooks use still exist.
class FuzzSocket : public AutomationTest {
protected:
    FuzzSocket()
        : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; })),
          autoHost(table, [] { return nullptr; })
    {}

    // Finds the row a request means and refuses it when it is not in kCallable; the rest, unknown
    // methods included, goes to the host. A method given as a string decides alone, and the dispid
    // is looked at only without one.
    Json Handle(automation::ConnectionId connection, const Json& request)
    {
        const automation::AutoRow* row = nullptr;
        if (request.is_object() && request.contains("method") && request["method"].is_string())
            row = table.Find(request["method"].get<std::string>());
        else if (request.is_object() && request.contains("dispid") && request["dispid"].is_number_integer() &&
                 request["dispid"].get<int64_t>() >= INT32_MIN && request["dispid"].get<int64_t>() <= INT32_MAX)
            row = table.Find(static_cast<int32_t>(request["dispid"].get<int64_t>()));
        // The name comes from the row found, so a request by dispid is held to the same list as
        // one by name.
        if (row && !kCallable.count(row->name)) {
            const Json id = request.contains("id") ? request["id"] : Json();
            return automation::ErrorReply(id, automation::kErrFailed, row->name + " is not called by the fuzzer");
        }
        return autoHost.Handle(connection, request);
    }

    CColvexDoc& doc;
    automation::AutoTable table;
    automation::AutoHost autoHost;
    // Filled by the server's first hook and emptied by RunAll in Send, in Line and at the end of
    // the test, so requests run on the test's own thread.
    Queue queue;
    test_support::TempFolder folder;
    automation::AutoServer server{automation::AutoServer::Hooks{
        [this](std::function<void()> fn) { queue.Post(std::move(fn)); },
        [this](automation::ConnectionId c, const Json& request) { return Handle(c, request); },
        [](const Json&, bool nested) { return !nested; }, [this](automation::ConnectionId c) { autoHost.Closed(c); },
        [] {}}};
};

} // namespace

TEST_F(FuzzSocket, RandomAndDamagedRequests)
{
    const std::filesystem::path path = folder / "fuzz.sock";
    ASSERT_TRUE(server.Start(path));
    std::vector<std::string> valid = {R"({"method":"$describe","id":1})", R"({"dispid":33,"id":"t"})",
                                      R"({"method":"GetState","params":[0,1],"id":[2]})",
                                      R"({"method":"$dde.request","params":["x"],"id":3})"};
    RequestMaker maker(fuzz::SettingsFor(0).seed);
    for (int i = 0; i < 24; ++i) valid.push_back(maker.Request(table).dump());
    // The id is an array nested that deep, written as text directly because Value stops at a depth
    // of 6.
    for (const int depth : {64, 65, 100000})
        valid.push_back(R"({"method":"GetTime","id":)" + std::string(depth, '[') + std::string(depth, ']') + "}");

    auto connection = std::make_unique<Connection>(path);
    uint64_t caseNumber = 0;
    // Returns an empty string when the case passes and otherwise what went wrong. Each case sends
    // its lines in one go and then reads replies until that of the last request.
    const auto check = [&](const std::string& damaged) -> std::string {
        if (!connection->IsOpen()) return "cannot connect";
        ++caseNumber;
        // The damaged request, a random one and one whose reply ends the case, on one connection.
        std::string first = damaged;
        // Line ends inside the damaged text would split it into several requests; as blanks they
        // keep it on one line.
        std::replace(first.begin(), first.end(), '\n', ' ');
        // Seeded with the case number, so the second request of a case is the same in each run
        // that reaches this number with the same table.
        RequestMaker random(caseNumber);
        // Unique to the case, so a reply left over from an earlier case cannot pass for the last
        // one of this case.
        const std::string sentinel = "case " + std::to_string(caseNumber);
        const std::string bytes = first + "\n" + random.Request(table).dump() + "\n" +
                                  Json{{"method", "GetTime"}, {"id", sentinel}}.dump() + "\n";
        if (!connection->Send(bytes, queue)) return "the server closed the connection while it was sent";
        // Three in general, but two when the damaged line is blank, since the server gives no
        // reply to a blank line.
        const size_t expected = RequestLines(bytes);
        for (size_t n = 1;; ++n) {
            const std::optional<std::string> line = connection->Line(queue, std::chrono::seconds(5));
            if (!line) {
                // A new connection starts with an empty buffer, so late replies to this case do
                // not reach the next one.
                connection = std::make_unique<Connection>(path);
                return "no reply to request " + std::to_string(n) + " of " + std::to_string(expected);
            }
            if (!IsReply(*line)) return "not a reply: " + line->substr(0, 200);
            const Json reply = Json::parse(*line);
            // The sentinel was sent last, so its reply must be number `expected`. With three
            // requests, finding it as the second reply means that one went unanswered.
            if (reply["id"] == sentinel)
                return n == expected
                           ? ""
                           : "replies to " + std::to_string(n) + " of " + std::to_string(expected) + " requests";
            // As many replies as requests have come and none was the sentinel's, so at least one
            // more was sent than is due.
            if (n >= expected) return "more replies than requests";
        }
    };
    fuzz::Run("automation requests", valid, check, fuzz::SettingsFor(300));
    connection.reset();
    // A client after all of them is still served.
    Connection last(path);
    ASSERT_TRUE(last.IsOpen());
    ASSERT_TRUE(last.Send(R"({"method":"GetObjectsCount","id":9})"
                          "\n",
                          queue));
    const std::optional<std::string> reply = last.Line(queue, std::chrono::seconds(5));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(IsReply(*reply)) << *reply;
    // The server is stopped first, then the calls still in the queue are run while the document
    // and the host they refer to exist.
    server.Stop();
    queue.RunAll();
}
