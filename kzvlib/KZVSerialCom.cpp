/*
 * Opens a serial device, sets it to a raw line and moves bytes through it with time limits kept by
 * poll. InitSerial turns a port name into a device path, opens and locks it, checks the speed,
 * applies the settings and only then stores the descriptor in m_fd. ReadSerial and SendSerial work
 * on that descriptor and report failure when it is -1; CloseSerial sets it back to -1. Setup
 * errors come back as text with the error number.
 */
#include "kzvlib/KZVSerialCom.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cwctype>
#include <thread>

namespace KZVLib {

namespace {

// Time-outs of the port: between two received bytes, per requested byte plus
// per read, and per written byte plus per write.
constexpr int kReadIntervalMs = 100;
constexpr int kReadPerByteMs = 400;
constexpr int kReadConstantMs = 1600;
constexpr int kWritePerByteMs = 1;
constexpr int kWriteConstantMs = 1;

bool StandardSpeed(int baud, speed_t& speed)
{
    // A speed_t constant need not equal its baud number, so the rate goes through this table; one
    // that is not listed is refused.
    static const struct {
        int baud;
        speed_t speed;
    } table[] = {
        {50, B50},           {75, B75},         {110, B110},         {134, B134},         {150, B150},
        {200, B200},         {300, B300},       {600, B600},         {1200, B1200},       {1800, B1800},
        {2400, B2400},       {4800, B4800},     {9600, B9600},       {19200, B19200},     {38400, B38400},
        {57600, B57600},     {115200, B115200}, {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
        {2000000, B2000000},
    };
    for (const auto& e : table) {
        if (e.baud == baud) {
            speed = e.speed;
            return true;
        }
    }
    return false;
}

std::wstring ErrorText(const char* what, int code)
{
    const std::string s = FormatC("%s failed with error %d", what, code);
    return std::wstring(s.begin(), s.end());
}

// The result is not negative, because poll would take a negative time as no limit. Less than a
// whole millisecond counts as 0.
int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

CKZVSerialCom::~CKZVSerialCom()
{
    CloseSerial();
}

std::string CKZVSerialCom::DevicePath(const std::wstring& port)
{
    std::wstring name = port;
    if (name.compare(0, 4, L"\\\\.\\") == 0) name.erase(0, 4);
    if (name.size() > 3 && std::towupper(name[0]) == L'C' && std::towupper(name[1]) == L'O' &&
        std::towupper(name[2]) == L'M') {
        int n = 0;
        for (size_t i = 3; i < name.size(); ++i) {
            // Testing n before it grows keeps it at 2559 at most, so a long row of digits cannot
            // overflow.
            if (name[i] < L'0' || name[i] > L'9' || n > 255) return {};
            n = n * 10 + (name[i] - L'0');
        }
        // "COM12" gives /dev/ttyS11; "COM0" and "COM257" are refused.
        if (n < 1 || n > 256) return {};
        return "/dev/ttyS" + std::to_string(n - 1);
    }
    // Only device files: an absolute path below /dev without steps upwards.
    if (name.compare(0, 5, L"/dev/") != 0 || name.find(L"/../") != std::wstring::npos ||
        (name.size() >= 3 && name.compare(name.size() - 3, 3, L"/..") == 0))
        return {};
    return fw::ToUtf8(name);
}

bool CKZVSerialCom::InitSerial(std::wstring& error)
{
    fw::Profile& profile = fw::AppProfile();
    const std::wstring port = profile.GetString(L"PARAMETERS", L"COMPORT", L"COM1");
    profile.WriteString(L"PARAMETERS", L"COMPORT", port);
    const int baud = LeadingInt(profile.GetString(L"PARAMETERS", L"BAUDRATE", L"4800"));
    const std::string text = FormatC("%d", baud);
    profile.WriteString(L"PARAMETERS", L"BAUDRATE", std::wstring(text.begin(), text.end()));
    return InitSerial(error, port, baud);
}

bool CKZVSerialCom::InitSerial(std::wstring& error, const std::wstring& port, int baudRate)
{
    // The old port goes first, so a failed call leaves no port open, not even the earlier one.
    CloseSerial();
    const std::string path = DevicePath(port);
    if (path.empty()) {
        error = ErrorText("CreateFile", ENOENT);
        return false;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and stays set, so later reads and writes
    // return at once and poll does the waiting. O_NOCTTY keeps the line from becoming the
    // controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = ErrorText("CreateFile", errno);
        return false;
    }
    // Nobody else may use the port while we hold it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = ErrorText("CreateFile", errno);
        ::close(fd);
        return false;
    }

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        error = ErrorText("GetCommState", errno);
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);

    speed_t speed{};
    if (!StandardSpeed(baudRate, speed)) {
        error = ErrorText("SetCommState", EINVAL);
        ::close(fd);
        return false;
    }
    // A binary line: no echo, no line editing, no character translation.
    tio.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    // CLOCAL ignores the modem status lines and CREAD switches the receiver on. Hardware flow
    // control is not touched and stays as the device had it.
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    // With both at 0 a read hands over what has arrived without waiting, which leaves the timing
    // to ReadSerial.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = ErrorText("SetCommState", errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

// The bytes 0x34 and then 0x12 give 0x1234. Bytes that do not arrive count as 0 in the result. The
// check value is XORed with each byte and not reset here, so the caller sets its start and can
// carry it over several calls.
uint32_t CKZVSerialCom::ReadSerial(int count, uint16_t* check, int)
{
    if (m_fd < 0) return 0xFFFFFFFFu;
    if (count <= 0) return 0;
    if (count > 4) count = 4;

    uint8_t buf[4] = {0, 0, 0, 0};
    int got = 0;
    // Four bytes get 4 * 400 + 1600 = 3200 ms in all.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadPerByteMs * count + kReadConstantMs);
    while (got < count) {
        int wait = RemainingMs(deadline);
        // The first byte may use the whole limit; after it, a gap of 100 ms ends the read.
        if (got > 0 && wait > kReadIntervalMs) wait = kReadIntervalMs;
        if (wait <= 0) break;
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) break;
        const ssize_t n = ::read(m_fd, buf + got, static_cast<size_t>(count - got));
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        got += static_cast<int>(n);
    }

    uint32_t result = 0;
    for (int i = 0; i < count; ++i) {
        result += static_cast<uint32_t>(buf[i]) << (8 * i);
        if (check) *check = static_cast<uint16_t>(*check ^ buf[i]);
    }
    return result;
}

// Sends one byte at a time with the pause after each, the last included. A byte that fails makes
// the result false, but the rest are still tried.
bool CKZVSerialCom::SendSerial(const uint8_t* bytes, int count, int pauseMs)
{
    if (m_fd < 0) return false;
    if (count > 0 && !bytes) return false;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        bool written = false;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kWritePerByteMs + kWriteConstantMs);
        while (!written) {
            // The write comes before the time check, so each byte gets at least one try; a full
            // output queue is then waited on for up to 2 ms.
            const ssize_t n = ::write(m_fd, bytes + i, 1);
            if (n == 1) {
                written = true;
                break;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) break;
            const int wait = RemainingMs(deadline);
            if (wait <= 0) break;
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, wait) < 0 && errno != EINTR) break;
        }
        if (!written) ok = false;
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return ok;
}

// May be called repeatedly; closing the descriptor also gives up the flock.
bool CKZVSerialCom::CloseSerial()
{
    if (m_fd >= 0) {
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
        m_fd = -1;
    }
    return true;
}

} // namespace KZVLib
