/*
 * Reads back the EPS files that EpsWriter makes with hexadecimal data; it searches for known
 * phrases and does not interpret PostScript. ConvertEPStoDIB first narrows the file to its
 * PostScript text, then takes the size from the definitions and the pixel format from the comments
 * and colour space lines. After the size has been checked against the text's length, it allocates
 * the bitmap and fills the colour table and rows through HexReader. The phrases searched for must
 * stay the same as those written in EpsWriter and EpsImage.
 */
#include "rastex/EpsFile.h"

#include "rastex/DibAccess.h"
#include "rastex/FormatFile.h"
#include "rastex/PictureGuard.h"

#include <array>
#include <string>
#include <string_view>

using rastex::Warn;

namespace {

const wchar_t* const kDecodeError = L"Fehler beim Dekodieren der EPS-Datei!";

// Built at compile time. Anything but a digit is -1, so that HexReader can detect a bad pair by
// its sign.
constexpr std::array<int8_t, 256> HexValues()
{
    std::array<int8_t, 256> v{};
    for (size_t i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 10; ++i) v[size_t('0' + i)] = int8_t(i);
    for (int i = 0; i < 6; ++i) {
        v[size_t('A' + i)] = int8_t(10 + i);
        v[size_t('a' + i)] = int8_t(10 + i);
    }
    return v;
}
constexpr std::array<int8_t, 256> kHex = HexValues();

bool IsSpace(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// The decimal number after the first occurrence of the name, blanks
// skipped; 0 when the name is missing or the number does not fit.
uint32_t NumberAfter(std::string_view text, std::string_view name)
{
    size_t at = text.find(name);
    if (at == std::string_view::npos) return 0;
    at += name.size();
    while (at < text.size() && text[at] == ' ') ++at;
    uint64_t v = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        v = v * 10 + uint64_t(text[at] - '0');
        // Checked after each digit, so v never grows large enough to overflow 64 bits however long
        // the number is.
        if (v > INT32_MAX) return 0;
    }
    return uint32_t(v);
}

// Where the data begin: after the image operator's line that follows the
// scaling line, so that words in the comments do not count.
size_t DataStart(std::string_view text)
{
    constexpr std::string_view kScale = "RastexEpsWidth RastexEpsHeight scale";
    size_t at = text.find(kScale);
    if (at == std::string_view::npos) return std::string_view::npos;
    at = text.find('\n', at);
    while (at != std::string_view::npos) {
        const size_t begin = at + 1;
        size_t end = text.find('\n', begin);
        std::string_view line =
            text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The whole line must match, so lines such as "/ImageType 1" do not count. The position
        // returned is just behind the word; the line end is left for SkipSpace.
        if (line == "image" || line == "colorimage") return begin + line.size();
        at = end;
    }
    return std::string_view::npos;
}

// A cursor over digit pairs. Blanks and line ends are skipped only by SkipSpace, so a run passed
// to Read must be unbroken, as EpsHexLine writes it.
class HexReader {
public:
    HexReader(std::string_view text, size_t at) : m_text(text), m_at(at) {}
    void SkipSpace()
    {
        while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
    }
    // n bytes of digit pairs; false at the text's end or a character that is no digit.
    bool Read(uint8_t* out, size_t n)
    {
        if (m_text.size() - m_at < 2 * n) return false;
        const auto* p = reinterpret_cast<const uint8_t*>(m_text.data() + m_at);
        for (size_t i = 0; i < n; ++i) {
            const int hi = kHex[p[2 * i]], lo = kHex[p[2 * i + 1]];
            // ORing keeps the sign bit if either value is -1, so one test covers both digits. The
            // position then stays where it was, though out may be partly filled.
            if ((hi | lo) < 0) return false;
            out[i] = uint8_t(hi << 4 | lo);
        }
        m_at += 2 * n;
        return true;
    }
    size_t Left() const { return m_text.size() - m_at; }

private:
    std::string_view m_text;
    size_t m_at;
};

} // namespace

int ConvertIsEPSFile(const wchar_t* path)
{
    const auto start = rastex::ReadFileStart(path, 4);
    if (!start || start->size() < 4) return 0;
    const auto* b = reinterpret_cast<const uint8_t*>(start->data());
    const uint32_t magic = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return magic == rastex::kEpsBinaryMagic || start->compare(0, 2, "%!") == 0 ? 1 : 0;
}

HDIB ConvertEPStoDIB(const wchar_t* path)
{
    const rastex::OneReportPerFile once;
    rastex::ReadFailure failure;
    const auto bytes = rastex::ReadWholeFile(path, failure);
    if (!bytes) {
        Warn(failure == rastex::ReadFailure::Open     ? L"EPS-Datei nicht lesbar!"
             : failure == rastex::ReadFailure::Memory ? L"Zu wenig Speicher f\u00fcr EPS-Datei vorhanden!"
                                                      : L"Fehler beim Lesen der EPS-Datei!");
        return nullptr;
    }
    const std::string& file = *bytes;
    // le32 does not check its range, so four bytes must be there for the magic, and 32 for the
    // fields of the binary header below.
    if (file.size() < 4) return nullptr;
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    const auto le32 = [&](size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    std::string_view text;
    if (le32(0) == rastex::kEpsBinaryMagic) {
        if (file.size() < 32) {
            Warn(L"Fehler beim Lesen der EPS-Datei!");
            return nullptr;
        }
        const uint64_t offset = le32(4), length = le32(8);
        // The offset is compared first, so that file.size() - offset cannot wrap around.
        if (length == 0xFFFFFFFF || offset > file.size() || length > file.size() - offset) {
            Warn(L"Fehler beim Lesen der EPS-Datei!");
            return nullptr;
        }
        // Limiting the view to the PostScript part keeps the searches below out of the TIFF
        // preview.
        text = std::string_view(file).substr(size_t(offset), size_t(length));
    } else if (file.compare(0, 2, "%!") == 0) {
        text = file;
    } else {
        Warn(L"Keine g\u00fcltige EPS-Datei!");
        return nullptr;
    }
    // The slash picks the definitions rather than the later uses of the names. A result of 0
    // stands for missing, too large or truly zero, and none of these makes a picture.
    const uint32_t w = NumberAfter(text, "/RastexEpsX"), h = NumberAfter(text, "/RastexEpsY");
    if (w == 0 || h == 0) {
        Warn(L"Fehler beim Interpretieren der EPS-Datei!");
        return nullptr;
    }
    // 8-bit grey is what remains when neither comment below is found, which is how the writer
    // leaves a Level 1 grey file.
    unsigned bits = 8;
    bool indexed = false, colour = false;
    if (text.find("%%LanguageLevel: 2") != std::string_view::npos) {
        if (text.find("/ASCIIHexDecode") == std::string_view::npos) {
            Warn(L"Keine Unterst\u00fctzung von LZW beim Einlesen!");
            return nullptr;
        }
        colour = text.find("/DeviceRGB") != std::string_view::npos;
        bits = colour ? 24 : 8;
        if (text.find("/Indexed") != std::string_view::npos) {
            indexed = true;
            // The highest index follows the colour space name, so "/DeviceRGB 15" means 4 bits.
            // This replaces the 24 bits assumed for colour above.
            const uint32_t top = NumberAfter(text, "/DeviceRGB");
            bits = top == 255 ? 8 : top == 15 ? 4 : 1;
        }
    } else if (text.find("%%Extensions: CMYK") != std::string_view::npos) {
        colour = true;
        bits = 24;
    }
    const size_t start = DataStart(text);
    // Bytes per row as the text holds them, without the bitmap's padding: 10 pixels at 4 bits are
    // 5 bytes here but a stride of 8.
    const uint64_t rowBytes = bits == 24 ? 3 * uint64_t(w) : indexed ? (uint64_t(w) * bits + 7) / 8 : uint64_t(w);
    // Two digits a byte: a picture the text cannot hold is refused before
    // anything is allocated for it.
    if (start == std::string_view::npos ||
        !rastex::PlausiblePicture(w, h, bits, rowBytes * h, (text.size() - start) / 2, rastex::kRatioRaw)) {
        Warn(kDecodeError);
        return nullptr;
    }
    const uint64_t colors = bits == 24 ? 0 : 1u << bits;
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = int32_t(w);
    header.biHeight = int32_t(h);
    header.biPlanes = 1;
    header.biBitCount = uint16_t(bits);
    const uint64_t stride = rastex::Stride(w, bits);
    header.biSizeImage = uint32_t(stride * h);
    header.biXPelsPerMeter = header.biYPelsPerMeter = rastex::kDefaultPelsPerMeter;
    header.biClrUsed = uint32_t(colors);
    rastex::OwnedDib dib(rastex::NewDib(header, colors));
    if (!dib) {
        Warn(L"Zu wenig Speicher f\u00fcr DIB vorhanden!");
        return nullptr;
    }
    // Declared after dib, so an early return unlocks the block before the bitmap is freed.
    fw::GlobalLockScope lock(dib.get());
    uint8_t* table = lock.bytes() + 40;
    if (indexed) {
        // The writer's colour table line ends in these four characters, and the entries start
        // right behind them.
        const size_t at = text.find(" <\r\n");
        if (at == std::string_view::npos) {
            Warn(kDecodeError);
            return nullptr;
        }
        HexReader palette(text, at + 4);
        for (uint64_t i = 0; i < colors; ++i) {
            uint8_t rgb[3];
            palette.SkipSpace();
            if (!palette.Read(rgb, 3)) {
                Warn(kDecodeError);
                return nullptr;
            }
            // The file has red first, the bitmap's table blue first.
            table[4 * i] = rgb[2];
            table[4 * i + 1] = rgb[1];
            table[4 * i + 2] = rgb[0];
        }
    } else if (colors) {
        // Grey files carry no table; a ramp in which entry i is grey level i lets the samples
        // serve as indexes.
        for (uint64_t i = 0; i < colors; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = uint8_t(i);
    }
    uint8_t* pixels = table + 4 * colors;
    HexReader data(text, start);
    // Rows are stored in file order without flipping, since the writer also puts them out bottom
    // row first.
    for (uint64_t y = 0; y < h; ++y) {
        uint8_t* row = pixels + y * stride;
        data.SkipSpace();
        if (!data.Read(row, rowBytes)) {
            Warn(kDecodeError);
            return nullptr;
        }
        // Swaps red and blue in place; the loop ends at rowBytes and leaves the padding alone.
        if (bits == 24)
            for (uint64_t x = 0; x < rowBytes; x += 3) std::swap(row[x], row[x + 2]);
    }
    return dib.release();
}
