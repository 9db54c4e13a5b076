/*
 * Finds or builds a German locale: it first asks the system for one, and only if that fails runs
 * localedef in a child process and waits for it.
 */
#include "tests/support/Locale.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <locale.h>

namespace test_support {

std::optional<std::string> GermanLocalePath(const TempFolder& folder)
{
    if (locale_t l = ::newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0))) {
        ::freelocale(l);
        return std::string();
    }
    const auto dir = folder / "locales";
    std::filesystem::create_directories(dir);
    const std::string target = (dir / "de_DE.UTF-8").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
    // Whether the locale folder exists decides, not the child's exit status.
    if (!std::filesystem::exists(target)) return std::nullopt;
    return dir.string();
}

} // namespace test_support
