/*
 * Gives the exception classes a run-time class chain, builds their messages and translates between
 * errno values, stored error codes and descriptions. Each class hands out the address of its own
 * RuntimeClass record, so classes are told apart by address, not by name. The _Raise functions put
 * the message or code together and throw by value; a SystemError carries only its code, and its
 * text is looked up when asked for.
 */
#include "tavlin/Throwable.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "tavlin/CLocale.h"
#include "tavlin/FormatString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>

namespace Tavlin {

namespace {

const RuntimeClass kThrowableClass{"Throwable", nullptr};
const RuntimeClass kErrorClass{"Error", &kThrowableClass};
const RuntimeClass kSystemErrorClass{"SystemError", &kErrorClass};
const RuntimeClass kOutOfMemoryErrorClass{"OutOfMemoryError", &kSystemErrorClass};
const RuntimeClass kExceptionClass{"Exception", &kThrowableClass};
const RuntimeClass kParseExceptionClass{"ParseException", &kExceptionClass};
const RuntimeClass kNumberFormatExceptionClass{"NumberFormatException", &kParseExceptionClass};
const RuntimeClass kRangeExceptionClass{"RangeException", &kExceptionClass};

// System error codes as the stored codes number them, and the errno values
// whose texts describe them. The first row of an errno is its code.
struct CodeErrno {
    uint32_t code;
    int err;
};
// Searched in both directions, and the first match wins, so the order of rows matters. ENOSPC
// becomes 39, never 112, though both codes are described by it. The way back can lose detail:
// EPERM becomes 5, and 5 is described as EACCES.
constexpr CodeErrno kCodes[] = {
    {2, ENOENT},   {3, ENOENT},   {4, EMFILE},         {5, EACCES},    {5, EPERM},        {6, EBADF},   {8, ENOMEM},
    {14, ENOMEM},  {15, ENODEV},  {19, EROFS},         {32, EBUSY},    {39, ENOSPC},      {80, EEXIST}, {87, EINVAL},
    {112, ENOSPC}, {183, EEXIST}, {206, ENAMETOOLONG}, {267, ENOTDIR}, {1460, ETIMEDOUT},
};
// Marks a code that carries a bare errno in its low 16 bits because the table has no row for it.
// EPIPE, 32 on Linux, becomes 0x20000020.
constexpr uint32_t kErrnoCodeFlag = 0x20000000;

} // namespace

bool RuntimeClass::IsDerivedFrom(const RuntimeClass* base) const
{
    // The walk starts at the class itself, so a class counts as derived from itself; a null base
    // gives false.
    for (const RuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

const RuntimeClass* Throwable::GetThisClass()
{
    return &kThrowableClass;
}
const RuntimeClass* Throwable::GetRuntimeClass() const
{
    return &kThrowableClass;
}
const RuntimeClass* Error::GetThisClass()
{
    return &kErrorClass;
}
const RuntimeClass* Error::GetRuntimeClass() const
{
    return &kErrorClass;
}
const RuntimeClass* SystemError::GetThisClass()
{
    return &kSystemErrorClass;
}
const RuntimeClass* SystemError::GetRuntimeClass() const
{
    return &kSystemErrorClass;
}
const RuntimeClass* OutOfMemoryError::GetThisClass()
{
    return &kOutOfMemoryErrorClass;
}
const RuntimeClass* OutOfMemoryError::GetRuntimeClass() const
{
    return &kOutOfMemoryErrorClass;
}
const RuntimeClass* Exception::GetThisClass()
{
    return &kExceptionClass;
}
const RuntimeClass* Exception::GetRuntimeClass() const
{
    return &kExceptionClass;
}
const RuntimeClass* ParseException::GetThisClass()
{
    return &kParseExceptionClass;
}
const RuntimeClass* ParseException::GetRuntimeClass() const
{
    return &kParseExceptionClass;
}
const RuntimeClass* NumberFormatException::GetThisClass()
{
    return &kNumberFormatExceptionClass;
}
const RuntimeClass* NumberFormatException::GetRuntimeClass() const
{
    return &kNumberFormatExceptionClass;
}
const RuntimeClass* RangeException::GetThisClass()
{
    return &kRangeExceptionClass;
}
const RuntimeClass* RangeException::GetRuntimeClass() const
{
    return &kRangeExceptionClass;
}

std::wstring Throwable::GetMessage() const
{
    return m_message;
}

// Joins the messages from the outermost to the innermost cause, as in "outer: cause: root". The
// separator is added even where a message is empty.
std::wstring Throwable::GetFullMessage() const
{
    std::wstring text = GetMessage();
    for (const Throwable* cause = GetCause(); cause; cause = cause->GetCause()) {
        text += L": ";
        text += cause->GetMessage();
    }
    return text;
}

bool Throwable::GetErrorMessage(wchar_t* buffer, unsigned size, unsigned* helpContext) const
{
    // Set before the buffer is looked at, so a caller may ask for the help context alone.
    if (helpContext) *helpContext = 0;
    if (!buffer || size == 0) return true;
    const std::wstring text = GetFullMessage();
    // size includes the terminator: a buffer of 4 receives "Hel" from "Hello".
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::wmemcpy(buffer, text.data(), n);
    buffer[n] = L'\0';
    return true;
}

int Throwable::ReportError(uint32_t style, uint32_t messageId) const
{
    std::wstring text = GetFullMessage();
    // The fallback serves only when the whole chain gives no text, for instance a SystemError
    // whose code has no description.
    if (text.empty() && messageId) text = LoadLanguageString(messageId);
    return fw::ShowMessage(text, style);
}

int Throwable::Prompt() const
{
    return ReportError(kPromptStyle, 0);
}

std::wstring Throwable::GetErrorDescription(uint32_t code)
{
    int err = 0;
    // A flagged code is unpacked directly, others go through the table. A code that neither way
    // resolves leaves err at 0 and gives an empty text.
    if ((code & kErrnoCodeFlag) && (code & ~kErrnoCodeFlag) < 0x10000) {
        err = static_cast<int>(code & ~kErrnoCodeFlag);
    } else {
        for (const CodeErrno& row : kCodes)
            if (row.code == code) {
                err = row.err;
                break;
            }
    }
    if (err == 0) return {};
    // The C locale's texts: the same whatever the user's language settings.
    const char* text = strerror_l(err, CLocale());
    // The run time words numbers it does not know this way; they count as having no description.
    if (!text || std::strncmp(text, "Unknown error", 13) == 0) return {};
    return fw::FromUtf8(text);
}

std::wstring SystemError::GetMessage() const
{
    return GetErrorDescription(m_errorCode);
}

uint32_t SystemError::ErrorCodeFromErrno(int err)
{
    if (err == 0) return 0;
    for (const CodeErrno& row : kCodes)
        if (row.err == err) return row.code;
    // The mask keeps the number within the 16 bits that GetErrorDescription accepts.
    return kErrnoCodeFlag | static_cast<uint32_t>(err & 0xFFFF);
}

// Reads errno at the moment of the call, so it must follow the failed operation before another
// library call can change errno.
void SystemError::_Raise()
{
    throw SystemError(ErrorCodeFromErrno(errno));
}

void SystemError::_Raise(uint32_t errorCode)
{
    throw SystemError(errorCode);
}

const OutOfMemoryError OutOfMemoryError::_theInstance;

void OutOfMemoryError::_Raise()
{
    // Throws a copy of the shared instance, so no message has to be loaded or put together when
    // memory is short.
    throw _theInstance;
}

void ParseException::_Raise(const std::wstring& message, int start, int end)
{
    throw ParseException(message, start, end);
}

void NumberFormatException::_Raise(uint32_t messageId, int position)
{
    throw NumberFormatException(LoadLanguageString(messageId), position);
}

void RangeException::_Raise(uint32_t promptId, const std::wstring& minimum, const std::wstring& maximum)
{
    // The prompt text takes the minimum as %1 and the maximum as %2.
    throw RangeException(FormatString2(LoadLanguageString(promptId), minimum, maximum));
}

} // namespace Tavlin
