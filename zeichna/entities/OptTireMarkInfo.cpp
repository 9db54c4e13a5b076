/*
 * Holds one target for a wheel of a vehicle: a position and direction, with a weighting, threshold
 * and penalty. Each setter ignores an equal value and otherwise stores it and reports through
 * PropertyChanged, which also invalidates the cached bounds when position or direction changed.
 * The data has three stored forms: a bare record laid out by file version, a versioned chunk and a
 * tagged archive stream. In the first two the fields have no marks of their own, so reader and
 * writer must keep exactly the same order.
 */
#include "zeichna/entities/OptTireMarkInfo.h"

#include "platform/fw/Archive.h"
#include "platform/tensa/ArchiveTensa.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/KZVChunk.h"

#include <cmath>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(COptTireMarkInfo, CDxfObject, fw::VERSIONABLE_SCHEMA | 0)

COptTireMarkInfo::COptTireMarkInfo() = default;

COptTireMarkInfo::COptTireMarkInfo(const Tensa::Vector3f& position) : m_Position(position) {}

// Copies member by member, as does the assignment below; a new field has to be added to both or
// copies will lose it.
COptTireMarkInfo::COptTireMarkInfo(const COptTireMarkInfo& other)
    : CDxfObject(other), m_nWheelIndex(other.m_nWheelIndex), m_nVehicleIndex(other.m_nVehicleIndex),
      m_Position(other.m_Position), m_dDirection(other.m_dDirection), m_dWeighting(other.m_dWeighting),
      m_dThreshold(other.m_dThreshold), m_dPenalty(other.m_dPenalty)
{}

COptTireMarkInfo& COptTireMarkInfo::operator=(const COptTireMarkInfo& other)
{
    if (this == &other) return *this;
    CDxfObject::operator=(other);
    m_nWheelIndex = other.m_nWheelIndex;
    m_nVehicleIndex = other.m_nVehicleIndex;
    m_Position = other.m_Position;
    m_dDirection = other.m_dDirection;
    m_dWeighting = other.m_dWeighting;
    m_dThreshold = other.m_dThreshold;
    m_dPenalty = other.m_dPenalty;
    return *this;
}

// Writes the fields directly, so no PropertyChanged goes out, and leaves the position as it is.
void COptTireMarkInfo::CommonInit()
{
    m_nWheelIndex = 0;
    m_nVehicleIndex = 0;
    m_dDirection = 0.0;
    m_dWeighting = 1.0;
    m_dThreshold = 0.95;
    m_dPenalty = 1.0;
}

// The comparison is exact, without a tolerance, so even the smallest move is reported. The value
// is stored before the notice, so whoever reacts to it reads the new position.
void COptTireMarkInfo::SetPosition(const Tensa::Vector3f& position)
{
    if (position.x == m_Position.x && position.y == m_Position.y && position.z == m_Position.z) return;
    m_Position = position;
    PropertyChanged(PropPosition, 0);
}

// The angle is in radians, as UpdateBounds passes it straight to cos and sin. It shapes the
// bounds, so this notice invalidates them as a move does.
void COptTireMarkInfo::SetDirection(double direction)
{
    if (direction == m_dDirection) return;
    m_dDirection = direction;
    PropertyChanged(PropDirection, 0);
}

// The index is stored without a range check, and its notice leaves the bounds alone.
void COptTireMarkInfo::SetVehicleIndex(int index)
{
    if (index == m_nVehicleIndex) return;
    m_nVehicleIndex = index;
    PropertyChanged(PropVehicleIndex, 0);
}

void COptTireMarkInfo::SetWheelIndex(int index)
{
    if (index == m_nWheelIndex) return;
    m_nWheelIndex = index;
    PropertyChanged(PropWheelIndex, 0);
}

void COptTireMarkInfo::SetWeighting(double weighting)
{
    if (weighting == m_dWeighting) return;
    m_dWeighting = weighting;
    PropertyChanged(PropWeighting, 0);
}

void COptTireMarkInfo::SetThreshold(double threshold)
{
    if (threshold == m_dThreshold) return;
    m_dThreshold = threshold;
    PropertyChanged(PropThreshold, 0);
}

void COptTireMarkInfo::SetPenalty(double penalty)
{
    if (penalty == m_dPenalty) return;
    m_dPenalty = penalty;
    PropertyChanged(PropPenalty, 0);
}

// Gives 34 bytes before kThresholdVersion and 50 from it on, or 0 for versions without a record.
// ReadData relies on it, so it must change together with the fields written by SaveData.
uint32_t COptTireMarkInfo::RecordBytes(int32_t version)
{
    if (version < kFirstRecordVersion) return 0;
    // x, y, wheel word, direction, weighting; then threshold and penalty.
    return version < kThresholdVersion ? 8 + 8 + 2 + 8 + 8 : 8 + 8 + 2 + 8 + 8 + 8 + 8;
}

// Keeps neither z nor the vehicle index; SaveChunk and Serialize do. The coordinates are floats
// widened to double, which loses nothing.
int COptTireMarkInfo::SaveData(CBinOutputFile& file, int32_t version) const
{
    file.dWrite(m_Position.x);
    file.dWrite(m_Position.y);
    // Only the low 16 bits are stored, so the index must fit them: 65537 would be written as 1.
    file.WWrite(static_cast<uint16_t>(m_nWheelIndex));
    file.dWrite(m_dDirection);
    file.dWrite(m_dWeighting);
    if (version >= kThresholdVersion) {
        file.dWrite(m_dThreshold);
        file.dWrite(m_dPenalty);
    }
    return 1;
}

// Returns 1 without reading for versions that had no record, so the object keeps its values, and 0
// when the file is too short.
int COptTireMarkInfo::ReadData(CBinInputFile& file, int32_t version)
{
    if (version < kFirstRecordVersion) return 1;
    // One test for the whole record, made before the first read, so a short file changes no field.
    if (file.GetRemaining() < RecordBytes(version)) return 0;
    const double x = file.dRead();
    const double y = file.dRead();
    // The record has no height, so z becomes 0.
    m_Position = Tensa::Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
    m_nWheelIndex = file.sRead();
    m_dDirection = file.dRead();
    m_dWeighting = file.dRead();
    // Older records end here; threshold and penalty then keep the values they already had.
    if (version >= kThresholdVersion) {
        m_dThreshold = file.dRead();
        m_dPenalty = file.dRead();
    }
    return 1;
}

// Everything between InitChunk and CloseChunk belongs to the chunk, the base class part first.
// ReadChunk takes the fields back in this order and uses the chunk version, 2 here, to tell the
// older layouts apart.
int COptTireMarkInfo::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kChunkId, 2, &file);
    CDxfObject::SaveChunk(file, draw);
    file.fWrite(m_Position.x);
    file.fWrite(m_Position.y);
    file.fWrite(m_Position.z);
    file.WWrite(static_cast<uint16_t>(m_nWheelIndex));
    file.dWrite(m_dDirection);
    file.dWrite(m_dWeighting);
    file.dWrite(m_dThreshold);
    file.dWrite(m_dPenalty);
    // Stands last because it was added in version 1; a version 0 chunk has the same fields before
    // it and simply ends earlier.
    file.WWrite(static_cast<uint16_t>(m_nVehicleIndex));
    chunk.CloseChunk(&file);
    return 1;
}

int COptTireMarkInfo::ReadChunk(CBinInputFile& file, const CKZVChunk& chunk)
{
    CDxfObject::ReadChunk(file, chunk);
    // These two values lie between the base part and the position, so they must be consumed even
    // if the colour did not matter, or all later fields would be read from the wrong place.
    if (chunk.GetVersion() < 2) {
        // The older colour encoding.
        const uint16_t first = static_cast<uint16_t>(file.lRead());
        const uint16_t second = static_cast<uint16_t>(file.lRead());
        SetColormod(first, second);
    }
    m_Position.x = file.fRead();
    m_Position.y = file.fRead();
    m_Position.z = file.fRead();
    m_nWheelIndex = file.sRead();
    m_dDirection = file.dRead();
    m_dWeighting = file.dRead();
    m_dThreshold = file.dRead();
    m_dPenalty = file.dRead();
    // The first version knew one vehicle only.
    m_nVehicleIndex = chunk.GetVersion() >= 1 ? file.sRead() : 0;
    // The fields were filled without the setters, so the bounds have to be invalidated by hand.
    BoundsChanged();
    return 1;
}

// Every field follows its own tag byte, and 0 ends the list. On loading, the tags may come in any
// order, and a field whose tag is absent keeps its present value.
void COptTireMarkInfo::Serialize(fw::CArchive& ar)
{
    CDxfObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<uint8_t>(1) << static_cast<int32_t>(m_nVehicleIndex);
        ar << static_cast<uint8_t>(2) << static_cast<int32_t>(m_nWheelIndex);
        ar << static_cast<uint8_t>(3);
        fw::operator<<(ar, m_Position);
        ar << static_cast<uint8_t>(4) << m_dDirection;
        ar << static_cast<uint8_t>(5) << m_dWeighting;
        ar << static_cast<uint8_t>(6) << m_dThreshold;
        ar << static_cast<uint8_t>(7) << m_dPenalty;
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        int32_t index = 0;
        switch (tag) {
        // The regular end of the list; the bounds are invalidated once, after all fields are in.
        case 0: BoundsChanged(); return;
        case 1:
            ar >> index;
            m_nVehicleIndex = index;
            break;
        case 2:
            ar >> index;
            m_nWheelIndex = index;
            break;
        case 3: fw::operator>>(ar, m_Position); break;
        case 4: ar >> m_dDirection; break;
        case 5: ar >> m_dWeighting; break;
        case 6: ar >> m_dThreshold; break;
        case 7: ar >> m_dPenalty; break;
        // A tag carries no length, so an unknown one cannot be skipped and the stream is given up.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

// Shown and edited by the drawing tools of a later step; until then the
// target is held and stored but not drawn or picked.
Tensa::Vector3d COptTireMarkInfo::GetBasePoint() const
{
    return Tensa::Vector3d(m_Position);
}

// Spans the position and a point half a unit away in the target's direction. At (2, 3) with
// direction 0 the box runs from 2 to 2.5 in x and stays at 3 in y; in z it is always flat.
void COptTireMarkInfo::UpdateBounds() const
{
    m_nFlags |= FlagBoundsValid;
    m_bounds.SetEmpty();
    const float dx = static_cast<float>(std::cos(m_dDirection)) * 0.5f;
    const float dy = static_cast<float>(std::sin(m_dDirection)) * 0.5f;
    m_bounds.Extend(m_Position);
    m_bounds.Extend(Tensa::Vector3f(m_Position.x + dx, m_Position.y + dy, m_Position.z));
}

// Of the properties only these two enter UpdateBounds. The bounds are invalidated before the base
// class hears of the change, so they are not stale while it reacts.
void COptTireMarkInfo::PropertyChanged(int id, uint64_t index)
{
    if (id == PropPosition || id == PropDirection) BoundsChanged();
    CDxfObject::PropertyChanged(id, index);
}

} // namespace Zeichna
