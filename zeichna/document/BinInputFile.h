#pragma once
// The reader of the binary stream: a disc file read through a buffer window.
// Typed reads come from the buffer whenever the bytes are there.
#include "platform/fw/File.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/HugePages.h"
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector3.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace fw {
class ProgressReport;
}

namespace Zeichna {

// Thrown out of a read of a file whose progress window the user cancelled.
class ReadCancelledException : public fw::Exception {
public:
    std::wstring GetErrorMessage() const override;
};

class CBinInputFile final : public fw::CFile {
public:
    CBinInputFile() : CBinInputFile(65536) {}
    explicit CBinInputFile(uint32_t bufferSize) : m_nRequested(bufferSize) {}
    ~CBinInputFile() override = default;

    uint64_t GetPosition() const override { return m_nWindowStart + m_nPosition; }
    // The disc file is our own: the base's descriptor is never opened.
    bool IsOpen() const { return m_DiscFile.IsOpen(); }
    void SetFilePath(const wchar_t* path) override;
    // Opens the disc file for reading and allocates the buffer; false when the
    // file cannot be opened (`error`, when given, tells why).
    bool Open(const std::wstring& path, unsigned flags = 0, fw::FileException* error = nullptr) override;
    // Only the length of the file itself is reachable; beyond it: badSeek.
    uint64_t Seek(int64_t offset, unsigned from) override;
    // Allocates a buffer of that many bytes.
    void SetLength(uint64_t capacity) override;
    uint64_t GetLength() const override { return m_nFileLength; }
    uint32_t Read(void* data, uint32_t count) override;
    void Write(const void* data, uint32_t count) override;
    void Abort() override;
    void Close() override;
    uint32_t GetBufferPtr(unsigned command, uint32_t count = 0, void** start = nullptr, void** end = nullptr) override;

    const std::wstring& GetFName() const { return m_strFileName; }
    // Asked at every read from the disc (not owned; null: none). Once the
    // user cancels, that read and every later one throw
    // ReadCancelledException, which the reader unwinds like a damaged file.
    void SetProgress(fw::ProgressReport* progress) { m_pProgress = progress; }
    // Bytes between the position and the end of the file.
    uint64_t GetRemaining() const;
    // How many values and strings were cut short by the end of the file.
    uint64_t GetShortReads() const { return m_nShortReads; }
    // How many reals read were NaN or infinite: drawing readers refuse a
    // record that holds one.
    uint64_t GetNonFiniteReads() const { return m_nNonFiniteReads; }

    // At the end of the file the missing bytes of a value read as 0.
    unsigned char BRead() { return Get<unsigned char>(); }
    short sRead() { return Get<short>(); }
    unsigned short usRead() { return Get<unsigned short>(); }
    unsigned short WRead() { return usRead(); }
    int32_t lRead() { return Get<int32_t>(); }
    uint32_t DWRead() { return static_cast<uint32_t>(lRead()); }
    float fRead() { return Counted(Get<float>()); }
    double dRead() { return Counted(Get<double>()); }
    uint32_t ReadColor();
    Tensa::Vector3d ReadVector();
    Tensa::Matrix3d ReadMatrix();
    // Returns the bytes consumed: 4 and the text bytes read, never more than
    // the file still holds; a count of 0 or below gives an empty string.
    uint32_t ReadString(std::wstring& s);
    uint32_t ReadString(std::string& s);

    // A new block with header and colour table, the stream at the pixel rows;
    // null for a wrong signature, an unknown or damaged header, sizes the file
    // cannot hold, or no memory.
    fw::HGLOBAL ReadDIBInfo();
    fw::HGLOBAL ReadDIB();

protected:
    void Refill();

private:
    // A value the buffer holds is copied straight out; ReadCut takes the rest.
    template <class T>
    T Get()
    {
        unsigned char bytes[sizeof(T)] = {};
        if (m_nFill - m_nPosition >= sizeof(T)) {
            std::memcpy(bytes, m_lpBuffer.get() + m_nPosition, sizeof(T));
            m_nPosition += sizeof(T);
        } else {
            ReadCut(bytes, sizeof(T));
        }
        if constexpr (std::endian::native == std::endian::big) std::reverse(bytes, bytes + sizeof(T));
        T v;
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }
    template <class T>
    T Counted(T v)
    {
        if (!std::isfinite(v)) ++m_nNonFiniteReads;
        return v;
    }
    // Reads through the disc file; a value cut short by the end counts as a short read.
    void ReadCut(unsigned char* bytes, uint32_t count);
    [[noreturn]] void BadSeek() const;
    void AskProgress();

    uint64_t m_nPosition = 0; // in the buffer
    uint64_t m_nCapacity = 0;
    uint64_t m_nFill = 0;
    // A large buffer is a huge block, which the next file read takes again.
    std::unique_ptr<unsigned char[], fw::HugeBlockDeleter<unsigned char>> m_lpBuffer;
    uint64_t m_nRequested;
    uint64_t m_nWindowStart = 0;
    uint64_t m_nWindowEnd = 0;
    uint64_t m_nDiscPos = 0;
    uint64_t m_nFileLength = 0;
    uint64_t m_nShortReads = 0;
    uint64_t m_nNonFiniteReads = 0;
    fw::ProgressReport* m_pProgress = nullptr;
    fw::CFile m_DiscFile;
};

// The bitmap reads on any file, through its position, read and seek alone.
fw::HGLOBAL ReadDIBInfo(fw::CFile* file);
fw::HGLOBAL ReadDIB(fw::CFile* file);

} // namespace Zeichna
