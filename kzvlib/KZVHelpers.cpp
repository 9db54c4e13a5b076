#include "kzvlib/KZVHelpers.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

int MyFileExists(const wchar_t* path)
{
    if (!path || !*path) return 0;
    const std::string name = fw::ToUtf8(path);
    // A folder opens for reading here, and opening a device or a pipe may do
    // something: only regular files count, checked before and after opening.
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return 0;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular ? 1 : 0;
}

std::wstring KZVFixPath(std::wstring path)
{
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\') path += L'/';
    return path;
}

std::wstring KZVGetTempPath()
{
    const auto dir = fw::PrivateTempDir();
    if (!dir) return {};
    return KZVFixPath(fw::FromUtf8(dir->string()));
}

std::wstring KZVGetDecimalDelim()
{
    // Asks the user's numeric locale without touching the program's.
    const locale_t user = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return L".";
    const char* radix = ::nl_langinfo_l(RADIXCHAR, user);
    std::wstring delim = (radix && *radix) ? fw::FromUtf8(radix) : L".";
    ::freelocale(user);
    return delim;
}
