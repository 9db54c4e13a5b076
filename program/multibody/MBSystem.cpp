/*
 * Writes a multibody system to the project file and reads it back from the different file
 * versions. Both directions keep one order: bodies, joints and spring/dampers, contact pairs, then
 * histories. The fields carry no tags, so a reader has to consume exactly the bytes its version
 * holds; the version tests decide which fields are present and what stands in for absent ones.
 * Reading fills a separate system and checks counts against the bytes left before making room for
 * them.
 */
#include "program/multibody/MBSystem.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "program/core/ProjectRead.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <utility>

namespace {

// Each constant is the lowest version for which the reader expects that field or block. Changing
// one shifts every later read in files of the versions between the old and new value.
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

// The difference of 8 bytes is the frictionCars value, which ReadBody expects from the same
// version on.
uint64_t MinBodyBytes(int32_t version) { return version >= kVersionCarFriction ? 272 : 264; }

CMBSystem g_MBSystemObject;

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
    // Must come before the casts, which would turn a negative count into a huge one. The product
    // below is formed in 64 bits so that it cannot wrap to a small size.
    if (n < 0) FailProjectOpen(kStrProReadFailed);
    RequireProjectBytes(f, static_cast<uint64_t>(n) * bytesEach);
    return static_cast<uint32_t>(n);
}

uint64_t StateBytes(int32_t version)
{
    // Has to agree with ReadState: 19 values, contact, contactForce where present, and energy make
    // 188 bytes, or 164 without contactForce.
    return 19 * 8 + 4 + (version >= kVersionContactForce ? 24 : 0) + 8;
}

void WriteBody(Zeichna::CBinOutputFile& f, const CMultiBodyElement& b, int32_t position, int32_t version)
{
    // The place in the list is written, not b.Index; ReadBody takes it back as Index.
    f.lWrite(position);
    f.lWrite(b.System);
    f.WriteString(b.name);
    if (version >= kVersionFrontBackContact) f.lWrite(b.bFrontAndBackCarContact);
    for (const uint8_t c : b.colour1) f.lWrite(c);
    for (const uint8_t c : b.colour2) f.lWrite(c);
    f.dWrite(b.mass);
    WriteDoubles(f, b.inertia, 9);
    f.dWrite(b.stiffness);
    f.dWrite(b.hysteresis);
    f.dWrite(b.frictionGround);
    f.dWrite(b.frictionCars);
    for (const double v : {b.a, b.b, b.c, b.n}) f.dWrite(v);
    WriteDoubles(f, b.initPos, 3);
    WriteDoubles(f, b.initPhi, 3);
    WriteDoubles(f, b.initVel, 3);
    WriteDoubles(f, b.initAVel, 3);
}

void ReadBody(Zeichna::CBinInputFile& f, CMultiBodyElement& b, int32_t version)
{
    b.Index = f.lRead();
    b.System = version >= kVersionSubsystem ? f.lRead() : 0;
    f.ReadString(b.name);
    b.bFrontAndBackCarContact = version >= kVersionFrontBackContact ? f.lRead() : 0;
    // Each colour byte occupies a full 32-bit value in the file, of which only the low 8 bits
    // count.
    for (uint8_t& c : b.colour1) c = static_cast<uint8_t>(f.lRead() & 0xff);
    for (uint8_t& c : b.colour2) c = static_cast<uint8_t>(f.lRead() & 0xff);
    b.mass = f.dRead();
    ReadDoubles(f, b.inertia, 9);
    b.stiffness = f.dRead();
    b.hysteresis = f.dRead();
    b.frictionGround = f.dRead();
    // Older files hold a single friction value, which then serves for contact with cars as well.
    b.frictionCars = version >= kVersionCarFriction ? f.dRead() : b.frictionGround;
    b.a = f.dRead();
    b.b = f.dRead();
    b.c = f.dRead();
    b.n = f.dRead();
    // Also catches a NaN exponent.
    if (!(b.n >= 1)) b.n = 1;
    ReadDoubles(f, b.initPos, 3);
    ReadDoubles(f, b.initPhi, 3);
    ReadDoubles(f, b.initVel, 3);
    ReadDoubles(f, b.initAVel, 3);
    CheckProjectNotShort(f);
}

void WriteState(Zeichna::CBinOutputFile& f, const CMBBodyState& s)
{
    WriteDoubles(f, s.values, 19);
    f.lWrite(s.contact);
    WriteDoubles(f, s.contactForce, 3);
    f.dWrite(s.energy);
}

void ReadState(Zeichna::CBinInputFile& f, CMBBodyState& s, int32_t version)
{
    ReadDoubles(f, s.values, 19);
    s.contact = f.lRead();
    if (version >= kVersionContactForce) ReadDoubles(f, s.contactForce, 3);
    s.energy = f.dRead();
}

void ReadJoint(Zeichna::CBinInputFile& f, CMBJoint& j, int32_t version, uint32_t number)
{
    j.body1 = f.lRead();
    j.body2 = f.lRead();
    // Files without names get numbered ones. The number starts at 1 and counts joints and
    // spring/dampers together, so a joint in third place becomes "Joint 03".
    if (version >= kVersionElementNames)
        f.ReadString(j.name);
    else
        j.name = fw::FromUtf8(KZVLib::FormatC("Joint %.2d", static_cast<int>(number)));
    j.friction = f.dRead();
    ReadDoubles(f, j.pos1, 3);
    ReadDoubles(f, j.pos2, 3);
    if (version >= kVersionJointStiffness) {
        double rows[9];
        ReadDoubles(f, rows, 9);
        // Only the third of the nine values is used; WriteToProFile puts the stiffness in that
        // place and zeros in the others.
        j.stiffness = rows[2];
    }
    // The locked axes always make a ball-and-socket joint; its type and
    // limits come with the settings chunks.
    if (version >= kVersionLockedAxes)
        for (int k = 0; k < 3; ++k) f.lRead();
    CheckProjectNotShort(f);
}

void ReadSpringDamper(Zeichna::CBinInputFile& f, CMBSpringDamper& s, int32_t version, uint32_t number)
{
    s.body1 = f.lRead();
    s.body2 = f.lRead();
    if (version >= kVersionElementNames)
        f.ReadString(s.name);
    else
        s.name = fw::FromUtf8(KZVLib::FormatC("Spring/Damper %.2d", static_cast<int>(number)));
    ReadDoubles(f, s.pos1, 3);
    ReadDoubles(f, s.pos2, 3);
    if (version >= kVersionLongSpring) {
        ReadDoubles(f, s.params, 24);
    } else {
        // c, two ignored values, d, two ignored values, rotational stiffness
        // and damping; one value then serves both ends.
        double v[12];
        // The 12 old values fill all 24 slots: v[0] goes to 0 and 1, v[3] to 3 and 4, v[6] to v[8]
        // to 6 through 11, v[9] to v[11] to 15 through 20, and the remaining slots become 1.
        ReadDoubles(f, v, 12);
        double* p = s.params;
        p[0] = p[1] = v[0];
        p[2] = p[5] = 1.0;
        p[3] = p[4] = v[3];
        for (int k = 0; k < 3; ++k) {
            p[6 + k] = p[9 + k] = v[6 + k];
            p[15 + k] = p[18 + k] = v[9 + k];
            p[12 + k] = p[21 + k] = 1.0;
        }
    }
    if (version >= kVersionSpringLimits) {
        s.strainOnly = f.lRead();
        s.maxForce = f.dRead();
        s.initForce = f.dRead();
    } else {
        s.strainOnly = 0;
        s.maxForce = 1e9;
        s.initForce = 0;
    }
    CheckProjectNotShort(f);
}

bool ValidBody(int32_t index, size_t bodies) { return index >= 0 && static_cast<size_t>(index) < bodies; }

} // namespace

// The object itself is local to this file, so code elsewhere reaches it through this pointer.
CMBSystem* g_pMBSystem = &g_MBSystemObject;

// Emptying the contact table makes GetContact answer true for every pair. The time step, seat
// offset and settings keep their values.
void CMBSystem::Clear()
{
    m_Bodies.clear();
    m_Joints.clear();
    m_SpringDampers.clear();
    m_Contact.clear();
    m_nFlags = 0;
    m_bActive = true;
}

bool CMBSystem::GetContact(size_t i, size_t j) const
{
    // The table stores each pair once, with the smaller index first, so both argument orders give
    // the same answer.
    if (i > j) std::swap(i, j);
    const size_t n = m_Bodies.size();
    // A body paired with itself, an index out of range and a pair beyond the end of the table all
    // count as contact allowed.
    if (i == j || j >= n) return true;
    // Row i of the upper triangle starts after the shorter and shorter rows before it. For n = 4
    // the pair (1, 3) lands at 4 - 1 + 1 = 4, after 01, 02, 03 and 12.
    const size_t at = i * n - i * (i + 1) / 2 + (j - i - 1);
    return at >= m_Contact.size() || m_Contact[at] != 0;
}

int CMBSystem::WriteToProFile(Zeichna::CBinOutputFile& f, int32_t version) const
{
    // Expects a version of at least kVersionElementNames: the fields introduced up to then are
    // written without a test, and only later ones depend on version.
    const int32_t n = static_cast<int32_t>(m_Bodies.size());
    f.lWrite(n);
    f.dWrite(m_dTimeStep);
    f.lWrite((m_nFlags & kFlagOccupant) ? 1 : 0);
    for (int32_t i = 0; i < n; ++i) WriteBody(f, m_Bodies[size_t(i)], i, version);

    // One count covers both kinds, and the 0 or 1 in front of each element tells the reader which
    // it is.
    f.lWrite(static_cast<int32_t>(m_Joints.size() + m_SpringDampers.size()));
    for (const CMBJoint& j : m_Joints) {
        f.lWrite(0);
        f.lWrite(j.body1);
        f.lWrite(j.body2);
        f.WriteString(j.name);
        f.dWrite(j.friction);
        WriteDoubles(f, j.pos1, 3);
        WriteDoubles(f, j.pos2, 3);
        const double rows[9] = {0, 0, j.stiffness, 0, 0, 0, 0, 0, 0};
        WriteDoubles(f, rows, 9);
        // Fills the three locked-axis places that ReadJoint reads and discards.
        for (int k = 0; k < 3; ++k) f.lWrite(0);
    }
    for (const CMBSpringDamper& s : m_SpringDampers) {
        f.lWrite(1);
        f.lWrite(s.body1);
        f.lWrite(s.body2);
        f.WriteString(s.name);
        WriteDoubles(f, s.pos1, 3);
        WriteDoubles(f, s.pos2, 3);
        WriteDoubles(f, s.params, 24);
        if (version >= kVersionSpringLimits) {
            f.lWrite(s.strainOnly);
            f.dWrite(s.maxForce);
            f.dWrite(s.initForce);
        }
    }
    // This loop order matches the index formula in GetContact, so the reader can fill the table
    // straight through.
    for (int32_t i = 0; i + 1 < n; ++i)
        for (int32_t j = i + 1; j < n; ++j) f.lWrite(GetContact(size_t(i), size_t(j)) ? 1 : 0);

    for (int32_t i = 0; i < n; ++i) {
        const CMultiBodyElement& b = m_Bodies[size_t(i)];
        f.lWrite(i);
        f.lWrite(static_cast<int32_t>(b.history.size()));
        for (const CMBBodyState& s : b.history) WriteState(f, s);
    }
    // These histories carry no element number and are matched by order alone: all joints, then all
    // spring/dampers, as in the element list.
    for (const CMBJoint& j : m_Joints) {
        f.lWrite(static_cast<int32_t>(j.history.size()));
        for (const auto& r : j.history) WriteDoubles(f, r.data(), 7);
    }
    for (const CMBSpringDamper& s : m_SpringDampers) {
        f.lWrite(static_cast<int32_t>(s.history.size()));
        for (const auto& r : s.history) WriteDoubles(f, r.data(), 8);
    }
    return 1;
}

int CMBSystem::ReadFromProFile(Zeichna::CBinInputFile& f, int32_t version)
{
    // Read into a fresh system that replaces this one only when whole.
    CMBSystem read;
    read.Clear();
    // The final assignment replaces the whole object, and this block of the file holds neither the
    // seat offset nor the settings, so both are carried over first.
    std::copy(std::begin(m_SeatOffset), std::end(m_SeatOffset), read.m_SeatOffset);
    std::copy(std::begin(m_Settings), std::end(m_Settings), read.m_Settings);

    const uint32_t n = ReadCount(f, 8);
    read.m_dTimeStep = f.dRead();
    // The version test comes first so that an older file, which lacks this value, has nothing
    // consumed. The element kind below relies on the same order.
    if (version >= kVersionOccupant && f.lRead() != 0) read.m_nFlags |= kFlagOccupant;
    // The count was first checked at only 8 bytes per body. This stricter test has to pass before
    // the resize makes room for n bodies.
    RequireProjectBytes(f, uint64_t(n) * MinBodyBytes(version));
    read.m_Bodies.resize(n);
    for (CMultiBodyElement& b : read.m_Bodies) ReadBody(f, b, version);

    const uint32_t m = ReadCount(f, kMinElementBytes);
    for (uint32_t k = 1; k <= m; ++k) {
        // Files from before the kind was stored hold joints only.
        const bool spring = version >= kVersionElementKind && f.lRead() != 0;
        if (spring) {
            read.m_SpringDampers.emplace_back();
            ReadSpringDamper(f, read.m_SpringDampers.back(), version, k);
        } else {
            read.m_Joints.emplace_back();
            ReadJoint(f, read.m_Joints.back(), version, k);
        }
    }

    // Four bodies give 6 pairs and so 24 bytes. The 64-bit product keeps a large n from
    // overflowing.
    const uint64_t pairs = n < 2 ? 0 : uint64_t(n) * (n - 1) / 2;
    RequireProjectBytes(f, pairs * 4);
    read.m_Contact.resize(pairs);
    for (int32_t& c : read.m_Contact) c = f.lRead() != 0 ? 1 : 0;
    CheckProjectNotShort(f);

    if (version >= kVersionBodyHistories) {
        const uint64_t stateBytes = StateBytes(version);
        for (uint32_t i = 0; i < n; ++i) {
            RequireProjectBytes(f, 4);
            const int32_t position = f.lRead();
            const uint32_t count = ReadCount(f, stateBytes);
            // A history names its body by position. For an unknown position the states are still
            // read, to keep the file position right, but dropped; a repeated position replaces the
            // earlier history.
            CMultiBodyElement* body = ValidBody(position, n) ? &read.m_Bodies[size_t(position)] : nullptr;
            if (body) body->history.clear();
            for (uint32_t k = 0; k < count; ++k) {
                CMBBodyState s;
                ReadState(f, s, version);
                if (body) body->history.push_back(s);
            }
            CheckProjectNotShort(f);
        }
    }
    if (version >= kVersionElementHistories) {
        // Every joint in the file has a history, even one with an invalid body, so joints may be
        // removed only after this loop. Removing them earlier would assign the remaining histories
        // to the wrong elements.
        for (CMBJoint& j : read.m_Joints) {
            const uint32_t count = ReadCount(f, 7 * 8);
            j.history.resize(count);
            for (auto& r : j.history) ReadDoubles(f, r.data(), 7);
        }
        // A joint that lost a body cannot stand.
        std::erase_if(read.m_Joints,
                      [n](const CMBJoint& j) { return !ValidBody(j.body1, n) || !ValidBody(j.body2, n); });
        for (CMBSpringDamper& s : read.m_SpringDampers) {
            const uint32_t count = ReadCount(f, 8 * 8);
            s.history.resize(count);
            for (auto& r : s.history) ReadDoubles(f, r.data(), 8);
        }
        CheckProjectNotShort(f);
    }
    *this = std::move(read);
    return 1;
}
