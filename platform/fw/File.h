#pragma once
// A file object in the shape of the class library the formats were written
// with: a disc file here, replaced by memory files and the buffered streams
// of the drawing library, so that sections and archives work on any of them.
#include "platform/fw/FwException.h"

#include <cstdint>
#include <string>

namespace fw {

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };
    enum BufferCommand : unsigned { bufferRead = 0, bufferWrite = 1, bufferCommit = 2, bufferCheck = 3 };
    enum BufferFlags : unsigned { bufferDirect = 1, bufferBlocking = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes an open file without reporting errors.
    virtual ~CFile();

    virtual uint64_t GetPosition() const;
    // A null path raises InvalidArgException.
    virtual void SetFilePath(const wchar_t* path);
    // On failure returns false and fills `error` when given.
    virtual bool Open(const std::wstring& path, unsigned flags, FileException* error = nullptr);
    // Origin begin, current or end; a position that cannot be reached raises
    // FileException badSeek.
    virtual uint64_t Seek(int64_t offset, unsigned from);
    virtual void SetLength(uint64_t length);
    virtual uint64_t GetLength() const;
    // Returns the bytes delivered: fewer than asked at the end of the file.
    virtual uint32_t Read(void* data, uint32_t count);
    virtual void Write(const void* data, uint32_t count);
    // Closes without reporting errors.
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    // Direct access to a file's own buffer; plain files have none (0).
    virtual uint32_t GetBufferPtr(unsigned command, uint32_t count = 0, void** start = nullptr, void** end = nullptr);

    uint64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    const std::wstring& GetFilePath() const { return m_strFileName; }
    bool IsOpen() const { return m_fd >= 0; }

protected:
    [[noreturn]] void ThrowErrno(int err) const;

    int m_fd = -1;
    std::wstring m_strFileName;
};

// A growable file in memory.
class CMemFile : public CFile {
public:
    CMemFile() = default;
    explicit CMemFile(std::string bytes) : m_data(std::move(bytes)) {}

    uint64_t GetPosition() const override { return m_pos; }
    bool Open(const std::wstring& path, unsigned flags, FileException* error = nullptr) override;
    uint64_t Seek(int64_t offset, unsigned from) override;
    void SetLength(uint64_t length) override;
    uint64_t GetLength() const override { return m_data.size(); }
    uint32_t Read(void* data, uint32_t count) override;
    void Write(const void* data, uint32_t count) override;
    void Abort() override {}
    void Flush() override {}
    void Close() override {}

    const std::string& GetData() const { return m_data; }

private:
    std::string m_data;
    uint64_t m_pos = 0;
};

} // namespace fw
