#pragma once
// The writer of the binary stream: data collect in a large buffer whose whole
// address range is reserved up front and committed in grow steps, and go to
// the disc file in big pieces. Seeking back into what is already on disc and
// writing there (as closing a section does) gives the same file as if all had
// stayed in the buffer.
#include "platform/fw/File.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector3.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace Zeichna {

class CBinOutputFile final : public fw::CFile {
public:
    // Grow step 4096, reservation 65536.
    CBinOutputFile();
    // The grow step is rounded up to a multiple of 4096, the reservation to a
    // multiple of 65536; raises fw::MemoryException when nothing can be reserved.
    CBinOutputFile(uint32_t growBytes, uint32_t bufferSize);
    // Releases the buffer without writing it.
    ~CBinOutputFile() override;

    uint64_t GetPosition() const override;
    void SetFilePath(const wchar_t* path) override;
    // Stores the path; nothing is opened before the first write to disc.
    bool Open(const std::wstring& path, unsigned flags = 0, fw::FileException* error = nullptr) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    uint64_t GetLength() const override;
    uint32_t Read(void* data, uint32_t count) override;
    void Write(const void* data, uint32_t count) override;
    void Abort() override;
    void Flush() override;
    // Writes the buffer, closes the disc file and frees the buffer.
    void Close() override;

    void CloseDiscFile();
    const std::wstring& GetFName() const { return m_strFileName; }

    void BWrite(unsigned char v) { Put(v); }
    void sWrite(short v) { Put(v); }
    void usWrite(unsigned short v) { Put(v); }
    void WWrite(unsigned short v) { usWrite(v); }
    void lWrite(int32_t v) { Put(v); }
    void DWWrite(uint32_t v) { lWrite(static_cast<int32_t>(v)); }
    void fWrite(float v) { Put(v); }
    void dWrite(double v) { Put(v); }
    // Red, green, blue: three bytes; the high byte is not stored.
    void WriteColor(uint32_t color);
    void WriteVector(const Tensa::Vector3d& v);
    void WriteMatrix(const Tensa::Matrix3d& m);
    // A 32-bit byte count and the 8-bit text (the ANSI code page for wide text).
    void WriteString(const std::wstring& s);
    void WriteString(const std::string& s);
    void WriteString(const wchar_t* s);
    // A BMP file image of the packed bitmap; a null block writes nothing.
    void WriteDIB(fw::HGLOBAL dib);

    uint64_t GetReservation() const { return m_nReserved; }
    // Overwrites bytes already written that still lie in the buffer, without
    // moving the position; false (and nothing written) when they do not.
    bool Patch(uint64_t offset, const void* data, uint32_t count)
    {
        if (m_nDiscPos < m_nWindowStart || offset < m_nWindowStart || offset - m_nWindowStart > m_nFileSize ||
            m_nFileSize - (offset - m_nWindowStart) < count)
            return false;
        std::memcpy(m_lpBuffer + (offset - m_nWindowStart), data, count);
        return true;
    }

protected:
    void DumpToFile();
    void GrowFile(uint64_t needed);
    void Free();

private:
    // A value goes straight into the committed buffer when the position lies
    // behind the disc part and the value fits; Write takes every other case.
    template <class T>
    void Put(T v)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
        if (m_nDiscPos >= m_nWindowStart && m_nPosition + sizeof(T) <= m_nBufferSize) {
            std::memcpy(m_lpBuffer + m_nPosition, bytes, sizeof(T));
            m_nPosition += sizeof(T);
            if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
            return;
        }
        Write(bytes, sizeof(T));
    }
    void CopyToBuffer(const unsigned char* data, uint64_t count);
    [[noreturn]] void BadSeek() const;

    uint64_t m_nGrowBytes = 0;
    uint64_t m_nPosition = 0;   // in the buffer
    uint64_t m_nBufferSize = 0; // committed
    uint64_t m_nFileSize = 0;   // data in the buffer
    unsigned char* m_lpBuffer = nullptr;
    uint64_t m_nReserved = 0;
    uint64_t m_nWindowStart = 0; // disc offset of the buffer's first byte
    uint64_t m_nDiscPos = 0;
    fw::CFile m_DiscFile;
};

} // namespace Zeichna
