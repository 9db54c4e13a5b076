/*
 * Loads and saves a rule base as lines of text. Loading empties the base, reads an optional header
 * with the input and output names, then looks through the lines for the keywords
 * MEMBERSHIPFUNCTION and RULE, whose data stands on the lines below them. Rules are linked in one
 * go at the end, so a rule may stand before the terms it names. Saving builds the whole text in
 * memory, terms before rules, and writes it at once.
 */
#include "fuzzy/ExpertSystem.h"
#include "fuzzy/FuzzyLineReader.h"
#include "fuzzy/FuzzyText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"

#include <cctype>

using fuzzy_text::Format;

namespace {

// May hold only characters that ReadFuzzyLine keeps, in upper case, or the comparison in
// ReadFromFile could never match.
const wchar_t kMagic[] = L"FZY-DEFINITION-FILE";

std::string Bytes(const std::wstring& text)
{
    return fw::EncodeCodePage(text, fw::kCodePage1252);
}

// Cuts each character down to one char, so it is meant for keywords and formatted numbers; names
// go through Bytes.
std::string Narrow(const std::wstring& ascii)
{
    return std::string(ascii.begin(), ascii.end());
}

// Reads one word of at most ExpertSystem::kMaxNameLength characters at pos;
// the rest of a longer word is skipped.
bool ScanWord(const std::wstring& line, std::size_t& pos, std::wstring& word)
{
    while (pos < line.size() && line[pos] == L' ') ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != L' ') ++pos;
    if (pos == start) return false;
    word = line.substr(start, std::min(pos - start, ExpertSystem::kMaxNameLength));
    return true;
}

// Moves pos past the number and the blanks before it, so repeated calls walk along the line: on "
// 1.5 2" the first call moves pos by 4, the second by 2.
bool ScanNumber(const std::wstring& line, std::size_t& pos, double& value)
{
    std::size_t used = 0;
    value = fuzzy_text::ParseDouble(std::wstring_view(line).substr(pos), &used);
    pos += used;
    return used != 0;
}

} // namespace

int ReadFuzzyLine(std::FILE* file, std::wstring& line)
{
    line.clear();
    // The end is only noticed by a read that runs into it. A file ending in a line feed therefore
    // gives one more call that returns 0 with an empty line.
    if (!file || std::feof(file)) return 0;
    int c;
    // Carriage returns fall out here, so LF and CR LF files read alike. A decimal comma falls out
    // too: "1,5" arrives as "15".
    while ((c = std::fgetc(file)) != EOF && c != '\n') {
        if (c == '\t') {
            line.push_back(L' ');
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
                   c == '.' || c == '=') {
            line.push_back(static_cast<wchar_t>(std::toupper(c)));
        }
    }
    if (c == EOF) return 0;
    // A line feed that is the file's last byte still ends a complete line.
    return 1;
}

int ExpertSystem::ReadFromFile(const std::wstring& path)
{
    // Rules go first because they point at terms the variables own. Both go before the file is
    // opened, so a failed open leaves an empty base.
    FreeRuleBase();
    FreeMShipBase();
    FilePtr file(std::fopen(fw::ToUtf8(path).c_str(), "rb"));
    if (!file) return 0;

    std::wstring line;
    ReadFuzzyLine(file.get(), line);
    if (line == kMagic) {
        ReadFuzzyLine(file.get(), line);
        const int version = fuzzy_text::ParseInt(line);
        if (version != 100 && version != 101) return 0;
        // In version 100 this is already the first line for the keyword loop. In version 101 it is
        // the heading above the input names, which is skipped unchecked.
        ReadFuzzyLine(file.get(), line);
        if (version == 101) {
            ReadFuzzyLine(file.get(), m_inputs);
            ReadFuzzyLine(file.get(), line);
            ReadFuzzyLine(file.get(), m_outputs);
            auto log = [this](const char* title, const std::wstring& names) {
                const int count = GetWordCnt(names);
                m_protocol += Format(title, count);
                wchar_t word[kMaxNameLength + 1];
                for (int i = 0; i < count; ++i) {
                    GetWord(names, i, word, sizeof word / sizeof word[0]);
                    m_protocol += std::wstring(word) + L"\r\n";
                }
            };
            log("%d Inputs:\r\n", m_inputs);
            log("%d Outputs:\r\n", m_outputs);
            ReadFuzzyLine(file.get(), line);
        }
    }

    int more;
    do {
        if (line == L"MEMBERSHIPFUNCTION") {
            std::wstring data;
            if (ReadFuzzyLine(file.get(), data)) {
                std::size_t pos = 0;
                std::wstring variable, term;
                double x[4];
                bool complete = ScanWord(data, pos, variable) && ScanWord(data, pos, term);
                for (int i = 0; complete && i < 4; ++i) complete = ScanNumber(data, pos, x[i]);
                if (!complete) return 0;
                // The file holds only the x values; the heights make a trapezoid. Points 0 1 2 3
                // rise from 0 to 1, stay at full degree up to 2 and fall to 0 at 3.
                AddMSFkt(variable, term, x[0], x[1], x[2], x[3], 0, 1, 1, 0);
            }
        }
        if (line == L"RULE") {
            std::wstring name, text;
            if (!ReadFuzzyLine(file.get(), name) || !ReadFuzzyLine(file.get(), text)) return 0;
            AppendRule(name, text);
        }
        more = ReadFuzzyLine(file.get(), line);
    } while (more);

    file.reset();
    m_linked = SetupRuleLinkage();
    // Rules that cannot be linked are reported, but the file still counts as read and the result
    // is 1.
    if (!m_linked) fw::ShowMessage(L"Konsistenzfehler", fw::MB_OK, L"Error");
    return 1;
}

int ExpertSystem::WriteToFile(const std::wstring& path) const
{
    FilePtr file(std::fopen(fw::ToUtf8(path).c_str(), "wb"));
    if (!file) return 0;
    // The file is text in the platform's text mode: every line ends in CR LF.
    std::string out;
    auto put = [&out](const std::string& line) { out += line + "\r\n"; };
    put(Narrow(kMagic));
    put("101");
    put("INPUTS");
    put(Bytes(m_inputs));
    put("OUTPUTS");
    put(Bytes(m_outputs));
    for (const auto& v : m_variables) {
        for (const auto& t : v->terms) {
            put("MEMBERSHIPFUNCTION");
            std::string data = Bytes(v->name) + " " + Bytes(t->name);
            // %lf writes six decimals, so 0.1234567 comes back as 0.123457. The y values are not
            // written, and a term with other heights returns as a trapezoid.
            for (double x : t->x) data += Narrow(Format(" %lf", x));
            put(data);
        }
    }
    for (const auto& r : m_rules) {
        put("RULE");
        put(Bytes(r->name));
        put(Bytes(r->Text()));
    }
    std::fwrite(out.data(), 1, out.size(), file.get());
    return 1;
}
