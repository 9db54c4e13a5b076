/*
 * Exercises the serial port class against the real operating system, without serial hardware. Name
 * mapping, profile defaults and refusals need no device; the transfer test opens the terminal side
 * of a pseudo-terminal through the port, then writes and reads raw bytes on the controlling side.
 * Each failed open is judged by the Windows-style call name and the errno value in its error text.
 * Tests that open by profile install a profile first.
 */
#include "kzvlib/KZVSerialCom.h"

#include "platform/fw/Profile.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

using KZVLib::CKZVSerialCom;

namespace {

// A pseudo-terminal pair: the port opens the terminal side, the test plays
// the device on the controlling side.
class PtyPair {
public:
    // Any failure leaves m_slave empty, which is what Ok() checks. ptsname may return a static
    // buffer, so the name is copied at once.
    PtyPair()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        const char* name = ptsname(m_master);
        if (name) m_slave = name;
    }
    ~PtyPair()
    {
        if (m_master >= 0) close(m_master);
    }
    bool Ok() const { return !m_slave.empty(); }
    int Master() const { return m_master; }
    std::wstring Slave() const { return std::wstring(m_slave.begin(), m_slave.end()); }

private:
    int m_master = -1;
    std::string m_slave;
};

TEST(SerialCom, PortNames)
{
    // COM ports count from 1 and ttyS devices from 0, so COM12 becomes ttyS11.
    EXPECT_EQ(CKZVSerialCom::DevicePath(L"COM1"), "/dev/ttyS0");
    EXPECT_EQ(CKZVSerialCom::DevicePath(L"com12"), "/dev/ttyS11");
    EXPECT_EQ(CKZVSerialCom::DevicePath(L"\\\\.\\COM3"), "/dev/ttyS2");
    EXPECT_EQ(CKZVSerialCom::DevicePath(L"/dev/ttyUSB0"), "/dev/ttyUSB0");
    for (const wchar_t* refused :
         {L"COM0", L"COM", L"COM1x", L"COM999", L"ttyS0", L"../dev/ttyS0", L"/dev/../etc/passwd", L"/tmp/x", L""})
        EXPECT_EQ(CKZVSerialCom::DevicePath(refused), "") << refused;
}

TEST(SerialCom, FreshProfileGetsDefaults)
{
    fw::Profile profile;
    fw::SetAppProfile(&profile);
    CKZVSerialCom port;
    std::wstring error;
    // The result is ignored because it depends on the machine having the default port; what counts
    // is that the defaults are written back.
    port.InitSerial(error);
    port.CloseSerial();
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"COMPORT", L""), L"COM1");
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"BAUDRATE", L""), L"4800");

    // A baud rate that is no number is read as 0 and stored again as "0".
    profile.WriteString(L"PARAMETERS", L"BAUDRATE", L"fast");
    profile.WriteString(L"PARAMETERS", L"COMPORT", L"/dev/null");
    EXPECT_FALSE(port.InitSerial(error));
    EXPECT_EQ(profile.GetString(L"PARAMETERS", L"BAUDRATE", L""), L"0");
    // The profile is a local, so the global pointer must be cleared before it dies.
    fw::SetAppProfile(nullptr);
}

TEST(SerialCom, RefusesWhatIsNoTerminal)
{
    CKZVSerialCom port;
    std::wstring error;
    // Opening /dev/null succeeds; asking for its terminal settings then fails with 25, ENOTTY on
    // Linux.
    EXPECT_FALSE(port.InitSerial(error, L"/dev/null", 4800));
    EXPECT_EQ(error, L"GetCommState failed with error 25");
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.InitSerial(error, L"/dev/colvex-no-such-port", 4800));
    EXPECT_EQ(error, L"CreateFile failed with error 2");
    EXPECT_FALSE(port.InitSerial(error, L"/etc/passwd", 4800));
    EXPECT_EQ(error, L"CreateFile failed with error 2");
}

TEST(SerialCom, WithoutPort)
{
    CKZVSerialCom port;
    // Starts at 7 so that a write to the check value by the failed read would show.
    uint16_t check = 7;
    EXPECT_EQ(port.ReadSerial(2, &check), 0xFFFFFFFFu);
    EXPECT_EQ(check, 7);
    const uint8_t b = 1;
    EXPECT_FALSE(port.SendSerial(&b, 1, 0));
    EXPECT_TRUE(port.CloseSerial());
    EXPECT_TRUE(port.CloseSerial());
}

TEST(SerialCom, ReadsAndWritesOverPseudoTerminal)
{
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CKZVSerialCom port;
    std::wstring error;
    EXPECT_FALSE(port.InitSerial(error, pty.Slave(), 12345));
    EXPECT_EQ(error, L"SetCommState failed with error 22");
    ASSERT_TRUE(port.InitSerial(error, pty.Slave(), 4800)) << error;

    // A second user of the same port is turned away.
    CKZVSerialCom other;
    EXPECT_FALSE(other.InitSerial(error, pty.Slave(), 4800));

    const uint8_t in[] = {0x34, 0x12};
    ASSERT_EQ(write(pty.Master(), in, 2), 2);
    uint16_t check = 0;
    // The first byte is the lowest: 0x34, 0x12 gives 0x1234. The check value is their XOR, 0x26.
    EXPECT_EQ(port.ReadSerial(2, &check), 0x1234u);
    EXPECT_EQ(check, 0x26);

    // Counts above four read four; bytes that never come count as 0.
    const uint8_t five[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(write(pty.Master(), five, 5), 5);
    check = 0;
    EXPECT_EQ(port.ReadSerial(9, &check), 0x04030201u);
    EXPECT_EQ(check, 1 ^ 2 ^ 3 ^ 4);
    EXPECT_EQ(port.ReadSerial(0, &check), 0u);
    EXPECT_EQ(port.ReadSerial(-3, &check), 0u);
    EXPECT_EQ(check, 1 ^ 2 ^ 3 ^ 4);
    // The fifth byte was still queued, as counts of 0 and below consume nothing. The missing
    // second byte adds 0, giving 0x05.
    EXPECT_EQ(port.ReadSerial(2, nullptr), 0x05u);

    const uint8_t out[] = {0x0A, 0x0D, 0x11, 0x13, 0xFF};
    const auto start = std::chrono::steady_clock::now();
    // Five bytes with a 10 ms pause each take at least 50 ms.
    EXPECT_TRUE(port.SendSerial(out, 5, 10));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    uint8_t got[8] = {};
    size_t have = 0;
    // A read may return part of the data, so it repeats; the one-second poll limit turns missing
    // bytes into a failure instead of a hang.
    while (have < 5) {
        pollfd p{pty.Master(), POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) break;
        const ssize_t n = read(pty.Master(), got + have, sizeof got - have);
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    // Raw line: no translation of line ends or flow-control bytes.
    ASSERT_EQ(have, 5u);
    EXPECT_EQ(std::vector<uint8_t>(got, got + 5), std::vector<uint8_t>(out, out + 5));

    EXPECT_TRUE(port.CloseSerial());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(other.InitSerial(error, pty.Slave(), 9600)) << error;
}

} // namespace
