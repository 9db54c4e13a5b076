#pragma once
// A client of the automation socket: connects to a program, sends one
// request line and reads its reply. colvexctl and the tests use it.
#include "program/automation/AutoTable.h"

#include <filesystem>
#include <optional>
#include <string>

namespace automation {

class AutoClient {
public:
    AutoClient() = default;
    ~AutoClient() { Close(); }
    AutoClient(const AutoClient&) = delete;
    AutoClient& operator=(const AutoClient&) = delete;

    bool Connect(const std::filesystem::path& socket, std::string* error = nullptr);
    void Close();

    // Sends the request and waits for one reply; nothing when the connection failed.
    std::optional<Json> Call(const Json& request);
    bool SendLine(const std::string& line);
    std::optional<std::string> ReadLine();

private:
    int m_fd = -1;
    std::string m_input;
};

// The socket of the most recently started program in the folder that
// answers; sockets whose program has gone are removed.
std::optional<std::filesystem::path> FindProgramSocket(const std::filesystem::path& folder);

} // namespace automation
