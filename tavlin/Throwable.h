#pragma once
// The exceptions of the dialog data exchange and of every file that raises
// input or system errors. They derive from the framework's exception base, so
// the framework's handlers catch and report them too. Thrown by value, caught
// by reference; a cause is shared by the exceptions that carry it.
#include "platform/fw/FwException.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Tavlin {

// The class information a handler tests with IsKindOf.
struct RuntimeClass {
    const char* m_lpszClassName;
    const RuntimeClass* m_pBaseClass;
    bool IsDerivedFrom(const RuntimeClass* base) const;
};

class Throwable : public fw::Exception {
public:
    ~Throwable() override = default;

    static const RuntimeClass* GetThisClass();
    virtual const RuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const RuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    virtual std::wstring GetMessage() const;
    // The message, then ": " and the message of each cause in turn.
    std::wstring GetFullMessage() const;
    const Throwable* GetCause() const { return m_cause.get(); }

    // The full message, the text every report shows.
    std::wstring GetErrorMessage() const override { return GetFullMessage(); }
    // The full message cut to the buffer (size - 1 characters and the
    // terminator); the help context, when asked for, is 0. Never fails.
    bool GetErrorMessage(wchar_t* buffer, unsigned size, unsigned* helpContext = nullptr) const;

    // A message box with the full message; the string messageId serves when
    // there is no text. Returns the button chosen.
    virtual int ReportError(uint32_t style = 0, uint32_t messageId = 0) const;
    // ReportError with an exclamation icon, task-modal, in the foreground.
    virtual int Prompt() const;

    static constexpr uint32_t kPromptStyle = 0x12030;

protected:
    Throwable() = default;
    explicit Throwable(std::shared_ptr<const Throwable> cause) : m_cause(std::move(cause)) {}
    explicit Throwable(std::wstring message) : m_message(std::move(message)) {}
    Throwable(std::wstring message, std::shared_ptr<const Throwable> cause)
        : m_message(std::move(message)), m_cause(std::move(cause))
    {}
    Throwable(const Throwable&) = default;
    Throwable& operator=(const Throwable&) = default;

    // The system's text for a system error code; empty when it has none.
    static std::wstring GetErrorDescription(uint32_t code);

private:
    std::wstring m_message;
    std::shared_ptr<const Throwable> m_cause;
};

// Failures of the system that a dialog does not recover from.
class Error : public Throwable {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

protected:
    using Throwable::Throwable;
};

// A system error code in the numbering of the platform the stored codes come
// from (2 file not found, 5 access denied, 14 out of memory, ...). Codes of
// this system's own errors that have no such number carry 0x20000000 | errno.
class SystemError : public Error {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

    uint32_t GetErrorCode() const { return m_errorCode; }
    std::wstring GetMessage() const override;

    // Raises the calling thread's last error (errno, translated).
    [[noreturn]] static void _Raise();
    [[noreturn]] static void _Raise(uint32_t errorCode);

    // The code that stands for an errno value.
    static uint32_t ErrorCodeFromErrno(int err);

protected:
    explicit SystemError(uint32_t errorCode) : m_errorCode(errorCode) {}

private:
    uint32_t m_errorCode;
};

class OutOfMemoryError : public SystemError {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

    static constexpr uint32_t kErrorCode = 14;
    // Throws a copy of the ready instance, made at library load.
    [[noreturn]] static void _Raise();
    static const OutOfMemoryError _theInstance;

private:
    OutOfMemoryError() : SystemError(kErrorCode) {}
};

// Bad input that the user corrects.
class Exception : public Throwable {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

protected:
    using Throwable::Throwable;
};

// Positions are character indices into the parsed text, start inclusive, end
// exclusive; an end of -1 reaches to the end of the text.
class ParseException : public Exception {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

    int GetStartPos() const { return m_nStartPos; }
    int GetEndPos() const { return m_nEndPos; }

    [[noreturn]] static void _Raise(const std::wstring& message, int start, int end);

protected:
    ParseException(std::wstring message, int start, int end)
        : Exception(std::move(message)), m_nStartPos(start), m_nEndPos(end)
    {}

private:
    int m_nStartPos;
    int m_nEndPos;
};

class NumberFormatException : public ParseException {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

    // The message is the language string with that number.
    [[noreturn]] static void _Raise(uint32_t messageId, int position);

protected:
    NumberFormatException(std::wstring message, int position) : ParseException(std::move(message), position, -1) {}
};

class RangeException : public Exception {
public:
    static const RuntimeClass* GetThisClass();
    const RuntimeClass* GetRuntimeClass() const override;

    // The prompt string with %1 and %2 replaced by the two texts.
    [[noreturn]] static void _Raise(uint32_t promptId, const std::wstring& minimum, const std::wstring& maximum);

protected:
    explicit RangeException(std::wstring message) : Exception(std::move(message)) {}
};

} // namespace Tavlin
