/*
 * Splits a text file into lines and parses each line field by field, raising an FEError that names
 * the file and line when something does not fit. ReadWholeFile supplies the text, TextLines hands
 * out its lines in order, and Fields consumes one line from the left. Fields reports errors
 * through its TextLines, so a line should be parsed before the next one is fetched, or the number
 * reported is wrong.
 */
#include "platform/elastra/TextLines.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace run {

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FEError("The file \"" + path + "\" cannot be opened.");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text, not on in, and so comes back as an empty string.
    if (in.bad()) throw FEError("The file \"" + path + "\" cannot be read.");
    return std::move(text).str();
}

// The lines are views into text, not copies, so the caller must keep text alive and unchanged
// while they are in use. "a\r\nb\n" gives the two lines "a" and "b"; a final line break adds no
// empty line.
TextLines::TextLines(const std::string& path, const std::string& text) : m_strPath(path)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        m_Lines.emplace_back(text.data() + start, stop - start);
        start = end + 1;
    }
}

std::string_view TextLines::Next()
{
    if (AtEnd()) Fail("the file ends too early");
    // After the step m_Next equals the one-based number of the line handed out, which is what Fail
    // prints.
    return m_Lines[m_Next++];
}

size_t TextLines::CheckCount(int64_t count) const
{
    if (count < 0 || static_cast<uint64_t>(count) > Remaining()) Fail("a count goes beyond the file's contents");
    return static_cast<size_t>(count);
}

void TextLines::Fail(const std::string& what) const
{
    throw FEError("\"" + m_strPath + "\", line " + std::to_string(m_Next) + ": " + what + ".");
}

void Fields::SkipBlanks()
{
    while (!m_Rest.empty() && (m_Rest.front() == ' ' || m_Rest.front() == '\t')) m_Rest.remove_prefix(1);
}

double Fields::Number()
{
    SkipBlanks();
    double v = 0;
    const auto r = std::from_chars(m_Rest.data(), m_Rest.data() + m_Rest.size(), v);
    if (r.ec == std::errc::result_out_of_range) m_Lines.Fail("a number is out of range");
    // The number must end at a blank or the line's end, so "12x" fails instead of leaving "x" as
    // the next field.
    if (r.ec != std::errc() || (r.ptr != m_Rest.data() + m_Rest.size() && *r.ptr != ' ' && *r.ptr != '\t'))
        m_Lines.Fail("a number is expected");
    m_Rest.remove_prefix(static_cast<size_t>(r.ptr - m_Rest.data()));
    return v;
}

int Fields::Int()
{
    SkipBlanks();
    int v = 0;
    const auto r = std::from_chars(m_Rest.data(), m_Rest.data() + m_Rest.size(), v);
    if (r.ec != std::errc() || (r.ptr != m_Rest.data() + m_Rest.size() && *r.ptr != ' ' && *r.ptr != '\t'))
        m_Lines.Fail("a whole number is expected");
    m_Rest.remove_prefix(static_cast<size_t>(r.ptr - m_Rest.data()));
    return v;
}

std::string Fields::Word()
{
    SkipBlanks();
    size_t n = 0;
    while (n < m_Rest.size() && m_Rest[n] != ' ' && m_Rest[n] != '\t') ++n;
    std::string w(m_Rest.substr(0, n));
    m_Rest.remove_prefix(n);
    return w;
}

std::string Fields::RestOfLine()
{
    // Drops just the one separating blank; further blanks belong to the text.
    if (!m_Rest.empty() && m_Rest.front() == ' ') m_Rest.remove_prefix(1);
    std::string s(m_Rest);
    m_Rest = {};
    return s;
}

bool Fields::More()
{
    SkipBlanks();
    return !m_Rest.empty();
}

void Fields::End()
{
    SkipBlanks();
    if (!m_Rest.empty()) m_Lines.Fail("the line holds more than expected");
}

} // namespace run
