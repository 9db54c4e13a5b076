#include "zeichna/interchange/DxfReader.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/ProgressReport.h"
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/entities/BlockRef.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace Zeichna {

namespace {

const Tavlin::RuntimeClass kDxfFormatExceptionClass{"DxfFormatException", Tavlin::Exception::GetThisClass()};

constexpr unsigned kStrMalformedNumber = 42424;
constexpr unsigned kStrDroppedHead = 42425;
constexpr unsigned kStrDroppedAttributes = 42426;
constexpr unsigned kStrDroppedDimensions = 42427;
constexpr unsigned kStrDroppedHatches = 42428;
constexpr unsigned kStrDroppedOutOfRange = 42429;
constexpr int32_t kDrawingVersion = 0x13131442;
constexpr size_t kReadBuffer = 1 << 16;

bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A number must be followed by the end of the line or a blank.
bool EndsWell(const char* p)
{
    return *p == '\0' || IsBlank(*p);
}

struct CodePageName {
    const char* name;
    int32_t codePage;
};
constexpr CodePageName kCodePages[] = {
    {"ANSI_1251", 1251}, {"ANSI_1252", 1252}, {"ANSI_1253", 1253}, {"ANSI_1254", 1254},
    {"ANSI_1255", 1255}, {"ANSI_1256", 1256}, {"ANSI_1257", 1257}, {"ANSI_1258", 1258},
    {"ANSI_874", 874},   {"DOS874", 874},     {"ANSI_932", 932},   {"DOS932", 932},
    {"ANSI_936", 936},   {"DOS936", 936},     {"ANSI_950", 950},   {"DOS950", 950},
};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

const Tavlin::RuntimeClass* DxfFormatException::GetThisClass()
{
    return &kDxfFormatExceptionClass;
}
const Tavlin::RuntimeClass* DxfFormatException::GetRuntimeClass() const
{
    return &kDxfFormatExceptionClass;
}

DxfReader::DxfReader() : m_blocks(new SymbolTable), m_layers(new SymbolTable), m_linetypes(new SymbolTable)
{
    util::ref_ptr<Block> main(new Block(L"ENTITIES"));
    m_blocks->InsertItem(0, main.get());
    m_raw.reserve(kMaxLine);
}

DxfReader::~DxfReader()
{
    if (m_file) std::fclose(m_file);
}

// --- Group stream ---

bool DxfReader::FillBuffer()
{
    if (m_bufPos < m_bufEnd) return true;
    if (m_bEof) return false;
    m_bufEnd = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_bufPos = 0;
    const void* zero = std::memchr(m_buffer.data(), '\0', m_bufEnd);
    m_zeroPos = zero ? static_cast<size_t>(static_cast<const char*>(zero) - m_buffer.data()) : m_bufEnd;
    if (m_bufEnd == 0) m_bEof = true;
    return m_bufEnd != 0;
}

bool DxfReader::ReadLine()
{
    if (!m_file) return false;
    // Most lines lie whole in the buffer: taken from there without a copy.
    if (m_bufPos < m_bufEnd) {
        const char* from = m_buffer.data() + m_bufPos;
        const size_t avail = std::min(m_bufEnd - m_bufPos, kMaxLine);
        if (const void* lf = std::memchr(from, '\n', avail)) {
            const size_t n = static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
            // The next zero byte of the buffer, found once for all the lines before it.
            if (m_zeroPos < m_bufPos) {
                const void* zero = std::memchr(from, '\0', m_bufEnd - m_bufPos);
                m_zeroPos = zero ? static_cast<size_t>(static_cast<const char*>(zero) - m_buffer.data()) : m_bufEnd;
            }
            if (m_bufPos + n <= m_zeroPos)
                TrimLine(from, from + n);
            else
                SetLine(from, n);
            m_bufPos += n;
            return true;
        }
    }
    std::string& raw = m_raw;
    raw.clear();
    bool newline = false;
    while (raw.size() < kMaxLine && FillBuffer()) {
        const char* from = m_buffer.data() + m_bufPos;
        const size_t avail = std::min(m_bufEnd - m_bufPos, kMaxLine - raw.size());
        const void* lf = std::memchr(from, '\n', avail);
        const size_t n = lf ? static_cast<size_t>(static_cast<const char*>(lf) - from) + 1 : avail;
        raw.append(from, n);
        m_bufPos += n;
        if (lf) {
            newline = true;
            break;
        }
    }
    // Nothing read: the line buffer keeps its value.
    if (raw.empty()) return false;
    if (!newline && raw.size() == kMaxLine) {
        // A cut line: the rest up to its line feed is dropped.
        while (FillBuffer()) {
            const char* from = m_buffer.data() + m_bufPos;
            const void* lf = std::memchr(from, '\n', m_bufEnd - m_bufPos);
            if (lf) {
                m_bufPos += static_cast<size_t>(static_cast<const char*>(lf) - from) + 1;
                break;
            }
            m_bufPos = m_bufEnd;
        }
    }
    SetLine(raw.data(), raw.size());
    return true;
}

// The value ends at a stray zero byte, as a C line read would see it.
void DxfReader::SetLine(const char* raw, size_t size)
{
    const void* zero = std::memchr(raw, '\0', size);
    TrimLine(raw, zero ? static_cast<const char*>(zero) : raw + size);
}

void DxfReader::TrimLine(const char* b, const char* e)
{
    while (b < e && IsBlank(*b)) ++b;
    while (e > b && IsBlank(e[-1])) --e;
    m_line.Assign(b, static_cast<size_t>(e - b));
    ++m_nLineCount;
}

bool DxfReader::ReadGroup()
{
    if (m_bEnd) return false;
    // The clock is read once every few thousand groups.
    if (m_progress && ++m_groups % 4096 == 0 && m_progress->Step(uint64_t(std::max(std::ftell(m_file), 0L)), m_size)) {
        m_bEnd = true;
        return false;
    }
    const int32_t previous = m_code;
    if (!ReadLine()) {
        m_bEnd = true;
        return false;
    }
    int32_t code = 0;
    if (!ParseInt(m_line.c_str(), code)) {
        // A text broken over lines: the second line belongs to the text.
        if (previous != 1) ThrowFormat();
        if (m_nLineCount % 2 != 0) ++m_nLineCount;
        m_code = 1;
        return true;
    }
    m_code = code;
    if (!ReadLine()) {
        m_bEnd = true;
        return false;
    }
    if (m_code == 0 && m_line == "EOF") {
        m_bEnd = true;
        return false;
    }
    return true;
}

// 32-bit strtol: out-of-range values stick at the limits.
bool DxfReader::ParseInt(const char* text, int32_t& value) const
{
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    // Past 2^31 the value only sticks at its limit.
    constexpr uint64_t kBeyond = uint64_t{1} << 32;
    uint64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v < kBeyond) v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (p == digits || !EndsWell(p)) return false;
    if (negative)
        value = v >= uint64_t{1} << 31 ? std::numeric_limits<int32_t>::min() : -static_cast<int32_t>(v);
    else
        value = v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                               : static_cast<int32_t>(v);
    return true;
}

int32_t DxfReader::GetInt()
{
    int32_t v = 0;
    if (!ParseInt(m_line.c_str(), v)) ThrowFormat();
    return v;
}

namespace {

// 32-bit strtoul: a minus sign negates modulo 2^32, out of range gives the maximum.
bool ParseUnsigned(const char* text, int base, uint32_t& value)
{
    const char* p = text;
    while (IsBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
    uint64_t v = 0;
    bool overflow = false;
    const char* digits = p;
    for (;; ++p) {
        const int d = HexDigit(*p);
        if (d < 0 || d >= base) break;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > 0xFFFFFFFFull) {
            overflow = true;
            v = 0xFFFFFFFFull;
        }
    }
    if (p == digits || !EndsWell(p)) return false;
    if (overflow)
        value = 0xFFFFFFFFu;
    else
        value = negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
    return true;
}

} // namespace

namespace {

// Plain decimals of up to 15 digits, the bulk of every file: the digits are an
// exact integer and 10^k an exact power, so one division rounds as the full
// parser does. Anything else is left to it.
bool ParseShortDecimal(const char* p, const char* last, double& value)
{
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    uint64_t m = 0;
    int digits = 0, fraction = 0;
    for (; p < last && *p >= '0' && *p <= '9'; ++p, ++digits) m = m * 10 + static_cast<uint64_t>(*p - '0');
    if (p < last && *p == '.')
        for (++p; p < last && *p >= '0' && *p <= '9'; ++p, ++digits, ++fraction)
            m = m * 10 + static_cast<uint64_t>(*p - '0');
    if (digits == 0 || digits > 15 || (p < last && !IsBlank(*p))) return false;
    const double v = static_cast<double>(m) / kPow10[fraction];
    value = negative ? -v : v;
    return true;
}

} // namespace

uint32_t DxfReader::GetUInt()
{
    uint32_t v = 0;
    if (!ParseUnsigned(m_line.c_str(), 10, v)) ThrowFormat();
    return v;
}

uint32_t DxfReader::GetHex()
{
    uint32_t v = 0;
    if (!ParseUnsigned(m_line.c_str(), 16, v)) ThrowFormat();
    return v;
}

double DxfReader::GetDouble()
{
    const char* text = m_line.c_str();
    const char* last = text + m_line.size();
    const char* p = text;
    if (*p == '+' && p + 1 < last && *(p + 1) != '-' && *(p + 1) != '+') ++p;
    double v = 0.0;
    if (ParseShortDecimal(p, last, v)) return v;
    const auto result = std::from_chars(p, last, v);
    const char* end = result.ptr;
    if (result.ec == std::errc::result_out_of_range) {
        // Outside the double range: strtod's answer, still in the C locale.
        char* e = nullptr;
        v = std::strtod(p, &e);
        end = e;
    } else if (result.ec != std::errc()) {
        ThrowFormat();
    }
    if (!EndsWell(end) && !(std::strcmp(end, ".0") == 0 && m_line.View().find('e') != std::string_view::npos))
        ThrowFormat();
    // "nan", "inf" and numbers beyond the double range would enter the drawing
    // as geometry that neither draws, picks nor writes back.
    if (!std::isfinite(v)) ThrowFormat();
    return v;
}

bool DxfReader::FitsFloat(double v)
{
    return std::fabs(v) <= std::numeric_limits<float>::max();
}

bool DxfReader::PlacesWithinFloats(const BlockRef& ref, Block& target)
{
    const Tensa::AxisAlignedBox3f& box = target.GetBounds();
    if (box.IsEmpty()) return true;
    // In double: the reference's own bounds would overflow converting back.
    Tensa::AxisAlignedBox3<double> in;
    in.minimum = Tensa::Vector3d(box.minimum.x, box.minimum.y, box.minimum.z);
    in.maximum = Tensa::Vector3d(box.maximum.x, box.maximum.y, box.maximum.z);
    const BlockRef::Cells cells = ref.GetCells();
    for (int32_t i = 0; i < cells.columns; ++i) {
        for (int32_t j = 0; j < cells.rows; ++j) {
            const Tensa::AffineTransformation3d cell(cells.linear, ref.CellTranslation(cells, i, j));
            Tensa::AxisAlignedBox3<double> out;
            cell.Transform(in, out);
            if (!FitsFloat(out.minimum) || !FitsFloat(out.maximum)) return false;
        }
    }
    return true;
}

float DxfReader::GetFloat()
{
    constexpr double kMax = 3.4028234663852886e38;
    const double v = GetDouble();
    if (v < -kMax) return -std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

void DxfReader::DecodeText(std::string_view s, std::wstring& text) const
{
    text.clear();
    const size_t len = s.size();
    bool escaped = false;
    size_t runStart = 0;
    for (size_t i = 0; i + 6 < len; ++i) {
        if (s[i] != '\\' || s[i + 1] != 'U' || s[i + 2] != '+') continue;
        if (!escaped) text.clear();
        escaped = true;
        if (i > runStart)
            text += fw::DecodeCodePage(std::string_view(s).substr(runStart, i - runStart), TextCodePage());
        uint32_t cp = 0;
        for (size_t k = i + 3; k <= i + 6 && HexDigit(s[k]) >= 0; ++k)
            cp = cp * 16 + static_cast<uint32_t>(HexDigit(s[k]));
        // Two escaped halves of a surrogate pair make one character.
        if (cp >= 0xDC00 && cp <= 0xDFFF && !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
            text.back() =
                static_cast<wchar_t>(0x10000 + ((static_cast<uint32_t>(text.back()) - 0xD800) << 10) + (cp - 0xDC00));
        else
            text.push_back(static_cast<wchar_t>(cp));
        i += 6;
        runStart = i + 1;
    }
    if (!escaped) {
        text = fw::DecodeCodePage(s, TextCodePage());
        return;
    }
    if (runStart < len) text += fw::DecodeCodePage(std::string_view(s).substr(runStart), TextCodePage());
    // A half of a pair left alone is no character.
    for (wchar_t& c : text)
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
}

unsigned DxfReader::TextCodePage() const
{
    return m_bUtf8 ? fw::kCodePageUtf8 : static_cast<unsigned>(m_nCodePage);
}

std::wstring DxfReader::GetAnsiText() const
{
    return fw::DecodeCodePage(m_line, m_bUtf8 ? fw::kCodePageUtf8 : fw::GetAnsiCodePage());
}

void DxfReader::ThrowFormat() const
{
    std::wstring text;
    if (!LoadLanguageString(kStrMalformedNumber, text) || text.empty()) text = L"Malformed number in line %1.";
    const size_t at = text.find(L"%1");
    if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(m_nLineCount));
    throw DxfFormatException(text);
}

// --- Read ---

void DxfReader::Read(const wchar_t* path, CDxfDraw* drawing, unsigned long flags)
{
    if (!drawing || !path) return;
    m_pDrawing = drawing;
    m_nFlags = static_cast<uint32_t>(flags);

    Block* main = static_cast<Block*>(m_blocks->GetItem(0));
    while (m_blocks->GetNumItems() > 1) m_blocks->RemoveItem(m_blocks->GetNumItems() - 1);
    main->RemoveAllEntities();
    m_layers->RemoveAllItems(0);
    m_layers->InsertItem(0, drawing->GetDefaultLayer());
    m_linetypes->RemoveAllItems(0);
    m_linetypes->InsertItem(0, drawing->GetByLayerLinetype());
    m_linetypes->InsertItem(1, drawing->GetByBlockLinetype());
    m_linetypes->InsertItem(2, drawing->GetDefaultLinetype());
    m_knownLayers.found.clear();
    m_knownLinetypes.found.clear();
    m_currentBlock.reset();
    m_referenced.clear();
    m_nCopies = 0;
    m_dropped = {};

    const std::wstring widePath(path);
    m_file = std::fopen(fw::ToUtf8(widePath).c_str(), "rb");
    if (!m_file) return;
    m_buffer.resize(kReadBuffer);
    m_bufPos = m_bufEnd = 0;
    m_bEof = m_bEnd = false;

    const int invert = g_LibSettings.GetProfileInt(L"DXFIMPORT", L"INVERTNVECTORS", 0);
    g_LibSettings.m_bInvertNVectors = invert;
    g_LibSettings.WriteProfileInt(L"DXFIMPORT", L"INVERTNVECTORS", invert);

    m_nGroupCounter = drawing->GetNextGroupNr();
    m_nLineCount = 0;
    m_nCodePage = 1252;
    m_bUtf8 = false;
    m_nPaperSpace = 0;
    m_nSection = 0;
    m_nTable = 0;
    m_code = 0;
    m_line.Clear();

    std::fseek(m_file, 0, SEEK_END);
    m_size = uint64_t(std::max(std::ftell(m_file), 0L));
    std::rewind(m_file);
    fw::ProgressReport progress(DxfGetFNameExt(widePath));
    m_progress = &progress;
    m_groups = 0;
    while (ReadGroup()) ProcessGroup();
    m_progress = nullptr;
    std::fclose(m_file);
    m_file = nullptr;
    m_currentBlock.reset();
    // Cancelled: what was read stays in the reader's tables, the drawing as
    // it was, and nothing is reported as left out.
    if (progress.Cancelled()) {
        m_dropped = {};
        return;
    }

    ResolveAll();

    CDxfDraw::AppendMode mode = CDxfDraw::AppendMerge;
    if (m_nFlags & (AsBlock | AsBlockRef)) {
        main->SetName(DxfGetFName(widePath));
        main->SetFileName(widePath);
        mode = (m_nFlags & AsBlockRef) ? CDxfDraw::AppendAsBlockRef : CDxfDraw::AppendAsBlocks;
    }
    drawing->AppendDrawing(m_blocks.get(), m_layers.get(), m_linetypes.get(), mode, kDrawingVersion);
}

// --- Sections ---

void DxfReader::ProcessGroup()
{
    switch (m_nSection) {
    case 0:
        if (IsGroup(0, "SECTION")) m_nSection = 1;
        return;
    case 1:
        if (m_code == 2) {
            if (m_line == "HEADER")
                m_nSection = 2;
            else if (m_line == "TABLES")
                m_nSection = 3;
            else if (m_line == "BLOCKS")
                m_nSection = 4;
            else if (m_line == "ENTITIES")
                m_nSection = 5;
            else
                m_nSection = 6;
            return;
        }
        break;
    case 2:
        while (!m_bEnd && m_code == 9) {
            if (m_line == "$DWGCODEPAGE")
                ReadCodePage();
            else if (m_line == "$ACADVER")
                ReadVersion();
            else
                break;
        }
        break;
    case 3:
        switch (m_nTable) {
        case 0:
            if (IsGroup(0, "TABLE")) m_nTable = 1;
            break;
        case 1:
            if (m_code == 2) {
                if (m_line == "LAYER")
                    m_nTable = 2;
                else if (m_line == "LTYPE")
                    m_nTable = 3;
                else if (m_line == "BLOCK_RECORD")
                    m_nTable = 4;
                else
                    m_nTable = 5;
                return;
            }
            break;
        case 2:
            while (!m_bEnd && IsGroup(0, "LAYER")) ParseLayer();
            break;
        case 3:
            while (!m_bEnd && IsGroup(0, "LTYPE")) ParseLtype();
            break;
        case 4:
            while (!m_bEnd && IsGroup(0, "BLOCK_RECORD")) ParseBlockRecord();
            break;
        default: break;
        }
        if (m_bEnd) return;
        if (IsGroup(0, "ENDTAB")) m_nTable = 0;
        break;
    default:
        if (m_code == 0) {
            ObjectLoop();
            return;
        }
        break;
    }
    if (!m_bEnd && IsGroup(0, "ENDSEC")) m_nSection = 0;
}

void DxfReader::ObjectLoop()
{
    while (!m_bEnd && m_code == 0) {
        const LineText& v = m_line;
        if (v == "ENDSEC") {
            m_nSection = 0;
            return;
        }
        if (v == "BLOCK") {
            ParseBlock();
            if (m_bEnd || m_code != 0) return;
        }
        if (v == "ENDBLK") {
            CloseBlock();
            return;
        }
        if (v == "LINE")
            ParseLine();
        else if (v == "POLYLINE")
            ParsePolyline();
        else if (v == "LWPOLYLINE")
            ParseLwPolyline();
        else if (v == "ARC")
            ParseArc();
        else if (v == "CIRCLE")
            ParseCircle();
        else if (v == "ELLIPSE")
            ParseEllipse();
        else if (v == "POINT")
            ParsePoint();
        else if (v == "TRACE")
            ParseTrace();
        else if (v == "SOLID")
            ParseSolid();
        else if (v == "3DFACE")
            Parse3dFace();
        else if (v == "SPLINE")
            ParseSpline();
        else if (v == "INSERT")
            ParseInsert();
        else if (v == "TEXT")
            ParseText();
        else if (v == "MTEXT")
            ParseMText();
        else if (v == "ATTRIB")
            SkipDropped(m_dropped.attributes);
        else if (v == "DIMENSION")
            SkipDropped(m_dropped.dimensions);
        else if (v == "HATCH")
            SkipDropped(m_dropped.hatches);
        else
            SkipEntity();
    }
}

void DxfReader::ReadCodePage()
{
    while (ReadGroup()) {
        std::string upper(m_line.View());
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (m_code != 3) return;
        const CodePageName* found = nullptr;
        for (const CodePageName& entry : kCodePages)
            if (upper == entry.name) found = &entry;
        if (!found) return;
        m_nCodePage = found->codePage;
    }
}

// The release: AC1021 (2007) and later keep their texts in UTF-8.
void DxfReader::ReadVersion()
{
    if (!ReadGroup() || m_code != 1) return;
    const std::string_view v = m_line.View();
    int32_t number = 0;
    m_bUtf8 = v.size() > 2 && v.substr(0, 2) == "AC" && ParseInt(v.data() + 2, number) && number >= 1021;
    ReadGroup();
}

void DxfReader::SkipEntity()
{
    while (ReadGroup())
        if (m_code == 0) return;
}

// Counts an object that is left out once it has been read whole; one that
// belongs to paper space would be left out in any case and is not counted.
void DxfReader::SkipDropped(uint32_t& count)
{
    bool paperSpace = false;
    while (ReadGroup()) {
        int32_t value = 0;
        if (m_code == 67 && ParseInt(m_line.c_str(), value) && value == 1) paperSpace = true;
        if (m_code != 0) continue;
        if (!paperSpace && count < std::numeric_limits<uint32_t>::max()) ++count;
        return;
    }
}

void DxfReader::ReportDropped() const
{
    struct Kind {
        unsigned id;
        const wchar_t* fallback;
        uint32_t count;
    };
    const Kind kinds[] = {
        {kStrDroppedAttributes, L"%1 block attribute(s) (ATTRIB)", m_dropped.attributes},
        {kStrDroppedDimensions, L"%1 dimension(s) (DIMENSION)", m_dropped.dimensions},
        {kStrDroppedHatches, L"%1 hatch(es) (HATCH)", m_dropped.hatches},
        {kStrDroppedOutOfRange, L"%1 object(s) whose size or place lies beyond the numbers of a drawing",
         m_dropped.outOfRange},
    };
    std::wstring text;
    for (const Kind& kind : kinds) {
        if (kind.count == 0) continue;
        if (text.empty() && (!LoadLanguageString(kStrDroppedHead, text) || text.empty()))
            text = L"The program does not draw these objects of the DXF file; they were left out:";
        std::wstring line;
        if (!LoadLanguageString(kind.id, line) || line.empty()) line = kind.fallback;
        const size_t at = line.find(L"%1");
        if (at != std::wstring::npos) line.replace(at, 2, std::to_wstring(kind.count));
        text += L"\n" + line;
    }
    if (!text.empty()) fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONINFORMATION);
}

// --- Tables ---

void DxfReader::ParseLayer()
{
    m_text.clear();
    m_text2.clear();
    int32_t color = 0;
    uint16_t flags = 0;
    while (ReadGroup()) {
        switch (m_code) {
        case 0: {
            if (m_text.empty() || m_layers->FindItemAll(m_text, CDxfDraw::kLayerHead) >= 0) return;
            util::ref_ptr<Layer> layer(new Layer(m_text));
            if (color < 0) {
                layer->SetOff(true);
                color = color == std::numeric_limits<int32_t>::min() ? 0 : -color;
            }
            if (color < 1 || color > 255) color = 7;
            layer->SetColor(GetColormod(color));
            layer->SetLinetype(FindLinetype(m_text2, 2));
            layer->SetFlags(flags);
            m_layers->AddItem(layer.get(), CDxfDraw::kLayerHead);
            m_knownLayers.found.clear();
            return;
        }
        case 2: GetText(m_text); break;
        case 6: GetText(m_text2); break;
        case 62: color = GetInt(); break;
        case 70: flags = static_cast<uint16_t>(GetUInt()); break;
        default: break;
        }
    }
}

void DxfReader::ParseLtype()
{
    m_text.clear();
    m_text2.clear();
    m_doubles.Clear();
    while (ReadGroup()) {
        switch (m_code) {
        case 0: {
            if (m_text.empty() || m_linetypes->FindItemAll(m_text, CDxfDraw::kLinetypeHead) >= 0) return;
            util::ref_ptr<Linetype> linetype(new Linetype(m_text));
            linetype->SetDescription(m_text2);
            linetype->SetPattern(m_doubles);
            m_linetypes->AddItem(linetype.get(), CDxfDraw::kLinetypeHead);
            m_knownLinetypes.found.clear();
            return;
        }
        case 2: m_text = GetAnsiText(); break;
        case 3: m_text2 = GetAnsiText(); break;
        case 49: m_doubles.PushBack(GetDouble()); break;
        // The count is checked as a number; the list grows with the dashes read.
        case 73: GetInt(); break;
        default: break;
        }
    }
}

void DxfReader::ParseBlockRecord()
{
    m_text.clear();
    uint32_t handle = 0;
    while (ReadGroup()) {
        switch (m_code) {
        case 0:
            if (handle != 0 && m_nPaperSpace == 0 && m_text == L"*PAPER_SPACE") m_nPaperSpace = handle;
            return;
        case 2: m_text = GetAnsiText(); break;
        case 5: handle = GetHex(); break;
        case 70: GetUInt(); break;
        default: break;
        }
    }
}

// --- Blocks ---

void DxfReader::ParseBlock()
{
    m_text.clear();
    uint16_t flags = 0;
    Tensa::Vector3d base(0, 0, 0);
    while (ReadGroup()) {
        switch (m_code) {
        case 0: {
            m_currentBlock = util::ref_ptr<Block>(new Block(m_text));
            m_currentBlock->SetFlags(flags);
            m_currentBlock->SetOrigin(base);
            return;
        }
        case 2: m_text = GetAnsiText(); break;
        case 10: base.x = GetDouble(); break;
        case 20: base.y = GetDouble(); break;
        case 30: base.z = GetDouble(); break;
        case 67:
            if (GetInt() == 1) {
                SkipEntity();
                return;
            }
            break;
        case 70: flags = static_cast<uint16_t>(GetUInt()); break;
        case 330:
            if (GetHex() == m_nPaperSpace && m_nPaperSpace != 0) {
                SkipEntity();
                return;
            }
            break;
        default: break;
        }
    }
}

void DxfReader::CloseBlock()
{
    if (!m_currentBlock) return;
    if (!m_currentBlock->IsEmpty() && m_blocks->FindItemAll(m_currentBlock->GetName(), CDxfDraw::kBlockHead) < 0)
        m_blocks->AddItem(m_currentBlock.get(), CDxfDraw::kBlockHead);
    m_currentBlock.reset();
}

void DxfReader::StoreEntity(Entity* entity)
{
    Block* target = m_currentBlock ? m_currentBlock.get() : static_cast<Block*>(m_blocks->GetItem(0));
    target->AddEntity(entity);
}

Layer* DxfReader::FindLayer(const std::wstring& name)
{
    if (name.empty()) return static_cast<Layer*>(m_layers->GetItem(0));
    const int at = m_layers->FindItemAll(name, CDxfDraw::kLayerHead);
    if (at >= 0) return static_cast<Layer*>(m_layers->GetItem(static_cast<size_t>(at)));
    // Files from scripts and converters often leave the LAYER table out: a
    // layer named only by an entity is made as other programs make it.
    util::ref_ptr<Layer> layer(new Layer(name));
    layer->SetColor(GetColormod(7));
    layer->SetLinetype(FindLinetype(std::wstring(), 2));
    m_layers->AddItem(layer.get(), CDxfDraw::kLayerHead);
    return layer.get();
}

Symbol* DxfReader::LookUpEntityName(const std::string& raw, NameLookup& known, bool layer)
{
    constexpr size_t kMaxKnownNames = 512;
    const auto codePage = static_cast<int32_t>(TextCodePage());
    if (known.codePage != codePage) {
        known.found.clear();
        known.codePage = codePage;
    }
    if (const auto it = known.found.find(std::string_view(raw)); it != known.found.end()) return it->second;
    DecodeText(raw, m_name);
    Symbol* found = layer ? static_cast<Symbol*>(FindLayer(m_name)) : FindLinetype(m_name, 0);
    if (known.found.size() >= kMaxKnownNames) known.found.clear();
    known.found.emplace(raw, found);
    return found;
}

Linetype* DxfReader::FindLinetype(const std::wstring& name, size_t def) const
{
    const int at = name.empty() ? -1 : m_linetypes->FindItemAll(name, CDxfDraw::kLinetypeHead);
    return static_cast<Linetype*>(m_linetypes->GetItem(at >= 0 ? static_cast<size_t>(at) : def));
}

// --- Binding block references ---

// Nesting has no depth limit, so the blocks under resolution are kept on a
// stack of our own rather than on the call stack.
void DxfReader::ResolveInserts(Block* root)
{
    struct Frame {
        Block* block;
        size_t j;
        size_t n;
    };
    std::vector<Frame> stack;
    std::unordered_set<const Block*> open;
    stack.push_back({root, 0, root->GetNumEntities()});
    open.insert(root);
    while (!stack.empty()) {
        const size_t top = stack.size() - 1;
        Block* block = stack[top].block;
        if (stack[top].j >= stack[top].n) {
            open.erase(block);
            stack.pop_back();
            continue;
        }
        const size_t j = stack[top].j;
        auto* ref = dynamic_cast<BlockRef*>(block->GetEntity(j));
        if (!ref) {
            ++stack[top].j;
            continue;
        }
        const int at = m_blocks->FindItem(ref->GetPendingBlockName(), CDxfDraw::kBlockHead);
        if (at < 0) {
            block->RemoveEntity(j);
            --stack[top].n;
            continue;
        }
        Block* target = static_cast<Block*>(m_blocks->GetItem(static_cast<size_t>(at)));
        if (open.count(target) == 0 && m_referenced.insert(target).second) {
            stack.push_back({target, 0, target->GetNumEntities()});
            open.insert(target);
            continue; // this reference is looked at again once the block is resolved
        }
        if (open.count(target) != 0) {
            // A reference that closes a circle would draw or copy a block into
            // itself without end, and would keep the blocks alive through each
            // other; it is left out.
            block->RemoveEntity(j);
            --stack[top].n;
            continue;
        }
        if (ref->GetBlock() != target) {
            ref->SetBlock(target);
            // A transform that carries the block beyond the float range would
            // place it, and every copy exploded from it, nowhere.
            if (!PlacesWithinFloats(*ref, *target)) {
                ref->SetBlock(nullptr);
                block->RemoveEntity(j);
                --stack[top].n;
                ++m_dropped.outOfRange;
                continue;
            }
            ref->LinkToBlock();
        }
        if (m_nFlags & ExplodeInserts) {
            m_nCopies += target->GetNumEntities();
            if (m_nCopies > kMaxExplodedCopies) ThrowFormat();
            ref->Explode(block, m_nGroupCounter);
            ++m_nGroupCounter;
            block->RemoveEntity(j);
            --stack[top].n;
            continue;
        }
        ++stack[top].j;
    }
}

void DxfReader::ResolveAll()
{
    ResolveInserts(static_cast<Block*>(m_blocks->GetItem(0)));
    for (size_t i = 1; i < m_blocks->GetNumItems();) {
        Block* block = static_cast<Block*>(m_blocks->GetItem(i));
        if (m_referenced.count(block)) {
            if (m_nFlags & ExplodeInserts)
                m_blocks->RemoveItem(i);
            else
                ++i;
        } else if (m_nFlags & KeepUnusedBlocks) {
            ResolveInserts(block);
            ++i;
        } else {
            m_blocks->RemoveItem(i);
        }
    }
}

} // namespace Zeichna
