/*
 * Reads two text formats of simulation results into diagram curves and builds the file dialog
 * filters for them. The occupant reader goes through counts, names and then time blocks, and
 * replaces the caller's curves with one per group and component. The tracker reader takes "#"
 * header lines and then number pairs, and appends a single curve. In both, the file extension
 * alone picks the title from a table, numbers are parsed independently of the user's locale by
 * ParseLeadingNumbers, and file times are scaled by 1/1000.
 */
#include "program/project/diagrams/MadymoTimeHistory.h"

#include "platform/fw/CodePage.h"
#include "zeichna/document/LibraryEntryPoints.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <sys/stat.h>
#include <limits>
#include <memory>
#include <new>

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenForRead(const std::wstring& path)
{
    // Binary mode hands over line ends unchanged, and OccupantLines deals with CR and LF itself.
    return FilePtr(std::fopen(fw::ToUtf8(path).c_str(), "rb"));
}

// Lines of the occupant file: end at LF, a CR before it dropped, at most 255
// characters; a longer line goes on as the next line.
class OccupantLines {
public:
    // The file is borrowed, so the caller's FilePtr has to outlive this object.
    explicit OccupantLines(std::FILE* file) : m_file(file) {}

    // Returns false only when the file has ended and nothing was collected. A last line without a
    // line feed is therefore still delivered, and an empty line counts as a line.
    bool Next(std::string& line)
    {
        line.clear();
        constexpr size_t kMaxLine = 255;
        for (;;) {
            if (m_pos == m_end && !Fill()) return !line.empty();
            const char c = m_buffer[m_pos++];
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            line += c;
            // The rest stays in the buffer for the next call: a line of 300 characters comes back
            // as 255 and then 45.
            if (line.size() == kMaxLine) return true;
        }
    }

private:
    bool Fill()
    {
        m_pos = 0;
        m_end = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
        return m_end > 0;
    }

    std::FILE* m_file;
    char m_buffer[1 << 16];
    size_t m_pos = 0, m_end = 0;
};

// The result points into the text passed in and must not outlive it. Text of blanks only gives an
// empty view.
std::string_view Trim(std::string_view s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Only ASCII letters change, which is enough for matching extensions against the tables and keeps
// the locale out of it.
std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return s;
}

// The extension with its dot, or empty.
std::wstring Extension(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    const size_t sep = path.find_last_of(L"/\\");
    // A dot before the last separator belongs to a folder, so "run.1/result" has no extension.
    if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) return {};
    return path.substr(dot);
}

struct OccupantKind {
    const wchar_t* ext;
    const wchar_t* title;
    const wchar_t* description; // in the file dialog
};
// Extensions must be in upper case, because the reader compares them with an upper-cased one; the
// filters lower them again. The order here is also the order in the file dialog.
constexpr OccupantKind kOccupantKinds[] = {
    {L".LDS", L"linear displacement", L"Linear Displacement (*.lds)"},
    {L".LVL", L"linear velocity", L"Linear Velocity (*.lvl)"},
    {L".DVL", L"distance P1-P2", L"Distance/Velocity P1 - P2 (m) (*.dvl)"},
    {L".LAC", L"linear acceleration", L"Linear Acceleration (*.lac)"},
    {L".AVL", L"angular velocity", L"Angular Velocity (*.avl)"},
    {L".AAC", L"angular acceleration", L"Angular Acceleration (*.aac)"},
    {L".FRC", L"resultant force", L"Forces (*.frc)"},
    {L".TQ1", L"cardan restraint torques", L"Cardan restraint torques (*.tq1)"},
    {L".TQ2", L"flexion-torsion restraint torques", L"Flexion-torsion restraint torques (*.tq2)"},
    {L".TQ3", L"dynamic joint loads and joint Coulomb friction loads",
     L"Dyn. joint loads/Coulomb friction loads (*.tq3)"},
    {L".RTF", L"joint constraint forces", L"Joint constraint forces (*.rtf)"},
    {L".RTT", L"joint constraint torques", L"Joint constraint torques (*.rtt)"},
    {L".PEN", L"penetration", L"Penetration (*.pen)"},
    {L".RLG", L"relative elongation", L"Relative elongation (*.rlg)"},
    {L".PTR", L"point-restraint", L"Point-restraint (*.ptr)"},
    {L".CAN", L"rotation", L"Rotation angle (*.can)"},
    {L".FAN", L"flexion angle", L"Flexion angle (*.fan)"},
    {L".RDS", L"relative displacement", L"Relative displacement (*.rds)"},
    {L".AXL", L"axial load", L"Axial load (*.axl)"},
    {L".OUT", L"retractor outlet", L"Retractor outlet (*.out)"},
    {L".JPS", L"joint position", L"Joint Position (*.jps)"},
    {L".JVL", L"joint velocity", L"Joint Velocity (*.jvl)"},
    {L".JAC", L"joint acceleration", L"Joint Acceleration (*.jac)"},
    {L".TYR", L"tyres", L"Tyres (*.tyr)"},
    {L".MSL", L"muscles", L"Muscle (*.msl)"},
};

// German group names some solver set-ups write.
std::wstring GroupName(std::wstring name)
{
    if (name == L"Schlossveranker" || name == L"Schlossverankungspunkt" || name == L"Gurtverzweigungspunkt")
        return L"buckle point";
    if (name == L"Endbeschlag") return L"upper belt mounting point";
    if (name == L"Grund") return L"car body";
    return name;
}

// The text after the line's last "(" up to the next ")" or the end.
std::wstring UnitOf(const std::wstring& line)
{
    // Searching from the end lets a name contain brackets of its own: "distance (P1-P2) (m)" gives
    // "m".
    const size_t open = line.find_last_of(L'(');
    if (open == std::wstring::npos) return {};
    const size_t close = line.find(L')', open + 1);
    return line.substr(open + 1, close == std::wstring::npos ? std::wstring::npos : close - open - 1);
}

// Two leading integers; false when the line does not start with them.
bool ParseTwoInts(std::string_view text, int64_t& a, int64_t& b)
{
    int64_t* out[2] = {&a, &b};
    size_t p = 0;
    for (int64_t* o : out) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        // from_chars accepts a minus sign but no plus, so a plus is stepped over by hand.
        if (p < text.size() && text[p] == '+') ++p;
        // Reading into an int rejects counts beyond its range. The caller's product of two such
        // counts then always fits into int64_t.
        int v = 0;
        const auto r = std::from_chars(text.data() + p, text.data() + text.size(), v);
        if (r.ec != std::errc()) return false;
        *o = v;
        p = static_cast<size_t>(r.ptr - text.data());
    }
    return true;
}

struct TrackerKind {
    const wchar_t* ext;
    const wchar_t* title;
    const wchar_t* unit;
    const wchar_t* name;
    double factor;
};
// The factor multiplies the y values as they are read. Only .ACC_TRK rescales: 0.5 in the file
// becomes 500.
constexpr TrackerKind kTrackerKinds[] = {
    {L".DIST_TRK", L"Distance/Displacement", L"mm", L"dist", 1},
    {L".VEL_TRK", L"Linear Velocity", L"m/s", L"vel", 1},
    {L".ACC_TRK", L"Linear Acceleration", L"m/s\u00B2", L"acc", 1000},
    {L".FORCE_TRK", L"Forces", L"kN", L"force", 1},
    {L".MOMENT_TRK", L"Torques", L"kNmm", L"torque", 1},
    {L".ENERGY_TRK", L"Energy", L"J", L"energy", 1},
};

std::wstring TrimW(const std::wstring& s)
{
    const size_t first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return s.substr(first, s.find_last_not_of(L" \t") - first + 1);
}

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return s;
}

// One value per component, each from the text after the previous blank:
// text that is no number keeps the number read before it, and once the line
// has no further blank the remaining components repeat the last one.
void ReadComponents(std::string_view line, std::vector<double>& values, double& last)
{
    // For three components, "1.0 abc 3.0" gives 1, 1 and 3. For four, "1.0 2.0" gives 1, 2, 2 and
    // 2, because the rest stays at "2.0" once no blank follows. The last number belongs to the
    // caller and carries over between lines, so an empty line repeats the final value of the line
    // before.
    std::string_view rest = line;
    for (double& v : values) {
        double read = 0;
        if (ParseLeadingNumbers(rest, &read, 1) == 1) last = read;
        v = last;
        const size_t start = rest.find_first_not_of(" \t");
        const size_t blank = start == std::string_view::npos ? start : rest.find(' ', start);
        if (blank != std::string_view::npos) rest.remove_prefix(blank + 1);
    }
}

} // namespace

FileFilters TimeHistoryFileFilters()
{
    FileFilters filters;
    std::wstring all;
    for (const OccupantKind& k : kOccupantKinds) {
        const std::wstring pattern = L"*" + Lower(k.ext);
        all += (all.empty() ? L"" : L";") + pattern;
        filters.emplace_back(k.description, pattern);
    }
    // The combined pattern is complete only after the loop, yet its entry is to come first, hence
    // the insertion at the front.
    filters.insert(filters.begin(), {L"All Time History files", all});
    return filters;
}

FileFilters TrackerFileFilters()
{
    FileFilters filters;
    std::wstring all;
    for (const TrackerKind& k : kTrackerKinds) {
        const std::wstring pattern = L"*" + Lower(k.ext);
        all += (all.empty() ? L"" : L";") + pattern;
        filters.emplace_back(std::wstring(k.title) + L" (" + pattern + L")", pattern);
    }
    filters.insert(filters.begin(), {L"All FE calculation diagram files", all});
    return filters;
}

// Returns how many numbers were read, at most max, and stops at the first text that is none. "3,5"
// gives one number, 3, since the decimal sign is always a point and the comma ends the parse.
// Entries of out beyond the returned count are not to be used.
size_t ParseLeadingNumbers(std::string_view text, double* out, size_t max)
{
    size_t n = 0, p = 0;
    while (n < max) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        if (p < text.size() && text[p] == '+') ++p;
        const auto r = std::from_chars(text.data() + p, text.data() + text.size(), out[n]);
        if (r.ec == std::errc::result_out_of_range) {
            // As the C library reads it: an overflow is infinite, an underflow 0.
            const std::string token(text.data() + p, r.ptr);
            // from_chars leaves its target unchanged when the value is out of range, so the token
            // is read again: "1e999" becomes infinity. The copy supplies the terminator strtod_l
            // needs, and the "C" locale is created once and kept for the life of the program.
            static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
            out[n] = strtod_l(token.c_str(), nullptr, cLocale);
        } else if (r.ec != std::errc()) {
            return n;
        }
        p = static_cast<size_t>(r.ptr - text.data());
        ++n;
    }
    return n;
}

// Both arrays are emptied at once and filled only by the moves at the end, so a return of 0 leaves
// the caller with no curves, not with half a file.
int CMadymoTimeHistory::ReadMadymoTimeHistoryFile(const std::wstring& path, CDiaCurveArray& x, CDiaCurveArray& y,
                                                  std::wstring& title)
{
    x.clear();
    y.clear();
    // The kind follows the name, whether or not the file can be read.
    const std::wstring ext = Upper(Extension(path));
    for (const OccupantKind& k : kOccupantKinds)
        if (ext == k.ext) title = k.title;

    const FilePtr file = OpenForRead(path);
    if (!file) return 0;

    OccupantLines lines(file.get());
    std::string line;
    // The first two lines are skipped unread, but they have to be there.
    for (int i = 0; i < 2; ++i)
        if (!lines.Next(line)) return 0;
    if (!lines.Next(line)) return 0;
    int64_t groups = 0, components = 0;
    if (!ParseTwoInts(line, groups, components)) return 0;
    groups = std::max<int64_t>(groups, 0);
    components = std::max<int64_t>(components, 0);
    // Negative counts were raised to 0, so they end here as well. The upper limit exists because
    // the number of signals is returned as an int.
    const int64_t signals = groups * components;
    if (signals == 0 || signals > std::numeric_limits<int32_t>::max()) return 0;
    // A file smaller than its signal count cannot hold one value of each;
    // the curves would be allocated for counts nothing backs.
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0 || signals > static_cast<int64_t>(info.st_size)) return 0;

    // Names first: a file that ends before them gives nothing, and nothing
    // is allocated for counts the file cannot hold.
    std::vector<std::wstring> groupNames, componentLines;
    for (int64_t g = 0; g < groups; ++g) {
        if (!lines.Next(line)) return 0;
        groupNames.push_back(GroupName(fw::DecodeCodePage(Trim(line), fw::kCodePage1252)));
    }
    for (int64_t c = 0; c < components; ++c) {
        if (!lines.Next(line)) return 0;
        componentLines.push_back(fw::DecodeCodePage(Trim(line), fw::kCodePage1252));
    }

    CDiaCurveArray xs, ys;
    // The size test allows one signal per byte of the file, and a curve object is larger than a
    // byte, so a big file can still ask for too much memory. That counts as an unreadable file.
    try {
        xs.resize(static_cast<size_t>(signals));
        ys.resize(static_cast<size_t>(signals));
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    for (int64_t g = 0; g < groups; ++g)
        for (int64_t c = 0; c < components; ++c) {
            // Signals are ordered by group, then component: with 4 components, component 1 of
            // group 2 is at 2 * 4 + 1 = 9. The block below is laid out the same way, so one index
            // serves both.
            const size_t k = static_cast<size_t>(g * components + c);
            ys[k].m_strName = groupNames[g] + L" - " + componentLines[c];
            ys[k].m_strUnit = UnitOf(componentLines[c]);
            xs[k].m_strUnit = L"sec";
        }

    // One time block: the time line, then one line of C values per group.
    std::vector<double> block(static_cast<size_t>(signals));
    std::vector<double> values(static_cast<size_t>(components));
    // Declared outside the loop because ReadComponents falls back on it across groups and time
    // blocks; before the first number it is 0.
    double last = 0;
    while (lines.Next(line)) {
        double time = 0;
        // A line that does not begin with a number ends the reading, and the blocks before it are
        // kept.
        if (ParseLeadingNumbers(line, &time, 1) != 1) break;
        bool complete = true;
        for (int64_t g = 0; g < groups && complete; ++g) {
            if (!lines.Next(line)) {
                complete = false;
                break;
            }
            ReadComponents(line, values, last);
            std::copy(values.begin(), values.end(), block.begin() + g * components);
        }
        // Values reach the curves only from a complete block. A file cut off in the middle of one
        // loses that block, and all curves keep the same length.
        if (!complete) break;
        for (size_t k = 0; k < block.size(); ++k) {
            xs[k].AddValue(time / 1000.0);
            ys[k].AddValue(block[k]);
        }
    }
    x = std::move(xs);
    y = std::move(ys);
    // The count is returned even when no time block followed the names; the curves then have names
    // and units but no values.
    return static_cast<int>(signals);
}

// Appends to x and y without clearing them, so successive calls collect one curve per file. An
// unknown extension is still read, with factor 1, no unit and the title left as it was. Returns 0
// only when the file cannot be opened, and 1 even if it held no number pairs.
int ReadFETrackerFile(const std::wstring& path, CDiaCurveArray& x, CDiaCurveArray& y, std::wstring& title)
{
    const std::wstring ext = Upper(Extension(path));
    const TrackerKind* kind = nullptr;
    for (const TrackerKind& k : kTrackerKinds)
        if (ext == k.ext) kind = &k;
    if (kind) title = kind->title;

    const FilePtr file = OpenForRead(path);
    if (!file) return 0;

    CDiaCurve xc, yc;
    xc.m_Values.reserve(1024);
    yc.m_Values.reserve(1024);
    std::wstring name = kind ? kind->name : L"";
    const double factor = kind ? kind->factor : 1.0;
    bool header = true;
    char buffer[257];
    // The reader drops a last line without a line feed.
    while (FReadLine(file.get(), buffer)) {
        const std::string_view text(buffer);
        // The header ends at the first line that does not start with "#". A later "#" line goes to
        // the number parser, which finds nothing in it, and is skipped.
        if (header && !text.empty() && text[0] == '#') {
            const std::wstring w = fw::DecodeCodePage(text, fw::kCodePage1252);
            // A node line replaces the name, while a "Y:" text is added to whatever the name is by
            // then. "# from node: 12" followed by "# Y: disp" builds "node 12 - disp"; in the
            // opposite order the added text would be lost.
            if (w.find(L"from node:") != std::wstring::npos)
                name = L"node " + TrimW(w.substr(w.find_last_of(L':') + 1));
            const size_t yPos = w.find(L"Y:");
            if (yPos != std::wstring::npos) name += L" -" + w.substr(yPos + 2);
            continue;
        }
        header = false;
        double pair[2];
        // Unlike in the occupant file, a line without two numbers is passed over and the reading
        // goes on.
        if (ParseLeadingNumbers(text, pair, 2) < 2) continue;
        xc.AddValue(pair[0] * 0.001);
        yc.AddValue(pair[1] * factor);
    }
    yc.m_strName = name;
    yc.m_strUnit = kind ? kind->unit : L"";
    x.push_back(std::move(xc));
    y.push_back(std::move(yc));
    return 1;
}
