/*
 * Converts text between wide strings and bytes in a given code page. Both directions choose
 * between three routes: 1252 goes through the table below, UTF-8 through the hand-written coder
 * and decoder at the end, and other pages through iconv with one replacement per bad input unit.
 * When iconv cannot open a page, the call is repeated with 1252, which needs no iconv, so the
 * recursion is one level deep. The process-wide ANSI code page is only stored here: the converters
 * do not consult it, so a caller has to pass it in.
 */
#include "platform/fw/CodePage.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace fw {

namespace {

// Windows-1252 in 0x80..0x9F; the rest of the page equals Latin-1. The five
// unassigned bytes map to the C1 controls of the same value, as Windows does.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Atomic, so one thread may switch the page while others read it. A switch does not touch text
// that is already converted.
std::atomic<unsigned> g_ansiCodePage{kCodePage1252};

std::string IconvName(unsigned cp)
{
    return "CP" + std::to_string(cp);
}

// Converts with iconv; an unconvertible input unit becomes `bad`.
template <typename Out, typename In>
bool IconvConvert(const char* to, const char* from, const In* in, size_t inUnits, Out& out,
                  typename Out::value_type bad)
{
    // A failed open returns before `out` is touched, and the callers take false as the sign to
    // fall back to 1252.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
    size_t srcLeft = inUnits * sizeof(In);
    using U = typename Out::value_type;
    // Four output bytes for each input byte, plus a margin: 10 bytes of a single-byte page get 56,
    // and their UTF-32 form takes 40.
    std::string buf(srcLeft * 4 + 16, '\0');
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const size_t produced = buf.size() - dstLeft;
        // iconv may convert a good stretch before it stops at an error, so its output is kept
        // before the result is examined.
        out.append(reinterpret_cast<const U*>(buf.data()), produced / sizeof(U));
        if (r == static_cast<size_t>(-1)) {
            // A full buffer is no fault of the input: iconv has already advanced `src` and
            // `srcLeft`, so the next round goes on from there with the buffer empty again.
            if (errno == E2BIG) continue;
            // Skip one input unit that cannot be converted.
            out.push_back(bad);
            // Moving by a whole unit keeps wide input aligned. A sequence cut off at the end of
            // the input comes here too, and the loop ends because `srcLeft` shrinks each time.
            src += sizeof(In);
            srcLeft -= std::min(srcLeft, sizeof(In));
        }
    }
    iconv_close(cd);
    return true;
}

} // namespace

std::wstring DecodeCodePage(std::string_view bytes, unsigned codePage)
{
    std::wstring out;
    out.reserve(bytes.size());
    if (codePage == kCodePage1252) {
        // The byte must be unsigned, or 0x80 and above would be negative and miss the table range.
        // 0x80 gives U+20AC, while 0xE9 stays U+00E9.
        for (unsigned char c : bytes)
            out.push_back(c >= 0x80 && c < 0xA0 ? static_cast<wchar_t>(k1252High[c - 0x80]) : static_cast<wchar_t>(c));
        return out;
    }
    if (codePage == kCodePageUtf8) return FromUtf8(bytes);
    // The name has to match the width of wchar_t. Naming the byte order also keeps iconv from
    // putting a byte order mark in front of the text.
    if (!IconvConvert(sizeof(wchar_t) == 4 ? "UTF-32LE" : "UTF-16LE", IconvName(codePage).c_str(), bytes.data(),
                      bytes.size(), out, L'\xFFFD')) {
        // An unknown code page: fall back to 1252 rather than lose the text.
        return DecodeCodePage(bytes, kCodePage1252);
    }
    return out;
}

std::string EncodeCodePage(std::wstring_view text, unsigned codePage, char fallback)
{
    std::string out;
    out.reserve(text.size());
    if (codePage == kCodePage1252) {
        for (wchar_t w : text) {
            const auto u = static_cast<uint32_t>(w);
            // U+0080 to U+009F are left to the table search, since only five of them have a byte:
            // U+0081 is found at index 1 and gives 0x81, but U+0080 is not in the table and
            // becomes the fallback.
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                out.push_back(static_cast<char>(u));
                continue;
            }
            char c = fallback;
            for (int i = 0; i < 32; ++i)
                if (k1252High[i] == u) {
                    c = static_cast<char>(0x80 + i);
                    break;
                }
            out.push_back(c);
        }
        return out;
    }
    if (codePage == kCodePageUtf8) return ToUtf8(text);
    if (!IconvConvert(IconvName(codePage).c_str(), sizeof(wchar_t) == 4 ? "UTF-32LE" : "UTF-16LE", text.data(),
                      text.size(), out, fallback))
        return EncodeCodePage(text, kCodePage1252, fallback);
    return out;
}

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // Joins a surrogate pair where wchar_t has 16 bits: D83D DE00 gives 0x10000 + 0xF400 +
        // 0x200 = U+1F600. The extra step of `i` consumes the low half.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const uint32_t lo = static_cast<uint32_t>(text[i + 1]);
            if (lo >= 0xDC00 && lo < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        // A surrogate still present here has no partner, or came in a 32-bit wchar_t. Replacing
        // it, and values past the Unicode range, keeps the output valid UTF-8.
        if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC, for example, becomes E2 82 AC: the top 4 bits go into the lead byte, then 6
            // bits into each following byte.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::wstring FromUtf8(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A continuation byte without a lead, or 0xF8 and above, cannot start a sequence.
            out.push_back(L'\xFFFD');
            ++i;
            continue;
        }
        // Checked first, so that the loop does not read past the end when the last sequence is cut
        // short.
        bool ok = i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value for each length, which refuses overlong forms: C0 80 decodes to 0 in
        // two bytes, below 0x80.
        static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
            out.push_back(L'\xFFFD');
            // Only the lead byte is skipped, so a good character after it survives: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += len;
    }
    return out;
}

unsigned GetAnsiCodePage()
{
    return g_ansiCodePage.load();
}
void SetAnsiCodePage(unsigned codePage)
{
    g_ansiCodePage.store(codePage);
}

} // namespace fw
