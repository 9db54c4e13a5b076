/*
 * Edits the model's lists in place, merges another model into them and answers simple questions
 * about them, such as the total mass. Edits of a selection go by the m_bSelected flag on nodes and
 * elements. Elements and trackers refer to nodes by id, but materials, constraints, loads and
 * parts are referred to by position in their lists, so appending to those lists keeps existing
 * references good while reordering them would not. Whatever adds or removes nodes or elements here
 * calls ClearRunState first, because the solver's state is laid out for the old lists.
 */
#include "platform/elastra/ModelSmp.h"

#include "platform/elastra/FEError.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SolverState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace run {

// A thread count below 1 becomes 1. The path is only remembered; nothing is read until ReadModel
// or RunBatch.
ModelSmp::ModelSmp(int threads, const std::string& path) : m_nThreads(std::max(1, threads)), m_strPath(path) {}

// The tracker files are plain FILE pointers that the vector would not close. The destructor has to
// be defined in a source file, since the header only declares Run and CResultsData and their
// unique_ptr members need the full types to delete them.
ModelSmp::~ModelSmp()
{
    CloseFileWriters();
}

uint32_t ModelSmp::GetPartColor(int part) const
{
    // A part number outside the list, negative ones included, gives a mid grey instead of an
    // error.
    if (part < 0 || static_cast<size_t>(part) >= m_Parts.size()) return 0x808080;
    return m_Parts[static_cast<size_t>(part)].m_nColor;
}

// Adds the masses set on the nodes to area times thickness times density for each element. With
// 100 mm² of area, 2 mm of thickness and 0.000008 kg/mm³, an element adds 0.0016 kg. Elements
// without a valid material or with a missing node add nothing.
double ModelSmp::GetTotalModelMass() const
{
    double mass = 0;
    for (const Node& n : m_Nodes) mass += n.m_dMass;
    const auto index = NodeIndexMap();
    for (size_t i = 0; i < m_Elements.size(); ++i) {
        const Element& e = m_Elements[i];
        if (e.m_nMaterial < 0 || static_cast<size_t>(e.m_nMaterial) >= m_Materials.size()) continue;
        Vec3 p[4];
        // The false asks for the undeformed positions, so the result does not change as a run goes
        // on.
        if (ElementPoints(i, p, false, index))
            mass += ElementArea(p, e.m_nNodeCount) * e.m_dThickness * m_Materials[e.m_nMaterial]->m_dDensity;
    }
    return mass;
}

namespace {

// The plain mean of the selected positions, not weighted by mass. The test of n avoids a division
// by zero when nothing is selected; the callers then move no node, so the value returned has no
// effect.
Vec3 SelectionCentre(const std::vector<Node>& nodes)
{
    Vec3 c;
    int n = 0;
    for (const Node& node : nodes)
        if (node.m_bSelected) {
            c = c + node.m_Pos;
            ++n;
        }
    return n ? c * (1.0 / n) : c;
}

// Turns about the fixed x, y and z axes in that order, which matters: (0, 1, 0) turned by 90 about
// x and 90 about z ends at (0, 0, 1), while z first would give (-1, 0, 0). Each line builds the
// whole new vector from the old one before assigning it.
Vec3 Rotate(Vec3 v, const Vec3& degrees)
{
    const double k = std::acos(-1.0) / 180;
    const double ax = degrees.x * k, ay = degrees.y * k, az = degrees.z * k;
    v = {v.x, v.y * std::cos(ax) - v.z * std::sin(ax), v.y * std::sin(ax) + v.z * std::cos(ax)};
    v = {v.x * std::cos(ay) + v.z * std::sin(ay), v.y, -v.x * std::sin(ay) + v.z * std::cos(ay)};
    v = {v.x * std::cos(az) - v.y * std::sin(az), v.x * std::sin(az) + v.y * std::cos(az), v.z};
    return v;
}

} // namespace

void ModelSmp::MoveSelectedNodes(const Vec3& by)
{
    for (Node& n : m_Nodes)
        if (n.m_bSelected) n.m_Pos = n.m_Pos + by;
}

void ModelSmp::ScaleSelectedNodes(const Vec3& f)
{
    // Taken once before the loop, as the centre would drift while nodes move. With nodes at x = 0
    // and 10 and a factor of 2, the centre is 5 and they go to -5 and 15. A single selected node
    // stays where it is.
    const Vec3 c = SelectionCentre(m_Nodes);
    for (Node& n : m_Nodes)
        if (n.m_bSelected) {
            const Vec3 d = n.m_Pos - c;
            n.m_Pos = c + Vec3{d.x * f.x, d.y * f.y, d.z * f.z};
        }
}

void ModelSmp::RotateSelectedNodes(const Vec3& degrees)
{
    const Vec3 c = SelectionCentre(m_Nodes);
    for (Node& n : m_Nodes)
        if (n.m_bSelected) n.m_Pos = c + Rotate(n.m_Pos - c, degrees);
}

void ModelSmp::ChangeSelThickness(double mm)
{
    for (Element& e : m_Elements)
        if (e.m_bSelected) e.m_dThickness = mm;
}

void ModelSmp::ChangeSelFriction(double friction)
{
    for (Element& e : m_Elements)
        if (e.m_bSelected) e.m_dFriction = friction;
}

void ModelSmp::ChangeSelFactor(double factor)
{
    for (Element& e : m_Elements)
        if (e.m_bSelected) e.m_dFactor = factor;
}

void ModelSmp::ChangeSelMaterial(int index)
{
    // An index outside the list leaves the selection as it was. Here 1000 has no special meaning;
    // an element cannot be stripped of its material this way.
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size()) return;
    for (Element& e : m_Elements)
        if (e.m_bSelected) e.m_nMaterial = index;
}

void ModelSmp::ChangeSelConstraint(int index)
{
    if (index != 1000 && (index < 0 || static_cast<size_t>(index) >= m_Constraints.size())) return;
    // The 1000 from the caller is stored as -1, the mark for no constraint, which AppendModel
    // leaves unshifted.
    for (Node& n : m_Nodes)
        if (n.m_bSelected) n.m_nConstraint = index == 1000 ? -1 : index;
}

void ModelSmp::ChangeSelLoad(int index)
{
    if (index != 1000 && (index < 0 || static_cast<size_t>(index) >= m_Loads.size())) return;
    for (Node& n : m_Nodes)
        if (n.m_bSelected) n.m_nLoad = index == 1000 ? -1 : index;
}

void ModelSmp::DeleteSelectedNodes()
{
    // Collects ids, not positions, because elements and trackers name nodes by id. The remaining
    // ones therefore stay right when the node list closes up.
    std::unordered_set<int> gone;
    for (const Node& n : m_Nodes)
        if (n.m_bSelected) gone.insert(n.m_nId);
    // With nothing selected the run state survives.
    if (gone.empty()) return;
    ClearRunState();
    // Elements and trackers on a deleted node go with it.
    std::erase_if(m_Elements, [&](const Element& e) {
        // One deleted corner is enough to remove the whole element.
        for (int k = 0; k < e.m_nNodeCount; ++k)
            if (gone.count(e.m_Nodes[k])) return true;
        return false;
    });
    std::erase_if(m_Trackers, [&](const Tracker& t) { return gone.count(t.m_nNode) != 0; });
    std::erase_if(m_Nodes, [](const Node& n) { return n.m_bSelected; });
}

void ModelSmp::DeleteSelectedElements()
{
    ClearRunState();
    std::erase_if(m_Elements, [](const Element& e) { return e.m_bSelected; });
}

void ModelSmp::DeleteElement(int index)
{
    // The index is a position in the list, not an element id. A bad one returns before the run
    // state is cleared.
    if (index < 0 || static_cast<size_t>(index) >= m_Elements.size()) return;
    ClearRunState();
    m_Elements.erase(m_Elements.begin() + index);
}

// Takes ownership and ignores null, so no empty pointer enters the list. Adding at the end keeps
// the positions that elements already store.
void ModelSmp::AddMaterial(std::unique_ptr<Material> material)
{
    if (material) m_Materials.push_back(std::move(material));
}

void ModelSmp::AddConstraint(std::unique_ptr<Constraint> constraint)
{
    if (constraint) m_Constraints.push_back(std::move(constraint));
}

void ModelSmp::AddLoad(std::unique_ptr<Load> load)
{
    if (load) m_Loads.push_back(std::move(load));
}

void ModelSmp::AppendModel(const ModelSmp& other)
{
    if (&other == this) throw FEError("A model cannot be appended to itself.");
    // Its indices are shifted below: they must name its own objects.
    other.CheckModel();
    // Everything is built aside first so that a failure leaves this model whole.
    int maxId = 0;
    // The highest ids become the offsets for the other model's ids: with 120 as the highest here,
    // its node 1 becomes 121. Starting from 0 means an empty model shifts nothing.
    for (const Node& n : m_Nodes) maxId = std::max(maxId, n.m_nId);
    int maxElement = 0;
    for (const Element& e : m_Elements) maxElement = std::max(maxElement, e.m_nId);
    int otherMax = 0;
    for (const Node& n : other.m_Nodes) otherMax = std::max(otherMax, n.m_nId);
    int otherElement = 0;
    for (const Element& e : other.m_Elements) otherElement = std::max(otherElement, e.m_nId);
    // Summed in 64 bits, because an int sum would overflow before it could be compared.
    if (static_cast<int64_t>(maxId) + otherMax > INT32_MAX ||
        static_cast<int64_t>(maxElement) + otherElement > INT32_MAX)
        throw FEError("The appended model's numbers do not fit.");

    const int materials = static_cast<int>(m_Materials.size());
    const int constraints = static_cast<int>(m_Constraints.size());
    const int loads = static_cast<int>(m_Loads.size());
    const int parts = static_cast<int>(m_Parts.size());
    std::vector<Node> nodes = m_Nodes;
    nodes.reserve(nodes.size() + other.m_Nodes.size());
    for (Node n : other.m_Nodes) {
        n.m_nId += maxId;
        // A negative index means none and must stay so: with two constraints here, -1 + 2 would
        // attach the node to constraint 1.
        if (n.m_nConstraint >= 0) n.m_nConstraint += constraints;
        if (n.m_nLoad >= 0) n.m_nLoad += loads;
        nodes.push_back(n);
    }
    std::vector<Element> elements = m_Elements;
    elements.reserve(elements.size() + other.m_Elements.size());
    for (Element e : other.m_Elements) {
        e.m_nId += maxElement;
        e.m_nMaterial += materials;
        e.m_nPart += parts;
        // The same offset as for the nodes' own ids, so each corner still names its node.
        for (int k = 0; k < e.m_nNodeCount; ++k) e.m_Nodes[k] += maxId;
        elements.push_back(e);
    }
    std::vector<Tracker> trackers = m_Trackers;
    for (Tracker t : other.m_Trackers) {
        t.m_nNode += maxId;
        trackers.push_back(t);
    }
    std::vector<Part> partList = m_Parts;
    partList.insert(partList.end(), other.m_Parts.begin(), other.m_Parts.end());
    std::vector<std::unique_ptr<Material>> materialList;
    // Each model owns its materials, constraints and loads through unique_ptr, so the other
    // model's are duplicated and it stays unchanged.
    for (const auto& m : other.m_Materials) materialList.push_back(m->copy());
    std::vector<std::unique_ptr<Constraint>> constraintList;
    for (const auto& c : other.m_Constraints) constraintList.push_back(c->copy());
    std::vector<std::unique_ptr<Load>> loadList;
    for (const auto& l : other.m_Loads) loadList.push_back(l->copy());
    // Room is made now, while a failed allocation can still leave this model whole. The push_backs
    // at the end then need no memory, and the swaps need none either. The control set is not
    // merged; this model keeps its own.
    m_Materials.reserve(m_Materials.size() + materialList.size());
    m_Constraints.reserve(m_Constraints.size() + constraintList.size());
    m_Loads.reserve(m_Loads.size() + loadList.size());

    ClearRunState();
    m_Nodes.swap(nodes);
    m_Elements.swap(elements);
    m_Trackers.swap(trackers);
    m_Parts.swap(partList);
    for (auto& m : materialList) m_Materials.push_back(std::move(m));
    for (auto& c : constraintList) m_Constraints.push_back(std::move(c));
    for (auto& l : loadList) m_Loads.push_back(std::move(l));
}

} // namespace run
