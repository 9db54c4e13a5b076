// Reads an accident-data recorder's text file into a vehicle: named
// sections, column names mapped to channels, and rows of numbers from which
// the velocity and distance integrals follow.
#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kStrUdsFileFailed = 1115;
// g_nMessageLevel: file errors are shown.
constexpr int32_t kShowFileErrors = 0x4;

constexpr int kLineSize = 256;
constexpr int kRowValues = 12;
constexpr double kMaxMagnitude = 1e6;
constexpr double kCloseSamples = 0.01; // s

// One file at a time: the open file, its current line and whether one was read.
std::FILE* g_pUdsFile = nullptr;
char g_szUdsLine[kLineSize];
int g_bUdsLineRead = 0;

const char* const kHeaders[] = {"[FILEID]", "[HEADER]",      "[DATADESCRIPTION]",
                                "[DATA]",   "[UDSLOCATION]", "[XYZLOCATION]"};
constexpr int kEndOfFile = 6;

// Keywords per channel in the order they are tried; channel 8 has none.
// Both spellings of the longitudinal acceleration are compared as raw bytes.
const char* const kChannelKeys[kUdsChannels][4] = {
    {"TIME", "Zeit", "Zeit_ROU", nullptr},   {"AL", "a-l\x84ngs", "a-l\x84ngs_ROU", "a-l\xE4ngs"},
    {"AQ", "a-quer", "a-quer_ROU", nullptr}, {"WI", nullptr, nullptr, nullptr},
    {"VR", "v-tacho", "|v|", nullptr},       {"BFELD1", "v-tacho_ROU", nullptr, nullptr},
    {"BFELD2", nullptr, nullptr, nullptr},   {"STATUS", "Status_ROU", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},    {"Weg_x", nullptr, nullptr, nullptr},
    {"Weg_y", nullptr, nullptr, nullptr},    {"psi_ROU", nullptr, nullptr, nullptr},
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the next piece of a line (at most 254 bytes) without its line end,
// tabs made blanks and trimmed; 0 at the end of the file.
int ReadUdsLine()
{
    if (!std::fgets(g_szUdsLine, kLineSize - 1, g_pUdsFile)) {
        g_szUdsLine[0] = '\0';
        return 0;
    }
    // A NUL inside the line ends it; nothing behind it is looked at.
    size_t n = std::strlen(g_szUdsLine);
    while (n > 0 && (g_szUdsLine[n - 1] == '\n' || g_szUdsLine[n - 1] == '\r')) --n;
    g_szUdsLine[n] = '\0';
    for (size_t i = 0; i < n; ++i)
        if (g_szUdsLine[i] == '\t') g_szUdsLine[i] = ' ';
    while (n > 0 && IsBlank(g_szUdsLine[n - 1])) --n;
    g_szUdsLine[n] = '\0';
    size_t first = 0;
    while (first < n && IsBlank(g_szUdsLine[first])) ++first;
    if (first) std::memmove(g_szUdsLine, g_szUdsLine + first, n - first + 1);
    return 1;
}

// The next section's number from the current line on; 6 at the end of the
// file or when a line shows that this is no recorder file.
int FindUdsSection()
{
    while (g_bUdsLineRead) {
        const auto c = static_cast<unsigned char>(g_szUdsLine[0]);
        if (c != 0 && ((c < 0x20 && c != '\r' && c != '\n') || c > 0x7F)) {
            MessageBeep();
            fw::ShowMessage(L"KEINE UDS-DATEI!!", fw::MB_OK | fw::MB_ICONEXCLAMATION, L"", g_hwndView);
            return kEndOfFile;
        }
        for (int i = 0; i < kEndOfFile; ++i)
            if (std::strcmp(g_szUdsLine, kHeaders[i]) == 0) return i;
        g_bUdsLineRead = ReadUdsLine();
    }
    return kEndOfFile;
}

// Reads the next line of the current section; false at its end, with the
// line that ended it left for FindUdsSection.
bool NextSectionLine()
{
    g_bUdsLineRead = ReadUdsLine();
    return g_bUdsLineRead && g_szUdsLine[0] != '[';
}

void CommasToPoints(char* s)
{
    for (; *s; ++s)
        if (*s == ',') *s = '.';
}

// A number as "%lf" reads it, in the C locale; false when there is none.
bool ReadNumber(const char*& p, double& value)
{
    while (IsBlank(*p)) ++p;
    char* end = nullptr;
    value = strtod_l(p, &end, KZVLib::CLocale());
    if (end == p) return false;
    p = end;
    return true;
}

struct FileCloser {
    ~FileCloser()
    {
        if (g_pUdsFile) std::fclose(g_pUdsFile);
        g_pUdsFile = nullptr;
    }
};

} // namespace

int CCar::GetUdsValues(const std::wstring& path)
{
    // Opened before anything is reset: a file that cannot be opened leaves
    // the vehicle's recording as it was.
    std::FILE* file = std::fopen(fw::ToUtf8(path).c_str(), "rbe");
    if (!file) {
        if (g_nMessageLevel & kShowFileErrors) ErrorBox(kStrUdsFileFailed);
        return 2;
    }
    InitUdsData();
    m_UdsSamples.Clear();
    g_pUdsFile = file;
    const FileCloser closer;
    g_bUdsLineRead = ReadUdsLine();
    for (;;) {
        switch (FindUdsSection()) {
        case 0:
        case 1:
        case 4: GetUdsLoc(); break;
        case 2: GetUdsDataDescr(); break;
        case 3: GetUdsData(); break;
        case 5: GetUdsRefLoc(); break;
        default: return 0;
        }
    }
}

void CCar::GetUdsLoc()
{
    while (NextSectionLine()) {}
}

void CCar::GetUdsDataDescr()
{
    static constexpr int kOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    while (NextSectionLine()) {
        int column = 0;
        for (char* name = std::strtok(g_szUdsLine, " "); name && column < kRowValues;
             name = std::strtok(nullptr, " "), ++column) {
            bool matched = false;
            for (const int ch : kOrder) {
                if (m_nUdsChannel[ch] >= 0) continue;
                for (const char* key : kChannelKeys[ch]) {
                    if (key && std::strcmp(name, key) == 0) {
                        m_nUdsChannel[ch] = static_cast<int16_t>(column);
                        matched = true;
                        break;
                    }
                }
                if (matched) break;
            }
        }
    }
}

void CCar::GetUdsData()
{
    double row[kRowValues] = {};
    bool first = true;
    while (NextSectionLine()) {
        // Full: the rest is passed over as lines outside a section.
        if (m_UdsSamples.Size() >= kMaxUdsSamples) return;
        if (!g_szUdsLine[0]) continue;
        CommasToPoints(g_szUdsLine);
        double read[kRowValues];
        int n = 0;
        const char* p = g_szUdsLine;
        while (n < kRowValues && ReadNumber(p, read[n])) ++n;
        // No number, or one out of range (a value that is no number counts
        // as out of range): the row is dropped and leaves no trace.
        bool usable = n > 0;
        for (int i = 0; i < n && usable; ++i) usable = std::fabs(read[i]) <= kMaxMagnitude;
        if (!usable) continue;
        std::copy(read, read + n, row);

        auto value = [&](int ch) { return m_nUdsChannel[ch] >= 0 ? row[m_nUdsChannel[ch]] : 0.0; };
        UdsSample s{};
        s.t = value(0);
        s.al = value(1);
        s.aq = value(2);
        s.phi = value(3);
        s.v = value(4);
        s.bfeld1 = value(5);
        s.bfeld2 = value(6);
        s.status = static_cast<double>(static_cast<int64_t>(value(7)) & 0x3F);
        s.wegx = value(9);
        s.wegy = value(10);
        s.psi = value(11);
        // Every section starts its integrals afresh.
        if (!first) {
            const UdsSample& p0 = m_UdsSamples.Back();
            const double dt = s.t - p0.t;
            s.vxint = p0.vxint + 0.5 * (p0.al + s.al) * dt;
            s.vyint = p0.vyint + 0.5 * (p0.aq + s.aq) * dt;
            s.sv = p0.sv + 0.5 * (p0.v + s.v) * dt * g_Vel2Mps;
            s.sx = p0.sx + 0.5 * (p0.vxint + s.vxint) * dt;
            s.sy = p0.sy + 0.5 * (p0.vyint + s.vyint) * dt;
            if (dt < kCloseSamples) s.status = static_cast<double>(static_cast<int64_t>(s.status) | 0x20);
        }
        first = false;
        m_UdsSamples.PushBack(s);
    }
}

void CCar::GetUdsRefLoc()
{
    while (NextSectionLine()) {
        CommasToPoints(g_szUdsLine);
        const char* eq = std::strchr(g_szUdsLine, '=');
        if (!eq) continue;
        const char* p = eq + 1;
        double value = 0.0;
        if (!ReadNumber(p, value) || !std::isfinite(value)) value = 0.0;
        switch (g_szUdsLine[0]) {
        case 'X':
        case 'x': m_dUdsPosX = value; break;
        case 'Y':
        case 'y': m_dUdsPosY = value; break;
        case 'Z':
        case 'z': m_dUdsPosZ = value; break;
        default: break;
        }
    }
}
