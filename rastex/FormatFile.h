#pragma once
// Files of the format readers and writers: a whole file read into one
// string, and an output file that counts what it wrote and remembers a
// short write. Paths are wide strings, opened as UTF-8 file names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rastex {

enum class ReadFailure { None, Open, Read, Memory };

// The whole file; failure says which step failed.
std::optional<std::string> ReadWholeFile(const wchar_t* path, ReadFailure& failure);

// Up to n bytes from the file's start; nothing when it cannot be opened.
std::optional<std::string> ReadFileStart(const wchar_t* path, size_t n);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file anew (an existing one is replaced); false on failure.
    bool Create(const wchar_t* path);
    bool IsOpen() const { return m_fd >= 0; }
    // Appends the bytes; false when they did not all reach the file, and
    // every later write fails too.
    bool Write(std::string_view bytes);
    bool Write(const void* data, size_t n) { return Write(std::string_view(static_cast<const char*>(data), n)); }
    // Writes at an offset already written, leaving the end where it is.
    bool WriteAt(uint64_t offset, std::string_view bytes);
    uint64_t Position() const { return m_position; }
    bool Failed() const { return m_failed; }
    void Close();

private:
    bool Flush();
    int m_fd = -1;
    uint64_t m_position = 0;
    bool m_failed = false;
    std::string m_buffer;
};

// A writer's file under a staging name beside the target. It takes the
// target's place in one step when the writer ends, written in whole or in
// part as before; after Discard (the user's Cancel) it is removed instead and
// a target that existed stays as it was. A target that is no regular file (a
// device, a link) or a folder that takes no new file is written directly; a
// Discard then removes only a file the writer made. Null stays null.
class StagedPath {
public:
    explicit StagedPath(const wchar_t* target);
    ~StagedPath();
    StagedPath(const StagedPath&) = delete;
    StagedPath& operator=(const StagedPath&) = delete;

    const wchar_t* c_str() const { return m_target ? m_staged.c_str() : nullptr; }
    // Call once the file is closed; false when it cannot take the target's place.
    bool Commit();
    void Discard() { m_discarded = true; }

private:
    const wchar_t* m_target;
    std::wstring m_staged;
    bool m_direct = false;
    bool m_existed = false;
    bool m_done = false;
    bool m_discarded = false;
};

// Little-endian numbers for the byte strings the writers build.
inline void AppendLe16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
inline void AppendLe32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xFF);
}

} // namespace rastex
