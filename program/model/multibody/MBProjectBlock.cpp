/*
 * Writes and reads the binary project block of a multibody system, and the separate records of
 * joint types and limits. The block runs in a fixed order: bodies, joints and spring-dampers, one
 * contact flag per body pair, then the histories of bodies and elements. Fields that came with a
 * later format are read only when the version reaches their constant, otherwise they get a
 * default. Reading fills a temporary system, links the elements to their bodies by index and takes
 * the result over at the end. ReadJointLimits is meant to follow it, since it uses the joint
 * positions remembered there.
 */
#include "program/model/multibody/MBSystem.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "program/core/ProjectRead.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace {

// Each constant is the first version whose files hold the named fields. They are compared with >=,
// so their numeric order is the order in which the format grew.
constexpr int32_t kVersionBodyHistories = 0x1313135a;
constexpr int32_t kVersionCarFriction = 0x1313135d;
constexpr int32_t kVersionJointStiffness = 0x13131365;
constexpr int32_t kVersionLockedAxes = 0x13131369;
constexpr int32_t kVersionContactForce = 0x13131374;
constexpr int32_t kVersionOccupant = 0x13131378;
constexpr int32_t kVersionElementKind = 0x1313137a;
constexpr int32_t kVersionElementHistories = 0x1313137d;
constexpr int32_t kVersionSubsystem = 0x1313137e;
constexpr int32_t kVersionLongSpring = 0x1313137f;
constexpr int32_t kVersionElementNames = 0x13131389;
constexpr int32_t kVersionSpringLimits = 0x131313a8;
constexpr int32_t kVersionFrontBackContact = 0x131313ab;

// The fewest bytes a body record, an element record and a history state can
// take; a count is refused when the rest of the file cannot hold that many.
constexpr uint64_t kMinElementBytes = 56;

uint64_t MinBodyBytes(int32_t version)
{
    // The fixed fields of the oldest layout come to 260 bytes, which leaves 4 for the name; the
    // car friction adds 8. The System number and the contact switch of later versions are not
    // counted, so this stays a lower bound.
    return version >= kVersionCarFriction ? 272 : 264;
}

void WriteDoubles(Zeichna::CBinOutputFile& f, const double* v, int n)
{
    for (int k = 0; k < n; ++k) f.dWrite(v[k]);
}

void ReadDoubles(Zeichna::CBinInputFile& f, double* v, int n)
{
    for (int k = 0; k < n; ++k) v[k] = f.dRead();
}

// A count of items of at least `bytesEach` bytes that the file still holds.
uint32_t ReadCount(Zeichna::CBinInputFile& f, uint64_t bytesEach)
{
    RequireProjectBytes(f, 4);
    const int32_t n = f.lRead();
    // Refused before the cast, which would turn -1 into a huge unsigned count. The product below
    // is formed in 64 bits, so a large count cannot wrap round to a small number of bytes.
    if (n < 0) FailProjectOpen(kStrProReadFailed);
    RequireProjectBytes(f, static_cast<uint64_t>(n) * bytesEach);
    return static_cast<uint32_t>(n);
}

uint64_t StateBytes(int32_t version)
{
    // The 19 doubles are the time and six vectors of three; then come the contact flag, the
    // contact force where the version has it, and the energy. That makes 188 bytes with the force
    // and 164 without, and it must stay in step with WriteState and ReadStateFromProFile.
    return 19 * 8 + 4 + (version >= kVersionContactForce ? 24 : 0) + 8;
}

void WriteVector(Zeichna::CBinOutputFile& f, const Tensa::Vector3d& v)
{
    // Relies on x, y and z lying next to each other in memory.
    WriteDoubles(f, &v.x, 3);
}

void ReadVector(Zeichna::CBinInputFile& f, Tensa::Vector3d& v)
{
    v.x = f.dRead();
    v.y = f.dRead();
    v.z = f.dRead();
}

// Colours are stored as three channel values, red first.
void WriteColour(Zeichna::CBinOutputFile& f, uint32_t c)
{
    // Red is the low byte: 0x336699 is written as 0x99, 0x66, 0x33, each as a 32-bit integer. The
    // top byte is not stored and comes back as zero.
    for (int k = 0; k < 3; ++k) f.lWrite(int32_t((c >> (8 * k)) & 0xff));
}

uint32_t ReadColour(Zeichna::CBinInputFile& f)
{
    uint32_t c = 0;
    // The mask keeps a stored value above 255 from spilling into the next channel.
    for (int k = 0; k < 3; ++k) c |= uint32_t(f.lRead() & 0xff) << (8 * k);
    return c;
}

} // namespace

void CMultiBodyElement::WriteToProFile(Zeichna::CBinOutputFile& f, int32_t position, int32_t version) const
{
    // The contact switch alone depends on the version here. System and the car friction are
    // written in any case, so ReadFromProFile finds its fields only with a version of at least
    // kVersionSubsystem.
    const CMultiBodyElement& b = *this;
    f.lWrite(position);
    f.lWrite(b.System);
    f.WriteString(b.m_strName);
    if (version >= kVersionFrontBackContact) f.lWrite(b.bFrontAndBackCarContact);
    WriteColour(f, b.m_Colour1);
    WriteColour(f, b.m_Colour2);
    f.dWrite(b.m_dMass);
    WriteDoubles(f, &b.m_Inertia.m[0][0], 9);
    f.dWrite(b.m_dStiffness);
    f.dWrite(b.m_dHysteresis);
    f.dWrite(b.m_dFrictionGround);
    f.dWrite(b.m_dFrictionCars);
    for (const double v : {b.m_dA, b.m_dB, b.m_dC, b.m_dN}) f.dWrite(v);
    WriteVector(f, b.m_InitPos);
    WriteVector(f, b.m_InitPhi);
    WriteVector(f, b.m_InitVel);
    WriteVector(f, b.m_InitOmega);
}

void CMultiBodyElement::ReadFromProFile(Zeichna::CBinInputFile& f, int32_t version)
{
    CMultiBodyElement& b = *this;
    b.ShapeChanged();
    // The stored Index is passed over: the list position is the body's Index.
    f.lRead();
    // The 0 is a placeholder: CMBSystem::ReadFromProFile assigns system numbers to blocks of these
    // versions once all bodies are in.
    b.System = version >= kVersionSubsystem ? f.lRead() : 0;
    f.ReadString(b.m_strName);
    b.bFrontAndBackCarContact = version >= kVersionFrontBackContact ? f.lRead() : 0;
    b.m_Colour1 = ReadColour(f);
    b.m_Colour2 = ReadColour(f);
    b.m_dMass = f.dRead();
    ReadDoubles(f, &b.m_Inertia.m[0][0], 9);
    b.m_dStiffness = f.dRead();
    b.m_dHysteresis = f.dRead();
    b.m_dFrictionGround = f.dRead();
    // Older files have one friction value, which then serves for the ground and for cars.
    b.m_dFrictionCars = version >= kVersionCarFriction ? f.dRead() : b.m_dFrictionGround;
    // Read into locals first, because the order in which function arguments are evaluated is not
    // fixed; four reads inside the SetShape call could swap the values.
    const double a = f.dRead(), bb = f.dRead(), c = f.dRead(), n = f.dRead();
    // The setters' floors also catch NaN values.
    b.SetShape(a, bb, c, n);
    ReadVector(f, b.m_InitPos);
    Tensa::Vector3d phi;
    ReadVector(f, phi);
    ReadVector(f, b.m_InitVel);
    ReadVector(f, b.m_InitOmega);
    // The orientation follows the angles; the inverse inertia waits for the run.
    b.m_InitPhi = phi;
    b.ResetToInitial();
    b.UpdateRotation(false);
    b.ModelToUser();
    // The angles stay as stored, so that a file written again keeps its bytes.
    b.m_InitPhi = b.m_Phi = phi;
    CheckProjectNotShort(f);
}

void CMultiBodyElement::ReadStateFromProFile(Zeichna::CBinInputFile& f, int32_t version)
{
    // The state lands in the body's live fields, overwriting what they held; the caller then
    // passes the body to StoreBodyState to enter it in the history. The order of the reads mirrors
    // WriteState.
    m_dTime = f.dRead();
    for (Tensa::Vector3d* v : {&m_Pos, &m_Phi, &m_Vel, &m_Omega, &m_Acc, &m_AngAcc}) ReadVector(f, *v);
    m_nContact = f.lRead();
    if (version >= kVersionContactForce)
        ReadVector(f, m_ContactForceSum);
    else
        m_ContactForceSum = Tensa::Vector3d();
    m_dEnergy = f.dRead();
    // The state keeps the angles as stored; the orientation is made from them.
    const Tensa::Vector3d phi = m_Phi;
    UpdateRotation(false);
    m_Phi = phi;
}

namespace {

// time, position, angles, velocity, angular velocity, acceleration, angular
// acceleration, contact flag, contact force, energy; the orientation is
// rebuilt from the angles.
void WriteState(Zeichna::CBinOutputFile& f, const CMBBodyState& s)
{
    // The version is not consulted: the contact force is written in any case, so the reader needs
    // a version of at least kVersionContactForce.
    f.dWrite(s.m_dTime);
    for (const Tensa::Vector3d* v : {&s.m_Pos, &s.m_Phi, &s.m_Vel, &s.m_Omega, &s.m_Acc, &s.m_AngAcc})
        WriteVector(f, *v);
    f.lWrite(s.m_nContact);
    WriteVector(f, s.m_ContactForce);
    f.dWrite(s.m_dEnergy);
}

void ReadJoint(Zeichna::CBinInputFile& f, CMBJoint& j, int32_t version, uint32_t number)
{
    // Only the indices are stored here. The body pointers are set by CMBSystem::ReadFromProFile
    // after the last element has been read.
    j.m_nBody1 = f.lRead();
    j.m_nBody2 = f.lRead();
    if (version >= kVersionElementNames)
        f.ReadString(j.m_strName);
    else
        j.m_strName = fw::FromUtf8(KZVLib::FormatC("Joint %.2d", static_cast<int>(number)));
    j.m_dFriction = f.dRead();
    ReadVector(f, j.JointPos1);
    ReadVector(f, j.JointPos2);
    if (version >= kVersionJointStiffness) {
        double rows[9];
        ReadDoubles(f, rows, 9);
        // Of the nine stored values only the third is used; the writer puts the stiffness there
        // and zeros around it. All nine have to be read to reach the next field.
        j.m_dStiffness = rows[2];
    }
    // The locked axes always make a ball-and-socket joint; its type and
    // limits come with the settings chunks.
    if (version >= kVersionLockedAxes)
        for (int k = 0; k < 3; ++k) f.lRead();
    CheckProjectNotShort(f);
}

// The stored order of a spring-damper's laws: c1, c2, x1, d1, d2, x2, then
// the rotational stiffness 1 and 2, S x1, damping 1 and 2, D x1.
void GetSpringParams(const CMBSpringDamper& s, double* p)
{
    // The 24 values are six scalars followed by six vectors of three, vector k starting at 6 + 3k;
    // m_RotD1, for example, is k = 3 and fills 15 to 17. SetSpringParams and the conversion of
    // older records in ReadSpringDamper use the same positions.
    const double head[6] = {s.m_dC1, s.m_dC2, s.m_dX1, s.m_dD1, s.m_dD2, s.m_dX2};
    std::copy(head, head + 6, p);
    const Tensa::Vector3d* rot[6] = {&s.m_RotC1, &s.m_RotC2, &s.m_RotSX1, &s.m_RotD1, &s.m_RotD2, &s.m_RotDX1};
    for (int k = 0; k < 6; ++k) std::copy(&rot[k]->x, &rot[k]->x + 3, p + 6 + 3 * k);
}

void SetSpringParams(CMBSpringDamper& s, const double* p)
{
    s.m_dC1 = p[0];
    s.m_dC2 = p[1];
    s.m_dX1 = p[2];
    s.m_dD1 = p[3];
    s.m_dD2 = p[4];
    s.m_dX2 = p[5];
    Tensa::Vector3d* rot[6] = {&s.m_RotC1, &s.m_RotC2, &s.m_RotSX1, &s.m_RotD1, &s.m_RotD2, &s.m_RotDX1};
    for (int k = 0; k < 6; ++k) *rot[k] = {p[6 + 3 * k], p[7 + 3 * k], p[8 + 3 * k]};
}

void ReadSpringDamper(Zeichna::CBinInputFile& f, CMBSpringDamper& s, int32_t version, uint32_t number)
{
    s.m_nBody1 = f.lRead();
    s.m_nBody2 = f.lRead();
    if (version >= kVersionElementNames)
        f.ReadString(s.m_strName);
    else
        s.m_strName = fw::FromUtf8(KZVLib::FormatC("Spring/Damper %.2d", static_cast<int>(number)));
    ReadVector(f, s.JointPos1);
    ReadVector(f, s.JointPos2);
    double p[24];
    if (version >= kVersionLongSpring) {
        ReadDoubles(f, p, 24);
    } else {
        // c, two ignored values, d, two ignored values, rotational stiffness
        // and damping; one value then serves both ends.
        double v[12];
        ReadDoubles(f, v, 12);
        // Here c goes to both m_dC1 and m_dC2, and d to both m_dD1 and m_dD2, while the limits x1
        // and x2 become 1. The loop does the same for the rotation: v[7], the y stiffness, lands
        // in p[7] and p[10], and the y damping v[10] in p[16] and p[19].
        p[0] = p[1] = v[0];
        p[2] = p[5] = 1.0;
        p[3] = p[4] = v[3];
        for (int k = 0; k < 3; ++k) {
            p[6 + k] = p[9 + k] = v[6 + k];
            p[15 + k] = p[18 + k] = v[9 + k];
            p[12 + k] = p[21 + k] = 1.0;
        }
    }
    SetSpringParams(s, p);
    if (version >= kVersionSpringLimits) {
        s.m_nStrainOnly = f.lRead();
        s.m_dMaxForce = f.dRead();
        s.m_dInitForce = f.dRead();
    } else {
        // Defaults for records without these fields: the strain-only switch is off, there is no
        // initial force, and the maximum force is set very high.
        s.m_nStrainOnly = 0;
        s.m_dMaxForce = 1e9;
        s.m_dInitForce = 0;
    }
    CheckProjectNotShort(f);
}

bool ValidBody(int32_t index, size_t bodies)
{
    return index >= 0 && static_cast<size_t>(index) < bodies;
}

void WriteRecords(Zeichna::CBinOutputFile& f, const std::vector<CMBElementRecord>& history, int values)
{
    f.lWrite(static_cast<int32_t>(history.size()));
    // Only the first `values` numbers of a record go to the file, 7 for a joint and 8 for a
    // spring-damper. The reader must be given the same number.
    for (const CMBElementRecord& r : history) WriteDoubles(f, r.data(), values);
}

void ReadRecords(Zeichna::CBinInputFile& f, std::vector<CMBElementRecord>& history, int values)
{
    const uint32_t count = ReadCount(f, uint64_t(values) * 8);
    // The records are value-initialised first, so entries beyond `values` do not hold leftovers.
    history.assign(count, CMBElementRecord{});
    for (CMBElementRecord& r : history) ReadDoubles(f, r.data(), values);
}

} // namespace

int CMBSystem::WriteToProFile(Zeichna::CBinOutputFile& f, int32_t version) const
{
    // The caller's version must be at least kVersionElementNames, since everything up to that
    // format is written unconditionally; only the later fields are tested against it.
    const int32_t n = static_cast<int32_t>(m_Bodies.size());
    f.lWrite(n);
    f.dWrite(m_dTimeStep);
    f.lWrite((m_nFlags & kFlagOccupant) ? 1 : 0);
    for (int32_t i = 0; i < n; ++i) Body(size_t(i)).WriteToProFile(f, i, version);

    // One count covers both kinds, joints first. Each record starts with its kind, 0 for a joint
    // and 1 for a spring-damper, by which the reader chooses the function for the rest.
    f.lWrite(static_cast<int32_t>(m_Joints.size() + m_SpringDampers.size()));
    for (const auto& j : m_Joints) {
        f.lWrite(0);
        f.lWrite(j->m_nBody1);
        f.lWrite(j->m_nBody2);
        f.WriteString(j->m_strName);
        f.dWrite(j->m_dFriction);
        WriteVector(f, j->JointPos1);
        WriteVector(f, j->JointPos2);
        const double rows[9] = {0, 0, j->m_dStiffness, 0, 0, 0, 0, 0, 0};
        WriteDoubles(f, rows, 9);
        // Placeholders for the three locked-axis values, which ReadJoint reads and drops.
        for (int k = 0; k < 3; ++k) f.lWrite(0);
    }
    for (const auto& s : m_SpringDampers) {
        f.lWrite(1);
        f.lWrite(s->m_nBody1);
        f.lWrite(s->m_nBody2);
        f.WriteString(s->m_strName);
        WriteVector(f, s->JointPos1);
        WriteVector(f, s->JointPos2);
        double p[24];
        GetSpringParams(*s, p);
        WriteDoubles(f, p, 24);
        if (version >= kVersionSpringLimits) {
            f.lWrite(s->m_nStrainOnly);
            f.dWrite(s->m_dMaxForce);
            f.dWrite(s->m_dInitForce);
        }
    }
    // Only pairs with i < j are stored, row by row: four bodies give six flags, for 01, 02, 03,
    // 12, 13 and 23. The reader runs through the same loops, so the order carries the meaning.
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) f.lWrite(IsContactEnabled(i, j) ? 1 : 0);

    for (int32_t i = 0; i < n; ++i) {
        const CMultiBodyElement& b = Body(size_t(i));
        f.lWrite(i);
        f.lWrite(static_cast<int32_t>(b.m_History.size()));
        for (const CMBBodyState& s : b.m_History) WriteState(f, s);
    }
    // The element histories carry no index. They match their elements by order alone, which must
    // be the order of the records above.
    for (const auto& j : m_Joints) WriteRecords(f, j->m_History, 7);
    for (const auto& s : m_SpringDampers) WriteRecords(f, s->m_History, 8);
    return 1;
}

int CMBSystem::ReadFromProFile(Zeichna::CBinInputFile& f, int32_t version)
{
    // Read into a fresh system that replaces this one only when whole; the
    // settings outside the block stay as they are.
    CMBSystem read;
    std::copy(std::begin(m_SeatOffset), std::end(m_SeatOffset), read.m_SeatOffset);
    read.m_dOccupantEndTime = m_dOccupantEndTime;
    read.m_dOccupantStartTime = m_dOccupantStartTime;
    read.m_p3DResources = m_p3DResources;
    read.m_nSolverMode = m_nSolverMode;
    read.m_JointColour = m_JointColour;
    read.m_SpringDamperColour = m_SpringDamperColour;
    read.m_nOccupantCar = m_nOccupantCar;
    read.m_nAdjustBeltPoints = m_nAdjustBeltPoints;
    // The engine's world is built for this system once the block is taken over.
    read.m_bUseODE = false;
    // The run and the views take every number of the block: one that is no
    // number makes the block damaged.
    const uint64_t nonFiniteBefore = f.GetNonFiniteReads();

    // A loose first bound of 8 bytes a body, because the time step and the occupant flag still lie
    // between the count and the records. The tighter test with MinBodyBytes follows once these are
    // read.
    const uint32_t n = ReadCount(f, 8);
    read.m_dTimeStep = f.dRead();
    // The version has to be tested first: the short circuit keeps older files from losing four
    // bytes to a flag they do not contain.
    if (version >= kVersionOccupant && f.lRead() != 0) read.m_nFlags |= kFlagOccupant;
    RequireProjectBytes(f, uint64_t(n) * MinBodyBytes(version));
    for (uint32_t i = 0; i < n; ++i) read.AddBody()->ReadFromProFile(f, version);

    const uint32_t m = ReadCount(f, kMinElementBytes);
    for (uint32_t k = 1; k <= m; ++k) {
        // Blocks from before the kind field hold joints only, and no kind is read from them.
        const bool spring = version >= kVersionElementKind && f.lRead() != 0;
        if (spring)
            ReadSpringDamper(f, *read.AddSpringDamper(), version, k);
        else
            ReadJoint(f, *read.AddJoint(), version, k);
    }
    // An index outside the list becomes a null pointer instead of an error. The position stored
    // with each body history goes through the same test.
    auto link = [&](int32_t index) { return ValidBody(index, n) ? &read.Body(size_t(index)) : nullptr; };
    for (auto& j : read.m_Joints) {
        j->m_pBody1 = link(j->m_nBody1);
        j->m_pBody2 = link(j->m_nBody2);
    }
    for (auto& s : read.m_SpringDampers) {
        s->m_pBody1 = link(s->m_nBody1);
        s->m_pBody2 = link(s->m_nBody2);
    }
    // Needs the body pointers set just above, and the bodies' initial state.
    read.AssembleJoints(true);

    // Counted in 64 bits, as 100000 bodies would already give 4999950000 pairs, more than 32 bits
    // can hold.
    const uint64_t pairs = n < 2 ? 0 : uint64_t(n) * (n - 1) / 2;
    RequireProjectBytes(f, pairs * 4);
    // Only a zero has an effect; for any other value the pair keeps the setting it got when the
    // bodies were added.
    for (uint32_t i = 0; i + 1 < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            if (f.lRead() == 0) read.SetContact(int(i), int(j), false);
    CheckProjectNotShort(f);
    // Comes before the histories are read: ClearHistory below then removes whatever a body or
    // joint has recorded by that point.
    read.InitSimulation(0);

    if (version >= kVersionBodyHistories) {
        const uint64_t stateBytes = StateBytes(version);
        // Takes the states whose stored position fits no body. They must still be read, or
        // everything after them would be read from the wrong place.
        CMultiBodyElement unused;
        for (uint32_t i = 0; i < n; ++i) {
            RequireProjectBytes(f, 4);
            const int32_t position = f.lRead();
            const uint32_t count = ReadCount(f, stateBytes);
            CMultiBodyElement* body = link(position);
            if (body) {
                body->ClearHistory();
                // The count is bounded by the bytes left, so it may be kept room for.
                body->m_History.reserve(count);
            }
            for (uint32_t k = 0; k < count; ++k) {
                CMultiBodyElement& into = body ? *body : unused;
                into.ReadStateFromProFile(f, version);
                if (body) read.StoreBodyState(*body);
            }
            CheckProjectNotShort(f);
        }
    }
    if (version >= kVersionElementHistories) {
        for (auto& j : read.m_Joints) {
            j->ClearHistory();
            // A joint record is seven doubles: the time, the reaction force and the reaction
            // torque.
            const uint32_t count = ReadCount(f, 7 * 8);
            for (uint32_t k = 0; k < count; ++k) {
                const double t = f.dRead();
                ReadVector(f, j->m_ReactionForce);
                ReadVector(f, j->m_ReactionTorque);
                // The values pass through the joint's live reaction fields on their way to the
                // history. In an inactive system they are read all the same, to keep the place in
                // the file, but not stored.
                if (read.IsActive()) j->StoreHistory(t);
            }
        }
        for (auto& s : read.m_SpringDampers) ReadRecords(f, s->m_History, 8);
        CheckProjectNotShort(f);
    }
    // The reader's counter runs on across blocks, so its value from the start of this block is
    // compared. One test here covers every number read since, before anything is taken over.
    if (f.GetNonFiniteReads() != nonFiniteBefore) FailProjectOpen(kStrProReadFailed);
    // A joint that lost a body cannot stand, in any version; the others
    // remember their place for the joint records that follow the block.
    std::vector<int32_t> positions;
    // The joints are dropped only now because their histories are stored for the full list. If the
    // second of three has lost a body, positions becomes {0, 2} and the third joint moves to index
    // 1. Spring-dampers without a body stay in their list.
    for (size_t i = 0, kept = 0; i < read.m_Joints.size(); ++i) {
        if (!read.m_Joints[i]->HasBodies()) continue;
        positions.push_back(static_cast<int32_t>(i));
        read.m_Joints[kept++] = std::move(read.m_Joints[i]);
    }
    read.m_Joints.resize(positions.size());

    // Has to be set before the move, which would otherwise leave this system with the false used
    // during reading.
    read.m_bUseODE = m_bUseODE;
    *this = std::move(read);
    // Set after the move, since the assignment replaces the members of this system.
    m_JointBlockPositions = std::move(positions);
    // Older blocks carry no subsystem numbers.
    if (version < kVersionSubsystem) AssignSystemNumbers();
    BuildODEWorld();
    return 1;
}

int CMBSystem::WriteJointLimits(Zeichna::CBinOutputFile& f) const
{
    f.lWrite(static_cast<int32_t>(m_Joints.size()));
    for (const auto& j : m_Joints) {
        f.lWrite(static_cast<int32_t>(j->m_nType));
        f.dWrite(j->m_dLoLimit);
        f.dWrite(j->m_dHiLimit);
    }
    return 1;
}

int CMBSystem::ReadJointLimits(JointRecordSource& in)
{
    constexpr uint64_t kRecordBytes = 4 + 8 + 8;
    if (in.Remaining() < 4) return 0;
    const int32_t count = in.Int();
    // Dividing the bytes left avoids a product: with 100 bytes remaining, at most 5 records of 20
    // are accepted. A count that does not fit returns 0 with the joints unchanged.
    if (count < 0 || uint64_t(count) > in.Remaining() / kRecordBytes) return 0;
    // Without a block just read, records go to the joints in list order.
    std::vector<CMBJoint*> at(size_t(count), nullptr);
    // Record numbers refer to the joint list as stored in the block, including joints dropped
    // since. With positions {0, 2}, records 0 and 2 go to the two joints left and record 1 meets a
    // null entry.
    const bool mapped = m_JointBlockPositions.size() == m_Joints.size();
    for (size_t i = 0; i < m_Joints.size(); ++i) {
        const size_t position = mapped ? size_t(m_JointBlockPositions[i]) : i;
        // A joint whose position lies beyond the stored count gets no record and keeps its type
        // and limits.
        if (position < at.size()) at[position] = m_Joints[i].get();
    }
    // The positions serve one call; a later one goes by list order.
    m_JointBlockPositions.clear();
    for (CMBJoint* j : at) {
        const int32_t type = in.Int();
        const double lo = in.Real();
        const double hi = in.Real();
        // Tested before the null check, so a damaged record counts even when its joint is gone.
        // Records already applied by then stay applied.
        if (!std::isfinite(lo) || !std::isfinite(hi)) return 0;
        if (!j) continue;
        // A type outside the known range is ignored and the joint keeps the one it has, but the
        // limits of that record are still taken.
        if (type >= int32_t(CMBJointType::BALL_SOCKET) && type <= int32_t(CMBJointType::PRJOINT))
            j->m_nType = static_cast<CMBJointType>(type);
        j->m_dLoLimit = lo;
        j->m_dHiLimit = hi;
    }
    return 1;
}
