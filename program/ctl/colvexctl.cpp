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
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

int Usage()
{
    std::cerr << "usage: colvexctl [--socket PATH | --pid N | --new] METHOD [ARG...]\n"
                 "       colvexctl [--socket PATH | --pid N | --new] --execute TEXT | --request NAME | --describe | -\n";
    return kExitNoProgram;
}

std::filesystem::path ProgramBeside()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "colvex100";
}

// Starts a program for automation on a socket of its own and waits until it answers.
std::optional<std::filesystem::path> StartProgram(const std::filesystem::path& folder)
{
    const std::filesystem::path socket = folder / ("new-" + std::to_string(::getpid()) + ".sock");
    const std::string program = ProgramBeside().string();
    const std::string socketText = socket.string();
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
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

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::filesystem::path> socket;
    bool startNew = false;
    size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--socket" && i + 1 < args.size()) socket = args[++i];
        else if (args[i] == "--pid" && i + 1 < args.size()) {
            const std::optional<std::filesystem::path> folder = automation::SocketFolder();
            if (!folder) return Usage();
            socket = automation::SocketPathFor(*folder, static_cast<pid_t>(std::atol(args[++i].c_str())));
        } else if (args[i] == "--new") startNew = true;
        else break;
    }
    if (i >= args.size()) return Usage();

    if (!socket) {
        std::string why;
        const std::optional<std::filesystem::path> folder = automation::SocketFolder(&why);
        if (!folder) {
            std::cerr << "colvexctl: " << why << '\n';
            return kExitNoProgram;
        }
        socket = startNew ? StartProgram(*folder) : automation::FindProgramSocket(*folder);
        if (!socket) {
            std::cerr << "colvexctl: no running Colvex answers\n";
            return kExitNoProgram;
        }
    }
    AutoClient client;
    std::string why;
    if (!client.Connect(*socket, &why)) {
        std::cerr << "colvexctl: " << why << '\n';
        return kExitNoProgram;
    }

    const std::string& what = args[i];
    if (what == "-") {
        int code = 0;
        for (std::string line; std::getline(std::cin, line);) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            if (!client.SendLine(line)) return kExitNoProgram;
            const std::optional<std::string> reply = client.ReadLine();
            if (!reply) return kExitNoProgram;
            std::cout << *reply << '\n';
            if (reply->find("\"error\"") != std::string::npos) code = kExitError;
        }
        return code;
    }
    if (what == "--describe") return Print(client.Call({{"id", 1}, {"method", "$describe"}}));
    if (what == "--execute" || what == "--request") {
        if (i + 1 >= args.size()) return Usage();
        const std::optional<Json> described = client.Call({{"id", 1}, {"method", "$describe"}});
        const std::string application = described ? described->value("result", Json::object()).value("application", "") : "";
        const std::optional<Json> ack =
            client.Call({{"id", 2}, {"method", "$dde.initiate"}, {"params", {application, "DDE"}}});
        if (!ack || ack->contains("error")) return Print(ack);
        const bool execute = what == "--execute";
        Json params = Json::array({args[i + 1]});
        const int code = Print(client.Call({{"id", 3}, {"method", execute ? "$dde.execute" : "$dde.request"}, {"params", params}}));
        client.Call({{"id", 4}, {"method", "$dde.terminate"}});
        return code;
    }
    Json request{{"id", 1}};
    char* end = nullptr;
    const long dispid = std::strtol(what.c_str(), &end, 10);
    if (!what.empty() && end && *end == '\0') request["dispid"] = dispid;
    else request["method"] = what;
    Json params = Json::array();
    for (size_t k = i + 1; k < args.size(); ++k) params.push_back(Argument(args[k]));
    request["params"] = std::move(params);
    return Print(client.Call(request));
}
