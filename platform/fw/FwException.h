#pragma once
// The exceptions the framework's file, archive and memory services raise.
// They keep the cause numbers of the class library the stored formats come
// from, since callers compare them. Thrown by value, caught by reference.
#include <cstdint>
#include <exception>
#include <string>

namespace fw {

class Exception : public std::exception {
public:
    ~Exception() override = default;
    // A sentence for the user; the text of what() is its UTF-8 form.
    virtual std::wstring GetErrorMessage() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

class FileException : public Exception {
public:
    enum Cause : int {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    FileException() = default;
    FileException(int cause, int32_t osError, std::wstring fileName = {})
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName))
    {}

    // The cause that best describes an errno value.
    static int ErrnoToCause(int err);

    std::wstring GetErrorMessage() const override;

    int m_cause = none;
    int32_t m_lOsError = -1;
    std::wstring m_strFileName;
};

class ArchiveException : public Exception {
public:
    enum Cause : int {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8,
    };

    ArchiveException() = default;
    ArchiveException(int cause, std::wstring fileName = {}) : m_cause(cause), m_strFileName(std::move(fileName)) {}

    std::wstring GetErrorMessage() const override;

    int m_cause = none;
    std::wstring m_strFileName;
};

class MemoryException : public Exception {
public:
    std::wstring GetErrorMessage() const override;
};

class InvalidArgException : public Exception {
public:
    std::wstring GetErrorMessage() const override;
};

// An object that cannot take part in what was asked of it (an archive
// record whose object could not be built); readers of lists skip it.
class NotSupportedException : public Exception {
public:
    std::wstring GetErrorMessage() const override;
};

} // namespace fw
