#pragma once
// Line-by-line reading of the library's text files, with the line number in every error.
#include "platform/elastra/FEError.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace run {

std::string ReadWholeFile(const std::string& path);

class TextLines {
public:
    TextLines(const std::string& path, const std::string& text);
    bool AtEnd() const { return m_Next >= m_Lines.size(); }
    size_t Remaining() const { return m_Lines.size() - m_Next; }
    std::string_view Next();
    // Fails when a count is negative or more than the lines left could hold.
    size_t CheckCount(int64_t count) const;
    [[noreturn]] void Fail(const std::string& what) const;

private:
    std::string m_strPath;
    std::vector<std::string_view> m_Lines;
    size_t m_Next = 0;
};

// Fields of one line: numbers separated by blanks, then perhaps a name.
class Fields {
public:
    Fields(const TextLines& lines, std::string_view line) : m_Lines(lines), m_Rest(line) {}
    double Number();
    int Int();
    std::string Word();
    // What follows the single blank after the last field.
    std::string RestOfLine();
    void End();
    // True while a field follows.
    bool More();

private:
    void SkipBlanks();
    const TextLines& m_Lines;
    std::string_view m_Rest;
};

} // namespace run
