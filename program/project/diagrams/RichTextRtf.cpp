/*
 * Turns a RichTextDocument into RTF or plain text bytes and back. WriteRtf numbers the fonts in
 * use, then writes each paragraph as its format followed by one group per run. RtfReader walks the
 * bytes once, keeps a stack of states that follows the braces, and gathers characters in m_pending
 * until Flush makes them a run. Text must be flushed before its character format changes or its
 * group closes, or it would take the wrong format. Input that does not open as RTF is read as
 * plain text instead.
 */
#include "program/project/diagrams/RichTextRtf.h"

#include "platform/fw/CodePage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace rich_text {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
const std::array<wchar_t, 32>& High1252()
{
    // Built on first use and kept. A byte that does not decode to exactly one character is stored
    // as 0, which To1252 cannot match because it searches only for values from 0x80 up.
    static const std::array<wchar_t, 32> table = [] {
        std::array<wchar_t, 32> t{};
        for (int i = 0; i < 32; ++i) {
            const char byte = static_cast<char>(0x80 + i);
            const std::wstring w = fw::DecodeCodePage(std::string_view(&byte, 1), fw::kCodePage1252);
            t[i] = w.size() == 1 ? w[0] : 0;
        }
        return t;
    }();
    return table;
}

// The Windows-1252 byte of c, or -1.
int To1252(wchar_t c)
{
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0xA0 && c <= 0xFF) return static_cast<int>(c);
    const auto& high = High1252();
    // The euro sign, 0x20AC, is found at index 0 and gives 0x80.
    for (int i = 0; i < 32; ++i)
        if (high[i] == c) return 0x80 + i;
    return -1;
}

// Writes the low eight bits as two lower-case hex digits: 0xE9 becomes \'e9.
void AppendHex(std::string& out, int byte)
{
    static const char digits[] = "0123456789abcdef";
    out += "\\'";
    out += digits[(byte >> 4) & 15];
    out += digits[byte & 15];
}

void AppendUnicode(std::string& out, uint32_t unit)
{
    char buf[24];
    // RTF's \u takes a signed 16-bit number.
    std::snprintf(buf, sizeof buf, "\\u%d?", static_cast<int>(static_cast<int16_t>(static_cast<uint16_t>(unit))));
    out += buf;
}

// Runs share a font number only when face and character set both match. This order, character set
// first, also decides the numbering in WriteRtf.
struct FontKey {
    std::wstring face;
    uint8_t charSet = 0;
    bool operator<(const FontKey& o) const { return std::tie(charSet, face) < std::tie(o.charSet, o.face); }
};

void AppendCharFormat(std::string& out, const RichCharFormat& f, int font)
{
    char buf[64];
    // \fs counts half points, which are ten twips each, so the size is divided by ten and rounded:
    // 160 gives \fs16 and 165 gives \fs17. The smallest size written is 1.
    std::snprintf(buf, sizeof buf, "\\f%d\\fs%d", font, std::max(1, (f.sizeTwips + 5) / 10));
    out += buf;
    // Attributes are written when off as well as when on, so a run does not depend on what was in
    // force before it.
    out += f.bold ? "\\b" : "\\b0";
    out += f.italic ? "\\i" : "\\i0";
    out += f.underline ? "\\ul" : "\\ulnone";
    // The space ends the last control word. Without it a run starting with a letter would merge
    // into that word, and a run starting with a space would lose it.
    out += ' ';
}

} // namespace

void AppendRtfText(std::string& out, std::wstring_view text)
{
    for (const wchar_t c : text) {
        if (c == L'\\' || c == L'{' || c == L'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == L'\t') {
            out += "\\tab ";
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const int b = To1252(c); b >= 0) {
            AppendHex(out, b);
        } else if (static_cast<uint32_t>(c) > 0xFFFF) {
            const uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            AppendUnicode(out, 0xD800 + (v >> 10));
            AppendUnicode(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnicode(out, static_cast<uint32_t>(c));
        }
    }
}

std::string WriteRtf(const RichTextDocument& document)
{
    std::map<FontKey, int> fonts;
    for (const RichParagraph& p : document.Paragraphs())
        for (const RichRun& r : p.runs) fonts.emplace(FontKey{r.format.face, r.format.charSet}, 0);
    // A document without runs still gets one entry, so that \deff0 in the header names a font that
    // exists.
    if (fonts.empty()) fonts.emplace(FontKey{RichCharFormat{}.face, 0}, 0);
    // The pointers refer to the map's own keys, which do not move. Numbers follow key order, so
    // the same set of fonts is numbered alike whatever the order of the runs.
    std::vector<const FontKey*> order(fonts.size());
    int n = 0;
    for (auto& [key, index] : fonts) {
        index = n;
        order[n++] = &key;
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    char buf[64];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "{\\f%d\\fnil\\fcharset%d ", i, order[i]->charSet);
        out += buf;
        AppendRtfText(out, order[i]->face);
        out += ";}";
    }
    out += "}\r\n\\uc1";

    const std::vector<RichParagraph>& paragraphs = document.Paragraphs();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const RichParagraph& p = paragraphs[i];
        // \pard clears what the previous paragraph set, so the bullet, tabs and alignment have to
        // come after it.
        out += "\\pard";
        // The bullet is given twice: \pntext holds it as ordinary characters for readers that do
        // not know \pn, and the starred group marks the paragraph itself. RtfReader skips the
        // first and takes the flag from \pnlvlblt in the second.
        if (p.bullet) out += "{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}";
        for (const int32_t t : p.tabs) {
            std::snprintf(buf, sizeof buf, "\\tx%d", static_cast<int>(t));
            out += buf;
        }
        out += p.align == ParagraphAlign::Centre ? "\\qc" : p.align == ParagraphAlign::Right ? "\\qr" : "\\ql";
        out += ' ';
        for (const RichRun& r : p.runs) {
            out += '{';
            AppendCharFormat(out, r.format, fonts[FontKey{r.format.face, r.format.charSet}]);
            AppendRtfText(out, r.text);
            out += '}';
        }
        // \par stands between paragraphs, so none follows the last one. Read back, it would add an
        // empty paragraph.
        if (i + 1 < paragraphs.size()) out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

namespace {

// Each tracked group copies a whole ReaderState, so this bounds what nested braces can cost. The
// bottom state takes one place, which leaves room for 255 open groups.
constexpr size_t kMaxDepth = 256;

// Decides where characters go: Text into runs, FontTable into the font name, while Skip and Bullet
// drop them. Bullet still listens for the word that sets the paragraph's bullet.
enum class Destination : uint8_t { Text, Skip, FontTable, Bullet };

struct ParagraphProps {
    std::vector<int32_t> tabs;
    ParagraphAlign align = ParagraphAlign::Left;
    bool bullet = false;
};

// What an opening brace saves and a closing one restores. The destination is part of it, so groups
// inside a skipped group start out skipped and the skipping ends with its own brace.
struct ReaderState {
    RichCharFormat format;
    ParagraphProps paragraph;
    int32_t uc = 1;
    Destination destination = Destination::Text;
};

struct FontEntry {
    std::wstring face;
    uint8_t charSet = 0;
};

// Serves one reading: Read moves the paragraphs out, and Damaged gives its final answer only
// afterwards. It keeps a view, so the bytes must outlive the reader.
class RtfReader {
public:
    explicit RtfReader(std::string_view data) : m_data(data) { SetCodePage(fw::kCodePage1252); }

    RichTextDocument Read()
    {
        m_stack.push_back(ReaderState{});
        // RTF text starts at 12 points, which is 240 twips, not at the 160 of RichCharFormat.
        // \plain returns to the same size.
        m_stack.back().format.sizeTwips = 240;
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            switch (c) {
            case '{': OpenGroup(); break;
            case '}': CloseGroup(); break;
            case '\\': ControlWord(); break;
            // Bare line ends only wrap the file and are not part of the text.
            case '\r':
            case '\n': break;
            case '\t': Text(L'\t'); break;
            default: Byte(static_cast<unsigned char>(c)); break;
            }
        }
        // No \par ends the last paragraph, so it is closed here, even when it is empty.
        EndParagraph(true);
        // Whole when the outer group closed and nothing was cut off.
        m_damaged = m_damaged || m_stack.size() > 1 || m_overflow != 0;
        RichTextDocument document;
        document.SetParagraphs(std::move(m_paragraphs));
        return document;
    }

private:
    ReaderState& State() { return m_stack.back(); }

    // Decodes each byte value on its own, so that reading text is a table lookup. A value that
    // does not give exactly one character becomes a question mark.
    void SetCodePage(unsigned codePage)
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::wstring w = fw::DecodeCodePage(std::string_view(&byte, 1), codePage);
            m_bytes[b] = w.size() == 1 ? w[0] : L'?';
        }
    }

    void OpenGroup()
    {
        Flush();
        m_ucSkip = 0;
        if (m_stack.size() >= kMaxDepth || m_overflow) {
            // Groups this deep lose their own formats: the file is not read whole.
            m_damaged = true;
            ++m_overflow;
            return;
        }
        // The group starts with a full copy of the outer state. m_groupStart then marks the next
        // word as the one that may name a destination.
        m_stack.push_back(m_stack.back());
        m_groupStart = true;
    }

    void CloseGroup()
    {
        // Has to come before the pop, because the waiting text was written in the state that is
        // about to go.
        Flush();
        m_ucSkip = 0;
        m_groupStart = false;
        // Groups beyond the limit were not pushed, so their closing braces must not pop a state
        // that belongs to an outer group.
        if (m_overflow) {
            --m_overflow;
            return;
        }
        if (m_stack.size() <= 1) return; // a stray brace at the top
        // Catches a font entry that lacks its semicolon. After a complete entry the name is
        // already empty, and a skipped group nested in an entry has another destination, so
        // neither files a font here.
        if (State().destination == Destination::FontTable && !m_fontName.empty()) CommitFont();
        m_stack.pop_back();
    }

    void Byte(unsigned char b)
    {
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        m_groupStart = false;
        const Destination d = State().destination;
        if (d == Destination::FontTable) {
            if (b == ';')
                CommitFont();
            else
                m_fontName += m_bytes[b];
            return;
        }
        Text(m_bytes[b]);
    }

    void Text(wchar_t c)
    {
        if (State().destination != Destination::Text) return;
        // The tab for a cell end is held until more text comes. "a\cell b\cell\row" therefore
        // reads as "a", a tab and "b", with no tab at the end.
        if (m_pendingCell) {
            m_pendingCell = false;
            m_pending += L'\t';
        }
        m_pending += c;
    }

    // The cast makes signed and unsigned forms equal: -10179 and 55357 both give 0xD83D. A high
    // surrogate waits in m_highSurrogate for its low half, and a half without its partner yields
    // no character.
    void Unicode(int64_t value)
    {
        const uint32_t unit = static_cast<uint16_t>(static_cast<int32_t>(value));
        if (unit >= 0xD800 && unit < 0xDC00) {
            m_highSurrogate = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            if (m_highSurrogate)
                Text(static_cast<wchar_t>(0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00)));
            m_highSurrogate = 0;
        } else {
            m_highSurrogate = 0;
            if (State().destination == Destination::FontTable)
                m_fontName += static_cast<wchar_t>(unit);
            else
                Text(static_cast<wchar_t>(unit));
        }
        m_ucSkip = State().uc;
    }

    // Moves the waiting characters into the current paragraph under the format now in force.
    // Joining equal neighbours means that format words which change nothing do not split a run.
    // The paragraph format is noted as well, for EndParagraph to use once the group has closed.
    void Flush()
    {
        if (m_pending.empty()) return;
        RichParagraph& p = m_current;
        if (!p.runs.empty() && p.runs.back().format == State().format)
            p.runs.back().text += m_pending;
        else
            p.runs.push_back({m_pending, State().format});
        m_pending.clear();
        m_textProps = State().paragraph;
    }

    void EndParagraph(bool last = false)
    {
        Flush();
        m_pendingCell = false;
        // The last paragraph has no \par: its format is the one its text
        // was written in, before the document's group closed.
        const ParagraphProps props = last && !m_current.runs.empty() ? m_textProps : State().paragraph;
        m_current.tabs = props.tabs;
        m_current.align = props.align;
        m_current.bullet = props.bullet;
        m_paragraphs.push_back(std::move(m_current));
        m_current = RichParagraph{};
    }

    // Files the gathered name under the number last given by \f, replacing any earlier entry. The
    // character set returns to 0 so that it does not carry over to the next font.
    void CommitFont()
    {
        while (!m_fontName.empty() && m_fontName.front() == L' ') m_fontName.erase(0, 1);
        m_fonts[m_fontNumber] = {m_fontName, m_fontCharSet};
        m_fontName.clear();
        m_fontCharSet = 0;
    }

    // Reads a word of at most 32 letters, an optional number and one closing space, then passes
    // them to Word. A backslash before anything but a letter goes to ControlSymbol, and one at the
    // very end of the data is ignored.
    void ControlWord()
    {
        if (m_pos >= m_data.size()) return;
        const char first = m_data[m_pos];
        if (!IsLetter(first)) {
            ++m_pos;
            ControlSymbol(first);
            return;
        }
        const size_t start = m_pos;
        while (m_pos < m_data.size() && IsLetter(m_data[m_pos]) && m_pos - start < 32) ++m_pos;
        const std::string_view word = m_data.substr(start, m_pos - start);
        bool hasParam = false;
        int64_t param = 0;
        bool negative = false;
        // A minus sign belongs to the word only if a digit follows; otherwise it stays in the
        // text.
        if (m_pos < m_data.size() && m_data[m_pos] == '-' && m_pos + 1 < m_data.size() && IsDigit(m_data[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_data.size() && IsDigit(m_data[m_pos])) {
            hasParam = true;
            // Growth stops at 2^32, so a long row of digits cannot overflow. The clamp further
            // down brings the value into 32 bits.
            param = std::min<int64_t>(param * 10 + (m_data[m_pos] - '0'), int64_t{1} << 32);
            ++m_pos;
        }
        if (negative) param = -param;
        param = std::clamp<int64_t>(param, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        // One space belongs to the word and is dropped; a second one is text.
        if (m_pos < m_data.size() && m_data[m_pos] == ' ') ++m_pos;
        const bool groupStart = m_groupStart;
        m_groupStart = false;
        Word(word, hasParam, static_cast<int32_t>(param), groupStart);
    }

    void ControlSymbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}': Byte(static_cast<unsigned char>(c)); break;
        case '\'': {
            if (m_pos + 2 > m_data.size()) {
                m_pos = m_data.size();
                return;
            }
            const int hi = Hex(m_data[m_pos]), lo = Hex(m_data[m_pos + 1]);
            // Without two hex digits nothing more is consumed, and the characters that follow are
            // read as ordinary data.
            if (hi < 0 || lo < 0) return;
            m_pos += 2;
            Byte(static_cast<unsigned char>(hi * 16 + lo));
            break;
        }
        case '*':
            // A star counts only at the start of a group. The group is skipped at once, and Word
            // changes that to Bullet if the next word is \pn.
            if (m_groupStart) {
                Flush();
                m_starGroup = true;
                State().destination = Destination::Skip;
            }
            break;
        case '~': Text(L'\u00A0'); break;
        case '_': Text(L'-'); break;
        case '\r':
        case '\n':
            // A backslash before a line end acts as \par.
            if (State().destination == Destination::Text) EndParagraph();
            break;
        default: break;
        }
    }

    void Word(std::string_view w, bool hasParam, int32_t n, bool groupStart)
    {
        const bool star = m_starGroup;
        m_starGroup = false;
        // Comes before the checks for skipped groups, because raw bytes inside a skipped picture
        // may contain braces that would upset the group count. A length beyond the end of the data
        // is cut to what is left.
        if (w == "bin") {
            Flush();
            const size_t want = hasParam && n > 0 ? static_cast<size_t>(n) : 0;
            if (want > m_data.size() - m_pos) m_damaged = true;
            m_pos += std::min<size_t>(want, m_data.size() - m_pos);
            return;
        }
        ReaderState& s = State();
        if (star) {
            // {\*\pn ...} carries the bullet; every other starred group goes.
            if (w == "pn") s.destination = Destination::Bullet;
            return;
        }
        if (s.destination == Destination::Bullet) {
            // The bullet belongs to the paragraph around the \pn group, so it is set one state
            // further down. Set in the group's own state, it would be lost at the closing brace.
            if (w == "pnlvlblt" && m_stack.size() >= 2) m_stack[m_stack.size() - 2].paragraph.bullet = true;
            return;
        }
        if (s.destination == Destination::Skip) return;
        // Only the first word of a group can start skipping, so the same word later on does not
        // silence the rest of the group.
        if (groupStart && IsSkippedDestination(w)) {
            Flush();
            s.destination = Destination::Skip;
            return;
        }
        // Here \f chooses the entry being defined, while in the body it chooses the font of the
        // text.
        if (s.destination == Destination::FontTable) {
            if (w == "f")
                m_fontNumber = n;
            else if (w == "fcharset")
                m_fontCharSet = static_cast<uint8_t>(std::clamp(n, 0, 255));
            else if (w == "u")
                Unicode(n);
            return;
        }
        if (w == "fonttbl") {
            Flush();
            s.destination = Destination::FontTable;
            return;
        }
        if (w == "par" || w == "line" || w == "sect" || w == "page") {
            EndParagraph();
        } else if (w == "row" || w == "nestrow") {
            m_pendingCell = false;
            EndParagraph();
        } else if (w == "cell" || w == "nestcell") {
            m_pendingCell = true;
        } else if (w == "tab") {
            Text(L'\t');
        } else if (w == "u") {
            Unicode(n);
        } else if (w == "uc") {
            s.uc = std::clamp(n, 0, 16);
        } else if (w == "ansicpg") {
            if (n > 0) SetCodePage(static_cast<unsigned>(n));
        } else if (w == "deff") {
            m_defaultFont = n;
        } else if (w == "emdash") {
            Text(L'\u2014');
        } else if (w == "endash") {
            Text(L'\u2013');
        } else if (w == "bullet") {
            Text(L'\u2022');
        } else if (w == "lquote") {
            Text(L'\u2018');
        } else if (w == "rquote") {
            Text(L'\u2019');
        } else if (w == "ldblquote") {
            Text(L'\u201C');
        } else if (w == "rdblquote") {
            Text(L'\u201D');
        } else {
            // Text read so far keeps its old format. Words that Format does not know pass through
            // here as well and change nothing.
            Flush();
            Format(w, hasParam, n);
        }
    }

    void Format(std::string_view w, bool hasParam, int32_t n)
    {
        ReaderState& s = State();
        const bool on = !hasParam || n != 0;
        if (w == "b")
            s.format.bold = on;
        else if (w == "i")
            s.format.italic = on;
        else if (w == "ul")
            s.format.underline = on;
        else if (w == "ulnone")
            s.format.underline = false;
        else if (w == "fs")
            s.format.sizeTwips = std::clamp(n, 1, 32767) * 10;
        else if (w == "f")
            SetFont(s.format, n);
        else if (w == "plain") {
            s.format = RichCharFormat{};
            s.format.sizeTwips = 240;
            SetFont(s.format, m_defaultFont);
        } else if (w == "pard")
            s.paragraph = ParagraphProps{};
        else if (w == "ql" || w == "qj")
            s.paragraph.align = ParagraphAlign::Left;
        else if (w == "qc")
            s.paragraph.align = ParagraphAlign::Centre;
        else if (w == "qr")
            s.paragraph.align = ParagraphAlign::Right;
        else if (w == "tx") {
            // The first 32 stops are kept and later ones dropped.
            if (s.paragraph.tabs.size() < RichTextDocument::kMaxTabs) s.paragraph.tabs.push_back(n);
        }
    }

    // A number not in the table leaves the font as it was, so a font takes effect only in text
    // that comes after its definition.
    void SetFont(RichCharFormat& format, int32_t n)
    {
        const auto f = m_fonts.find(n);
        if (f == m_fonts.end()) return;
        format.face = f->second.face;
        format.charSet = f->second.charSet;
    }

    // Names groups whose content is not body text. \pntext and \listtext are among them because
    // they repeat a bullet or number as characters, which would otherwise show up in the
    // paragraph.
    static bool IsSkippedDestination(std::string_view w)
    {
        static constexpr std::string_view kSkipped[] = {"colortbl",
                                                        "stylesheet",
                                                        "info",
                                                        "pict",
                                                        "object",
                                                        "objdata",
                                                        "header",
                                                        "headerl",
                                                        "headerr",
                                                        "headerf",
                                                        "footer",
                                                        "footerl",
                                                        "footerr",
                                                        "footerf",
                                                        "listtable",
                                                        "listoverridetable",
                                                        "generator",
                                                        "fldinst",
                                                        "pntext",
                                                        "pntxta",
                                                        "pntxtb",
                                                        "themedata",
                                                        "colorschememapping",
                                                        "latentstyles",
                                                        "datastore",
                                                        "xmlnstbl",
                                                        "rsidtbl",
                                                        "filetbl",
                                                        "revtbl",
                                                        "footnote",
                                                        "xe",
                                                        "tc",
                                                        "shppict",
                                                        "nonshppict",
                                                        "bkmkstart",
                                                        "bkmkend",
                                                        "userprops",
                                                        "docvar",
                                                        "mmathPr",
                                                        "ftnsep",
                                                        "ftnsepc",
                                                        "aftnsep",
                                                        "aftnsepc",
                                                        "annotation",
                                                        "atnid",
                                                        "atnauthor",
                                                        "template",
                                                        "keywords",
                                                        "pgdsctbl",
                                                        "protusertbl",
                                                        "wgrffmtfilter",
                                                        "fchars",
                                                        "lchars",
                                                        "listtext"};
        return std::find(std::begin(kSkipped), std::end(kSkipped), w) != std::end(kSkipped);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int Hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string_view m_data;
    size_t m_pos = 0;
    std::vector<ReaderState> m_stack;
    size_t m_overflow = 0;
    bool m_groupStart = false;
    bool m_starGroup = false;
    bool m_pendingCell = false;
    int32_t m_ucSkip = 0;
    uint32_t m_highSurrogate = 0;

public:
    bool Damaged() const { return m_damaged; }

private:
    bool m_damaged = false;
    ParagraphProps m_textProps;
    // The character for each byte value, filled for Windows-1252 at first and again when \ansicpg
    // names another code page.
    std::array<wchar_t, 256> m_bytes{};
    std::map<int32_t, FontEntry> m_fonts;
    int32_t m_defaultFont = 0;
    int32_t m_fontNumber = 0;
    uint8_t m_fontCharSet = 0;
    std::wstring m_fontName;
    std::wstring m_pending;
    RichParagraph m_current;
    std::vector<RichParagraph> m_paragraphs;
};

} // namespace

RichTextDocument ReadRtf(std::string_view bytes, bool* damaged)
{
    if (damaged) *damaged = false;
    // Data without this opening is decoded with the code page from fw::GetAnsiCodePage, and
    // damaged stays false for it.
    if (bytes.substr(0, 5) != "{\\rtf") return ReadPlainText(bytes, fw::GetAnsiCodePage());
    RtfReader reader(bytes);
    RichTextDocument document = reader.Read();
    if (damaged) *damaged = reader.Damaged();
    return document;
}

std::string WritePlainText(const RichTextDocument& document, unsigned codePage)
{
    return fw::EncodeCodePage(document.PlainText(), codePage);
}

// Append splits the text, so all three kinds of line end work here. The runs get the default
// format at 160 twips, not the 240 that RTF starts with.
RichTextDocument ReadPlainText(std::string_view bytes, unsigned codePage)
{
    RichTextDocument document;
    document.Append(fw::DecodeCodePage(bytes, codePage), RichCharFormat{});
    return document;
}

} // namespace rich_text
