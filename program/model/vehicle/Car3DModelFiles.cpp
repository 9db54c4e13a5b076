/*
 * Turns the bytes of a vehicle model file into lists of body and wheel triangles, and finds the
 * picture and the angle file that lie beside it. Each format has a parser that works on bytes in
 * memory and a reader around it that loads the file, calls the parser and shows the message of a
 * failed result. The parsers check counts and offsets against the size of the data before they
 * allocate or index, and write their output only on success. W61 files carry no wheel triangles,
 * so a cylinder is made for them, while an FCE file brings its wheel as a named part. Both wheels
 * end up spanning -1 to 1 on their axes.
 */
#include "program/model/vehicle/Car3DModelFiles.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

constexpr uint32_t kStrFileFailed = 1115;
// g_nMessageLevel: file errors are shown.
constexpr int32_t kShowFileErrors = 0x4;
constexpr size_t kMaxW61Line = 256;

// ---------------------------------------------------------------- W61 text

// Hands out the file's lines one by one, each cut to the longest line the
// format allows; a trailing CR of a Windows line end is dropped.
class LineReader {
public:
    // Only a view is kept, so the text must outlive the reader and every line it hands out.
    explicit LineReader(std::string_view text) : m_Text(text) {}

    bool Next(std::string_view& line)
    {
        if (m_Pos >= m_Text.size()) return false;
        size_t end = m_Text.find('\n', m_Pos);
        if (end == std::string_view::npos) end = m_Text.size();
        line = m_Text.substr(m_Pos, end - m_Pos);
        // After a last line without a line end this lies one past the text's size, which is why
        // the end tests compare with >= and not with ==.
        m_Pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxW61Line) line = line.substr(0, kMaxW61Line);
        return true;
    }
    // Lines still to come (a last line without line end counts).
    size_t Remaining() const
    {
        // Both "a\nb" and "a\nb\n" count as two lines. Nothing is consumed, so the count can be
        // taken before the lines are read.
        if (m_Pos >= m_Text.size()) return 0;
        const std::string_view rest = m_Text.substr(m_Pos);
        size_t lines = static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n'));
        if (rest.back() != '\n') ++lines;
        return lines;
    }

private:
    std::string_view m_Text;
    size_t m_Pos = 0;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The numbers of a line, separated by white space, as the format's
// conversions take them; false when a number is missing or is not finite.
class NumberLine {
public:
    explicit NumberLine(std::string_view line) : m_Line(line) {}

    // Reading stops at the first character that does not belong to the integer: "12.5" gives 12
    // and leaves ".5" for the next call. On failure the position stays at the number that could
    // not be read.
    bool Int(int32_t& value)
    {
        if (!SkipBlanks()) return false;
        const char* first = m_Line.data() + m_Pos;
        const char* last = m_Line.data() + m_Line.size();
        // std::from_chars takes a minus sign but no plus sign, so a plus is stepped over by hand.
        // A lone plus leaves an empty range, which fails below.
        if (*first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end == first) return false;
        m_Pos = static_cast<size_t>(end - m_Line.data());
        return true;
    }
    bool Float(float& value)
    {
        if (!SkipBlanks()) return false;
        const char* first = m_Line.data() + m_Pos;
        const char* last = m_Line.data() + m_Line.size();
        if (*first == '+') ++first;
        const auto [end, ec] = std::from_chars(first, last, value);
        // std::from_chars also accepts the words inf and nan, so a successful conversion alone
        // does not prove a usable number.
        if (ec != std::errc() || end == first || !std::isfinite(value)) return false;
        m_Pos = static_cast<size_t>(end - m_Line.data());
        return true;
    }

private:
    bool SkipBlanks()
    {
        while (m_Pos < m_Line.size() && IsBlank(m_Line[m_Pos])) ++m_Pos;
        return m_Pos < m_Line.size();
    }
    std::string_view m_Line;
    size_t m_Pos = 0;
};

// Whatever follows the third number on the line is ignored. On failure some of the values may
// already have been written.
bool ThreeFloats(std::string_view line, float (&v)[3])
{
    NumberLine numbers(line);
    return numbers.Float(v[0]) && numbers.Float(v[1]) && numbers.Float(v[2]);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only the letters A to Z, so the result does not depend on the locale.
bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The message stays empty because a text parser does not know the file's name; ReadW61File and
// ReadXfrmFile put it in.
ModelFileResult Damaged()
{
    return {ModelFileError::Damaged, {}};
}

// ---------------------------------------------------------------- FCE binary

constexpr uint32_t kFceVersion = 0x00101014;
// The offsets stored in the file for the vertex, normal and triangle tables count from the end of
// this header, so each access to a table adds it.
constexpr size_t kFceHeader = 0x2038;
constexpr size_t kFceTriangle = 56;
constexpr int32_t kFceMaxParts = 64;
const wchar_t kFceWrongVersion[] = L"Wrong File version (only NFS 4 supported)!";

// Puts the number together from its lowest byte first, whatever the byte order or alignment of the
// machine. There is no range check here: the caller must know that four bytes exist at the offset.
int32_t Int32At(std::string_view bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[offset + size_t(i)]);
    return static_cast<int32_t>(v);
}

float FloatAt(std::string_view bytes, size_t offset)
{
    uint32_t v = static_cast<uint32_t>(Int32At(bytes, offset));
    float f;
    // Copies the bit pattern instead of converting the number; the result may be NaN or infinite,
    // so the callers test it.
    std::memcpy(&f, &v, sizeof f);
    return f;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// A point or direction (a, b, c) of the file is (c, -a, b) in vehicle axes.
Vec3 FceAxes(float a, float b, float c)
{
    return {c, -a, b};
}

bool Finite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

Vec3 Vec3At(std::string_view bytes, size_t offset)
{
    return FceAxes(FloatAt(bytes, offset), FloatAt(bytes, offset + 4), FloatAt(bytes, offset + 8));
}

// The comparison is exact, including case. The name ":HLFW" is not in the list, because ParseFCE
// looks for that part as the wheel.
bool IsSkippedPart(std::string_view name)
{
    static constexpr std::string_view skipped[] = {":HRFW", ":HLMW", ":HRMW", ":HLRW", ":HRRW", ":MB",   ":LB", ":TB",
                                                   ":MLFW", ":MRFW", ":MLMW", ":MRMW", ":MLRW", ":MRRW", ":OD", ":OH"};
    return std::find(std::begin(skipped), std::end(skipped), name) != std::end(skipped);
}

// An empty file is not a failure here: it gives an empty string, which each of the parsers then
// rejects as damaged.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

void Show(const ModelFileResult& result)
{
    // An empty message means that nothing is shown, so a reader stays quiet simply by leaving it
    // empty.
    if (!result.message.empty()) fw::ShowMessage(result.message, fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

// A file next to the model with another extension; a name whose case differs
// on disk is taken when the exact one is missing.
std::optional<std::filesystem::path> Beside(const std::filesystem::path& modelFile, const char* extension)
{
    std::filesystem::path wanted = modelFile;
    wanted.replace_extension(extension);
    std::error_code ec;
    if (std::filesystem::is_regular_file(wanted, ec)) return wanted;
    std::filesystem::path folder = wanted.parent_path();
    // A bare file name has no parent folder, and the search by name needs one, so the current
    // folder stands in.
    if (folder.empty()) folder = ".";
    const auto found = fw::ResolveInFolder(folder, wanted.filename().wstring());
    if (found && std::filesystem::is_regular_file(*found, ec)) return found;
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------------- wheels

void MakeWheelCylinder(float cu, float cv, float cr, ModelTriangles& model)
{
    // Twenty steps of a tenth of pi close the circle. Two discs of 20 triangles and a tread of 20
    // times 2 make the 80 triangles reserved below.
    constexpr int kSegments = 20;
    constexpr float kStep = 3.14159265358979f / 10.0f;
    std::vector<ModelVertex> wheel;
    wheel.reserve(80 * 3);
    // The rim has radius 1 in x and z, and side is its y. The same angle picks the point on the
    // picture circle with centre (cu, cv) and radius cr, so the discs show that round cut of the
    // picture.
    const auto rimVertex = [&](float a, float side) {
        return ModelVertex{std::cos(a), side, std::sin(a), 0, side, 0, cu + cr * std::cos(a), cv + cr * std::sin(a)};
    };
    for (float side : {1.0f, -1.0f}) {
        float a = 0;
        for (int s = 0; s < kSegments; ++s) {
            const float a2 = a + kStep;
            wheel.push_back({0, side, 0, 0, side, 0, cu, cv});
            wheel.push_back(rimVertex(a, side));
            wheel.push_back(rimVertex(a2, side));
            a = a2;
        }
    }
    float a1 = 0;
    for (int s = 0; s < kSegments; ++s) {
        const float a2 = a1 + kStep;
        const auto tread = [](float a, float y, float normalAngle) {
            return ModelVertex{std::cos(a), y, std::sin(a), std::cos(normalAngle), 0, std::sin(normalAngle), 0, 0};
        };
        // Each tread triangle has one normal for all three of its corners, that of angle a1 for
        // the first and of a2 for the second. The texture point stays at (0, 0), as the tread
        // shows no part of the picture circle.
        wheel.push_back(tread(a1, -1, a1));
        wheel.push_back(tread(a1, 1, a1));
        wheel.push_back(tread(a2, -1, a1));
        wheel.push_back(tread(a2, -1, a2));
        wheel.push_back(tread(a2, 1, a2));
        wheel.push_back(tread(a1, 1, a2));
        a1 = a2;
    }
    model.wheel = std::move(wheel);
    // The two discs were added before the tread, so the first 40 triangles are the wheel's face.
    // Changing the order of the loops would break this count.
    model.wheelFace = 40;
}

// Moves and stretches each axis on its own to the range -1 to 1. With x running from 2 to 6 the
// centre is 4 and the extent 4, so 6 becomes (6 - 4) * 2 / 4 = 1 and 2 becomes -1.
void NormalizeWheel(std::vector<ModelVertex>& wheel)
{
    // In doubles: the extent and the centre of coordinates near the float
    // limits would overflow as floats.
    double lo[3] = {1e30, 1e30, 1e30};
    double hi[3] = {-1e30, -1e30, -1e30};
    for (const ModelVertex& v : wheel) {
        const double p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    double centre[3], extent[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = (lo[k] + hi[k]) / 2;
        // A wheel that is flat along an axis would divide by zero; with this floor its coordinates
        // there become 0. An empty list also passes, since the last loop then has nothing to do.
        extent[k] = std::max(hi[k] - lo[k], 0.001);
    }
    for (ModelVertex& v : wheel) {
        v.x = float((v.x - centre[0]) * 2 / extent[0]);
        v.y = float((v.y - centre[1]) * 2 / extent[1]);
        v.z = float((v.z - centre[2]) * 2 / extent[2]);
    }
}

// ---------------------------------------------------------------------- W61

ModelFileResult ParseW61(std::string_view text, double vehicleLength, ModelTriangles& out)
{
    LineReader lines(text);
    std::string_view line;
    if (!lines.Next(line)) return Damaged();
    const std::string_view header = Trim(line).substr(0, 6);
    const bool v61 = SameNoCase(header, "V61CAR");
    if (!v61 && !SameNoCase(header, "V62CAR")) {
        // The header comes from outside: only its first six bytes, as text.
        return {ModelFileError::BadHeader, L"Invalid header (" + fw::DecodeCodePage(header) + L")"};
    }

    int32_t n = 0, t = 0, k = 0;
    if (!lines.Next(line)) return Damaged();
    NumberLine counts(line);
    if (!counts.Int(n) || !counts.Int(t) || !counts.Int(k)) return Damaged();
    // Triangles without vertices are refused here because the index clamp further down needs n - 1
    // to be at least 0.
    if (n < 0 || t < 0 || (t > 0 && n == 0)) return Damaged();
    // Picture circle, separator, N positions, separator, N normals, separator, T triangles.
    const size_t needed = 3 + 2 * size_t(n) + size_t(t) + 1;
    if (lines.Remaining() < needed) return Damaged();

    float circle[3];
    if (!lines.Next(line) || !ThreeFloats(line, circle)) return Damaged();
    lines.Next(line); // separator

    std::vector<Vec3> positions(static_cast<size_t>(n)), normals(static_cast<size_t>(n));
    float xmin = 1e30f, xmax = -1e30f;
    for (Vec3& p : positions) {
        float yzx[3];
        if (!lines.Next(line) || !ThreeFloats(line, yzx)) return Damaged();
        // A line holds y, z, x in this order, so its third number becomes x. The normals are read
        // the same way.
        p = {yzx[2], yzx[0], yzx[1]};
        xmin = std::min(xmin, p.x);
        xmax = std::max(xmax, p.x);
    }
    lines.Next(line);
    for (Vec3& nv : normals) {
        float yzx[3];
        if (!lines.Next(line) || !ThreeFloats(line, yzx)) return Damaged();
        nv = {yzx[2], yzx[0], yzx[1]};
    }
    lines.Next(line);

    // Makes the model's extent in x equal to the vehicle's length: x from -1 to 2 and a length of
    // 4.5 give 4.5 / 3 = 1.5. The floor of 0.001 prevents a division by zero when all x are equal.
    const float f = static_cast<float>(vehicleLength / std::max(double(xmax) - double(xmin), 0.001));
    for (Vec3& p : positions) {
        p.x *= f;
        p.y *= f;
    }

    ModelTriangles model;
    model.body.reserve(3 * size_t(t));
    for (int32_t i = 0; i < t; ++i) {
        if (!lines.Next(line)) return Damaged();
        NumberLine numbers(line);
        int32_t index[3];
        float u[3], v[3];
        for (int32_t& x : index)
            if (!numbers.Int(x)) return Damaged();
        for (float& x : u)
            if (!numbers.Float(x)) return Damaged();
        for (float& x : v)
            if (!numbers.Float(x)) return Damaged();
        for (int c = 0; c < 3; ++c) {
            // Indices count from 0, and one outside the table is moved to the nearest end instead
            // of failing the file: with 8 vertices, 8 becomes 7 and -1 becomes 0. ParseFCE treats
            // the same case as damage.
            const size_t at = size_t(std::clamp(index[c], 0, n - 1));
            const Vec3& p = positions[at];
            const Vec3& nv = normals[at];
            // The two headers differ in the direction of the texture's v, so V61 values are turned
            // over: 0.25 becomes 0.75.
            model.body.push_back({p.x, p.y, p.z, nv.x, nv.y, nv.z, u[c], v61 ? 1 - v[c] : v[c]});
        }
    }
    // The opaque triangles come first, and k is the number, counted from 1, of the first one after
    // them. With 12 triangles, k = 9 gives 8 opaque ones, while k = 0 or k = 40 gives all 12.
    model.bodyOpaque = k >= 1 ? std::min(k - 1, t) : t;
    MakeWheelCylinder(circle[0], circle[1], circle[2], model);
    // Finite numbers may still overflow once stretched to the vehicle's
    // length or spread round the picture circle.
    for (const std::vector<ModelVertex>* list : {&model.body, &model.wheel})
        for (const ModelVertex& c : *list)
            if (!Finite({c.x, c.y, c.z}) || !Finite({c.nx, c.ny, c.nz}) || !std::isfinite(c.u) || !std::isfinite(c.v))
                return Damaged();
    // Up to here only a local model was filled, so a failed parse leaves the caller's triangles as
    // they were.
    out = std::move(model);
    return {};
}

ModelFileResult ReadW61File(const std::filesystem::path& file, double vehicleLength, ModelTriangles& out)
{
    const std::wstring failed = LoadAppString(kStrFileFailed) + L" " + file.wstring();
    const std::optional<std::string> text = ReadWholeFile(file);
    if (!text) {
        ModelFileResult result{ModelFileError::CannotOpen, {}};
        // A file that cannot be opened is reported only when the message level asks for it,
        // whereas a damaged one is reported in any case.
        if (g_nMessageLevel & kShowFileErrors) result.message = failed;
        Show(result);
        return result;
    }
    ModelFileResult result = ParseW61(*text, vehicleLength, out);
    // A bad header already carries its own text, so only the damaged result gets the file's name.
    if (result.error == ModelFileError::Damaged) result.message = failed;
    Show(result);
    return result;
}

// ---------------------------------------------------------------------- FCE

ModelFileResult ParseFCE(std::string_view bytes, ModelTriangles& out)
{
    // The version needs four bytes and is tested before the full header size, so a short file of
    // another version is reported as a bad header and not as damage.
    if (bytes.size() < 4) return {ModelFileError::Damaged, kFceWrongVersion};
    if (static_cast<uint32_t>(Int32At(bytes, 0)) != kFceVersion) return {ModelFileError::BadHeader, kFceWrongVersion};
    const ModelFileResult damaged{ModelFileError::Damaged, kFceWrongVersion};
    if (bytes.size() < kFceHeader) return damaged;

    const int32_t t = Int32At(bytes, 0x08);
    const int32_t n = Int32At(bytes, 0x0C);
    const int64_t vertexTable = Int32At(bytes, 0x14);
    const int64_t normalTable = Int32At(bytes, 0x18);
    const int64_t triangleTable = Int32At(bytes, 0x1C);
    const int32_t parts = Int32At(bytes, 0x11C);
    const int64_t tables = int64_t(bytes.size() - kFceHeader);
    // The limit of 64 parts also keeps the part arrays inside the header: the last 64-byte name
    // slot ends at 0xE28 + 64 * 64 = 0x1E28, below 0x2038.
    if (t < 0 || n < 0 || parts < 0 || parts > kFceMaxParts) return damaged;
    const auto fits = [&](int64_t offset, int64_t length) {
        // The length is compared with the room left after the offset, so no sum is formed that
        // could overflow. The products passed in are 64-bit for the same reason.
        return offset >= 0 && offset <= tables && length <= tables - offset;
    };
    // This also bounds n by the size of the file before the vertex vectors are allocated.
    if (!fits(vertexTable, int64_t(n) * 12) || !fits(normalTable, int64_t(n) * 12)) return damaged;

    struct Part {
        Vec3 position;
        int32_t firstVertex = 0;
        int32_t triangles = 0;
        std::string name;
    };
    std::vector<Part> part(static_cast<size_t>(parts));
    int64_t records = 0;
    int wheelPart = -1;
    for (int32_t m = 0; m < parts; ++m) {
        Part& p = part[size_t(m)];
        p.position = Vec3At(bytes, 0x120 + size_t(m) * 12);
        p.firstVertex = Int32At(bytes, 0x420 + size_t(m) * 4);
        p.triangles = Int32At(bytes, 0x720 + size_t(m) * 4);
        const char* name = bytes.data() + 0xE28 + size_t(m) * 64;
        // At most 63 characters are taken from a slot, so a name without a closing zero does not
        // run into the next one.
        p.name.assign(name, strnlen(name, 63));
        if (p.name == "whell_lf") p.name = ":HLFW";
        // The first part with this name is the wheel. A later one of the same name is not on the
        // skipped list and goes into the body.
        if (wheelPart < 0 && p.name == ":HLFW") wheelPart = m;
        if (p.triangles < 0 || !Finite(p.position)) return damaged;
        records += p.triangles;
    }
    // The parts' triangles lie one after the other in the table, which holds T.
    if (records > t || !fits(triangleTable, records * int64_t(kFceTriangle))) return damaged;
    if (records > 0 && n == 0) return damaged;

    std::vector<Vec3> positions(static_cast<size_t>(n)), normals(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        positions[size_t(i)] = Vec3At(bytes, kFceHeader + size_t(vertexTable) + size_t(i) * 12);
        if (!Finite(positions[size_t(i)])) return damaged;
        Vec3 nv = Vec3At(bytes, kFceHeader + size_t(normalTable) + size_t(i) * 12);
        const float length = std::sqrt(nv.x * nv.x + nv.y * nv.y + nv.z * nv.z);
        // A normal that cannot be normalised points up, like one that is not finite.
        if (Finite(nv) && length > 0 && std::isfinite(length))
            nv = {nv.x / length, nv.y / length, nv.z / length};
        else
            nv = {0, 0, 1};
        normals[size_t(i)] = nv;
    }

    ModelTriangles model;
    model.body.reserve(3 * size_t(records));
    if (wheelPart >= 0) model.wheel.reserve(3 * size_t(part[size_t(wheelPart)].triangles));
    // The first pass takes the wheel and the opaque body triangles, the second the glass ones, so
    // opaque triangles precede glass whatever their order in the file. Of 10 body triangles with 3
    // of glass, 7 come first and bodyOpaque is 7.
    for (int pass = 0; pass < 2; ++pass) {
        size_t record = 0;
        for (int32_t m = 0; m < parts; ++m) {
            const Part& p = part[size_t(m)];
            const bool wheel = m == wheelPart;
            const bool skipped = !wheel && IsSkippedPart(p.name);
            // The record number moves on for triangles that are passed over too, because the parts
            // share one table without gaps; otherwise every later part would read the wrong
            // triangles.
            for (int32_t i = 0; i < p.triangles; ++i, ++record) {
                if (skipped || (wheel && pass == 1)) continue;
                const size_t at = kFceHeader + size_t(triangleTable) + record * kFceTriangle;
                const bool glass = (Int32At(bytes, at + 28) & 0x8) != 0;
                if (!wheel && glass != (pass == 1)) continue;
                ModelVertex corner[3];
                for (int c = 0; c < 3; ++c) {
                    // Corner indices count from the part's first vertex. The sum is made in 64
                    // bits, so two large file values cannot wrap round into the valid range.
                    const int64_t index = int64_t(p.firstVertex) + Int32At(bytes, at + 4 + size_t(c) * 4);
                    // A corner outside the vertex table is a damaged file, not a corner to guess.
                    if (index < 0 || index >= n) return damaged;
                    const size_t v = size_t(index);
                    const Vec3 pos{positions[v].x + p.position.x, positions[v].y + p.position.y,
                                   positions[v].z + p.position.z};
                    // Two finite floats may sum beyond the float range.
                    if (!Finite(pos)) return damaged;
                    // The record holds the three u values together from byte 32 and then the three
                    // v values from byte 44, ending at byte 56, the record's size.
                    const float u = FloatAt(bytes, at + 32 + size_t(c) * 4);
                    const float tv = FloatAt(bytes, at + 44 + size_t(c) * 4);
                    if (!std::isfinite(u) || !std::isfinite(tv)) return damaged;
                    corner[c] = {pos.x, pos.y, pos.z, normals[v].x, normals[v].y, normals[v].z, u, tv};
                }
                std::vector<ModelVertex>& list = wheel ? model.wheel : model.body;
                list.insert(list.end(), std::begin(corner), std::end(corner));
            }
        }
        if (pass == 0) model.bodyOpaque = model.BodyTriangles();
    }
    model.wheelFace = model.WheelTriangles();
    // Centring also takes out the part position that was added to each corner, so the wheel lies
    // round the origin. An FCE file without a wheel part passes an empty list.
    NormalizeWheel(model.wheel);
    out = std::move(model);
    return {};
}

ModelFileResult ReadFCEFile(const std::filesystem::path& file, ModelTriangles& out)
{
    const std::optional<std::string> bytes = ReadWholeFile(file);
    // Returns without a message; only what the parser finds wrong is shown.
    if (!bytes) return {ModelFileError::CannotOpen, {}};
    ModelFileResult result = ParseFCE(*bytes, out);
    Show(result);
    return result;
}

// --------------------------------------------------------------------- xfrm

ModelFileResult ParseXfrm(std::string_view text, std::array<float, 3>& angles)
{
    LineReader lines(text);
    // The angles are collected here first, so a file that breaks off after one or two lines
    // changes nothing for the caller. Lines after the third are not read.
    std::array<float, 3> read{};
    for (float& angle : read) {
        std::string_view line;
        if (!lines.Next(line)) return Damaged();
        const double value = KZVLib::LeadingDouble(line);
        // An angle that is not a finite number would turn the whole model into NaN.
        if (!std::isfinite(value) || std::abs(value) > std::numeric_limits<float>::max()) return Damaged();
        angle = static_cast<float>(value);
    }
    angles = read;
    return {};
}

ModelFileResult ReadXfrmFile(const std::filesystem::path& modelFile, std::array<float, 3>& angles)
{
    // The angles are cleared before the search, so a model without such a file, or with one that
    // fails, stays unrotated. A missing file counts as success.
    angles = {0, 0, 0};
    const std::optional<std::filesystem::path> side = FindXfrmFile(modelFile);
    if (!side) return {};
    const std::wstring failed = LoadAppString(kStrFileFailed) + L" " + side->wstring();
    const std::optional<std::string> text = ReadWholeFile(*side);
    ModelFileResult result = text ? ParseXfrm(*text, angles) : ModelFileResult{ModelFileError::CannotOpen, {}};
    if (!result.Ok()) result.message = failed;
    Show(result);
    return result;
}

// ----------------------------------------------------------------- pictures

std::optional<std::filesystem::path> FindModelPicture(const std::filesystem::path& modelFile)
{
    // The order is the preference: when a .tga and a .jpg lie beside the model, the .tga is taken.
    for (const char* extension : {".tga", ".jpg", ".bmp"})
        if (auto found = Beside(modelFile, extension)) return found;
    return std::nullopt;
}

std::optional<std::filesystem::path> FindXfrmFile(const std::filesystem::path& modelFile)
{
    return Beside(modelFile, ".xfrm");
}
