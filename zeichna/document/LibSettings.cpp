/*
 * Moves the drawing library's settings between one global object and a text profile. Reads and
 * writes pass through GetProfileString and WriteProfileString, which pick the host's profile or
 * the library's own INI file by one static flag, so that flag has to be set before Init. Init
 * fills the colour table, the units and a few import and line values. LoadDefaults comes after it,
 * since the linear print format it builds contains the unit name. The unit getters and text
 * replacements follow the unit members, and the scratch methods share one growing buffer.
 */
#include "zeichna/document/LibSettings.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/OwnStrings.h"

#include "kzvlib/CLocaleText.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <cstring>
#include <new>

namespace Zeichna {

CLibSettings g_LibSettings;

namespace {

bool g_hostApplication = false;
HelpHandler g_helpHandler;

// The private profile API read into 256 characters.
constexpr size_t kPrivateProfileChars = 255;
constexpr size_t kStringChars = 255;

// The library's own INI file, read afresh whenever it changed on disk, as the
// private-profile calls it stands for did; the settings folder can move too
// (tests point it elsewhere). Every write replaces the file, so a new inode
// shows a change that a coarse time stamp would miss.
fw::Profile& OwnProfile()
{
    // A changed path builds a new Profile and destroys the old one, so callers use the returned
    // reference at once and keep none.
    static std::unique_ptr<fw::Profile> profile;
    static struct stat seen {};
    const auto file = fw::ConfigDir() / "zeichna32.ini";
    struct stat now {};
    // A missing file counts as all zeros: while it stays missing nothing is reloaded, and once it
    // appears its inode differs and the reload follows.
    if (::stat(file.c_str(), &now) != 0) now = {};
    if (!profile || profile->File() != file) {
        profile = std::make_unique<fw::Profile>(file);
    } else if (now.st_ino != seen.st_ino || now.st_size != seen.st_size || now.st_mtim.tv_sec != seen.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != seen.st_mtim.tv_nsec) {
        profile->Reload();
    }
    // The stamp was taken before the reload, so a change that slips in between still shows as a
    // difference on the next call.
    seen = now;
    return *profile;
}

using KZVLib::CLocale;

bool IsBlank(wchar_t c)
{
    // Tab to carriage return are the codes 9 to 13, which together with the blank make up the
    // white space of the C locale.
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// Text to integer as the run time does it: white space, a sign, digits; no
// number gives 0; the result is held to 32 bits.
template <class Char>
int32_t TextToInt(std::basic_string_view<Char> s, size_t* end = nullptr)
{
    size_t i = 0;
    while (i < s.size() && IsBlank(wchar_t(s[i]))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == Char('-') || s[i] == Char('+'))) neg = s[i++] == Char('-');
    int64_t n = 0;
    const size_t digits = i;
    // Holding n at 2147483648 after each digit keeps it far from 64-bit overflow and leaves room
    // for the negative limit: "-2147483648" survives, while "99999999999" ends as 2147483647.
    for (; i < s.size() && s[i] >= Char('0') && s[i] <= Char('9'); ++i)
        n = std::min<int64_t>(n * 10 + (s[i] - Char('0')), int64_t(INT32_MAX) + 1);
    // An end of 0 tells the caller that no digit was found, even if blanks or a sign were passed;
    // GetColor stops on it.
    if (end) *end = i > digits ? i : 0;
    if (neg) n = -n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// Text to real in the C locale; text that is no finite number gives 0.
double TextToReal(std::wstring_view s)
{
    // wcstod needs a terminated string, which a view need not be. A decimal comma ends the number,
    // so "0,25" gives 0, and an overflow such as "1e999" turns infinite and gives 0 too.
    const std::wstring text(s);
    const double v = wcstod_l(text.c_str(), nullptr, CLocale());
    return std::isfinite(v) ? v : 0.0;
}

// The settings hold floats: a real beyond their range would not convert.
float TextToFloat(std::wstring_view s)
{
    const double v = TextToReal(s);
    // A finite value that is too large, such as 1e300, becomes the largest float.
    const double limit = std::numeric_limits<float>::max();
    return static_cast<float>(v > limit ? limit : v < -limit ? -limit : v);
}

// "%f" in the C locale.
std::wstring FormatFixed(double v)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters, so the buffer holds any finite value. 0.25 becomes "0.250000".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return std::wstring(buf, r.ptr);
}

// 3 gives "%.3f"; -2 is held to "%.0f" and 40 to "%.15f".
std::wstring PrecisionFormat(int precision)
{
    // A precision from the profile goes into a printf format: keep it sane.
    return L"%." + std::to_wstring(std::clamp(precision, 0, 15)) + L"f";
}

struct UnitTexts {
    const wchar_t* metric;
    const wchar_t* imperial;
};

UnitTexts UnitTextsOf(int type, bool bracketed)
{
    // The type is the index into both tables, so their rows must stay in the same order.
    static const UnitTexts plain[] = {{L"m", L"ft"}, {L"cm", L"in"}, {L"cm", L"ft"}, {L"mm", L"in"}, {L"kg", L"lb"}};
    static const UnitTexts brackets[] = {
        {L"[m]", L"[ft]"}, {L"[cm]", L"[in]"}, {L"[cm]", L"[ft]"}, {L"[mm]", L"[in]"}, {L"[kg]", L"[lb]"}};
    // An unknown type pairs the metre with itself, which makes the replacement leave the text as
    // it was.
    if (type < 0 || type > 4) return bracketed ? UnitTexts{L"[m]", L"[m]"} : UnitTexts{L"m", L"m"};
    return bracketed ? brackets[type] : plain[type];
}

// Writes the imperial text over each metric one, from the start each time, at
// most ten times; what runs past the end is appended.
void ReplaceUnitTexts(std::wstring& text, int unitSystem, int type, bool bracketed)
{
    if (unitSystem == 0) return;
    const UnitTexts u = UnitTextsOf(type, bracketed);
    const std::wstring_view imperial(u.imperial);
    // With the metre paired with itself the search would find the same place for ever; the count
    // ends it.
    for (int i = 0; i < 10; ++i) {
        const size_t pos = text.find(u.metric);
        if (pos == std::wstring::npos) break;
        // The imperial text overwrites and does not insert: "[m] 5" becomes "[ft]5", the blank
        // going to the longer unit. A unit therefore needs a spare character behind it, or the end
        // of the text.
        if (pos + imperial.size() > text.size()) text.resize(pos + imperial.size());
        std::copy(imperial.begin(), imperial.end(), text.begin() + pos);
    }
}

void ReplaceInBuffer(wchar_t* buffer, size_t capacity, int unitSystem, int type, bool bracketed)
{
    // A capacity of 0 would wrap round to a huge length in the subtractions below.
    if (!buffer || capacity == 0) return;
    std::wstring text(buffer, wcsnlen(buffer, capacity - 1));
    ReplaceUnitTexts(text, unitSystem, type, bracketed);
    // With a capacity of 8, "abc [m]" grows to "abc [ft]" and is cut to "abc [ft", leaving room
    // for the terminator.
    text.resize(std::min(text.size(), capacity - 1));
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = L'\0';
}

void ReplaceInString(std::wstring* text, int unitSystem, int type, bool bracketed)
{
    if (!text) return;
    // This cut comes before the unit system is looked at, so a longer text is shortened in the
    // metric system too. The second cut takes off what the replacement added.
    if (text->size() > kStringChars) text->resize(kStringChars);
    ReplaceUnitTexts(*text, unitSystem, type, bracketed);
    if (text->size() > kStringChars) text->resize(kStringChars);
}

uint8_t PercentToByte(int32_t percent)
{
    // The product is rounded to single precision first, then half is added in
    // double: 50 gives 128, which all-double arithmetic would make 127.
    const float scaled = static_cast<float>(percent) * 2.55f;
    const double v = std::floor(static_cast<double>(scaled) + 0.5);
    // Going through 64 bits keeps the conversion defined for values outside a byte, of which the
    // low byte remains: 100 gives 255, but 101 gives 258 and so 2.
    return static_cast<uint8_t>(static_cast<int64_t>(v) & 0xFF);
}

} // namespace

COLORREF ParsePercentColor(std::string_view text)
{
    uint8_t bytes[3] = {};
    size_t pos = 0;
    // Blanks part the numbers, and whatever follows a number up to the next blank is skipped. A
    // missing number counts as 0, so "100 50" gives red 255, green 128 and blue 0.
    for (auto& b : bytes) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        b = PercentToByte(TextToInt(text.substr(pos)));
        while (pos < text.size() && text[pos] != ' ') ++pos;
    }
    return COLORREF(bytes[0]) | COLORREF(bytes[1]) << 8 | COLORREF(bytes[2]) << 16;
}

void SetHelpHandler(HelpHandler handler)
{
    g_helpHandler = std::move(handler);
}

// The object is a global, so this runs during static initialisation, and reading the profile is
// left to Init. The address of a function in this library leads dladdr to the library's load
// address; if the lookup fails, the pointer stays null.
CLibSettings::CLibSettings()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ParsePercentColor), &info) != 0) m_hInstance = info.dli_fbase;
}

CLibSettings::~CLibSettings() = default;

void CLibSettings::SetHostApplication(bool running)
{
    // The flag directs later reads and writes to the other profile; members that are already
    // loaded keep their values.
    g_hostApplication = running;
}

bool CLibSettings::HasHostApplication()
{
    return g_hostApplication;
}

std::wstring CLibSettings::GetProfileString(std::wstring_view section, std::wstring_view key,
                                            std::wstring_view def) const
{
    if (g_hostApplication) return fw::AppProfile().GetString(section, key, def);
    std::wstring value = OwnProfile().GetString(section, key, def);
    // The cut applies to the library's own file; a text from the host's profile comes back whole.
    if (value.size() > kPrivateProfileChars) value.resize(kPrivateProfileChars);
    return value;
}

bool CLibSettings::WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view text)
{
    fw::Profile& profile = g_hostApplication ? fw::AppProfile() : OwnProfile();
    return profile.WriteString(section, key, text);
}

int CLibSettings::GetProfileInt(std::wstring_view section, std::wstring_view key, int def) const
{
    // The default travels as text through the same parser. A stored text that holds no number,
    // such as "abc", gives 0 and not the default.
    return TextToInt(std::wstring_view(GetProfileString(section, key, std::to_wstring(def))));
}

bool CLibSettings::WriteProfileInt(std::wstring_view section, std::wstring_view key, int value)
{
    return WriteProfileString(section, key, std::to_wstring(value));
}

double CLibSettings::GetLengthFactor() const
{
    // 1 / 0.3048, from metres to feet: 10 m become 32.8 ft.
    return m_nUnitSystem == 1 ? 3.280839895013123 : 1.0;
}

double CLibSettings::GetCmToInFactor() const
{
    // 1 / 2.54, from centimetres to inches.
    return m_nUnitSystem == 1 ? 0.39370078740157477 : 1.0;
}

double CLibSettings::GetAccelFactor() const
{
    // 1 / 9.81, so 9.81 m/s² reads as 1 g.
    return m_nUnitSystem == 1 ? 0.1019367991845056 : 1.0;
}

double CLibSettings::GetVelocityFactor() const
{
    // The mph and ft/s factors are the stored ones, not the exact conversions.
    switch (m_nVelocityUnit) {
    case 1: return 2.236997452308457;
    case 2: return 1.0;
    // This is 1 / 0.304: 10 m/s give 32.89, where the exact conversion gives 32.81.
    case 3: return 3.2894736842105265;
    default: return Tensa::kMsToKmh;
    }
}

const wchar_t* CLibSettings::GetLengthUnitName() const
{
    return m_nUnitSystem == 1 ? L"ft" : L"m";
}

const wchar_t* CLibSettings::GetAccelUnitName() const
{
    return m_nUnitSystem == 1 ? L"g" : L"m/s\u00B2";
}

const wchar_t* CLibSettings::GetVelocityUnitName() const
{
    // Any unit outside the four is shown as km/h, as its factor is km/h's.
    switch (m_nVelocityUnit) {
    case 1: return L"mph";
    case 2: return L"m/s";
    case 3: return L"fps";
    default: return L"km/h";
    }
}

void CLibSettings::GetUnitText(wchar_t* buffer, size_t capacity, int type) const
{
    ReplaceInBuffer(buffer, capacity, m_nUnitSystem, type, false);
}

void CLibSettings::GetUnitText2(wchar_t* buffer, size_t capacity, int type) const
{
    ReplaceInBuffer(buffer, capacity, m_nUnitSystem, type, true);
}

void CLibSettings::GetUnitTextString(std::wstring* text, int type) const
{
    ReplaceInString(text, m_nUnitSystem, type, false);
}

void CLibSettings::GetUnitTextString2(std::wstring* text, int type) const
{
    ReplaceInString(text, m_nUnitSystem, type, true);
}

void CLibSettings::UpdateLinearFormat()
{
    // A precision of 3 gives "%.3f m" or "%.3f ft". The unit name becomes part of the text, so a
    // change of the unit system needs this call again.
    m_strLinearFormat = PrecisionFormat(m_nLinearPrecision) + L" " + GetLengthUnitName();
}

void CLibSettings::BuildAngularFormat()
{
    m_strAngularFormat = PrecisionFormat(m_nAngularPrecision) + L" \u00B0";
}

void CLibSettings::SetLinearPrecision(int n)
{
    if (n == m_nLinearPrecision) return;
    // The number is stored as given and limited in the format text alone: 40 stays 40 here while
    // the format prints 15 decimals.
    m_nLinearPrecision = n;
    UpdateLinearFormat();
}

void CLibSettings::SetAngularPrecision(int n)
{
    if (n == m_nAngularPrecision) return;
    m_nAngularPrecision = n;
    BuildAngularFormat();
}

int CLibSettings::LoadStringId(unsigned id, std::wstring* text) const
{
    if (!text) return 0;
    std::wstring s;
    // A failed lookup yields an empty text and a length of 0, whatever the loader may have left in
    // the string.
    if (!LoadLanguageString(id, s)) s.clear();
    if (s.size() > kStringChars) s.resize(kStringChars);
    *text = s;
    return static_cast<int>(s.size());
}

std::wstring CLibSettings::GetString(unsigned id) const
{
    std::wstring s;
    LoadStringId(id, &s);
    return s;
}

std::wstring CLibSettings::GetLibraryFolder() const
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ParsePercentColor), &info) == 0 || !info.dli_fname) return {};
    std::string file = info.dli_fname;
    // The slash stays, because GetHelpFilePath appends to the folder directly. For a name without
    // a slash, npos + 1 wraps to 0 and the whole name goes, which leaves an empty folder.
    file.erase(file.rfind('/') + 1);
    return fw::FromUtf8(file);
}

std::wstring CLibSettings::GetHelpFilePath(unsigned command) const
{
    std::wstring name = L"zeichna32e.hlp";
    // Just this command looks at the loaded language file; the others get the name set above. The
    // name is lowered in its ASCII letters first, so "GER64.DLL" matches as well.
    if (command == 8) {
        std::wstring lang = LoadedLanguageFile();
        for (auto& c : lang)
            if (c >= L'A' && c <= L'Z') c = c - L'A' + L'a';
        for (const wchar_t* own : {L"ger64.dll", L"lang64.dll", L"hun64.dll", L"slo64.dll", L"cze64.dll"})
            if (lang == own) name = L"zeichna32.hlp";
    }
    return GetLibraryFolder() + L"Help/" + name;
}

void CLibSettings::ShowHelp(void* window, uintptr_t data, unsigned command) const
{
    if (g_helpHandler) g_helpHandler(window, GetHelpFilePath(command), command, data);
}

void CLibSettings::LoadColorTable()
{
    m_aColors[0] = 0;
    // Entries 1 to 255 come from the strings 500 to 754; a string that cannot be loaded gives
    // black.
    for (unsigned i = 1; i < 256; ++i) {
        std::string text;
        if (!LoadOwnString(499 + i, text)) text.clear();
        if (text.size() > 127) text.resize(127);
        m_aColors[i] = ParsePercentColor(text);
    }
}

COLORREF CLibSettings::GetColor(int type)
{
    static const struct {
        const wchar_t* key;
        const wchar_t* def;
    } kinds[] = {{L"ROADCOLOR", L"186 186 186"}, {L"MARKCOLOR", L"255 255 255"}, {L"PAVEMENTCOLOR", L"150 150 150"}};
    if (type < 1 || type > 3) return 0;
    const auto& kind = kinds[type - 1];
    const std::wstring text = GetProfileString(L"COLORS", kind.key, kind.def);
    // Writing the text back puts a missing key into the profile with its default. It happens
    // before the scan, so a text that fails below is written back unchanged.
    WriteProfileString(L"COLORS", kind.key, text);

    // "%d %d %d": each number after optional white space; the first that is
    // missing ends the scan.
    int32_t v[3];
    std::wstring_view rest(text);
    for (auto& n : v) {
        size_t end = 0;
        n = TextToInt(rest, &end);
        // One missing number rejects the whole colour: "186 186" gives 0, not a colour with blue
        // at 0. This differs from ParsePercentColor, which fills up with zeros.
        if (end == 0) return 0;
        rest.remove_prefix(end);
    }
    return COLORREF(v[0] & 0xFF) | COLORREF(v[1] & 0xFF) << 8 | COLORREF(v[2] & 0xFF) << 16;
}

int CLibSettings::GetDefaultFlag(int32_t bit) const
{
    // The bit number wraps at 32, so 33 reads bit 1 and -1 reads bit 31. SetDXFDefaultSetting
    // wraps in the same way, and the two must agree.
    return (m_nDefaultSettings >> (static_cast<uint32_t>(bit) % 32)) & 1;
}

// Hands out pieces of one block, back to back, without clearing what earlier use left in them. A
// reset starts again at the front but keeps the block. Growing moves the block, so pointers from
// earlier calls are valid just until a call that needs more room.
float* CLibSettings::Scratch(size_t n, size_t elementSize, bool reset)
{
    if (reset) m_scratch.used = 0;
    // The limit is half the address range, so neither the product nor the doubled size below can
    // overflow.
    if (n > (SIZE_MAX / 2 - m_scratch.used) / elementSize) throw std::bad_alloc();
    const size_t need = n * elementSize;
    if (m_scratch.size - m_scratch.used >= need) {
        std::byte* p = m_scratch.block.get() + m_scratch.used;
        m_scratch.used += need;
        return reinterpret_cast<float*>(p);
    }
    const size_t used = m_scratch.used;
    // At least doubles the used part: with 1200 bytes used and 120 needed the new block has 2400,
    // and the next small requests fit without copying.
    const size_t size = used + std::max(used, need);
    // The new block is allocated before the old one is touched, so a failed allocation leaves the
    // earlier pieces intact.
    auto block = std::make_unique<std::byte[]>(size);
    if (used) std::memcpy(block.get(), m_scratch.block.get(), used);
    m_scratch.block = std::move(block);
    m_scratch.size = size;
    m_scratch.used = used + need;
    return reinterpret_cast<float*>(m_scratch.block.get() + used);
}

float* CLibSettings::GetScratchPoints(size_t n, bool reset)
{
    // 12 bytes are three floats, one point with x, y and z.
    return Scratch(n, 12, reset);
}

float* CLibSettings::GetScratchPoints8(size_t n, bool reset)
{
    return Scratch(n, 8, reset);
}

float* CLibSettings::GetScratchUsed8(size_t* count) const
{
    // Counts in pairs of floats: requests for 10 and then 5 pairs leave 120 bytes, which gives 15.
    // The number fits the contents only if the pieces since the last reset came from
    // GetScratchPoints8.
    if (count) *count = m_scratch.used / 8;
    return reinterpret_cast<float*>(m_scratch.block.get());
}

int CLibSettings::Init()
{
    LoadColorTable();

    // Kept for the host only; the machine-wide INI mapping that went with it
    // has no counterpart in the profile store.
    WriteProfileInt(L"REGISTRY", L"USEREGISTRY", GetProfileInt(L"REGISTRY", L"USEREGISTRY", 1));

    m_bInvertNVectors = GetProfileInt(L"DXFIMPORT", L"INVERTNVECTORS", 0);
    // The value goes back as it was parsed, so the key exists afterwards and an unreadable text is
    // replaced by 0.
    WriteProfileInt(L"DXFIMPORT", L"INVERTNVECTORS", m_bInvertNVectors);

    m_fBoldWidth = TextToFloat(GetProfileString(L"SETTINGS", L"BOLDWIDTH", L"0.25"));
    WriteProfileString(L"SETTINGS", L"BOLDWIDTH", FormatFixed(m_fBoldWidth));

    // The units are read but not written back, and the linear format is not rebuilt here;
    // LoadDefaults does that.
    m_nUnitSystem = GetProfileInt(L"PARAMETERS", L"WUNIT", 0);
    m_nVelocityUnit = GetProfileInt(L"PARAMETERS", L"VUNIT", 0);

    m_fNVWeight = ReadNVWeight();
    return 1;
}

float CLibSettings::ReadNVWeight() const
{
    const float w = TextToFloat(GetProfileString(L"PARAMETERS", L"NVWEIGHT", L"0.5"));
    // A text that is no number arrives as 0 and so ends at 0.01, not at the default of 0.5.
    if (w > 0.01 && w < 2) return w;
    return w >= 2 ? 2.0f : 0.01f;
}

void CLibSettings::LoadDefaults()
{
    // The defaults are decimal with red in the low byte: white, blue for grips, red for selected
    // grips, orange (255, 165, 0) for the highlight and green for the snap marker.
    m_crBkColor = static_cast<COLORREF>(GetProfileInt(L"PARAMETERS", L"BKCOLOR", 16777215));
    m_crUnselectedGripColor = static_cast<COLORREF>(GetProfileInt(L"PARAMETERS", L"HANDLECOLOR", 16711680));
    m_crSelectedGripColor = static_cast<COLORREF>(GetProfileInt(L"PARAMETERS", L"SELECTEDHANDLECOLOR", 255));
    m_crHighlightColor = static_cast<COLORREF>(GetProfileInt(L"PARAMETERS", L"HIGHLIGHTCOLOR", 42495));
    m_crSnapMarkerColor = static_cast<COLORREF>(GetProfileInt(L"PARAMETERS", L"OSNAPMARKERCOLOR", 65280));
    m_nLinearPrecision = GetProfileInt(L"PARAMETERS", L"LINEARPRECISION", 3);
    // SaveDefaults uses the same spelling of this key; changing it in one place would lose the
    // saved precision.
    m_nAngularPrecision = GetProfileInt(L"PARAMETERS", L"ANGULARRECISION", 2);
    UpdateLinearFormat();
    BuildAngularFormat();
    m_fMinTriangDist = TextToFloat(GetProfileString(L"SETTINGS", L"MINTRIANGDIST", L"0.1"));
}

void CLibSettings::SaveDefaults()
{
    // Colours are written as signed numbers because GetProfileInt holds its result to the signed
    // range: a colour with the top bit set goes out negative and comes back with the same bits.
    WriteProfileInt(L"PARAMETERS", L"BKCOLOR", static_cast<int32_t>(m_crBkColor));
    WriteProfileInt(L"PARAMETERS", L"HANDLECOLOR", static_cast<int32_t>(m_crUnselectedGripColor));
    WriteProfileInt(L"PARAMETERS", L"SELECTEDHANDLECOLOR", static_cast<int32_t>(m_crSelectedGripColor));
    WriteProfileInt(L"PARAMETERS", L"HIGHLIGHTCOLOR", static_cast<int32_t>(m_crHighlightColor));
    WriteProfileInt(L"PARAMETERS", L"OSNAPMARKERCOLOR", static_cast<int32_t>(m_crSnapMarkerColor));
    WriteProfileInt(L"PARAMETERS", L"LINEARPRECISION", m_nLinearPrecision);
    WriteProfileInt(L"PARAMETERS", L"ANGULARRECISION", m_nAngularPrecision);
    WriteProfileString(L"SETTINGS", L"MINTRIANGDIST", FormatFixed(m_fMinTriangDist));
}

} // namespace Zeichna
