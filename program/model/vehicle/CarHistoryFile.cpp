/*
 * Saves and loads the record chains as binary sections whose layout depends on the project
 * version, and converts chains of an older tagged format. Writing numbers the records in chain
 * order and puts a fixed head and a versioned body for each into the stream. Reading fetches a
 * whole section, checks every head and only then creates and links records, filling a map from
 * stored index to record. MapDataSetPositons has to run after that, since it uses the map to find
 * the initial and current records and then clears it. RecordBytes, WriteBody and ReadRecord
 * describe the same layout and must be changed together.
 */
#include "program/model/vehicle/Car.h"
#include "platform/fw/HugePages.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/OldCarTaggedRecord.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Project versions at which the section's layout changed.
constexpr int32_t kVersionBlockD = 0x1313133A;
constexpr int32_t kVersionTowingForce = 0x1313134B;
constexpr int32_t kVersionMoments = 0x13131364;
constexpr int32_t kVersionOffsets = 0x1313138C;
constexpr int32_t kVersionTenSlots = 0x13131396;
constexpr int32_t kVersionEES = 0x131313AC;
constexpr int32_t kVersionFortySlots = 0x131313F6;
// From this version on the insert-before value in the head is ignored and records are appended in
// file order.
constexpr int32_t kVersionAppendOnly = 0x13131410;
// From this version on a section opens with one byte giving its number of wheel slots, which
// replaces the fixed counts.
constexpr int32_t kVersionWheelByte = 0x13131430;

// Eight 32-bit values: index, previous index, insert-before index, phase boundary, car flag, wheel
// count, force mode and state value.
constexpr int kHeadBytes = 32;

int SlotsForVersion(int32_t version)
{
    if (version < kVersionTenSlots) return 6;
    if (version < kVersionFortySlots) return 10;
    return kMaxWheels;
}

// The size is also the stride from record to record when reading, so it must match the body
// exactly. For the newest layout with 4 slots: 32 + 96 + 224 + 96 = 448, plus 24, 48, 160, 96 and
// 8 makes 784 bytes.
uint64_t RecordBytes(int32_t version, int slots)
{
    uint64_t n = kHeadBytes + 12 * 8 + uint64_t(slots) * 7 * 8 + 12 * 8;
    if (version >= kVersionTowingForce) n += 3 * 8;
    if (version >= kVersionMoments) n += 6 * 8;
    if (version >= kVersionBlockD) n += uint64_t(slots) * 5 * 8;
    if (version >= kVersionOffsets) n += uint64_t(slots) * 3 * 8;
    if (version >= kVersionEES) n += 8;
    return n;
}

// The values go straight into the stream's buffer, little-endian.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(Zeichna::CBinOutputFile& file) : m_file(file) {}
    void Int(int32_t v) { m_file.lWrite(v); }
    void Double(double v) { m_file.dWrite(v); }
    void Vector(const Tensa::Vector3d& v)
    {
        Double(v.x);
        Double(v.y);
        Double(v.z);
    }

private:
    Zeichna::CBinOutputFile& m_file;
};

// Builds values byte by byte, so neither the byte order nor the alignment of the machine matters.
// It does not check for the end of the data; the caller has to supply enough bytes.
class LittleEndianReader {
public:
    explicit LittleEndianReader(const unsigned char* p) : m_p(p) {}
    int32_t Int()
    {
        uint32_t u = 0;
        // The lowest byte comes first: 2C 01 00 00 gives 44 + 256 = 300.
        for (int k = 0; k < 4; ++k) u |= uint32_t(m_p[k]) << (8 * k);
        m_p += 4;
        return static_cast<int32_t>(u);
    }
    double Double()
    {
        uint64_t u = 0;
        for (int k = 0; k < 8; ++k) u |= uint64_t(m_p[k]) << (8 * k);
        m_p += 8;
        return std::bit_cast<double>(u);
    }
    Tensa::Vector3d Vector()
    {
        Tensa::Vector3d v;
        v.x = Double();
        v.y = Double();
        v.z = Double();
        return v;
    }

private:
    const unsigned char* m_p;
};

// The body of a record in the layout of the version, for the wheel slots.
void WriteBody(LittleEndianWriter& w, const CDataSet& s, int32_t version, int slots)
{
    w.Vector(s.pos);
    w.Vector(s.vel);
    w.Vector(s.phi);
    w.Vector(s.avel);
    for (int i = 0; i < slots; ++i) {
        const CarWheelState& ws = s.wheelState[i];
        // ReadRecord takes these seven in the same order; note that fy comes before fx.
        for (const double v : {s.level[i], s.steer[i], s.mu[i], ws.travel, ws.fy, ws.fx, ws.fz}) w.Double(v);
    }
    w.Double(s.time);
    w.Double(s.way);
    w.Double(s.dissEnergy);
    w.Vector(s.acc);
    w.Vector(s.aacc);
    w.Vector(s.hitchForceTrailer);
    if (version >= kVersionTowingForce) w.Vector(s.hitchForceTowing);
    if (version >= kVersionMoments) {
        w.Vector(s.hitchMomentTrailer);
        w.Vector(s.hitchMomentTowing);
    }
    if (version >= kVersionBlockD) {
        for (int i = 0; i < slots; ++i) {
            const CarWheelState& ws = s.wheelState[i];
            for (const double v : {ws.slipVelX, ws.slipVelY, ws.slip, ws.spin, ws.phi}) w.Double(v);
            // The offset follows the five values of its own wheel inside the loop; it is not a
            // block after all wheels.
            if (version >= kVersionOffsets) w.Vector(s.wheelOffset[i]);
        }
    }
    if (version >= kVersionEES) w.Double(s.ees);
}

// Into a zeroed record; gives the index of the record it goes in before.
int32_t ReadRecord(LittleEndianReader& r, CDataSet& s, int32_t version, int slots)
{
    s.storedIndex = r.Int();
    // The previous index is skipped, as the links are rebuilt by inserting the records.
    r.Int();
    const int32_t insertBefore = r.Int();
    s.phaseBoundary = r.Int() != 0 ? 1 : 0;
    s.carFlag = r.Int();
    s.wheels = r.Int();
    s.forceMode = static_cast<uint16_t>(r.Int() & 0xffff);
    // The low 16 bits are taken as a signed number, so 0xFFFF becomes -1.
    s.stateValue = static_cast<int16_t>(static_cast<uint16_t>(r.Int() & 0xffff));
    s.pos = r.Vector();
    s.vel = r.Vector();
    s.phi = r.Vector();
    s.avel = r.Vector();
    for (int i = 0; i < slots; ++i) {
        CarWheelState& ws = s.wheelState[i];
        s.level[i] = r.Double();
        s.steer[i] = r.Double();
        s.mu[i] = r.Double();
        ws.travel = r.Double();
        ws.fy = r.Double();
        ws.fx = r.Double();
        ws.fz = r.Double();
    }
    s.time = r.Double();
    s.way = r.Double();
    s.dissEnergy = r.Double();
    s.acc = r.Vector();
    s.aacc = r.Vector();
    s.hitchForceTrailer = r.Vector();
    // Older layouts hold a single hitch force, which is then used for both vehicles. Moments,
    // offsets and other values a layout lacks stay at the zeros of the fresh record.
    s.hitchForceTowing = version >= kVersionTowingForce ? r.Vector() : s.hitchForceTrailer;
    if (version >= kVersionMoments) {
        s.hitchMomentTrailer = r.Vector();
        s.hitchMomentTowing = r.Vector();
    }
    if (version >= kVersionBlockD) {
        for (int i = 0; i < slots; ++i) {
            CarWheelState& ws = s.wheelState[i];
            ws.slipVelX = r.Double();
            ws.slipVelY = r.Double();
            ws.slip = r.Double();
            ws.spin = r.Double();
            ws.phi = r.Double();
            if (version >= kVersionOffsets) s.wheelOffset[i] = r.Vector();
        }
    }
    if (version >= kVersionEES) s.ees = r.Double();
    return insertBefore;
}

// The bytes of a whole section: where the stream's buffer holds them, there;
// else in a block of their own. Null when the file ends first.
class SectionBytes {
public:
    // When the stream's buffer can supply all bytes, nothing is copied and the pointer refers to
    // that buffer, so the caller must finish with it before reading on from the file. Otherwise
    // the part already obtained is copied and the rest is read behind it.
    SectionBytes(Zeichna::CBinInputFile& file, uint64_t count)
    {
        uint64_t done = 0;
        void* start = nullptr;
        void* end = nullptr;
        if (count <= UINT32_MAX) {
            done = file.GetBufferPtr(fw::CFile::bufferRead, static_cast<uint32_t>(count), &start, &end);
            if (done == count) {
                m_bytes = static_cast<const unsigned char*>(start);
                return;
            }
        }
        m_own = std::make_unique_for_overwrite<unsigned char[]>(count);
        fw::PreferHugePages(m_own.get(), count);
        if (done) std::memcpy(m_own.get(), start, done);
        while (done < count) {
            // Read takes a 32-bit count, so large sections come in pieces of at most 1 GiB: 2.5
            // GiB is read as 1, 1 and 0.5.
            const uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count - done, 1u << 30));
            // Returning here leaves m_bytes null, which is how the caller learns that the file was
            // too short.
            if (file.Read(m_own.get() + done, piece) != piece) return;
            done += piece;
        }
        m_bytes = m_own.get();
    }
    const unsigned char* Get() const { return m_bytes; }

private:
    std::unique_ptr<unsigned char[]> m_own;
    const unsigned char* m_bytes = nullptr;
};

// Whether a stored index comes twice; stored indices mostly rise.
bool HasDuplicate(std::vector<int32_t>& indices)
{
    // A strictly rising list cannot hold a duplicate and needs no sorting. 1, 3, 2 is sorted and
    // found to be distinct, while 1, 2, 1 becomes 1, 1, 2 and is reported. Sorting reorders the
    // caller's list.
    if (std::adjacent_find(indices.begin(), indices.end(), std::greater_equal<int32_t>()) == indices.end())
        return false;
    std::sort(indices.begin(), indices.end());
    return std::adjacent_find(indices.begin(), indices.end()) != indices.end();
}

} // namespace

int CCar::WriteDataSets(Zeichna::CBinOutputFile* file, int32_t version)
{
    if (!file) return 0;
    int slots = SlotsForVersion(version);
    if (version >= kVersionWheelByte) {
        slots = WheelCount();
        file->BWrite(static_cast<unsigned char>(slots));
    }
    // With the map emptied, the records are numbered 1, 2, 3 in chain order. The map stays filled
    // afterwards, so later calls of GetIndexFromDataSet return the numbers used in the file.
    m_IndexBySet.clear();
    file->lWrite(m_nSets);
    int32_t previous = -1;
    LittleEndianWriter w(*file);
    for (const CDataSet* s = m_pFirstSet; s; s = s->next) {
        const int32_t index = GetIndexFromDataSet(s);
        w.Int(index);
        w.Int(previous);
        // No record written here has index 0, so an insert-before value of 0 finds nothing on
        // reading and the record is appended.
        w.Int(0);
        w.Int(s->phaseBoundary != 0 ? 1 : 0);
        w.Int(s->carFlag);
        w.Int(s->wheels);
        w.Int(s->forceMode);
        w.Int(s->stateValue);
        WriteBody(w, *s, version, slots);
        previous = index;
    }
    return 1;
}

// Short means the stream no longer stands at a known place, Dropped that the section was consumed
// but not used, Read that it was accepted. Once a positive count has been read, each failure
// leaves one record of the vehicle's present state, so the history is not empty.
CCar::SectionResult CCar::ReadDataSetSection(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots)
{
    FreeAllDataSets();
    int slots = wheelSlots;
    if (version >= kVersionWheelByte) {
        unsigned char byte = 0;
        if (file->Read(&byte, 1) != 1) return SectionResult::Short;
        slots = byte;
    }
    m_SetByIndex.clear();
    unsigned char countBytes[4] = {};
    if (file->Read(countBytes, 4) != 4) return SectionResult::Short;
    const int32_t count = LittleEndianReader(countBytes).Int();
    // An empty section is accepted; MapDataSetPositons later gives such a vehicle its start
    // record.
    if (count <= 0) return SectionResult::Read;

    // The whole section is read before anything of it is used, so that a
    // damaged one leaves the stream behind it and the history untouched.
    const auto keepCurrentState = [this] {
        CDataSet* set = CreateDataSet();
        DumpDataSet(*set);
        AddDataSetAtEnd(set);
    };
    if (slots < 0) {
        keepCurrentState();
        return SectionResult::Short;
    }
    const uint64_t recordBytes = RecordBytes(version, slots);
    // Computed in 64 bits: 6,000,000 records of 784 bytes are 4,704,000,000 bytes, more than 32
    // bits can hold.
    const uint64_t sectionBytes = uint64_t(count) * recordBytes;
    // Tested before any memory is requested, so a damaged count cannot ask for a block larger than
    // the file.
    if (sectionBytes > file->GetRemaining()) {
        keepCurrentState();
        return SectionResult::Short;
    }
    const SectionBytes section(*file, sectionBytes);
    const unsigned char* bytes = section.Get();
    if (!bytes) {
        keepCurrentState();
        return SectionResult::Short;
    }
    // Tested only after the bytes have been taken from the stream, so that the next vehicle's
    // section can still be read.
    if (slots > kMaxWheels) {
        keepCurrentState();
        return SectionResult::Dropped;
    }

    std::vector<int32_t> indices(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        LittleEndianReader head(bytes + k * recordBytes);
        indices[static_cast<size_t>(k)] = head.Int();
        for (int skip = 0; skip < 4; ++skip) head.Int();
        const int32_t wheels = head.Int();
        // The wheel count later limits loops over the fixed arrays, so a single bad one drops the
        // whole section before any record is created.
        if (wheels < 0 || wheels > kMaxWheels) {
            keepCurrentState();
            return SectionResult::Dropped;
        }
    }
    if (HasDuplicate(indices)) {
        keepCurrentState();
        return SectionResult::Dropped;
    }

    // The indices are new to the map: each record is read straight into the
    // one the pool gives, and rising indices go in at the map's end.
    m_DataSetPool.Reserve(count);
    for (int32_t k = 0; k < count; ++k) {
        CDataSet* set = CreateDataSet();
        LittleEndianReader r(bytes + k * recordBytes);
        const int32_t insertBefore = ReadRecord(r, *set, version, slots);
        m_SetByIndex.emplace_hint(m_SetByIndex.end(), set->storedIndex, set);
        CDataSet* before = nullptr;
        // Only records read earlier are in the map; an insert-before index that names a later one
        // finds nothing, and the record goes to the end.
        if (version < kVersionAppendOnly && insertBefore != -1) before = GetDataSetFromIndex(insertBefore);
        // A record that names itself cannot go in before itself.
        if (before && before != set)
            AddDataSetBefore(before, set);
        else
            AddDataSetAtEnd(set);
    }
    return SectionResult::Read;
}

// Both kinds of failure become 0 here. ReadAllDataSets has to tell them apart and therefore calls
// ReadDataSetSection itself.
int CCar::ReadDataSets(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots)
{
    if (!file) return 0;
    return ReadDataSetSection(file, version, wheelSlots) == SectionResult::Read ? 1 : 0;
}

// The first request for a record gives it the next number, starting at 1, and later requests
// return the same one. The order of first requests thus decides the numbering.
int32_t CCar::GetIndexFromDataSet(const CDataSet* set) const
{
    if (!set) return -1;
    const auto it = m_IndexBySet.find(set);
    if (it != m_IndexBySet.end()) return it->second;
    const int32_t index = static_cast<int32_t>(m_IndexBySet.size()) + 1;
    m_IndexBySet.emplace(set, index);
    return index;
}

CDataSet* CCar::GetDataSetFromIndex(int32_t index) const
{
    if (index == -1) return nullptr;
    const auto it = m_SetByIndex.find(index);
    return it == m_SetByIndex.end() ? nullptr : it->second;
}

CDataSet* CCar::CreateDataSet(int32_t index)
{
    if (CDataSet* known = GetDataSetFromIndex(index)) return known;
    CDataSet* set = CreateDataSet();
    m_SetByIndex[index] = set;
    return set;
}

// Turns the stored indices into pointers after loading. A missing initial index falls back to the
// first record and a missing current one to the initial record. The map is cleared last because
// both lookups need it.
void CCar::MapDataSetPositons()
{
    if (m_nSets == 0) {
        InitDataSets();
        WriteDataSet(0, true);
        return;
    }
    CDataSet* initial = GetDataSetFromIndex(m_nStoredInitialIndex);
    if (!initial) initial = m_pFirstSet;
    m_pInitialSet = m_pAnimCursor = initial;
    CDataSet* current = GetDataSetFromIndex(m_nStoredCurrentIndex);
    m_pCurrentSet = current ? current : initial;
    m_SetByIndex.clear();
}

// Follows the old chain from its stored start, where each link is the next position to read and
// also the index to insert before. With start 5, link 3 and then link 0, the records at 5 and 3
// are read and the loop ends.
void CCar::ConvertOld2New(fw::CFile* file)
{
    CDataSet image;
    std::set<int32_t> visited;
    // The decoder sets no link to a following record: a chain ends at 0, at -1
    // and where it comes back to a position already converted.
    for (int32_t p = m_nStoredOldStart; p != -1 && p != 0 && visited.insert(p).second;) {
        image.Clear();
        // A record that cannot be decoded ends the conversion; those already converted stay in the
        // chain.
        if (ReadOldCarTaggedRecord(file, p, image) != 0) break;
        const int32_t index = image.storedIndex;
        const int32_t link = image.oldLink;
        // CreateDataSet would return the existing record for a known index, and linking that one a
        // second time would break the chain.
        if (GetDataSetFromIndex(index)) break;
        CDataSet* set = CreateDataSet(index);
        *set = image;
        set->next = set->prev = nullptr;
        CDataSet* before = link != -1 ? GetDataSetFromIndex(link) : nullptr;
        if (before && before != set)
            AddDataSetBefore(before, set);
        else
            AddDataSetAtEnd(set);
        p = link;
    }
}

// The sections carry no vehicle number, so reading relies on the list holding the same vehicles in
// the same order.
int WriteAllDataSets(Zeichna::CBinOutputFile* file, int32_t version)
{
    if (!file) return 0;
    for (int i = 0; i < ListedCarCount(); ++i) ListedCar(i)->WriteDataSets(file, version);
    return 1;
}

int ReadAllDataSets(Zeichna::CBinInputFile* file, int32_t version, int wheelSlots)
{
    if (!file) return 0;
    int result = 1;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar::SectionResult r = ListedCar(i)->ReadDataSetSection(file, version, wheelSlots);
        // After a short section the start of the next one is unknown, so the remaining vehicles
        // are not read.
        if (r == CCar::SectionResult::Short) return 0;
        // A dropped section was read whole: the next vehicle's section follows.
        if (r == CCar::SectionResult::Dropped) result = 0;
    }
    return result;
}
