#include "program/model/vehicle/OldCarTaggedRecord.h"

#include "platform/fw/File.h"
#include "platform/fw/FwException.h"
#include "program/core/MessageBoxes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kStrReadFailed = 1117;
constexpr uint32_t kStrSeekFailed = 1127;
constexpr size_t kHeadBytes = 12;
// Items 5 and 8 carry six wheels per array.
constexpr int kItemWheels = 6;

// Reads the record's bytes; an item reaching past the record's end makes the
// record damaged, never a read outside it.
class ItemReader {
public:
    explicit ItemReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

    // True when the item's tag stands here with at least one byte behind it.
    bool At(unsigned char tag) const { return m_at + 1 < m_bytes.size() && m_bytes[m_at] == tag; }
    // Steps over the tag; false when the item's `size` bytes do not fit.
    bool Enter(size_t size)
    {
        if (m_bytes.size() - m_at < size) return false;
        ++m_at;
        return true;
    }
    unsigned char Byte() { return m_bytes[m_at++]; }
    uint16_t U16()
    {
        const uint16_t v = static_cast<uint16_t>(m_bytes[m_at] | m_bytes[m_at + 1] << 8);
        m_at += 2;
        return v;
    }
    double F32()
    {
        const uint32_t bits = static_cast<uint32_t>(m_bytes[m_at]) | static_cast<uint32_t>(m_bytes[m_at + 1]) << 8 |
                              static_cast<uint32_t>(m_bytes[m_at + 2]) << 16 |
                              static_cast<uint32_t>(m_bytes[m_at + 3]) << 24;
        m_at += 4;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    void Skip(size_t n) { m_at += n; }

private:
    const std::vector<unsigned char>& m_bytes;
    size_t m_at = kHeadBytes;
};

bool ReadExactly(fw::CFile* file, unsigned char* data, uint32_t count)
{
    return file->Read(data, count) == count;
}

// The items into the data set; false when one runs past the record.
bool ReadItems(ItemReader& r, CDataSet& s, uint16_t length)
{
    int wheels = 0;
    if (r.At(1) && length > 13) {
        if (!r.Enter(3)) return false;
        s.phaseBoundary = r.U16();
    }
    if (r.At(2)) {
        if (!r.Enter(4)) return false;
        r.Skip(1);
        s.carFlag = r.Byte();
        // The data set holds 40 wheels: a larger count reads as 40.
        wheels = std::min<int>(r.Byte(), kDataSetWheels);
        s.wheels = wheels;
    }
    if (r.At(3)) {
        if (!r.Enter(3)) return false;
        s.forceMode = r.U16();
    }
    if (r.At(4)) {
        if (!r.Enter(49)) return false;
        // Stored as position, velocity, angles, angular velocity.
        for (Tensa::Vector3d* v : {&s.pos, &s.vel, &s.phi, &s.avel})
            for (int k = 0; k < 3; ++k) (*v)[k] = r.F32();
    }
    if (r.At(5)) {
        if (!r.Enter(97)) return false;
        double a[4][kItemWheels];
        for (auto& array : a)
            for (double& v : array) v = r.F32();
        // Wheels beyond the six stored ones have no values of their own.
        for (int i = 0; i < kDataSetWheels; ++i) {
            const bool stored = i < wheels && i < kItemWheels;
            s.mu[i] = stored ? a[0][i] : 0.0;
            s.steer[i] = stored ? a[1][i] : 0.0;
            s.level[i] = stored ? a[2][i] : 0.0;
            s.wheelState[i].travel = stored ? a[3][i] : 0.0;
        }
    }
    if (r.At(6)) {
        if (!r.Enter(13)) return false;
        s.time = r.F32();
        s.way = r.F32();
        s.dissEnergy = r.F32();
    }
    if (r.At(7)) {
        if (!r.Enter(3)) return false;
        s.stateValue = static_cast<int16_t>(r.U16());
    }
    if (r.At(8)) {
        if (!r.Enter(73)) return false;
        double e[3][kItemWheels];
        for (auto& array : e)
            for (double& v : array) v = r.F32();
        for (int i = 0; i < wheels && i < kItemWheels; ++i) {
            s.wheelState[i].fy = e[0][i];
            s.wheelState[i].fx = e[1][i];
            s.wheelState[i].fz = e[2][i];
        }
    }
    if (r.At(9)) {
        if (!r.Enter(13)) return false;
        for (int k = 0; k < 3; ++k) s.acc[k] = r.F32();
    }
    if (r.At(10)) {
        if (!r.Enter(25)) return false;
        for (int k = 0; k < 3; ++k) s.aacc[k] = r.F32();
        for (int k = 0; k < 3; ++k) s.hitchForceTrailer[k] = r.F32();
        s.hitchForceTowing = s.hitchForceTrailer;
    }
    return true;
}

} // namespace

int ReadOldCarTaggedRecord(fw::CFile* file, int32_t position, CDataSet& image)
{
    if (!file) return 2;
    try {
        if (position < 0 || static_cast<uint64_t>(position) > file->GetLength()) {
            ErrorBox(kStrSeekFailed);
            return 2;
        }
        file->Seek(position, fw::CFile::begin);
        unsigned char head[kHeadBytes];
        if (!ReadExactly(file, head, kHeadBytes)) {
            ErrorBox(kStrReadFailed);
            return 2;
        }
        const uint16_t length = static_cast<uint16_t>(head[8] | head[9] << 8);
        std::vector<unsigned char> bytes(length);
        file->Seek(position, fw::CFile::begin);
        if (length < kHeadBytes || !ReadExactly(file, bytes.data(), length)) {
            ErrorBox(kStrReadFailed);
            return 2;
        }
        // Read into a copy first: a damaged record leaves the data set as it was.
        CDataSet read = image;
        read.storedIndex = position;
        ItemReader r(bytes);
        if (!ReadItems(r, read, length)) {
            ErrorBox(kStrReadFailed);
            return 2;
        }
        const auto next = image.next;
        const auto prev = image.prev;
        image = read;
        image.next = next;
        image.prev = prev;
        return 0;
    } catch (const fw::Exception&) {
        ErrorBox(kStrReadFailed);
        return 2;
    }
}
