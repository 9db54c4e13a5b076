/*
 * Steps through a text file one line at a time and scans numbers from the line held in m_line.
 * Next replaces that line and Skip calls Next, so whatever is wanted from a line must be taken
 * before moving on. Doubles and Ints start at the front of the line on each call and keep no
 * position between calls.
 */
#include "program/model/multibody/MBDefinitionLines.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    return p;
}

} // namespace

MBDefinitionLines::MBDefinitionLines(FILE* file) : m_file(file)
{
    struct stat st {};
    if (::fstat(::fileno(file), &st) == 0 && st.st_size > 0) m_size = static_cast<uint64_t>(st.st_size);
}

bool MBDefinitionLines::Next()
{
    // Cleared first, so a call at the end of the file returns false with an empty line.
    m_line.clear();
    if (std::feof(m_file)) return false;
    char buffer[260];
    const int more = FReadLine(m_file, buffer);
    m_line = buffer;
    // A CR LF file leaves the CR behind the line's own blanks.
    if (!m_line.empty() && m_line.back() == '\r') {
        m_line.pop_back();
        const size_t last = m_line.find_last_not_of(" \t");
        m_line.erase(last == std::string::npos ? 0 : last + 1);
    }
    // Past the last line break only a line with text is a line.
    return more != 0 || !m_line.empty();
}

bool MBDefinitionLines::Skip(int count)
{
    for (int k = 0; k < count; ++k)
        if (!Next()) return false;
    return true;
}

std::wstring MBDefinitionLines::Name() const
{
    return fw::DecodeCodePage(m_line, fw::kCodePage1252);
}

uint64_t MBDefinitionLines::Remaining() const
{
    const long at = std::ftell(m_file);
    // Keeps the unsigned subtraction from wrapping. A size left at 0 because fstat failed also
    // ends here.
    if (at < 0 || static_cast<uint64_t>(at) >= m_size) return 0;
    return m_size - static_cast<uint64_t>(at);
}

int MBDefinitionLines::Doubles(double* v, int n) const
{
    const char* p = m_line.c_str();
    for (int k = 0; k < n; ++k) {
        p = SkipBlanks(p);
        char* end = nullptr;
        const double value = strtod_l(p, &end, KZVLib::CLocale());
        // No number was found at p. For "1.5 2 x" and n = 3 two values are stored, v[2] stays as
        // it was and 2 is returned.
        if (end == p) return k;
        v[k] = value;
        p = end;
    }
    return n;
}

int MBDefinitionLines::Ints(int32_t* v, int n) const
{
    const char* p = m_line.c_str();
    for (int k = 0; k < n; ++k) {
        p = SkipBlanks(p);
        char* end = nullptr;
        errno = 0;
        const long long value = strtoll_l(p, &end, 10, KZVLib::CLocale());
        if (end == p) return k;
        // Clamps instead of wrapping: 3000000000 is stored as 2147483647.
        v[k] = static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
        p = end;
    }
    return n;
}

int32_t MBDefinitionLines::LeadingInt() const
{
    int32_t v = 0;
    Ints(&v, 1);
    return v;
}
