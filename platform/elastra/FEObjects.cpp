/*
 * Connects the finite-element model's records to the program's property grid and draw target.
 * FillGrid writes an object's values to the sink under small integer ids, and ReadGrid later
 * fetches the editable ones by the same ids, so the two methods of a type must change together. An
 * id has meaning only within one type. Values the sink does not return stay as they were, which
 * lets a partly filled grid be read back. The equality operators compare model data exactly, with
 * no tolerance, and leave out display state such as selection.
 */
#include "platform/elastra/FEObjects.h"

#include "platform/elastra/FEDrawTarget.h"

#include <cstdio>

namespace run {

namespace {

// Passes three doubles whatever the format uses, since printf ignores surplus arguments. The
// format may therefore hold at most three conversions, and they must be floating-point ones. Text
// beyond 159 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// Takes up three consecutive ids, so a vector at id 2 fills 2, 3 and 4 and the caller's next free
// id is 5.
void AddVector(FEPropertySink& sink, int id, const std::string& caption, const Vec3& v)
{
    sink.AddNumber(id, caption + " X", v.x);
    sink.AddNumber(id + 1, caption + " Y", v.y);
    sink.AddNumber(id + 2, caption + " Z", v.z);
}

// Mirrors the id layout of AddVector. Components are fetched separately, so one that the sink
// lacks keeps its old value while the others change.
void GetVector(const FEPropertySink& sink, int id, Vec3& v)
{
    sink.GetNumber(id, v.x);
    sink.GetNumber(id + 1, v.y);
    sink.GetNumber(id + 2, v.z);
}

} // namespace

void Node::FillGrid(FEPropertySink& sink) const
{
    sink.AddInteger(1, "Id", m_nId);
    AddVector(sink, 2, "Position [mm]", m_Pos);
    sink.AddNumber(5, "Mass [kg]", m_dMass);
}

// The node's id is shown but not read back, so an edit in the grid cannot renumber it.
void Node::ReadGrid(const FEPropertySink& sink)
{
    GetVector(sink, 2, m_Pos);
    sink.GetNumber(5, m_dMass);
}

bool Node::operator==(const Node& o) const
{
    return m_nId == o.m_nId && m_Pos == o.m_Pos && m_dMass == o.m_dMass && m_nConstraint == o.m_nConstraint &&
           m_nLoad == o.m_nLoad;
}

// Averages the corner points. The corners (0,0,0), (4,0,0), (4,4,0), (0,4,0) sum to (8,8,0), and a
// quarter of that is (2,2,0). With n = 0 the zero vector comes back and the division is skipped.
Vec3 Element::Centre(const Vec3* p, int n)
{
    Vec3 c;
    for (int i = 0; i < n; ++i) c = c + p[i];
    return n ? c * (1.0 / n) : c;
}

void Element::Draw(FEDrawTarget& target, const Vec3* p, uint32_t rgb) const
{
    // Four entries cover the larger of the two element shapes; for a triangle the target is told
    // to use three.
    const uint32_t colors[4] = {rgb, rgb, rgb, rgb};
    target.Polygon(p, colors, m_nNodeCount);
}

void Element::DrawColored(FEDrawTarget& target, const Vec3* p, const float* coords, const void* texture) const
{
    target.FalseColorPolygon(p, coords, m_nNodeCount, texture);
}

void Element::FillGrid(FEPropertySink& sink) const
{
    sink.AddInteger(1, "Id", m_nId);
    sink.AddText(2, "Type", TypeName());
    sink.AddNumber(3, "Thickness [mm]", m_dThickness);
    sink.AddNumber(4, "Friction", m_dFriction);
    sink.AddNumber(5, "Factor", m_dFactor);
    sink.AddFlag(6, "Hidden", m_bHidden);
}

void Element::ReadGrid(const FEPropertySink& sink)
{
    sink.GetNumber(3, m_dThickness);
    sink.GetNumber(4, m_dFriction);
    sink.GetNumber(5, m_dFactor);
    sink.GetFlag(6, m_bHidden);
}

bool Element::operator==(const Element& o) const
{
    if (m_nId != o.m_nId || m_nPart != o.m_nPart || m_nMaterial != o.m_nMaterial || m_dThickness != o.m_dThickness ||
        m_dFriction != o.m_dFriction || m_dFactor != o.m_dFactor || m_nNodeCount != o.m_nNodeCount ||
        m_bHidden != o.m_bHidden)
        return false;
    // Only the node ids in use are compared, so whatever a triangle holds in its fourth slot does
    // not matter. The order does: the same nodes listed from another start count as different.
    for (int i = 0; i < m_nNodeCount; ++i)
        if (m_Nodes[i] != o.m_Nodes[i]) return false;
    return true;
}

std::string Material::description(int) const
{
    return Format("E = %g kN/mm2, nu = %g, rho = %g kg/mm3", m_dYoung, m_dPoisson, m_dDensity);
}

void Material::FillGrid(FEPropertySink& sink) const
{
    sink.AddText(1, "Name", m_strName);
    sink.AddNumber(2, "Young's modulus [kN/mm2]", m_dYoung);
    sink.AddNumber(3, "Poisson's ratio", m_dPoisson);
    sink.AddNumber(4, "Density [kg/mm3]", m_dDensity);
}

void Material::ReadGrid(const FEPropertySink& sink)
{
    sink.GetText(1, m_strName);
    sink.GetNumber(2, m_dYoung);
    sink.GetNumber(3, m_dPoisson);
    sink.GetNumber(4, m_dDensity);
}

bool Material::operator==(const Material& o) const
{
    return m_strName == o.m_strName && m_dYoung == o.m_dYoung && m_dPoisson == o.m_dPoisson &&
           m_dDensity == o.m_dDensity;
}

std::string Constraint::TypeText() const
{
    return m_nFixed == (FixX | FixY | FixZ) ? "Fixed" : "Partly fixed";
}

std::string Constraint::description(int) const
{
    std::string text = "fixed:";
    if (m_nFixed & FixX) text += " X";
    if (m_nFixed & FixY) text += " Y";
    if (m_nFixed & FixZ) text += " Z";
    if (!(m_nFixed & (FixX | FixY | FixZ))) text += " none";
    return text;
}

void Constraint::FillGrid(FEPropertySink& sink) const
{
    sink.AddText(1, "Name", m_strName);
    sink.AddFlag(2, "Fix X", (m_nFixed & FixX) != 0);
    sink.AddFlag(3, "Fix Y", (m_nFixed & FixY) != 0);
    sink.AddFlag(4, "Fix Z", (m_nFixed & FixZ) != 0);
}

void Constraint::ReadGrid(const FEPropertySink& sink)
{
    sink.GetText(1, m_strName);
    const int bits[3] = {FixX, FixY, FixZ};
    for (int i = 0; i < 3; ++i) {
        bool on = (m_nFixed & bits[i]) != 0;
        // The bit changes only when the sink has the item, and the other directions are kept. With
        // m_nFixed = 7 and Fix Y switched off, 7 & ~2 leaves 5, that is X and Z.
        if (sink.GetFlag(2 + i, on)) m_nFixed = on ? (m_nFixed | bits[i]) : (m_nFixed & ~bits[i]);
    }
}

bool Constraint::operator==(const Constraint& o) const
{
    return m_strName == o.m_strName && m_nFixed == o.m_nFixed;
}

std::string Load::description(int) const
{
    return Format("F = (%g, %g, %g) kN", m_Force.x, m_Force.y, m_Force.z);
}

void Load::FillGrid(FEPropertySink& sink) const
{
    sink.AddText(1, "Name", m_strName);
    AddVector(sink, 2, "Force [kN]", m_Force);
}

void Load::ReadGrid(const FEPropertySink& sink)
{
    sink.GetText(1, m_strName);
    GetVector(sink, 2, m_Force);
}

bool Load::operator==(const Load& o) const
{
    return m_strName == o.m_strName && m_Force == o.m_Force;
}

const char* TrackerExtension(TrackedQuantity q)
{
    // Indexed by the enumerator's value, without a range check. A new quantity needs its extension
    // at the matching place and a higher kTrackedQuantities, otherwise the lookup goes wrong.
    static const char* const ext[kTrackedQuantities] = {".dist_trk",  ".vel_trk",    ".acc_trk",
                                                        ".force_trk", ".moment_trk", ".energy_trk"};
    return ext[static_cast<int>(q)];
}

void Tracker::FillGrid(FEPropertySink& sink) const
{
    sink.AddText(1, "Name", m_strName);
    sink.AddInteger(2, "Node", m_nNode);
    sink.AddInteger(3, "Quantity", static_cast<int>(m_Quantity));
    sink.AddInteger(4, "Component", m_nComponent);
}

void Tracker::ReadGrid(const FEPropertySink& sink)
{
    sink.GetText(1, m_strName);
    sink.GetInteger(2, m_nNode);
    // Quantity and component are read into copies first, so an out-of-range entry leaves the old
    // setting. Quantity 6 is refused, for example, which keeps the index in TrackerExtension
    // within its table.
    int q = static_cast<int>(m_Quantity);
    if (sink.GetInteger(3, q) && q >= 0 && q < kTrackedQuantities) m_Quantity = static_cast<TrackedQuantity>(q);
    int c = m_nComponent;
    if (sink.GetInteger(4, c) && c >= 0 && c <= 3) m_nComponent = c;
}

bool Tracker::operator==(const Tracker& o) const
{
    return m_strName == o.m_strName && m_nNode == o.m_nNode && m_Quantity == o.m_Quantity &&
           m_nComponent == o.m_nComponent;
}

void Part::FillGrid(FEPropertySink& sink) const
{
    sink.AddText(1, "Name", m_strName);
    sink.AddInteger(2, "Colour", static_cast<int>(m_nColor));
}

void Part::ReadGrid(const FEPropertySink& sink)
{
    sink.GetText(1, m_strName);
    int c = static_cast<int>(m_nColor);
    // Keeps the low 24 bits, so the colour stays in 0xRRGGBB form: 0x01FF8040 becomes 0xFF8040.
    if (sink.GetInteger(2, c)) m_nColor = static_cast<uint32_t>(c) & 0xFFFFFF;
}

void Controlset::FillGrid(FEPropertySink& sink) const
{
    sink.AddNumber(1, "End time [ms]", m_dEndTime);
    sink.AddNumber(2, "Time step [ms] (0 automatic)", m_dTimeStep);
    sink.AddNumber(3, "Output interval [ms]", m_dOutputInterval);
    sink.AddNumber(4, "Step factor", m_dStepFactor);
    // Id 7 comes before 5 and 6 here; the ids, not the order of the calls, tie the items to
    // ReadGrid.
    sink.AddFlag(7, "Store results", m_bStoreResults);
    sink.AddShownNumber(5, "Automatic time step [ms]", m_dAutoTimeStep);
    sink.AddShownNumber(6, "Total mass [kg]", m_dTotalMass);
}

void Controlset::ReadGrid(const FEPropertySink& sink)
{
    sink.GetNumber(1, m_dEndTime);
    sink.GetNumber(2, m_dTimeStep);
    sink.GetNumber(3, m_dOutputInterval);
    sink.GetNumber(4, m_dStepFactor);
    sink.GetFlag(7, m_bStoreResults);
}

// The two values shown for information are left out, so a recalculated automatic step or mass does
// not make equal settings differ.
bool Controlset::operator==(const Controlset& o) const
{
    return m_dEndTime == o.m_dEndTime && m_dTimeStep == o.m_dTimeStep && m_dOutputInterval == o.m_dOutputInterval &&
           m_dStepFactor == o.m_dStepFactor && m_bStoreResults == o.m_bStoreResults;
}

} // namespace run
