/*
 * Turns exception causes into readable sentences and errno values into file causes. The file and
 * archive messages share one pattern: a phrase chosen by cause, the file name in brackets if there
 * is one, then a full stop. The errno value itself does not appear in the text. what() passes the
 * message on as UTF-8 for code that only knows the standard interface.
 */
#include "platform/fw/FwException.h"

#include "platform/fw/CodePage.h"

#include <cerrno>

namespace fw {

const char* Exception::what() const noexcept
{
    try {
        // Kept in a member because the returned pointer must outlive this call. Calling what()
        // again rewrites it, so an earlier pointer should not be kept.
        m_what = ToUtf8(GetErrorMessage());
    } catch (...) {
        // Building the message can run out of memory, and an exception leaving a noexcept function
        // would end the program. A literal needs no allocation.
        return "framework exception";
    }
    return m_what.c_str();
}

int FileException::ErrnoToCause(int err)
{
    // Several errno values share a cause, so the mapping cannot be reversed. EISDIR counts as
    // accessDenied, which agrees with what CFile::Open reports for a directory.
    switch (err) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    // A file grown past the size limit is reported like a full disk.
    case EFBIG: return diskFull;
    default: return genericException;
    }
}

std::wstring FileException::GetErrorMessage() const
{
    std::wstring what;
    switch (m_cause) {
    case none: what = L"No error occurred"; break;
    case fileNotFound: what = L"The file could not be found"; break;
    case badPath: what = L"All or part of the path is invalid"; break;
    case tooManyOpenFiles: what = L"Too many files are open"; break;
    case accessDenied: what = L"Access to the file was denied"; break;
    case invalidFile: what = L"An invalid file handle was used"; break;
    case removeCurrentDir: what = L"The current working folder cannot be removed"; break;
    case directoryFull: what = L"There are no more directory entries"; break;
    case badSeek: what = L"An error occurred while setting the file position"; break;
    case hardIO: what = L"A hardware error occurred"; break;
    case sharingViolation: what = L"The file is in use"; break;
    case lockViolation: what = L"The file region is locked"; break;
    case diskFull: what = L"The disk is full"; break;
    case endOfFile: what = L"The end of the file was reached"; break;
    // Takes genericException and any cause without a phrase of its own.
    default: what = L"An error occurred while accessing the file"; break;
    }
    // The phrases carry no full stop, so that the name can follow: "The disk is full (a.dat)."
    if (!m_strFileName.empty()) what += L" (" + m_strFileName + L")";
    return what + L".";
}

std::wstring ArchiveException::GetErrorMessage() const
{
    std::wstring what;
    switch (m_cause) {
    case none: what = L"No error occurred"; break;
    case readOnly: what = L"Tried to write to an archive opened for loading"; break;
    case endOfFile: what = L"Unexpected end of file"; break;
    case writeOnly: what = L"Tried to read from an archive opened for storing"; break;
    case badIndex: what = L"Invalid object reference in the file"; break;
    case badClass: what = L"Unexpected or unknown object class in the file"; break;
    case badSchema: what = L"The file holds an unsupported version of an object"; break;
    case bufferFull: what = L"Archive buffer full"; break;
    default: what = L"Invalid file format"; break;
    }
    if (!m_strFileName.empty()) what += L" (" + m_strFileName + L")";
    return what + L".";
}

std::wstring MemoryException::GetErrorMessage() const
{
    // Even this short text may need an allocation; if that fails inside what(), its literal is
    // used instead.
    return L"Out of memory.";
}

std::wstring InvalidArgException::GetErrorMessage() const
{
    return L"Invalid argument.";
}

std::wstring NotSupportedException::GetErrorMessage() const
{
    return L"Request not supported.";
}

} // namespace fw
