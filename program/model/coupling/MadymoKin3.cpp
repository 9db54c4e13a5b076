/*
 * Turns a KIN3 text file into coloured bodies and time frames and draws one frame of them in 2D or
 * 3D. Load reads the whole file into a Reader; the header yields the counts, the body meshes in
 * local units and the triangles, and after it one frame follows another until the text ends or a
 * frame cannot be read. A frame holds only what moves: poses, plane corners, line ends and node
 * positions, so its lists are matched to the header's by index. The colour file comes last,
 * because it changes items by number and those lists must exist by then. Both draw methods pick a
 * frame by time and check its lists against the header's, since the last frame may be incomplete.
 */
#include "program/model/coupling/MadymoKin3.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/PolyNormal.h"
#include "program/model/coupling/MadymoRun.h"
#include "program/scene/LitDrawing.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

namespace {

// 17 rows of 17 points; the draw methods skip an ellipsoid whose mesh has any other size.
constexpr int kEllPoints = 289;
// 16 steps of pi/8 around the rim, so the last point falls on the first one again.
constexpr int kCylPoints = 17;

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Up to `count` numbers separated by blanks, as "%lf" reads them.
int ReadNumbers(const std::string& line, double* out, int count)
{
    const char* p = line.c_str();
    int n = 0;
    while (n < count) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // Nothing converted, so the line has ended or holds text. Callers compare the returned
        // number with the one they need, so text must not count as a zero.
        if (end == p) break;
        out[n++] = v;
        p = end;
    }
    return n;
}

// v holds a position, an angle in radians and a rotation axis, in that order. The matrix is the
// axis-angle formula for column vectors: axis (0, 0, 1) with angle pi/2 gives c = 0, s = 1, t = 1
// and rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which turns x into y.
CMadymoKin3::Pose MakePose(const double* v)
{
    CMadymoKin3::Pose pose;
    pose.pos.Set(v[0], v[1], v[2]);
    Tensa::Vector3d axis(v[4], v[5], v[6]);
    // The formula holds only for an axis of length one. Where there is no direction to normalise,
    // the pose keeps its position and the rotation a new Pose starts with.
    if (!axis.Normalize()) return pose;
    const double c = std::cos(v[3]), s = std::sin(v[3]), t = 1 - c;
    const double x = axis.x, y = axis.y, z = axis.z;
    const double m[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                            {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                            {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    std::copy(&m[0][0], &m[0][0] + 9, &pose.rot[0][0]);
    return pose;
}

void Scale(Tensa::Vector3d& point, Tensa::Vector3d& normal, const CMadymoKin3::Body& body)
{
    point.Set(point.x * body.a, point.y * body.b, point.z * body.c);
    // Normals divide by the factors that points multiply by, or they would not stay at right
    // angles to the stretched surface. With a = 2 and b = 1, (0.71, 0.71) becomes (0.35, 0.71) and
    // then (0.45, 0.89) at length one. A zero factor gives a zero component instead of a division
    // by zero.
    normal.Set(body.a ? normal.x / body.a : 0, body.b ? normal.y / body.b : 0, body.c ? normal.z / body.c : 0);
    normal.Normalize();
}

} // namespace

// The file in memory, read line by line; a line counts only with its line end.
class CMadymoKin3::Reader {
public:
    explicit Reader(std::string text) : m_text(std::move(text)) {}

    bool ReadLine()
    {
        const size_t end = m_text.find('\n', m_pos);
        if (end == std::string::npos) {
            // Moving to the end drops the unfinished tail and makes every later call fail as well.
            // The last complete line stays in m_line.
            m_pos = m_text.size();
            return false;
        }
        // In place: a file of many megabytes holds millions of lines.
        m_line.assign(m_text, m_pos, end - m_pos);
        // Upper case throughout lets the keyword tests on header, frame marker and colour file
        // ignore case; whatever is compared with a line must be upper case too.
        for (char& c : m_line) c = char(std::toupper(static_cast<unsigned char>(c)));
        // The files are opened in binary mode, so Windows line ends still carry their carriage
        // return.
        if (!m_line.empty() && m_line.back() == '\r') m_line.pop_back();
        m_pos = end + 1;
        m_col = 0;
        return true;
    }
    // The reference shows the current line only; the next ReadLine overwrites the text behind it.
    const std::string& Line() const { return m_line; }
    size_t Remaining() const { return m_text.size() - m_pos; }
    size_t Position() const { return m_pos; }
    size_t Size() const { return m_text.size(); }

    // The next number of the header stream: from the first digit, point or
    // sign on, lines without one passed over.
    bool ReadNumber(double& value)
    {
        for (;;) {
            // The search goes on from m_col, so one line can serve several calls, and text before
            // a number is passed over.
            const size_t at = m_line.find_first_of("0123456789.-+", m_col);
            if (at != std::string::npos) {
                const char* begin = m_line.c_str() + at;
                char* end = nullptr;
                value = std::strtod(begin, &end);
                // A sign or point with no number behind it ends the read with false; it is not
                // skipped like other text.
                if (end == begin || !std::isfinite(value)) return false;
                // Goes on at the next blank, so whatever is glued to a number is dropped with it:
                // "12/7 8" gives 12 and then 8.
                const size_t space = m_line.find(' ', at + size_t(end - begin));
                m_col = space == std::string::npos ? m_line.size() : space;
                return true;
            }
            if (!ReadLine()) return false;
        }
    }
    bool ReadCount(int& value)
    {
        double v = 0;
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. Fractions are cut off.
        if (!ReadNumber(v) || v < 0 || v > std::numeric_limits<int>::max()) return false;
        value = int(v);
        // Every counted item takes at least a line of its own.
        return size_t(value) <= Remaining();
    }
    bool Skip(int count)
    {
        double v = 0;
        for (int i = 0; i < count; ++i)
            if (!ReadNumber(v)) return false;
        return true;
    }

private:
    std::string m_text;
    std::string m_line;
    size_t m_pos = 0;
    size_t m_col = 0;
};

// Rotates first, then moves: the rows of rot times the point as a column, plus pos.
Tensa::Vector3d CMadymoKin3::Pose::Apply(const Tensa::Vector3d& p) const
{
    return {rot[0][0] * p.x + rot[0][1] * p.y + rot[0][2] * p.z + pos.x,
            rot[1][0] * p.x + rot[1][1] * p.y + rot[1][2] * p.z + pos.y,
            rot[2][0] * p.x + rot[2][1] * p.y + rot[2][2] * p.z + pos.z};
}

// String 9999 holds the number of entries and the entries start at 10000, each as "r g b name". An
// entry of 255 0 0 DARK RED gives the name DARK RED, since the name is the rest of the text and
// may contain blanks. Entries that do not parse are left out without ending the table.
std::vector<CMadymoColInfo> BuildMadymoColorTable(const std::function<std::wstring(uint32_t)>& loadString)
{
    std::vector<CMadymoColInfo> table;
    const int count = std::wcstol(loadString(9999).c_str(), nullptr, 10);
    // The upper limit keeps a senseless count from causing endless string lookups.
    for (int i = 0; i < count && i < 100000; ++i) {
        const std::string entry = fw::ToUtf8(loadString(10000 + uint32_t(i)));
        std::istringstream in(entry);
        int r = 0, g = 0, b = 0;
        std::string name;
        if (!(in >> r >> g >> b)) continue;
        std::getline(in >> std::ws, name);
        if (name.empty()) continue;
        table.push_back({uint8_t(r), uint8_t(g), uint8_t(b), Trim(name)});
    }
    return table;
}

CMadymoKin3::CMadymoKin3()
    : m_loadString([](uint32_t number) {
          KZVLib::KZVResourceHandler* res = KZVLib::KZVResourceHandler::pKZVResourceHandler;
          return res ? res->LoadStringW(number) : std::wstring();
      })
{}

CMadymoKin3::~CMadymoKin3()
{
    Clear();
}

// Must run before a header is read: ReadHeader appends to the body and triangle lists and adds to
// m_nodeCount, so remains of an earlier file would shift the node numbers.
void CMadymoKin3::Clear()
{
    m_loaded = m_extended = false;
    m_ne = m_ns = m_np = m_nl1 = m_nl2 = m_nl3 = 0;
    m_na = m_nb = m_nc7 = m_nd = m_nx = m_n10 = m_nf = 0;
    m_ncy = m_n2 = m_n1 = 0;
    m_nodeCount = 0;
    m_ellipsoids.clear();
    m_cylinders.clear();
    m_planeColors.clear();
    m_triangles.clear();
    m_frames.clear();
}

// Reads the profile on every call. Lines and triangles ask for their colour at each draw, while
// planes, ellipsoids and cylinders got theirs stored when the file was loaded.
CMadymoKin3::Color CMadymoKin3::DefaultColor(const wchar_t* r, const wchar_t* g, const wchar_t* b, Color def) const
{
    const fw::Profile& profile = fw::AppProfile();
    return {profile.GetInt(L"MADYMO", r, def.r), profile.GetInt(L"MADYMO", g, def.g),
            profile.GetInt(L"MADYMO", b, def.b)};
}

// Rows run over phi from -pi/2 to pi/2, columns over lambda from -pi to pi, so point (row, column)
// lies at 17 * row + column. Both draw methods compute their corners from this layout.
void CMadymoKin3::MakeEllipsoid(Body& body)
{
    body.points.clear();
    body.normals.clear();
    const double step = M_PI / 16, lonStep = M_PI / 8;
    int rows = 0;
    // The loop counts rows, not phi: repeated adding rounds, and a test against pi/2 could lose
    // the last row or add one.
    for (double phi = -M_PI / 2; rows < 17; phi += step, ++rows) {
        int cols = 0;
        for (double lambda = -M_PI; cols < 17; lambda += lonStep, ++cols) {
            Tensa::Vector3d p, n;
            CalcEllPoint(lambda, phi, body.n, p);
            CalcEllNormal(lambda, phi, body.n, n);
            Scale(p, n, body);
            body.points.push_back(p);
            body.normals.push_back(n);
        }
    }
}

// Builds one rim only, with the running angle passed where MakeEllipsoid passes phi. The draw
// methods shift it by +a and -a along the local x axis to get both ends.
void CMadymoKin3::MakeCylinder(Body& body)
{
    body.points.clear();
    body.normals.clear();
    double lambda = -M_PI;
    for (int k = 0; k < kCylPoints; ++k, lambda += M_PI / 8) {
        Tensa::Vector3d p, n;
        CalcEllPoint(M_PI / 2, lambda, body.n, p);
        CalcEllNormal(M_PI / 2, lambda, body.n, n);
        Scale(p, n, body);
        body.points.push_back(p);
        body.normals.push_back(n);
    }
}

bool CMadymoKin3::ReadHeader(Reader& in)
{
    if (!in.ReadLine() || in.Line().find("KIN3") == std::string::npos) {
        fw::ShowMessage(L"No Madymo Kin3 File");
        return false;
    }
    m_extended = in.Line().find("R5.2") != std::string::npos || in.Line().find("R5.3") != std::string::npos;
    // The third line read here stays current, so the search for the first count begins on it and
    // not after it.
    for (int i = 0; i < 3; ++i)
        if (!in.ReadLine()) return false;

    auto fail = [] {
        fw::ShowMessage(L"Error in reading Kin3 Header");
        return false;
    };
    // The order of this list is the order of the numbers in the file. ReadFrame depends on each
    // count to know how many lines to take, so a wrong one puts every later block out of step.
    for (int* count : {&m_ne, &m_ns, &m_np, &m_nl1, &m_nl2, &m_nl3, &m_na, &m_nb, &m_nc7, &m_nd, &m_nx, &m_n10, &m_nf})
        if (!in.ReadCount(*count)) return fail();
    // The extended form has three more counts here, and further on a cylinder block, a line per
    // node after each model and extra lines at the end of each frame.
    if (m_extended)
        for (int* count : {&m_ncy, &m_n2, &m_n1})
            if (!in.ReadCount(*count)) return fail();
    const Color planeColor = DefaultColor(L"QUADR", L"QUADG", L"QUADB", {0, 0, 255});
    // Every plane starts with the default, so the colour file need only name the exceptions.
    m_planeColors.assign(size_t(m_np), planeColor);
    if (m_nx > 0 && !in.Skip(m_nx + (m_extended ? 1 : 0))) return fail();

    // Four numbers make a body. Its mesh is built here once, in local units, and each frame then
    // only places it.
    auto readBodies = [&](int count, std::vector<Body>& bodies, Color color, bool cylinder) {
        for (int i = 0; i < count; ++i) {
            Body body;
            if (!in.ReadNumber(body.a) || !in.ReadNumber(body.b) || !in.ReadNumber(body.c) || !in.ReadNumber(body.n))
                return false;
            body.color = color;
            cylinder ? MakeCylinder(body) : MakeEllipsoid(body);
            bodies.push_back(std::move(body));
        }
        return true;
    };
    if (!readBodies(m_ne, m_ellipsoids, DefaultColor(L"ELLR", L"ELLG", L"ELLB", {80, 170, 255}), false)) return fail();
    if (m_extended &&
        !readBodies(m_ncy, m_cylinders, DefaultColor(L"ELLCYLR", L"ELLCYLG", L"ELLCYLB", {80, 170, 255}), true))
        return fail();

    // Each model gives its node count m, its part count q and k numbers that are passed over.
    for (int model = 0; model < m_nf; ++model) {
        int m = 0, q = 0, k = 0;
        if (!in.ReadCount(m) || !in.ReadCount(q) || !in.ReadCount(k) || !in.Skip(k)) return fail();
        // Written as a subtraction so that the test itself cannot overflow. The second half keeps
        // the sum of all nodes below the size of the text.
        if (m > std::numeric_limits<int>::max() - m_nodeCount || size_t(m_nodeCount) + size_t(m) > in.Size())
            return fail();
        for (int part = 0; part < q; ++part) {
            // The second of these lines stays current, and the search for the group count begins
            // on it.
            if (!in.ReadLine() || !in.ReadLine()) return false;
            int groups = 0;
            if (!in.ReadCount(groups) || !in.Skip(groups)) return fail();
            for (int g = 0; g < groups; ++g) {
                int elements = 0;
                if (!in.ReadCount(elements)) return fail();
                for (int e = 0; e < elements; ++e) {
                    if (!in.ReadLine()) return fail();
                    std::array<int, 3> tri{};
                    // As long as the whole line, so a name read with %s always fits with its end
                    // mark.
                    std::vector<char> name(in.Line().size() + 1);
                    const char* line = in.Line().c_str();
                    const bool read =
                        m_extended ? (std::sscanf(line, "%s %d %d %d", name.data(), &tri[0], &tri[1], &tri[2]) == 4 ||
                                      std::sscanf(line, "%d %d %d", &tri[0], &tri[1], &tri[2]) == 3)
                                   : std::sscanf(line, "%d %d %d", &tri[0], &tri[1], &tri[2]) == 3;
                    if (!read) return fail();
                    // A node outside its model would be read outside the frame's nodes.
                    for (int& node : tri) {
                        if (node < 1 || node > m) return fail();
                        // Numbers start at 1 in each model, while a frame lists the nodes of all
                        // models in one row. After a first model of 100 nodes, node 1 of the
                        // second becomes 101 and is found at frame.nodes[100].
                        node += m_nodeCount;
                    }
                    m_triangles.push_back(tri);
                }
            }
        }
        if (m_extended)
            for (int i = 0; i < m; ++i)
                if (!in.ReadLine()) return fail();
        // Only now, after the parts: the shift above needs the total of the models before this
        // one.
        m_nodeCount += m;
    }
    return true;
}

// Returns false without a message when the text ends between frames, which is the normal end of
// Load's loop. After an error inside a frame the message appears and the lines read so far stay in
// m_frames.
bool CMadymoKin3::ReadFrame(Reader& in, double timeFactor, MadymoStatus* status)
{
    if (!in.ReadLine()) return false;
    // The marker is optional; without it the line just read is already the time line.
    if (Trim(in.Line()) == "BEGINOFFRAMEMARKER" && !in.ReadLine()) return false;
    auto fail = [] {
        fw::ShowMessage(L"Error in reading Time Info");
        return false;
    };
    double fileTime = 0;
    if (ReadNumbers(in.Line(), &fileTime, 1) == 0) fileTime = 0;
    Frame& frame = m_frames.emplace_back();
    // The file counts in milliseconds and the frames in seconds: 25 with a factor of 1 gives
    // 0.025.
    frame.time = fileTime * timeFactor / 1000;
    if (!std::isfinite(frame.time)) return fail();
    if (status) {
        char text[64];
        std::snprintf(text, sizeof text, "t = %.2lf ms", fileTime);
        status->SetTexts(L"Reading Time Info...", fw::FromUtf8(text));
        status->SetProgress(int(100.0 * double(in.Position()) / double(in.Size())));
    }

    double v[12];
    // A line with too few numbers is an error; numbers beyond the count are ignored.
    auto line = [&](int count) { return in.ReadLine() && ReadNumbers(in.Line(), v, count) == count; };
    for (int i = 0; i < m_ne; ++i) {
        if (!line(7)) return fail();
        frame.ellipsoids.push_back(MakePose(v));
    }
    if (m_extended)
        for (int i = 0; i < m_ncy; ++i) {
            if (!line(7)) return fail();
            frame.cylinders.push_back(MakePose(v));
        }
    // Not kept, but they must be taken from the text or the planes would be read from the wrong
    // lines.
    for (int i = 0; i < m_ns; ++i)
        if (!in.ReadLine()) return fail();
    for (int i = 0; i < m_np; ++i) {
        if (!line(12)) return fail();
        frame.planes.push_back({Tensa::Vector3d(v[0], v[1], v[2]), Tensa::Vector3d(v[3], v[4], v[5]),
                                Tensa::Vector3d(v[6], v[7], v[8]), Tensa::Vector3d(v[9], v[10], v[11])});
    }
    // All three line groups go into one list, as they are drawn alike.
    for (long i = 0; i < long(m_nl1) + m_nl2 + m_nl3; ++i) {
        if (!line(6)) return fail();
        frame.lines.push_back({Tensa::Vector3d(v[0], v[1], v[2]), Tensa::Vector3d(v[3], v[4], v[5])});
    }
    // These values are not used, yet each line must hold its seven numbers for the frame to count
    // as complete.
    for (long i = 0; i < long(m_na) + m_nb + m_nc7 + m_nd + m_nx; ++i)
        if (!line(7)) return fail();
    for (int i = 0; i < m_n10; ++i)
        if (!line(10)) return fail();
    // Nodes of all models in header order, which is what the shifted triangle numbers rely on.
    for (int i = 0; i < m_nodeCount; ++i) {
        if (!line(3)) return fail();
        frame.nodes.emplace_back(v[0], v[1], v[2]);
    }
    if (m_extended)
        for (long i = 0; i < 2L * m_n2 + m_n1; ++i)
            if (!in.ReadLine()) return fail();
    return true;
}

// Gives 0 if the file cannot be opened, leaving the earlier data in place, or if the header fails,
// leaving the object empty. An error in a frame still gives 1, with the frames up to there.
int CMadymoKin3::Load(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file) {
        fw::ShowMessage(L"Unable to open Madymo Kin3 file " + path);
        return 0;
    }
    Reader in(std::string(std::istreambuf_iterator<char>(file), {}));
    file.close();
    Clear();
    // Small files load without the status window; from here on a null status means no display.
    MadymoStatus* status = m_status && in.Size() > m_progressFrom ? m_status : nullptr;
    if (status) {
        status->Show();
        status->SetTexts(L"Reading Header...", L"");
        status->SetProgress(0);
    }
    if (!ReadHeader(in)) {
        if (status) status->Close();
        Clear();
        return 0;
    }
    fw::Profile& profile = fw::AppProfile();
    double timeFactor = profile.GetInt(L"MADYMO", L"TIMEFACT", 1);
    if (!(timeFactor > 0)) timeFactor = 1;
    if (status) {
        status->SetTexts(L"Reading Time Info...", L"t = 0.");
        status->SetProgress(0);
    }
    while (ReadFrame(in, timeFactor, status)) {}
    // Writes the factor actually used, so the key exists afterwards and a value of zero or less is
    // replaced by 1.
    profile.WriteInt(L"MADYMO", L"TIMEFACT", int(timeFactor));
    ReadColorFile(path);
    if (status) status->Close();
    m_loaded = true;
    return 1;
}

namespace {

// The file with the same name and the ending .col wins; failing that, any .col file in the folder
// will do. An empty path means there is none.
std::filesystem::path FindColorFile(const std::filesystem::path& kn3)
{
    std::filesystem::path col = kn3;
    col.replace_extension(".col");
    std::error_code ec;
    if (std::filesystem::exists(col, ec)) return col;
    // A bare file name has no parent path, and an empty one could not be listed.
    const std::filesystem::path folder = kn3.has_parent_path() ? kn3.parent_path() : std::filesystem::path(".");
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec) && it->path().extension() == ".col") found.push_back(it->path());
    // Directory order is arbitrary here; the first by name is the same on every run.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::filesystem::path() : found.front();
}

} // namespace

// Handles lines such as "SET COLOR OF ELLIPSOIDS 2:4 TO RED;": from = 2, to = 4, the next word is
// read but not checked, and the name runs up to the semicolon. Other lines are passed over, and a
// later line overrides an earlier one for the same item.
void CMadymoKin3::ReadColorFile(const std::wstring& kn3Path)
{
    const std::filesystem::path colPath = FindColorFile(std::filesystem::path(kn3Path));
    if (colPath.empty()) return;
    std::ifstream file(colPath, std::ios::binary);
    if (!file) return;
    const std::vector<CMadymoColInfo> table = BuildMadymoColorTable(m_loadString);
    if (table.empty()) return;
    Reader in(std::string(std::istreambuf_iterator<char>(file), {}));
    while (in.ReadLine()) {
        const std::string text = Trim(in.Line());
        std::istringstream words(text);
        std::string set, color, of, kind;
        if (!(words >> set >> color >> of >> kind) || set != "SET" || color != "COLOR" || of != "OF") continue;
        std::vector<Color>* targets = nullptr;
        // Stays empty; it only marks that the colour belongs in the bodies, which are chosen below
        // by the first letter of the kind.
        std::vector<Color> bodyColors;
        if (kind == "ELLIPSOID" || kind == "ELLIPSOIDS" || kind == "CYLINDER" || kind == "CYLINDERS")
            targets = &bodyColors;
        else if (kind == "PLANE" || kind == "PLANES")
            targets = &m_planeColors;
        else
            continue;
        std::string rest;
        std::getline(words, rest);
        std::vector<char> word(rest.size() + 1), name(rest.size() + 1);
        int from = 0, to = 0;
        // The range form comes first. "3 TO RED" stops at the missing colon, and the second form
        // then reads it as a range of one.
        if (std::sscanf(rest.c_str(), "%d:%d %s %[^;]", &from, &to, word.data(), name.data()) != 4) {
            if (std::sscanf(rest.c_str(), "%d %s %[^;]", &from, word.data(), name.data()) != 3) continue;
            to = from;
        }
        // INVISIBLE keeps these values, which no table entry can equal, as those lie between 0 and
        // 255.
        Color c{-1, -1, -1};
        const std::string colourName = name.data();
        if (colourName != "INVISIBLE") {
            auto it = std::find_if(table.begin(), table.end(),
                                   [&](const CMadymoColInfo& e) { return Upper(e.name) == colourName; });
            if (it == table.end()) continue; // unknown names keep the default
            c = {it->r, it->g, it->b};
        }
        std::vector<Body>* bodies = kind[0] == 'E' ? &m_ellipsoids : kind[0] == 'C' ? &m_cylinders : nullptr;
        const int count = bodies ? int(bodies->size()) : int(targets->size());
        // Item numbers start at 1 and are cut to the existing ones: 0:500 with 12 bodies colours 1
        // to 12. A range written backwards changes nothing.
        for (int i = std::max(from, 1); i <= std::min(to, count); ++i) {
            if (bodies)
                (*bodies)[size_t(i - 1)].color = c;
            else
                (*targets)[size_t(i - 1)] = c;
        }
    }
}

void CMadymoKin3::GetTimeRange(double& tMin, double& tMax) const
{
    // Starting from 0 means the range always includes time 0, even if the first frame is later;
    // without frames both ends are 0.
    tMin = tMax = 0;
    for (const Frame& f : m_frames) {
        tMin = std::min(tMin, f.time);
        tMax = std::max(tMax, f.time);
    }
}

int CMadymoKin3::FrameFor2D(double t) const
{
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (!(m_frames[i].time < t)) return int(i);
    return int(m_frames.size()) - 1;
}

int CMadymoKin3::FrameFor3D(double t) const
{
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (!(m_frames[i].time + 0.0001 < t)) return int(i);
    return int(m_frames.size()) - 1;
}

void CMadymoKin3::Draw2D(Zeichna::DrawContext& dc, double t) const
{
    const int index = FrameFor2D(t);
    if (index < 0) return;
    const Frame& frame = m_frames[size_t(index)];
    auto pen = [&](const Color& c) { dc.SetPen(Zeichna::PenStyle{0, 0, c.Rgb()}); };
    // Line pairs go out in batches, one pen each: a frame holds tens of thousands of edges.
    std::vector<Tensa::Vector2d> flat;
    std::vector<Tensa::Vector3d> lines;
    auto line = [&](const Tensa::Vector3d& a, const Tensa::Vector3d& b) { lines.insert(lines.end(), {a, b}); };
    constexpr size_t kLineBatch = 4096; // end points
    // The triangle loop tests the size only after adding six end points, so the extra six keep the
    // buffer from growing.
    lines.reserve(kLineBatch + 6);
    // Must run before the next pen is set, or the waiting lines would be drawn in the wrong
    // colour.
    auto emit = [&] {
        if (!flat.empty()) dc.DrawLines(flat.size() / 2, flat.data(), 0.0);
        if (!lines.empty()) dc.DrawLines(lines.size() / 2, lines.data());
        flat.clear();
        lines.clear();
    };

    const Color planeDefault = DefaultColor(L"QUADR", L"QUADG", L"QUADB", {0, 0, 255});
    for (size_t i = 0; i < frame.planes.size(); ++i) {
        const Color c = i < m_planeColors.size() ? m_planeColors[i] : planeDefault;
        if (!c.Visible()) continue;
        pen(c);
        const auto& q = frame.planes[i];
        // The remainder joins corner 3 back to corner 0.
        for (size_t k = 0; k < 4; ++k)
            flat.insert(flat.end(),
                        {Tensa::Vector2d(q[k].x, q[k].y), Tensa::Vector2d(q[(k + 1) % 4].x, q[(k + 1) % 4].y)});
        emit();
    }
    dc.Flush();

    pen(DefaultColor(L"LINER", L"LINEG", L"LINEB", {0, 255, 0}));
    for (const auto& l : frame.lines)
        flat.insert(flat.end(), {Tensa::Vector2d(l[0].x, l[0].y), Tensa::Vector2d(l[1].x, l[1].y)});
    emit();
    dc.Flush();

    std::vector<Tensa::Vector3d> p(kEllPoints);
    for (size_t e = 0; e < frame.ellipsoids.size() && e < m_ellipsoids.size(); ++e) {
        const Body& body = m_ellipsoids[e];
        if (!body.color.Visible() || body.points.size() != size_t(kEllPoints)) continue;
        pen(body.color);
        // Each mesh point is transformed once here, 289 in all, instead of once for every line end
        // that uses it.
        for (size_t k = 0; k < body.points.size(); ++k) p[k] = frame.ellipsoids[e].Apply(body.points[k]);
        for (int r = 0; r <= 15; ++r)
            for (int j = 1; j <= 16; ++j) {
                // The four corners of one mesh cell: for r = 0 and j = 1 they are points 0, 1, 18
                // and 17.
                const auto& a = p[size_t(17 * r + j - 1)];
                const auto& b = p[size_t(17 * r + j)];
                const auto& c = p[size_t(17 * (r + 1) + j)];
                const auto& d = p[size_t(17 * (r + 1) + j - 1)];
                line(a, b);
                line(b, c);
                line(c, d);
                line(d, a);
            }
        emit();
    }
    dc.Flush();

    for (size_t e = 0; e < frame.cylinders.size() && e < m_cylinders.size(); ++e) {
        const Body& body = m_cylinders[e];
        if (!body.color.Visible() || body.points.size() != size_t(kCylPoints)) continue;
        pen(body.color);
        const Pose& pose = frame.cylinders[e];
        auto A = [&](int k) {
            const auto& q = body.points[size_t(k)];
            return pose.Apply({body.a + q.x, q.y, q.z});
        };
        auto B = [&](int k) {
            const auto& q = body.points[size_t(k)];
            return pose.Apply({q.x - body.a, q.y, q.z});
        };
        const auto cPlus = pose.Apply({body.a, 0, 0}), cMinus = pose.Apply({-body.a, 0, 0});
        for (int k = 0; k <= 15; ++k) {
            // Closes the ring from point 15 to point 0; point 16 repeats point 0 and is not
            // needed.
            const int k1 = k == 15 ? 0 : k + 1;
            line(A(k), B(k));
            line(B(k1), B(k));
            line(B(k1), A(k1));
            line(A(k), A(k1));
            line(A(k), A(k1));
            line(cPlus, A(k1));
            line(A(k), cPlus);
            line(B(k), B(k1));
            line(cMinus, B(k1));
            line(B(k), cMinus);
        }
        emit();
    }
    dc.Flush();

    pen(DefaultColor(L"FER", L"FEG", L"FEB", {192, 192, 192}));
    for (const auto& tri : m_triangles) {
        // A frame cut short holds fewer nodes than the header counts.
        if (size_t(std::max({tri[0], tri[1], tri[2]})) > frame.nodes.size()) continue;
        const auto& a = frame.nodes[size_t(tri[0] - 1)];
        const auto& b = frame.nodes[size_t(tri[1] - 1)];
        const auto& c = frame.nodes[size_t(tri[2] - 1)];
        line(a, b);
        line(b, c);
        line(c, a);
        // In batches that stay in the cache: one batch of all edges would
        // take fresh pages from the system every frame.
        if (lines.size() >= kLineBatch) emit();
    }
    emit();
    dc.Flush();
}

namespace {

// Where the camera stands: the inverse of the view matrix's translation.
Tensa::Vector3d EyePoint(const Zeichna::DrawContext& dc)
{
    const D3DXMATRIX& v = dc.GetViewMatrix();
    // The view matrix works on row vectors, with the translation in its fourth row, so the eye is
    // minus that row times the transposed rotation. With no rotation and _43 = 5 the eye is at (0,
    // 0, -5). This holds only for a view without scaling.
    return {-(double(v._41) * v._11 + double(v._42) * v._12 + double(v._43) * v._13),
            -(double(v._41) * v._21 + double(v._42) * v._22 + double(v._43) * v._23),
            -(double(v._41) * v._31 + double(v._42) * v._32 + double(v._43) * v._33)};
}

Tensa::Vector3f F(const Tensa::Vector3d& v)
{
    return {float(v.x), float(v.y), float(v.z)};
}

} // namespace

void CMadymoKin3::Draw3D(Zeichna::DrawContext& dc, double t) const
{
    const int index = FrameFor3D(t);
    if (index < 0) return;
    const Frame& frame = m_frames[size_t(index)];
    // Only a LitDrawing has this switch; other contexts draw on without it.
    if (auto* lit = dynamic_cast<dx::LitDrawing*>(&dc)) lit->SetSpecularEnable(true);
    auto brush = [&](const Color& c) { dc.SetBrush(Zeichna::BrushStyle{0, 0, c.Rgb()}); };
    std::vector<Tensa::Vector3f> v, n;
    // Sends what has gathered under the current brush and matrix, so it must run before either
    // changes.
    auto flush = [&] {
        if (!v.empty())
            dc.DrawTriangles(v.size() / 3, v.data(), sizeof(Tensa::Vector3f), n.data(), sizeof(Tensa::Vector3f), 0);
        v.clear();
        n.clear();
    };
    auto tri = [&](const Tensa::Vector3d& a, const Tensa::Vector3d& b, const Tensa::Vector3d& c,
                   const Tensa::Vector3d& na, const Tensa::Vector3d& nb, const Tensa::Vector3d& nc) {
        v.insert(v.end(), {F(a), F(b), F(c)});
        n.insert(n.end(), {F(na), F(nb), F(nc)});
    };

    const Color planeDefault = DefaultColor(L"QUADR", L"QUADG", L"QUADB", {0, 0, 255});
    for (size_t i = 0; i < frame.planes.size(); ++i) {
        const Color c = i < m_planeColors.size() ? m_planeColors[i] : planeDefault;
        if (!c.Visible()) continue;
        brush(c);
        const auto& q = frame.planes[i];
        const Tensa::Vector3d normal = CalcPolyNormal(q.data(), 4);
        tri(q[0], q[1], q[2], normal, normal, normal);
        // The second half of the quad along the diagonal from corner 0 to corner 2, in the same
        // turning direction as the first.
        tri(q[3], q[0], q[2], normal, normal, normal);
        flush();
    }

    dc.SetPen(Zeichna::PenStyle{0, 0, DefaultColor(L"LINER", L"LINEG", L"LINEB", {0, 255, 0}).Rgb()});
    for (const auto& l : frame.lines) dc.DrawLine(l[0], l[1]);

    // The context's matrix places the mesh here, so the points stay in local units, unlike Draw2D,
    // which applies the pose itself. Each call needs a PopMatrix after the flush.
    auto setPose = [&](const Pose& pose) {
        dc.PushMatrix();
        dc.SetMatrix(Tensa::Matrix3d(pose.rot[0][0], pose.rot[0][1], pose.rot[0][2], pose.rot[1][0], pose.rot[1][1],
                                     pose.rot[1][2], pose.rot[2][0], pose.rot[2][1], pose.rot[2][2]),
                     pose.pos);
    };
    for (size_t e = 0; e < frame.ellipsoids.size() && e < m_ellipsoids.size(); ++e) {
        const Body& body = m_ellipsoids[e];
        brush(body.color);
        // Leaves before setPose, so no pushed matrix is left behind.
        if (!body.color.Visible() || body.points.size() != size_t(kEllPoints)) continue;
        setPose(frame.ellipsoids[e]);
        const auto& P = body.points;
        const auto& N = body.normals;
        for (int r = 0; r <= 15; ++r)
            for (int j = 0; j <= 15; ++j) {
                // Two triangles share the diagonal from a to c. The largest index is 17 * 15 + 15
                // + 18 = 288, the last mesh point.
                const size_t a = size_t(17 * r + j), b = a + 1, c = a + 18, d = a + 17;
                tri(P[a], P[b], P[c], N[a], N[b], N[c]);
                tri(P[d], P[a], P[c], N[d], N[a], N[c]);
            }
        flush();
        dc.PopMatrix();
    }

    for (size_t e = 0; e < frame.cylinders.size() && e < m_cylinders.size(); ++e) {
        const Body& body = m_cylinders[e];
        brush(body.color);
        if (!body.color.Visible() || body.points.size() != size_t(kCylPoints)) continue;
        setPose(frame.cylinders[e]);
        const auto& P = body.points;
        const auto& N = body.normals;
        const Tensa::Vector3d plusX(1, 0, 0), minusX(-1, 0, 0), capPlus(body.a, 0, 0), capMinus(-body.a, 0, 0);
        for (size_t i = 0; i <= 15; ++i) {
            const size_t i1 = i == 15 ? 0 : i + 1;
            const Tensa::Vector3d v0(body.a + P[i].x, P[i].y, P[i].z), v1(P[i].x - body.a, P[i].y, P[i].z),
                v2(P[i1].x - body.a, P[i1].y, P[i1].z), v3(body.a + P[i1].x, P[i1].y, P[i1].z);
            // The side takes the rim's own normals so that it shades as round, while the end caps
            // use one flat direction along x and keep a sharp edge.
            tri(v0, v1, v2, N[i], N[i], N[i1]);
            tri(v3, v0, v2, N[i1], N[i], N[i1]);
            tri(v0, v3, capPlus, plusX, plusX, plusX);
            tri(v2, v1, capMinus, minusX, minusX, minusX);
        }
        flush();
        dc.PopMatrix();
    }

    brush(DefaultColor(L"FER", L"FEG", L"FEB", {192, 192, 192}));
    // Nodes are stored at their place in each frame, so the triangles need no matrix, and their
    // normals are computed anew at every draw.
    const Tensa::Vector3d eye = EyePoint(dc);
    for (const auto& t3 : m_triangles) {
        if (size_t(std::max({t3[0], t3[1], t3[2]})) > frame.nodes.size()) continue;
        const Tensa::Vector3d p[3] = {frame.nodes[size_t(t3[0] - 1)], frame.nodes[size_t(t3[1] - 1)],
                                      frame.nodes[size_t(t3[2] - 1)]};
        const Tensa::Vector3d normal = CalcPolyNormal(p, 3, &eye);
        tri(p[0], p[1], p[2], normal, normal, normal);
    }
    flush();
}
