/*
 * Fills a report template with values and loads the result, or an ordinary file, into the window's
 * text. In template mode WriteTemplateReport reads the template, has ProcessTemplate expand it,
 * writes the outcome to a temporary RTF file and reads that back; otherwise it reads the chosen
 * file. ProcessTemplate goes from token to token, copies the text around them unchanged and
 * appends values through AppendEscaped. Its registers live in m_dTemp, so a store has to stand
 * before the tokens that use it.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/TempFolder.h"
#include "program/project/diagrams/RichTextRtf.h"
#include "zeichna/document/FileHelpers.h"

#include <clocale>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <string_view>
#include <wchar.h>

namespace {

locale_t CLocale()
{
    // Created once on first use and then kept, so parsing does not depend on the locale set at the
    // time.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

double Number(const std::wstring& text)
{
    wchar_t* end = nullptr;
    // Parsing stops at the first character that does not fit: "12.5 m" gives 12.5, and "?" or an
    // empty text gives 0.
    return wcstod_l(text.c_str(), &end, CLocale());
}

bool IsOperator(std::wstring_view token)
{
    return token == L"<<+>>" || token == L"<<->>" || token == L"<<*>>" || token == L"<</>>" || token == L"<<=>>";
}

// Finds the next "<<" ... ">>" from pos: its start and one past its end.
bool NextToken(const std::wstring& t, size_t pos, size_t& start, size_t& end)
{
    start = t.find(L"<<", pos);
    if (start == std::wstring::npos) return false;
    const size_t close = t.find(L">>", start + 2);
    // An opening "<<" without a close counts as no token, so the caller keeps the rest as plain
    // text.
    if (close == std::wstring::npos) return false;
    end = close + 2;
    return true;
}

// Whether the code page holds c as one byte that reads back as c.
bool InCodePage(wchar_t c, unsigned codePage)
{
    if (c < 0x80) return true;
    const std::string byte = fw::EncodeCodePage(std::wstring_view(&c, 1), codePage, '\0');
    return byte.size() == 1 && byte[0] != '\0' && fw::DecodeCodePage(byte, codePage) == std::wstring(1, c);
}

void AppendUnit(std::wstring& out, uint32_t unit)
{
    out += L"\\u" + std::to_wstring(static_cast<int16_t>(static_cast<uint16_t>(unit))) + L"?";
}

// A value as RTF text in the output, so names cannot open groups or control words.
void AppendEscaped(std::wstring& out, const std::wstring& value, unsigned codePage)
{
    for (const wchar_t c : value) {
        if (c == L'\\' || c == L'{' || c == L'}') {
            out += L'\\';
            out += c;
        } else if (InCodePage(c, codePage)) {
            out += c;
        } else if (static_cast<uint32_t>(c) > 0xFFFF) {
            // Characters above 0xFFFF become a surrogate pair: for 0x1F600 v is 0xF600, giving
            // 0xD83D and 0xDE00.
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, static_cast<uint32_t>(c));
        }
    }
}

bool ReadWhole(const std::wstring& path, std::string& bytes)
{
    std::ifstream in(fw::ToUtf8(path), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

} // namespace

void CValuesWnd::ProcessTemplate(std::wstring t, std::wstring& output)
{
    output.clear();
    for (double& r : m_dTemp) r = 0;
    const unsigned codePage = fw::GetAnsiCodePage();
    size_t pos = 0, start = 0, end = 0;
    while (NextToken(t, pos, start, end)) {
        output.append(t, pos, start - pos);
        const std::wstring x = t.substr(start, end - start);
        pos = end;

        if (x == L"<<if>>") {
            std::wstring operand[3];
            bool complete = true;
            for (std::wstring& o : operand) {
                // Text between the operands is dropped. If the template ends before the third one,
                // the operands read so far are gone and the rest is copied as text.
                if (!NextToken(t, pos, start, end)) {
                    complete = false;
                    break;
                }
                o = t.substr(start, end - start);
                pos = end;
            }
            if (!complete) continue;
            // Each branch runs to its first closing keyword; blocks do not nest.
            std::wstring branch[2];
            const wchar_t* closing[2] = {L"<<else>>", L"<<endif>>"};
            for (int b = 0; b < 2; ++b) {
                while (NextToken(t, pos, start, end)) {
                    if (std::wstring_view(t).substr(start, end - start) == closing[b]) {
                        branch[b].append(t, pos, start - pos);
                        pos = end;
                        break;
                    }
                    // Tokens inside a branch are copied unexpanded, as the branch may not be
                    // chosen.
                    branch[b].append(t, pos, end - pos);
                    pos = end;
                }
            }
            const std::wstring cmp = GetVariable(operand[1]);
            const double l = Number(GetVariable(operand[0])), r = Number(GetVariable(operand[2]));
            // Equal numbers take the else branch for both "<" and ">"; with any other comparison
            // chosen stays empty and the whole block yields nothing.
            std::wstring chosen;
            if (cmp == L"<")
                chosen = l < r ? branch[0] : branch[1];
            else if (cmp == L">")
                chosen = l > r ? branch[0] : branch[1];
            // The chosen branch is put in front of the remaining text and scanned from its start,
            // which expands its tokens; what came before the block is already in output.
            t = chosen + t.substr(pos);
            pos = 0;
            continue;
        }

        std::wstring v = GetVariable(x);
        // Operators apply strictly from left to right: 2 + 3 * 4 gives 20. Text between the tokens
        // of a chain goes out before the result, since v is appended only at the end.
        while (NextToken(t, pos, start, end) && IsOperator(std::wstring_view(t).substr(start, end - start))) {
            const wchar_t op = t[start + 2];
            output.append(t, pos, start - pos);
            pos = end;
            if (!NextToken(t, pos, start, end)) break;
            output.append(t, pos, start - pos);
            const std::wstring z = t.substr(start, end - start);
            pos = end;
            if (op == L'=') {
                // Only TEMP0 to TEMP9 take a store, with z[6] as the digit; v is then cleared so
                // that the stored value is not printed as well.
                if (z.size() == 9 && z.starts_with(L"<<TEMP") && z[6] >= L'0' && z[6] <= L'9' && z.ends_with(L">>"))
                    m_dTemp[z[6] - L'0'] = Number(v);
                v.clear();
                continue;
            }
            const double q = Number(GetVariable(z)), a = Number(v);
            double result = 0;
            switch (op) {
            case L'+': result = q + a; break;
            case L'-': result = a - q; break;
            case L'*': result = q * a; break;
            default: {
                // A divisor too small to trust is taken as 1e-6 of its sign.
                const double d = std::fabs(q) < 1e-6 ? std::copysign(1e-6, q == 0 ? 1.0 : q) : q;
                result = a / d;
            }
            }
            // The result goes back to text with two decimals and the next operator reads that
            // text, so 1 / 3 * 3 gives 0.99.
            v = value_report::Format("%.2lf", result);
        }
        AppendEscaped(output, v, codePage);
    }
    output.append(t, pos, std::wstring::npos);
}

bool CValuesWnd::WriteTemplateReport()
{
    std::wstring ext = DxfGetExt(m_strFilePath);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towupper(c));
    bool rtf = ext == L".RTF";
    std::wstring show = m_strFilePath;
    const unsigned codePage = fw::GetAnsiCodePage();

    if (m_bTemplateReport) {
        rtf = true;
        show = m_strTemplatePath;
        std::string templ;
        if (ReadWhole(m_strTemplatePath, templ)) {
            std::wstring output;
            ProcessTemplate(fw::DecodeCodePage(templ, codePage), output);
            const std::wstring folder = DxfGetTempPath();
            if (folder.empty()) return false;
            const std::wstring target = folder + L"v61values.rtf";
            // Written whole or not at all: an older report must not pass for this one.
            fw::FileReplacer file(fw::ToUtf8(target));
            if (!file.IsOpen() || !file.Write(fw::EncodeCodePage(output, codePage)) || !file.Commit()) return false;
            show = target;
        }
    }

    std::string bytes;
    if (!ReadWhole(show, bytes)) return false;
    if (!rtf) {
        m_Text = rich_text::ReadPlainText(bytes, codePage);
        return true;
    }
    bool damaged = false;
    // Read into a separate document, so that a refused file leaves m_Text alone.
    RichTextDocument read = rich_text::ReadRtf(bytes, &damaged);
    // A file of the user's that is cut short is refused whole; the report's
    // own output shows what its template gave.
    if (damaged && !m_bTemplateReport) return false;
    m_Text = std::move(read);
    return true;
}
