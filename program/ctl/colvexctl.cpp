// colvexctl: calls the automation interface of a running Colvex from the
// command line or a script.
//
//   colvexctl [--socket PATH | --pid N | --new] METHOD [ARG...]
//   colvexctl [...] --execute TEXT | --request NAME | --describe | -
//
// METHOD is a name or a dispatch id; each ARG is read as JSON, else as text.
// "-" reads request lines from standard input. Each reply is printed on a
// line of its own; the exit code is 0 after results, 1 after an error reply
// and 2 when no program could be reached.
#include "program/automation/AutoClient.h"
#include "program/automation/AutoServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using automation::AutoClient;
using automation::Json;

namespace {

constexpr int kExitError = 1;
constexpr int kExitNoProgram = 2;
// The name the program answers a DDE initiate with, beside the topic "DDE".
constexpr const char* kProgramName = "colvex100";

int Usage()
{
    std::cerr
        << "usage: colvexctl [--socket PATH | --pid N | --new] METHOD [ARG...]\n"
           "       colvexctl [--socket PATH | --pid N | --new] --execute TEXT | --request NAME | --describe | -\n";
    return kExitNoProgram;
}

std::filesystem::path ProgramBeside()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / kProgramName;
}

// Starts a program for automation on a socket of its own and waits until it answers.
std::optional<std::filesystem::path> StartProgram(const std::filesystem::path& folder)
{
    const std::string program = ProgramBeside().string();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    // Named after the program's pid, as its own socket would be, so that a
    // client finds it and clears it away should it crash.
    const std::filesystem::path socket = automation::SocketPathFor(folder, child == 0 ? ::getpid() : child);
    const std::string socketText = socket.string();
    if (child == 0) {
        ::setsid();
        // Detached: a caller that reads our output must not wait for the program's end.
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("-Automation"),
                                const_cast<char*>("--automation-socket"), const_cast<char*>(socketText.c_str()),
                                nullptr};
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        AutoClient probe;
        if (probe.Connect(socket)) return socket;
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A program that never answers would stay unseen and unreachable.
    ::kill(child, SIGTERM);
    return std::nullopt;
}

Json Argument(const std::string& text)
{
    Json value = Json::parse(text, nullptr, false);
    return value.is_discarded() ? Json(text) : value;
}

// Prints the reply; its part of the exit code.
int Print(const std::optional<Json>& reply)
{
    if (!reply) {
        std::cerr << "colvexctl: the program closed the connection\n";
        return kExitNoProgram;
    }
    std::cout << reply->dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return reply->contains("error") ? kExitError : 0;
}

bool IsError(const std::string& reply)
{
    const Json parsed = Json::parse(reply, nullptr, false);
    return !parsed.is_object() || parsed.contains("error");
}

// Reads request lines from standard input, one reply each.
int RunLines(AutoClient& client)
{
    int code = 0;
    for (std::string line; std::getline(std::cin, line);) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!client.SendLine(line)) return kExitNoProgram;
        const std::optional<std::string> reply = client.ReadLine();
        if (!reply) {
            std::cerr << "colvexctl: the program closed the connection\n";
            return kExitNoProgram;
        }
        std::cout << *reply << '\n';
        if (IsError(*reply)) code = kExitError;
    }
    return code;
}

// One DDE execute or request in a conversation of its own.
int RunDde(AutoClient& client, bool execute, const std::string& text)
{
    const std::optional<Json> ack =
        client.Call({{"id", 1}, {"method", "$dde.initiate"}, {"params", {kProgramName, "DDE"}}});
    if (!ack || ack->contains("error")) return Print(ack);
    const int code = Print(client.Call(
        {{"id", 2}, {"method", execute ? "$dde.execute" : "$dde.request"}, {"params", Json::array({text})}}));
    client.Call({{"id", 3}, {"method", "$dde.terminate"}});
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> socket;
    bool startNew = false;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size() && !socket && !startNew) {
            socket = args[++i];
        } else if (args[i] == "--pid" && i + 1 < args.size() && !socket && !startNew) {
            char* end = nullptr;
            const long pid = std::strtol(args[++i].c_str(), &end, 10);
            if (!end || *end != '\0' || pid <= 0 || pid > INT32_MAX) return Usage();
            std::string why;
            const std::optional<std::filesystem::path> folder = automation::SocketFolder(&why);
            if (!folder) {
                std::cerr << "colvexctl: " << why << '\n';
                return kExitNoProgram;
            }
            socket = automation::SocketPathFor(*folder, static_cast<pid_t>(pid));
        } else if (args[i] == "--new" && !socket) {
            startNew = true;
        } else {
            break;
        }
    }
    if (i >= args.size()) return Usage();
    const std::string& what = args[i];
    const size_t rest = args.size() - i - 1;
    const bool dde = what == "--execute" || what == "--request";
    if ((dde && rest != 1) || ((what == "--describe" || what == "-") && rest != 0)) return Usage();
    if (!dde && what != "--describe" && what.size() > 1 && what[0] == '-' && what[1] == '-') return Usage();

    if (!socket) {
        std::string why;
        const std::optional<std::filesystem::path> folder = automation::SocketFolder(&why);
        if (!folder) {
            std::cerr << "colvexctl: " << why << '\n';
            return kExitNoProgram;
        }
        socket = startNew ? StartProgram(*folder) : automation::FindProgramSocket(*folder);
        if (!socket) {
            std::cerr << (startNew ? "colvexctl: the new Colvex did not answer\n"
                                   : "colvexctl: no running Colvex answers\n");
            return kExitNoProgram;
        }
    }
    AutoClient client;
    std::string why;
    if (!client.Connect(*socket, &why)) {
        std::cerr << "colvexctl: " << why << '\n';
        return kExitNoProgram;
    }

    if (what == "-") return RunLines(client);
    if (what == "--describe") return Print(client.Call({{"id", 1}, {"method", "$describe"}}));
    if (dde) return RunDde(client, what == "--execute", args[i + 1]);

    Json request{{"id", 1}};
    char* end = nullptr;
    const long dispid = std::strtol(what.c_str(), &end, 10);
    if (!what.empty() && end && *end == '\0')
        request["dispid"] = dispid;
    else
        request["method"] = what;
    Json params = Json::array();
    for (size_t k = i + 1; k < args.size(); ++k) params.push_back(Argument(args[k]));
    request["params"] = std::move(params);
    return Print(client.Call(request));
}
