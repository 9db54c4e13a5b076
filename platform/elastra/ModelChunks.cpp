// The model's sub-chunks in the project file. Each reader parses its whole
// body aside and appends only when all of it was good.
#include "platform/elastra/FEError.h"
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/SubChunk.h"

namespace run {

namespace {

// Written by the writers here except the control set's, and the one version their readers accept.
// Raising it makes files already saved unreadable unless the readers learn both layouts.
// ReadControlset also accepts its own version 1 through this constant, so a raise would shut out
// those old control sets.
constexpr int32_t kVersion = 1;

void CheckVersion(int version)
{
    if (version != kVersion) throw FEError("The finite-element model data have an unknown version.");
}

void WriteVec(ChunkWriter& w, const Vec3& v)
{
    w.Double(v.x);
    w.Double(v.y);
    w.Double(v.z);
}

// Separate statements fix the order x, y, z that WriteVec uses. As arguments of one call, the
// three reads could be evaluated in any order.
Vec3 ReadVec(ChunkReader& r)
{
    Vec3 v;
    v.x = r.Double();
    v.y = r.Double();
    v.z = r.Double();
    return v;
}

// Called after the last field and before the model is touched. Left-over bytes mean that the body
// does not have the layout its version promises, so they count as damage like a short body.
void End(const ChunkReader& r)
{
    if (r.Remaining() != 0) ChunkReader::Damaged();
}

} // namespace

void ModelSmp::WriteParts(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkParts, kVersion);
    w.Int(static_cast<int32_t>(m_Parts.size()));
    for (const Part& p : m_Parts) {
        w.Text(p.m_strName);
        // Only the low 24 bits of a colour are kept, here and again on reading: 0xFF336699 is
        // stored as 0x336699. The masked value also fits a signed 32-bit integer without turning
        // negative.
        w.Int(static_cast<int32_t>(p.m_nColor & 0xFFFFFF));
    }
}

void ModelSmp::ReadParts(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // The 8 is the least a part can take: 4 bytes for the colour and 4 for a name with no
    // characters. It must follow the record's layout, as must the sizes given to Count in the
    // other readers.
    std::vector<Part> read(r.Count(8));
    for (Part& p : read) {
        p.m_strName = r.Text();
        p.m_nColor = static_cast<uint32_t>(r.Int()) & 0xFFFFFF;
    }
    End(r);
    m_Parts.insert(m_Parts.end(), read.begin(), read.end());
}

void ModelSmp::WriteConstraints(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkConstraints, kVersion);
    w.Int(static_cast<int32_t>(m_Constraints.size()));
    for (const auto& c : m_Constraints) {
        w.Text(c->m_strName);
        w.Int(c->m_nFixed);
    }
}

void ModelSmp::ReadConstraint(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // The vector starts out with null pointers; the loop makes the object for each slot before
    // filling it.
    std::vector<std::unique_ptr<Constraint>> read(r.Count(8));
    for (auto& c : read) {
        c = std::make_unique<Constraint>();
        c->m_strName = r.Text();
        c->m_nFixed = r.Int();
        // The writer stores m_nFixed unmasked, so the range is checked here: only the three lowest
        // bits may be set, 0 to 7.
        if (c->m_nFixed < 0 || c->m_nFixed > 7) ChunkReader::Damaged();
    }
    End(r);
    // The pointers are moved because a unique_ptr cannot be copied, so the plain range insert that
    // ReadParts uses would not compile here.
    for (auto& c : read) m_Constraints.push_back(std::move(c));
}

void ModelSmp::WriteLoads(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkLoads, kVersion);
    w.Int(static_cast<int32_t>(m_Loads.size()));
    for (const auto& l : m_Loads) {
        w.Text(l->m_strName);
        WriteVec(w, l->m_Force);
    }
}

void ModelSmp::ReadLoad(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // A load is at least 28 bytes: 4 for an empty name and 24 for the three doubles of its force.
    std::vector<std::unique_ptr<Load>> read(r.Count(28));
    for (auto& l : read) {
        l = std::make_unique<Load>();
        l->m_strName = r.Text();
        l->m_Force = ReadVec(r);
    }
    End(r);
    for (auto& l : read) m_Loads.push_back(std::move(l));
}

void ModelSmp::WriteMaterials(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkMaterials, kVersion);
    w.Int(static_cast<int32_t>(m_Materials.size()));
    for (const auto& m : m_Materials) {
        w.Text(m->m_strName);
        w.Double(m->m_dYoung);
        w.Double(m->m_dPoisson);
        w.Double(m->m_dDensity);
    }
}

void ModelSmp::ReadMaterial(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // Again 28 bytes at least: 4 for an empty name and three doubles of 8.
    std::vector<std::unique_ptr<Material>> read(r.Count(28));
    for (auto& m : read) {
        m = std::make_unique<Material>();
        m->m_strName = r.Text();
        m->m_dYoung = r.Double();
        m->m_dPoisson = r.Double();
        m->m_dDensity = r.Double();
    }
    End(r);
    for (auto& m : read) m_Materials.push_back(std::move(m));
}

void ModelSmp::WriteNodes(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkNodes, kVersion);
    w.Int(static_cast<int32_t>(m_Nodes.size()));
    for (const Node& n : m_Nodes) {
        // The selection flag is not stored. The constraint and load are list positions, with a
        // negative number for none, so the order of those lists must survive saving and loading.
        w.Int(n.m_nId);
        WriteVec(w, n.m_Pos);
        w.Double(n.m_dMass);
        w.Int(n.m_nConstraint);
        w.Int(n.m_nLoad);
    }
}

void ModelSmp::ReadNode(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // A node has a fixed size of 44 bytes: id 4, position 24, mass 8, constraint 4 and load 4.
    std::vector<Node> read(r.Count(44));
    for (Node& n : read) {
        n.m_nId = r.Int();
        n.m_Pos = ReadVec(r);
        n.m_dMass = r.Double();
        n.m_nConstraint = r.Int();
        n.m_nLoad = r.Int();
    }
    End(r);
    // The run state is sized to the node list, so it must go before the list grows. Doing this
    // only after End means a damaged body leaves a prepared run alone as well.
    ClearRunState();
    m_Nodes.insert(m_Nodes.end(), read.begin(), read.end());
}

void ModelSmp::WriteElements(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkElements, kVersion);
    w.Int(static_cast<int32_t>(m_Elements.size()));
    for (const Element& e : m_Elements) {
        w.Int(e.m_nId);
        w.Int(e.m_nPart);
        w.Int(e.m_nMaterial);
        w.Double(e.m_dThickness);
        w.Double(e.m_dFriction);
        w.Double(e.m_dFactor);
        // The hidden flag shares the integer with the node count, as bit 0x100: a hidden element
        // of four nodes is stored as 0x104, a visible one as 4.
        w.Int(e.m_nNodeCount | (e.m_bHidden ? 0x100 : 0));
        for (int k = 0; k < e.m_nNodeCount; ++k) w.Int(e.m_Nodes[k]);
    }
}

void ModelSmp::ReadElement(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // The smallest element has three nodes: three integers (12), three doubles (24), the count (4)
    // and three node ids (12) make 52 bytes. One of four nodes takes 56.
    std::vector<Element> read(r.Count(52));
    for (Element& e : read) {
        e.m_nId = r.Int();
        e.m_nPart = r.Int();
        e.m_nMaterial = r.Int();
        e.m_dThickness = r.Double();
        e.m_dFriction = r.Double();
        e.m_dFactor = r.Double();
        const int32_t count = r.Int();
        e.m_bHidden = (count & 0x100) != 0;
        // Only the hidden bit is taken off, so any other stray bit stays in the count and fails
        // the next check: 0x104 gives 4, but 0x204 stays 0x204 and is refused. The check must come
        // before the loop, where the count bounds the writes into m_Nodes.
        e.m_nNodeCount = count & ~0x100;
        if (e.m_nNodeCount != 3 && e.m_nNodeCount != 4) ChunkReader::Damaged();
        for (int k = 0; k < e.m_nNodeCount; ++k) e.m_Nodes[k] = r.Int();
    }
    End(r);
    ClearRunState();
    m_Elements.insert(m_Elements.end(), read.begin(), read.end());
}

void ModelSmp::WriteTrackers(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkTrackers, kVersion);
    w.Int(static_cast<int32_t>(m_Trackers.size()));
    for (const Tracker& t : m_Trackers) {
        w.Text(t.m_strName);
        w.Int(t.m_nNode);
        w.Int(static_cast<int32_t>(t.m_Quantity));
        w.Int(t.m_nComponent);
    }
}

void ModelSmp::ReadTracker(int version, const uint8_t* body, size_t size)
{
    CheckVersion(version);
    ChunkReader r(body, size);
    // At least 16 bytes: 4 for an empty name and three integers.
    std::vector<Tracker> read(r.Count(16));
    for (Tracker& t : read) {
        t.m_strName = r.Text();
        t.m_nNode = r.Int();
        const int32_t q = r.Int();
        t.m_nComponent = r.Int();
        // The quantity is checked while still an integer, so no value outside the enumeration is
        // ever cast to it. Components run from 0 for the magnitude to 3 for z, the order
        // WriteTrackerLines uses.
        if (q < 0 || q >= kTrackedQuantities || t.m_nComponent < 0 || t.m_nComponent > 3) ChunkReader::Damaged();
        t.m_Quantity = static_cast<TrackedQuantity>(q);
    }
    End(r);
    m_Trackers.insert(m_Trackers.end(), read.begin(), read.end());
}

// Version 2 adds the result switch; version 1 stored results always.
constexpr int32_t kControlsetVersion = 2;

void ModelSmp::WriteControlsets(std::vector<uint8_t>& out) const
{
    ChunkWriter w(out, kChunkControlset, kControlsetVersion);
    w.Double(m_Controlset.m_dEndTime);
    w.Double(m_Controlset.m_dTimeStep);
    w.Double(m_Controlset.m_dOutputInterval);
    w.Double(m_Controlset.m_dStepFactor);
    w.Int(m_Controlset.m_bStoreResults ? 1 : 0);
}

// Unlike the list readers, this one replaces what the model holds. It fills a local control set
// and assigns it last, so a throw on the way leaves the current settings in place.
void ModelSmp::ReadControlset(int version, const uint8_t* body, size_t size)
{
    // The current version passes at once; any other must be version 1, which CheckVersion lets
    // through.
    if (version != kControlsetVersion) CheckVersion(version);
    ChunkReader r(body, size);
    Controlset c;
    c.m_dEndTime = r.Double();
    c.m_dTimeStep = r.Double();
    c.m_dOutputInterval = r.Double();
    c.m_dStepFactor = r.Double();
    // A version 1 body ends after the four doubles. Reading on would fail, so the switch keeps the
    // value a new Controlset starts with.
    if (version == kControlsetVersion) {
        const int32_t store = r.Int();
        if (store != 0 && store != 1) ChunkReader::Damaged();
        c.m_bStoreResults = store == 1;
    }
    End(r);
    m_Controlset = c;
}

} // namespace run
