#pragma once
// A small blocking serial port with fixed line settings (8 data bits, no
// parity, one stop bit, no software flow control) and fixed time-outs.
#include <cstdint>
#include <string>

namespace KZVLib {

class CKZVSerialCom {
public:
    CKZVSerialCom() = default;
    ~CKZVSerialCom();
    CKZVSerialCom(const CKZVSerialCom&) = delete;
    CKZVSerialCom& operator=(const CKZVSerialCom&) = delete;

    // Port and baud rate from the profile (PARAMETERS/COMPORT, BAUDRATE).
    bool InitSerial(std::wstring& error);
    // "COM1" stands for /dev/ttyS0; an absolute path below /dev is taken as it is.
    bool InitSerial(std::wstring& error, const std::wstring& port, int baudRate);
    // Up to four bytes, the first one least significant; 0xFFFFFFFF without a port.
    uint32_t ReadSerial(int count, uint16_t* check, int unused = 0);
    bool SendSerial(const uint8_t* bytes, int count, int pauseMs);
    bool CloseSerial();

    bool IsOpen() const { return m_fd >= 0; }

    // The device a port name stands for; empty when the name is refused.
    static std::string DevicePath(const std::wstring& port);

private:
    int m_fd = -1;
};

} // namespace KZVLib
