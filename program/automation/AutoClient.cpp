/*
 * Talks to the automation socket over a blocking stream, one JSON text per line each way. Call
 * writes a request with SendLine and takes the next line from ReadLine, so replies are matched to
 * requests by order alone. Bytes received past a line's end stay in m_input for the next read.
 * FindProgramSocket uses short-lived clients to see which socket files still have a listener.
 */
#include "program/automation/AutoClient.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace automation {

bool AutoClient::Connect(const std::filesystem::path& socket, std::string* error)
{
    // Drops the old descriptor and any half-read input, so a reply from an earlier connection
    // cannot be taken for one from this one.
    Close();
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string name = socket.string();
    // Equality is refused too, because the copy below needs one more byte for the terminating
    // zero.
    if (name.size() >= sizeof addr.sun_path) {
        if (error) *error = "the socket path is too long";
        return false;
    }
    std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (error) *error = "cannot connect to " + name + ": " + std::strerror(errno);
        Close();
        return false;
    }
    return true;
}

void AutoClient::Close()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_input.clear();
}

bool AutoClient::SendLine(const std::string& line)
{
    if (m_fd < 0) return false;
    std::string data = line;
    if (data.empty() || data.back() != '\n') data += '\n';
    size_t done = 0;
    while (done < data.size()) {
        // send may take only part of the data, so the loop goes on from done. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<std::string> AutoClient::ReadLine()
{
    for (;;) {
        // Looks in the buffer before receiving: if one recv brought "a\nb\n", the second call
        // returns "b" without touching the socket.
        const size_t end = m_input.find('\n');
        if (end != std::string::npos) {
            std::string line = m_input.substr(0, end);
            m_input.erase(0, end + 1);
            return line;
        }
        if (m_fd < 0) return std::nullopt;
        char buffer[65536];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        m_input.append(buffer, static_cast<size_t>(n));
    }
}

std::optional<Json> AutoClient::Call(const Json& request)
{
    if (!SendLine(request.dump(-1, ' ', false, Json::error_handler_t::replace))) return std::nullopt;
    const std::optional<std::string> line = ReadLine();
    if (!line) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which becomes an empty result.
    Json reply = Json::parse(*line, nullptr, false);
    if (reply.is_discarded()) return std::nullopt;
    return reply;
}

std::optional<std::filesystem::path> FindProgramSocket(const std::filesystem::path& folder)
{
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::filesystem::path& p = entry.path();
        if (p.extension() != ".sock" || !entry.is_socket(ec)) continue;
        found.emplace_back(entry.last_write_time(ec), p);
    }
    // Newest modification time first, so the first socket that accepts a connection is the result.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::optional<std::filesystem::path> newest;
    for (const auto& [time, path] : found) {
        AutoClient probe;
        if (probe.Connect(path)) {
            if (!newest) newest = path;
            continue;
        }
        // A socket nobody listens on, whose program is gone.
        char* end = nullptr;
        const std::string stem = path.stem().string();
        const long pid = std::strtol(stem.c_str(), &end, 10);
        // Signal 0 only tests whether the process exists. The file goes only when the whole stem
        // is a positive number and the answer is ESRCH; "12a.sock" stays.
        if (end && *end == '\0' && pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(path, ec);
    }
    if (newest) return newest;
    return std::nullopt;
}

} // namespace automation
