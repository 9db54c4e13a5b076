/*
 * Saves a multibody system as a line-based text file and loads such files in versions 100 to 120.
 * Writing produces the newest layout only, while reading goes through the same order of lines and
 * uses the version number to skip, default or convert what older files lack. Since values are
 * found by their line, a change to the order on one side needs the same change on the other,
 * behind a new version. A file is first read into a temporary system and checked for finite
 * numbers, so a refused file leaves the current system as it was.
 */
#include "program/model/multibody/MBDefinitionLines.h"
#include "program/model/multibody/MBSystem.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/TempFolder.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

constexpr const char* kKeyword = "MULTIBODY_DEFINITION_FILE";
constexpr int kVersionWritten = 120;
constexpr int kOldestVersion = 100;

// Lines a block has in every version: no count may ask for more than the
// rest of the file can hold at one byte a line.
constexpr uint64_t kMinBodyLines = 13;
// Both minimums count the lines of version 100. A body has separator, index, mass, three of
// inertia, stiffness, friction, shape and four vectors, which makes 13. A joint has separator,
// body indices and two positions, which makes 4. A new version that drops a line must lower them,
// or short files would be refused.
constexpr uint64_t kMinElementLines = 4;

// A name fits one line of the reader; what would break the line becomes a space.
std::string FileName(const std::wstring& name, size_t limit = 255)
{
    std::string s = fw::EncodeCodePage(name, fw::kCodePage1252);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    // The cut is made after encoding, when one character is one byte, so it cannot split a
    // character.
    if (s.size() > limit) s.resize(limit);
    return s;
}

// Collects the whole file in memory with CR LF line ends. Nothing reaches the disk until the text
// is complete.
class TextOut {
public:
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        if (n < 0) return;
        if (static_cast<size_t>(n) < sizeof buffer) {
            m_text.append(buffer, static_cast<size_t>(n));
        } else {
            // The text was longer than the buffer, so it is formatted again at the length the
            // first call reported. The argument list has been used up by then and must be started
            // anew. The extra byte takes the terminating zero and is removed afterwards.
            std::string big(static_cast<size_t>(n) + 1, '\0');
            va_start(args, format);
            std::vsnprintf(big.data(), big.size(), format, args);
            va_end(args);
            big.pop_back();
            m_text += big;
        }
        m_text += "\r\n";
    }
    void Text(const std::string& s)
    {
        m_text += s;
        m_text += "\r\n";
    }
    void Separator() { Text(std::string(80, '-')); }
    // The label in brackets is for human readers; ReadVector asks for the three numbers only.
    void Vector(const Tensa::Vector3d& v, const char* label) { Line("%20lf %20lf %20lf (%s)", v.x, v.y, v.z, label); }
    std::string& Result() { return m_text; }

private:
    std::string m_text;
};

int Red(uint32_t c)
{
    return int(c & 0xff);
}
int Green(uint32_t c)
{
    return int((c >> 8) & 0xff);
}
int Blue(uint32_t c)
{
    return int((c >> 16) & 0xff);
}

// Writes the lines in the order in which ReadDefinition takes them, after the separator and Index
// that the file reader skips itself.
void WriteBody(TextOut& out, const CMultiBodyElement& b)
{
    out.Separator();
    out.Line("%20d (Index)", b.Index);
    out.Line("%20d (System)", b.System);
    out.Text(FileName(b.m_strName));
    out.Line("%20d (bFrontAndBackCarContact)", b.bFrontAndBackCarContact);
    out.Line("%3d %3d %3d (color1 r, g, b)", Red(b.m_Colour1), Green(b.m_Colour1), Blue(b.m_Colour1));
    out.Line("%3d %3d %3d (color2 r, g, b)", Red(b.m_Colour2), Green(b.m_Colour2), Blue(b.m_Colour2));
    out.Line("%20lf (Mass [kg])", b.m_dMass);
    // Always 0, so that loading keeps the inertia written below instead of calculating it from the
    // shape.
    out.Line("%20d (autocalc inertia)", 0);
    for (int r = 0; r < 3; ++r)
        out.Line("%20lf %20lf %20lf (Inertia [kgm\xB2])", b.m_Inertia.m[r][0], b.m_Inertia.m[r][1],
                 b.m_Inertia.m[r][2]);
    out.Line("%20lf (Stiffness [N/m])", b.m_dStiffness);
    out.Line("%20lf (Hysteresis)", b.m_dHysteresis);
    out.Line("%20lf (Friction to Ground)", b.m_dFrictionGround);
    out.Line("%20lf (Friction to Cars)", b.m_dFrictionCars);
    out.Line("%20lf %20lf %20lf %20lf (a, b, c, n)", b.m_dA, b.m_dB, b.m_dC, b.m_dN);
    out.Vector(b.m_InitPos, "Init Pos   x, y, z [m]");
    out.Vector(b.m_InitPhi, "Init Phi   x, y, z [rad]");
    out.Vector(b.m_InitVel, "Init Vel   x, y, z [m/s]");
    out.Vector(b.m_InitOmega, "Init Omega x, y, z [rad/s]");
}

// The body names behind the indices are commentary; cut so that the line
// stays within what the reader takes as one line.
std::string BodyName(const CMBSystem& s, int32_t index)
{
    // An index outside the list, such as -1, gives an empty name, so an unlinked end can still be
    // written.
    if (index < 0 || static_cast<size_t>(index) >= s.BodyCount()) return {};
    return FileName(s.Body(size_t(index)).m_strName, 90);
}

// Five lines common to joints and spring dampers. The reader skips the separator and the number,
// then takes the name, the type that selects the kind of object, and the two body indices.
void WriteElementHead(TextOut& out, int number, const std::wstring& name, int kind, int32_t body1, int32_t body2,
                      const std::string& name1, const std::string& name2)
{
    out.Separator();
    out.Line("No.: %4d", number);
    out.Text(FileName(name));
    out.Line("%20d (Type: 0 kinematic, 1 spring damper)", kind);
    out.Line("%20d %20d (Body1, Body2) (%s, %s)", body1, body2, name1.c_str(), name2.c_str());
}

void WriteJoint(TextOut& out, const CMBSystem& s, const CMBJoint& j, int number)
{
    WriteElementHead(out, number, j.m_strName, 0, j.m_nBody1, j.m_nBody2, BodyName(s, j.m_nBody1),
                     BodyName(s, j.m_nBody2));
    out.Line("%20lf (Friction)", j.m_dFriction);
    out.Vector(j.JointPos1, "JointPos1 x, y, z [m]");
    out.Vector(j.JointPos2, "JointPos2 x, y, z [m]");
    // Only the third number is used on reading. The offset and the minimum angle are written as
    // zeros to keep the columns, and the Y and Z lines below are skipped whole.
    out.Line("%20lf %20lf %20lf (Jointstiffness X Offset[rad], PhiMin[rad], Stiffness[Nm/rad])", 0.0, 0.0,
             j.m_dStiffness);
    out.Line("%20lf %20lf %20lf (Jointstiffness Y Offset[rad], PhiMin[rad], Stiffness[Nm/rad])", 0.0, 0.0, 0.0);
    out.Line("%20lf %20lf %20lf (Jointstiffness Z Offset[rad], PhiMin[rad], Stiffness[Nm/rad])", 0.0, 0.0, 0.0);
    // The flags are still read and set a type, but the type line that follows replaces it. Their
    // order therefore matters.
    out.Line("%20d %20d %20d (Joint locked X, Y, Z not used!!)", 0, 0, 0);
    out.Line("%4d (Joint type - %s)", static_cast<int>(j.m_nType), j.GetTypeName().c_str());
    out.Line("%20G %20G (joint limits min/max)", j.m_dLoLimit, j.m_dHiLimit);
}

void WriteSpringDamper(TextOut& out, const CMBSystem& s, const CMBSpringDamper& d, int number)
{
    // A negative second index means the spring damper is fixed to the vehicle, so that word stands
    // in place of a body name.
    WriteElementHead(out, number, d.m_strName, 1, d.m_nBody1, d.m_nBody2, BodyName(s, d.m_nBody1),
                     d.m_nBody2 < 0 ? std::string("Vehicle") : BodyName(s, d.m_nBody2));
    out.Vector(d.JointPos1, "JointPos1 x, y, z [m]");
    out.Vector(d.JointPos2, "JointPos2 x, y, z [m]");
    out.Line("%20lf %20lf %20lf (transl. stiffness - c1, c2, x1 [N/m], [m])", d.m_dC1, d.m_dC2, d.m_dX1);
    out.Line("%20lf %20lf %20lf (transl. damping   - d1, d2, x2 [Ns/m], [m])", d.m_dD1, d.m_dD2, d.m_dX2);
    out.Vector(d.m_RotC1, "rot. stiffness1   - rcx, rcy, rcz [Nm/rad]");
    out.Vector(d.m_RotC2, "rot. stiffness2   - rcx, rcy, rcz [Nm/rad]");
    out.Vector(d.m_RotSX1, "rot. S x1         - x, y, z       [rad]");
    out.Vector(d.m_RotD1, "rot. damping1     - rdx, rdy, rdz [Nms/rad]");
    out.Vector(d.m_RotD2, "rot. damping2     - rdx, rdy, rdz [Nms/rad]");
    out.Vector(d.m_RotDX1, "rot. D x1         - x, y, z       [rad]");
    out.Line("%20d (strain only)", d.m_nStrainOnly);
    out.Line("%20lf %20lf (max. Force, init. Force)", d.m_dMaxForce, d.m_dInitForce);
}

// Lets a unique_ptr close the file on each of the reader's many early returns.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// False means that there was no further line. Whether the line held three numbers is not checked
// here. The three values are written from v.x onwards, so x, y and z must lie next to each other
// in the vector.
bool ReadVector(MBDefinitionLines& lines, Tensa::Vector3d& v)
{
    if (!lines.Next()) return false;
    lines.Doubles(&v.x, 3);
    return true;
}

bool ReadDouble(MBDefinitionLines& lines, double& v)
{
    if (!lines.Next()) return false;
    lines.Doubles(&v, 1);
    return true;
}

bool ReadInt(MBDefinitionLines& lines, int32_t& v)
{
    if (!lines.Next()) return false;
    lines.Ints(&v, 1);
    return true;
}

// Reads what follows the body indices of a joint. Each version test guards lines that older files
// do not have; skipping or adding one wrongly would shift every later value in the file.
bool ReadJointRest(MBDefinitionLines& lines, CMBJoint& j, int v)
{
    if (v >= 106 && !ReadDouble(lines, j.m_dFriction)) return false;
    if (!ReadVector(lines, j.JointPos1) || !ReadVector(lines, j.JointPos2)) return false;
    if (v >= 111) {
        // The array starts with the joint's present stiffness, as only its third place is taken
        // back.
        double x[3] = {0, 0, j.m_dStiffness};
        if (!lines.Next()) return false;
        lines.Doubles(x, 3);
        j.m_dStiffness = x[2];
        if (!lines.Skip(2)) return false;
    }
    if (v >= 112) {
        int32_t locked[3] = {0, 0, 0};
        if (!lines.Next()) return false;
        // With no number on the line the joint keeps the type it had.
        if (lines.Ints(locked, 3) > 0) j.SetTypeFromLockedAxes(locked[0] != 0, locked[1] != 0, locked[2] != 0);
    }
    if (v >= 120) {
        int32_t type = 0;
        if (!ReadInt(lines, type)) return false;
        // A number outside the types keeps the type of the flags.
        if (type >= int32_t(CMBJointType::BALL_SOCKET) && type <= int32_t(CMBJointType::PRJOINT))
            j.m_nType = static_cast<CMBJointType>(type);
        double limits[2] = {j.m_dLoLimit, j.m_dHiLimit};
        if (!lines.Next()) return false;
        lines.Doubles(limits, 2);
        j.m_dLoLimit = limits[0];
        j.m_dHiLimit = limits[1];
    }
    return true;
}

// Reads what follows the body indices of a spring damper. From version 116 a law has two
// coefficients and a switch point for each of stiffness and damping; older files hold one
// coefficient, which is copied to both.
bool ReadSpringDamperRest(MBDefinitionLines& lines, CMBSpringDamper& d, int v)
{
    if (!ReadVector(lines, d.JointPos1) || !ReadVector(lines, d.JointPos2)) return false;
    if (v >= 116) {
        double c[3] = {d.m_dC1, d.m_dC2, d.m_dX1};
        if (!lines.Next()) return false;
        lines.Doubles(c, 3);
        d.m_dC1 = c[0], d.m_dC2 = c[1], d.m_dX1 = c[2];
        // Damping has the same layout as stiffness: two coefficients and the switch point between
        // them.
        double dd[3] = {d.m_dD1, d.m_dD2, d.m_dX2};
        if (!lines.Next()) return false;
        lines.Doubles(dd, 3);
        d.m_dD1 = dd[0], d.m_dD2 = dd[1], d.m_dX2 = dd[2];
        for (Tensa::Vector3d* r : {&d.m_RotC1, &d.m_RotC2, &d.m_RotSX1, &d.m_RotD1, &d.m_RotD2, &d.m_RotDX1})
            if (!ReadVector(lines, *r)) return false;
    } else {
        // One law serves both ends; the switch points are at 1.
        if (!ReadDouble(lines, d.m_dC1) || !ReadDouble(lines, d.m_dD1)) return false;
        if (!ReadVector(lines, d.m_RotC1) || !ReadVector(lines, d.m_RotD1)) return false;
        d.m_dC2 = d.m_dC1;
        d.m_dD2 = d.m_dD1;
        d.m_RotC2 = d.m_RotC1;
        d.m_RotD2 = d.m_RotD1;
        d.m_dX1 = d.m_dX2 = 1.0;
        d.m_RotSX1 = d.m_RotDX1 = Tensa::Vector3d(1, 1, 1);
    }
    if (v >= 118) {
        if (!ReadInt(lines, d.m_nStrainOnly)) return false;
        double f[2] = {d.m_dMaxForce, d.m_dInitForce};
        if (!lines.Next()) return false;
        lines.Doubles(f, 2);
        d.m_dMaxForce = f[0];
        d.m_dInitForce = f[1];
    }
    return true;
}

// A file whose numbers, or what is computed from them while reading, leave
// the finite range is damaged: the system could not write it again.
bool Finite(double x)
{
    return std::isfinite(x);
}
bool Finite(const Tensa::Vector3d& v)
{
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

// Covers the values taken from the file, among them a stiffness converted from a deflection, which
// can overflow even when the numbers read were finite.
bool Finite(const CMultiBodyElement& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!Finite(b.m_Inertia.m[r][c])) return false;
    return Finite(b.m_dMass) && Finite(b.m_dStiffness) && Finite(b.m_dHysteresis) && Finite(b.m_dFrictionGround) &&
           Finite(b.m_dFrictionCars) && Finite(b.m_dA) && Finite(b.m_dB) && Finite(b.m_dC) && Finite(b.m_dN) &&
           Finite(b.m_InitPos) && Finite(b.m_InitPhi) && Finite(b.m_InitVel) && Finite(b.m_InitOmega);
}

bool Finite(const CMBJoint& j)
{
    return Finite(j.m_dFriction) && Finite(j.JointPos1) && Finite(j.JointPos2) && Finite(j.m_dStiffness) &&
           Finite(j.m_dLoLimit) && Finite(j.m_dHiLimit);
}

bool Finite(const CMBSpringDamper& d)
{
    return Finite(d.JointPos1) && Finite(d.JointPos2) && Finite(d.m_dC1) && Finite(d.m_dC2) && Finite(d.m_dX1) &&
           Finite(d.m_dD1) && Finite(d.m_dD2) && Finite(d.m_dX2) && Finite(d.m_RotC1) && Finite(d.m_RotC2) &&
           Finite(d.m_RotSX1) && Finite(d.m_RotD1) && Finite(d.m_RotD2) && Finite(d.m_RotDX1) &&
           Finite(d.m_dMaxForce) && Finite(d.m_dInitForce);
}

// The sign is tested before the cast, since -1 as a size_t would be a huge number.
bool InFile(int32_t position, size_t bodies)
{
    return position >= 0 && static_cast<size_t>(position) < bodies;
}

// Colours for files older than version 108 come from the user's profile, with the last three
// arguments as defaults. Each part is cut to its low byte, so 256 becomes 0.
uint32_t ProfileColour(const wchar_t* r, const wchar_t* g, const wchar_t* b, int dr, int dg, int db)
{
    const fw::Profile& p = fw::AppProfile();
    return MBRgb(uint32_t(p.GetInt(L"MULTIBODY", r, dr)) & 0xff, uint32_t(p.GetInt(L"MULTIBODY", g, dg)) & 0xff,
                 uint32_t(p.GetInt(L"MULTIBODY", b, db)) & 0xff);
}

bool ReadColour(MBDefinitionLines& lines, uint32_t& colour)
{
    if (!lines.Next()) return false;
    // Starts from the present colour and keeps the low byte of each number, so that a large value
    // cannot spill into the neighbouring channel.
    int32_t c[3] = {Red(colour), Green(colour), Blue(colour)};
    lines.Ints(c, 3);
    colour = MBRgb(uint32_t(c[0]) & 0xff, uint32_t(c[1]) & 0xff, uint32_t(c[2]) & 0xff);
    return true;
}

} // namespace

// Reads one body after its separator and Index line. Index must already be set, as it supplies the
// name for files older than version 105. False means the file ended early, and the body is then
// only partly filled; the caller drops it together with the temporary system.
bool CMultiBodyElement::ReadDefinition(MBDefinitionLines& lines, int v)
{
    if (v >= 115 && !ReadInt(lines, System)) return false;
    if (v >= 105) {
        if (!lines.Next()) return false;
        m_strName = lines.Name();
    } else {
        m_strName = fw::FromUtf8(KZVLib::FormatC("Name %d", Index));
    }
    if (v >= 119 && !ReadInt(lines, bFrontAndBackCarContact)) return false;
    if (v >= 108) {
        if (!ReadColour(lines, m_Colour1) || !ReadColour(lines, m_Colour2)) return false;
    } else {
        m_Colour1 = ProfileColour(L"ELLR", L"ELLG", L"ELLB", 0, 0, 255);
        m_Colour2 = ProfileColour(L"ELLR1", L"ELLG1", L"ELLB1", 192, 192, 192);
    }
    if (!ReadDouble(lines, m_dMass)) return false;
    int32_t autocalc = 0;
    if (v >= 109 && !ReadInt(lines, autocalc)) return false;
    for (int r = 0; r < 3; ++r) {
        if (!lines.Next()) return false;
        lines.Doubles(&m_Inertia.m[r][0], 3);
    }
    if (!ReadDouble(lines, m_dStiffness)) return false;
    if (v == 104) {
        // This version stored the static deflection under the body's weight.
        const double deflection = m_dStiffness > 1e-6 ? m_dStiffness : 1e-6;
        // Stiffness is weight divided by deflection: 1000 kg and 0.01 m give 981000 N/m. The lower
        // limit of 1e-6 keeps a zero or negative deflection from reaching the division. Mass has
        // to be read before this point.
        m_dStiffness = m_dMass * 9.81 / deflection;
    }
    if (v >= 102) {
        if (!ReadDouble(lines, m_dHysteresis)) return false;
    } else {
        m_dHysteresis = 1.0;
    }
    if (!ReadDouble(lines, m_dFrictionGround)) return false;
    if (v >= 110) {
        if (!ReadDouble(lines, m_dFrictionCars)) return false;
    } else {
        // Before version 110 there was one friction value, which now serves the ground and the
        // cars.
        m_dFrictionCars = m_dFrictionGround;
    }
    double shape[4] = {m_dA, m_dB, m_dC, m_dN};
    if (!lines.Next()) return false;
    lines.Doubles(shape, 4);
    m_dA = shape[0];
    m_dB = shape[1];
    m_dC = shape[2];
    // An exponent below 1 is raised to 1. NaN passes this test and is caught by the Finite check
    // once the file has been read.
    m_dN = shape[3] < 1 ? 1 : shape[3];
    ShapeChanged();
    CalcRadius();
    if (!ReadVector(lines, m_InitPos) || !ReadVector(lines, m_InitPhi) || !ReadVector(lines, m_InitVel) ||
        !ReadVector(lines, m_InitOmega))
        return false;
    // The orientation follows the angles read.
    ResetToInitial();
    UpdateRotation(false);
    ModelToUser();
    // Runs last, when mass, shape and orientation are in place. Files written by this program
    // store 0 here and keep the matrix that was read.
    if (autocalc != 0) CalcInertia();
    return true;
}

// Returns 1 once the file has been replaced, and 0 if there are no bodies or the file cannot be
// opened, written or committed. The C locale is held for the whole call, because the formatted
// numbers need a decimal point whatever language the user has set.
int CMBSystem::WriteDefinitionFile(const std::wstring& path) const
{
    if (m_Bodies.empty()) return 0;
    const KZVLib::ScopedCLocale cLocale;
    TextOut out;
    out.Text(kKeyword);
    out.Line("%d", kVersionWritten);
    out.Line("%20lf (TimeStep [s])", m_dTimeStep);
    out.Line("%d    (Occupant)", (m_nFlags & kFlagOccupant) ? 1 : 0);
    out.Line("%d Bodies", static_cast<int>(m_Bodies.size()));
    for (const auto& b : m_Bodies) WriteBody(out, *b);
    out.Line("%d Joints", static_cast<int>(m_Joints.size() + m_SpringDampers.size()));
    // The number runs on through both lists: with two joints the first spring damper is No. 2.
    int number = 0;
    for (const auto& j : m_Joints) WriteJoint(out, *this, *j, number++);
    for (const auto& s : m_SpringDampers) WriteSpringDamper(out, *this, *s, number++);
    out.Separator();
    out.Text("Ellipsoid Contact matrix (Body 1, Body 2, Contact)");
    const int n = static_cast<int>(m_Bodies.size());
    // Each pair is written once, the lower index first: three bodies give 0 1, 0 2 and 1 2. The
    // reader works out the number of these lines from the number of bodies.
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j) out.Line("%4d %4d %4d", i, j, IsContactEnabled(i, j) ? 1 : 0);

    // Opened only after the text is complete, and the outcome depends on Commit: a failed write
    // returns before it.
    fw::FileReplacer file{std::filesystem::path(fw::ToUtf8(path))};
    if (!file.IsOpen()) return 0;
    if (!file.Write(out.Result())) return 0;
    return file.Commit() ? 1 : 0;
}

// Replaces this system with the file's, or adds the file's bodies and links behind the existing
// ones when append is set. The optional start moves the new bodies in x and y only. Returns 1 on
// success; on 0 the refusal tells an unsupported version from a damaged or unreadable file.
int CMBSystem::ReadDefinitionFile(const std::wstring& path, int append, const float* start, DefinitionRefusal* refusal)
{
    DefinitionRefusal ignored = kDefinitionAccepted;
    DefinitionRefusal& why = refusal ? *refusal : ignored;
    // Set in advance, so each early return below reports damage unless it names another reason.
    why = kDefinitionDamaged;
    const std::unique_ptr<FILE, FileCloser> file(std::fopen(fw::ToUtf8(path).c_str(), "rb"));
    if (!file) return 0;
    MBDefinitionLines lines(file.get());
    if (!lines.Next() || lines.Text() != kKeyword) return 0;
    if (!lines.Next()) return 0;
    const int v = lines.LeadingInt();
    if (v < kOldestVersion || v > kVersionWritten) {
        why = kDefinitionVersion;
        return 0;
    }
    // The number of bodies already here, and so the place of the file's first body in the joined
    // list.
    const size_t k = append ? m_Bodies.size() : 0;

    // The file is read whole into a system of its own, with its own
    // positions, and only then replaces this one or joins it.
    CMBSystem read;
    // Version 100 has no time step: a fresh load then takes 0.001 s, while an append keeps the
    // present one. From version 101 the file's value wins in both cases.
    double timeStep = append || v >= 101 ? m_dTimeStep : 0.001;
    if (v >= 101 && !ReadDouble(lines, timeStep)) return 0;
    // The same rule holds for the occupant flag: files before version 113 leave it as it is on
    // append and clear it otherwise.
    int32_t occupant = append ? ((m_nFlags & kFlagOccupant) ? 1 : 0) : 0;
    if (v >= 113 && !ReadInt(lines, occupant)) return 0;

    if (!lines.Next()) return 0;
    const int32_t n = lines.LeadingInt();
    // The product is formed in 64 bits, since a count of 2000000000 times 13 would overflow 32.
    // This refuses an absurd count before memory is reserved for it.
    if (n < 0 || uint64_t(n) * kMinBodyLines > lines.Remaining()) return 0;
    read.m_Bodies.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        CMultiBodyElement& b = *read.AddBody();
        // The Index line is passed over: a body's Index is its place in the list.
        if (!lines.Skip(2)) return 0;
        // Set before the body is read, because a default name is made from it: the first body
        // appended to four others becomes "Name 4".
        b.Index = static_cast<int32_t>(k) + i;
        if (!b.ReadDefinition(lines, v)) return 0;
        if (start) b.SetInitPos(b.m_InitPos + Tensa::Vector3d(start[0], start[1], 0));
    }

    if (!lines.Next()) return 0;
    const int32_t m = lines.LeadingInt();
    if (m < 0 || uint64_t(m) * kMinElementLines > lines.Remaining()) return 0;
    const size_t bodies = read.m_Bodies.size();
    // Gives the body at a position in the file, or null for an index outside it, such as the -1 of
    // a vehicle end. The pointers stay valid when the bodies change lists later, because only the
    // owning pointers are moved and not the objects.
    auto link = [&](int32_t position) { return InFile(position, bodies) ? &read.Body(size_t(position)) : nullptr; };
    for (int32_t e = 0; e < m; ++e) {
        // Skips the separator, and from version 107 also the line with the running number.
        if (!lines.Skip(1)) return 0;
        if (v >= 107 && !lines.Skip(1)) return 0;
        std::wstring name;
        if (v >= 117) {
            if (!lines.Next()) return 0;
            name = lines.Name();
        }
        // Files before version 114 have no type line, so each of their elements is a joint.
        int32_t kind = 0;
        if (v >= 114 && !ReadInt(lines, kind)) return 0;
        int32_t index[2] = {-1, -1};
        if (!lines.Next()) return 0;
        lines.Ints(index, 2);
        if (kind != 0) {
            CMBSpringDamper& d = *read.AddSpringDamper();
            d.m_nBody1 = index[0];
            d.m_nBody2 = index[1];
            d.m_pBody1 = link(index[0]);
            d.m_pBody2 = link(index[1]);
            d.m_strName = name;
            if (!ReadSpringDamperRest(lines, d, v)) return 0;
        } else {
            CMBJoint& j = *read.AddJoint();
            j.m_nBody1 = index[0];
            j.m_nBody2 = index[1];
            j.m_pBody1 = link(index[0]);
            j.m_pBody2 = link(index[1]);
            j.m_strName = name;
            if (!ReadJointRest(lines, j, v)) return 0;
        }
    }
    // A joint stands only between two bodies of its own file.
    std::erase_if(read.m_Joints, [](const auto& j) { return !j->HasBodies(); });

    if (v >= 103) {
        // Passes over the separator and the caption of the contact matrix.
        if (!lines.Skip(2)) return 0;
        // Four bodies give 4 * 3 / 2 = 6 pairs. Fewer than two are handled apart because bodies -
        // 1 would wrap around at zero.
        const uint64_t pairs = bodies < 2 ? 0 : uint64_t(bodies) * (bodies - 1) / 2;
        if (pairs > lines.Remaining()) return 0;
        for (uint64_t p = 0; p < pairs; ++p) {
            if (!lines.Next()) return 0;
            int32_t pair[3];
            // Only pairs among the file's own bodies are taken.
            if (lines.Ints(pair, 3) == 3 && InFile(pair[0], bodies) && InFile(pair[1], bodies))
                read.SetContact(pair[0], pair[1], pair[2] != 0);
        }
    }

    // The last test that can refuse the file. Up to here only the temporary system has been
    // changed.
    if (!Finite(timeStep)) return 0;
    for (const auto& b : read.m_Bodies)
        if (!Finite(*b)) return 0;
    for (const auto& j : read.m_Joints)
        if (!Finite(*j)) return 0;
    for (const auto& d : read.m_SpringDampers)
        if (!Finite(*d)) return 0;

    // Space is reserved before Clear, so running out of memory here still finds the old system in
    // place.
    m_Bodies.reserve(k + bodies);
    m_Joints.reserve((append ? m_Joints.size() : 0) + read.m_Joints.size());
    m_SpringDampers.reserve((append ? m_SpringDampers.size() : 0) + read.m_SpringDampers.size());
    if (!append) Clear();
    m_dTimeStep = timeStep;
    if (occupant != 0)
        m_nFlags |= kFlagOccupant;
    else
        m_nFlags &= ~uint32_t(kFlagOccupant);
    // Positions in the file count from 0 and must move behind the existing bodies: after three of
    // them, body 0 of the file becomes body 3. On a fresh load the shift is 0.
    const int32_t shift = static_cast<int32_t>(k);
    for (auto& b : read.m_Bodies) {
        b->Index = static_cast<int32_t>(m_Bodies.size());
        m_Bodies.push_back(std::move(b));
    }
    // Row r holds the pairs of body r with the bodies after it, so r = 1 and p = 0 stand for
    // bodies 1 and 2. Only switched-off pairs are carried over. The bodies must already be in the
    // list, as both positions refer to it.
    for (size_t r = 0; r < read.m_ContactMatrix.size(); ++r)
        for (size_t p = 0; p < read.m_ContactMatrix[r].size(); ++p)
            if (read.m_ContactMatrix[r][p] == 0)
                SetContact(static_cast<int>(r) + shift, static_cast<int>(r + p + 1) + shift, false);
    for (auto& j : read.m_Joints) {
        // Both indices are valid here, because joints lacking a body were removed above.
        j->m_nBody1 += shift;
        j->m_nBody2 += shift;
        m_Joints.push_back(std::move(j));
    }
    for (auto& d : read.m_SpringDampers) {
        d->m_nBody1 += shift;
        // A negative second index is a vehicle end.
        if (d->m_nBody2 >= 0) d->m_nBody2 += shift;
        m_SpringDampers.push_back(std::move(d));
    }
    // These steps work on the joined system, so they have to wait until all bodies, joints and
    // spring dampers have been moved in and renumbered.
    AssembleJoints(true);
    InitSimulation(0);
    AssignSystemNumbers();
    why = kDefinitionAccepted;
    return 1;
}
