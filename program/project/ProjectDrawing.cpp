/*
 * Writes and reads the drawing's block of the project file, whose layout follows from the version.
 * A gap byte comes first, then a header with the count of each list, then the lists, and by
 * version a layer table, texture names and the drawing's objects. ReadDrawingFromProFile calls
 * ReadBlock, which takes the parts in that order through one BlockReader. The reader compares the
 * file's fault counters with their values at its start, so a short or non-finite read in any part
 * fails the block. A failed block leaves the drawing empty and shows one message.
 */
#include "program/project/ProjectDrawing.h"

#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "platform/util/Vector.h"
#include "program/core/MessageBoxes.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/entities/StorageHelpers.h"
#include "zeichna/survey/RoadProps.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

using namespace Zeichna;

namespace {

constexpr uint32_t kStrReadFailed = 1117;
constexpr uint32_t kStrWriteFailed = 1116;
constexpr uint32_t kStrSeekFailed = 1127;

// The header with byte sizes, these two bytes included: 2 + 28 + 56 + 28 + 4 + 72 + 24 = 214. The
// same number is written for later versions, whose header is shorter; the reader does not use it.
constexpr uint16_t kHeaderSize = 214;
constexpr int kLayerEntries = 256;
constexpr int kRoadValues = RoadProps::kProRecordValues;
// Key and kind are stored as floats ahead of the values, which makes the 8 bytes.
constexpr uint64_t kRoadRecordBytes = 8 + 4 * kRoadValues;

// Versions at which the block changed.
constexpr int32_t kLineStyleWords = 0x13131317;
constexpr int32_t kShortHeader = 0x1313131b;
// From here on counts and state take 32 bits instead of 16. It is also the oldest version the
// writer accepts.
constexpr int32_t kWideCounts = 0x13131393;
constexpr int32_t kOldRoadColours = 0x131313a3;
// Up to this version the writer leaves all lists empty, road records included.
constexpr int32_t kLastNoLists = 0x131313a4;
constexpr int32_t kFirstLayerTable = 0x131313a7;
// From here on a name follows the switch of each layer entry.
constexpr int32_t kLayerNames = 0x131313ad;
constexpr int32_t kTextures = 0x131313b3;
constexpr int32_t kSolidList = 0x131313c2;
constexpr int32_t kObjects = 0x13131401;
constexpr int32_t kLastByteSizes = 0x13131411;
constexpr int32_t kLineEndStylesKept = 0x13131420;
// From here on the writer counts only road records in the header and leaves the entities to the
// objects.
constexpr int32_t kEntitiesInObjectsOnly = 0x13131421;
constexpr int32_t kLineEndStylesKeptAll = 0x13131422;
constexpr int32_t kLastLayerTable = 0x1313143f;

// Byte sizes per record as the header states them.
constexpr int32_t kSegmentSize = 21;
constexpr int32_t kTraceSize = 16;
constexpr int32_t kSolidSize = 40;
constexpr int32_t kTextSize = 129;
constexpr int32_t kRoadSize = 800;

// Lists in the header's order of byte sizes and counts.
enum List { Lines, Circles, Arcs, Traces, Solids, Texts, Roads, ListCount };

// Sizes stay 0 for versions whose header states none; ReadList then never moves on behind the
// records it has read.
struct BlockHeader {
    std::array<int32_t, ListCount> sizes{};
    std::array<int32_t, ListCount> counts{};
    int32_t state = 0;
};

// Counts the records CDxfLine::WriteToProFile writes: a closed line writes
// its stored closing point too, which GetNumPoints leaves out.
int CountSegments(const CDxfDraw& draw)
{
    // The class test is the one WriteList uses, so that the count in the header agrees with the
    // records that follow.
    int segments = 0;
    for (const auto& entity : draw.GetEntities())
        if (IsExactClass(entity.get(), "CDxfLine"))
            segments += static_cast<const CDxfLine*>(entity.get())->GetNumSegments();
    return segments;
}

// Lets every entity of exactly that class write its record.
template <class T>
void WriteList(CBinOutputFile& file, const CDxfDraw& draw, const char* className, int32_t version)
{
    for (const auto& entity : draw.GetEntities())
        if (IsExactClass(entity.get(), className))
            static_cast<const T*>(entity.get())->WriteToProFile(file, static_cast<uint32_t>(version), &draw);
}

void WriteRoadProps(CBinOutputFile& file, const CDxfDraw& draw)
{
    for (const auto& entry : draw.GetRoadProps()) {
        // Zeroed for each record, so that a value GetProRecord does not set is written as 0 and
        // not left over from the record before.
        float values[kRoadValues] = {};
        const int16_t kind = entry.value->GetProRecord(values);
        file.fWrite(static_cast<float>(entry.key));
        file.fWrite(static_cast<float>(kind));
        for (float v : values) file.fWrite(v);
    }
}

// Reading stops at the first fault: a count or size that the file cannot
// hold, a record an entity refuses, or bytes missing at the end.
class BlockReader {
public:
    // The file's fault counters may already have run up in earlier blocks, so their values are
    // kept here and only later faults count against this one.
    BlockReader(CBinInputFile& file, CDxfDraw& draw, int32_t version)
        : m_file(file), m_draw(draw), m_version(version), m_shortBefore(file.GetShortReads()),
          m_nonFiniteBefore(file.GetNonFiniteReads())
    {}

    // A NaN or infinite real is as damaged as a missing one.
    bool Intact() const
    {
        return m_file.GetShortReads() == m_shortBefore && m_file.GetNonFiniteReads() == m_nonFiniteBefore;
    }

    // Three layouts: a raw record of 160 bytes below 0x1313131b, 16-bit counts below 0x13131393,
    // and 32-bit counts from there on. A header that is cut short gives nullopt.
    std::optional<BlockHeader> ReadHeader()
    {
        BlockHeader h;
        if (m_version < kShortHeader) {
            unsigned char raw[160];
            if (m_file.Read(raw, sizeof raw) != sizeof raw) return std::nullopt;
            // Puts the bytes together lowest first, so the result does not depend on the machine's
            // byte order.
            const auto i32 = [&](int at) {
                return static_cast<int32_t>(static_cast<uint32_t>(raw[at]) | static_cast<uint32_t>(raw[at + 1]) << 8 |
                                            static_cast<uint32_t>(raw[at + 2]) << 16 |
                                            static_cast<uint32_t>(raw[at + 3]) << 24);
            };
            const auto u16 = [&](int at) { return static_cast<int32_t>(raw[at] | raw[at + 1] << 8); };
            // This record has no place for roads, which keep size and count 0. The six sizes lie
            // at bytes 4 to 24 in steps of 4, the counts at 128 to 138 in steps of 2, and the
            // state behind them at 140.
            for (int k = Lines; k <= Texts; ++k) {
                h.sizes[k] = i32(4 + 4 * k);
                h.counts[k] = u16(128 + 2 * k);
            }
            h.state = u16(140);
            return h;
        }
        // The stored header length is passed over; the version alone decides the layout.
        m_file.usRead();
        if (m_version <= kLastByteSizes) {
            for (int32_t& size : h.sizes) size = m_file.lRead();
            // The 14 zero words the writer puts behind the sizes.
            Skip(56);
        }
        if (m_version < kWideCounts) {
            for (int32_t& count : h.counts) count = m_file.usRead();
            h.state = m_file.usRead();
            Skip(12);
        } else {
            for (int32_t& count : h.counts) count = m_file.lRead();
            h.state = m_file.lRead();
            // The writer's 18 zero words, present only together with the byte sizes; the 6 words
            // behind them are there in either case.
            if (m_version <= kLastByteSizes) Skip(72);
            Skip(24);
        }
        if (!Intact()) return std::nullopt;
        // A list larger than the rest of the file is refused at once. The counts are held against
        // the file later, in ReadList, where the smallest record size is known.
        for (int k = 0; k < ListCount; ++k)
            if (h.sizes[k] < 0 || h.counts[k] < 0 || static_cast<uint64_t>(h.sizes[k]) > m_file.GetRemaining())
                return std::nullopt;
        return h;
    }

    // One list: its records, then on behind the byte size the header gives.
    template <class ReadRecords>
    bool ReadList(int32_t count, int32_t size, uint64_t minRecordBytes, ReadRecords read)
    {
        // An empty list returns before its size is looked at, so a stated size without records
        // moves nothing.
        if (count == 0) return true;
        // Stops a false count before any record is built: 1000 texts of at least 4 bytes need 4000
        // bytes left in the file.
        if (static_cast<uint64_t>(count) * minRecordBytes > m_file.GetRemaining()) return false;
        const uint64_t start = m_file.GetPosition();
        if (!read(count) || !Intact()) return false;
        const uint64_t behind = start + static_cast<uint64_t>(size);
        // The position only ever moves forward: a list from 1000 with size 210 whose records end
        // at 1200 goes on at 1210. If the records took more than the stated size, reading goes on
        // where they ended.
        if (behind > m_file.GetPosition()) {
            if (behind > m_file.GetLength()) return false;
            m_file.Seek(static_cast<int64_t>(behind), fw::CFile::begin);
        }
        return true;
    }

    // Texts, traces, solids, circles and arcs: one entity per record.
    template <class T>
    bool ReadEntities(int32_t count, bool withLinetype, bool keep = true)
    {
        for (int32_t i = 0; i < count; ++i) {
            const util::ref_ptr<T> entity(new T());
            if (!entity->ReadFromProFile(m_file, static_cast<uint32_t>(m_version)) || !Intact()) return false;
            // The record had to be read to get past it; an entity that is not kept ends here,
            // before it touches the drawing.
            if (!keep) continue;
            if (withLinetype) m_draw.ReplaceLineStyleWithLinetype(entity.get());
            m_draw.ReplaceLayerNrWithLayer(entity.get());
            m_draw.AddEntityImpl(entity.get(), false);
        }
        return true;
    }

    // Segment records; a segment whose style has bit 7 set begins a polyline.
    bool ReadLines(int32_t count)
    {
        util::ref_ptr<CDxfLine> line;
        for (int32_t i = 0; i < count; ++i) {
            // Versions below 0x13131317 have no style words to look at, so this value makes every
            // segment a line of its own.
            uint16_t style = 0x80;
            if (m_version >= kLineStyleWords) {
                if (m_file.GetRemaining() < 8) return false;
                int32_t first = 0, second = 0;
                if (!FloatToInt(m_file.fRead(), 0, 0xFFFF, first) || !FloatToInt(m_file.fRead(), 0, 0xFFFF, second))
                    return false;
                // The two words were only looked at in advance; the entity reads its record from
                // the start, so the position must go back by 8 bytes.
                m_file.Seek(-8, fw::CFile::current);
                style = GetStyle(static_cast<uint16_t>(first), static_cast<uint16_t>(second));
            }
            // Style 0x81 begins a new line and 0x01 adds to the current one. The first segment
            // begins a line even without bit 7, since there is none to add to.
            if ((style & 0x80) || !line) {
                if (line) FinishLine(line.get());
                line = util::ref_ptr<CDxfLine>(new CDxfLine());
            }
            if (!line->ReadFromProFile(m_file, static_cast<uint32_t>(m_version)) || !Intact()) return false;
        }
        // No further segment follows that would finish the last polyline.
        if (line) FinishLine(line.get());
        if (m_version < kLineEndStylesKept) m_draw.ClearAllLineEndStyles();
        return true;
    }

    bool ReadRoadProps(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            int32_t key = 0, kind = 0;
            // Both numbers are stored as floats. The ranges are those of the 16-bit types they are
            // cast to below, so a damaged value is refused instead of wrapped.
            if (!FloatToInt(m_file.fRead(), 0, 0xFFFF, key) || !FloatToInt(m_file.fRead(), -0x8000, 0x7FFF, kind))
                return false;
            float values[kRoadValues];
            for (float& v : values) v = m_file.fRead();
            if (!Intact()) return false;
            // In old records of kind 0 the values 31 to 51, 21 in all, are replaced by 255
            // whatever the file holds.
            if (m_version < kOldRoadColours && kind == 0) std::fill(values + 31, values + 52, 255.0f);
            m_draw.AppendToRoadProp(static_cast<uint16_t>(key), static_cast<int16_t>(kind), values);
        }
        return true;
    }

    std::optional<util::Vector<LayerInfo>> ReadLayerTable()
    {
        // Each of the 256 entries takes at least its 4-byte switch, so fewer than 1024 bytes
        // cannot hold the table.
        if (m_file.GetRemaining() < kLayerEntries * 4) return std::nullopt;
        util::Vector<LayerInfo> layers;
        for (int i = 0; i < kLayerEntries; ++i) {
            LayerInfo info;
            info.bOn = m_file.lRead() != 0 ? 1 : 0;
            if (m_version >= kLayerNames) m_file.ReadString(info.strName);
            layers.PushBack(info);
        }
        if (!Intact()) return std::nullopt;
        return layers;
    }

    bool ReadTextures()
    {
        const uint16_t count = m_file.usRead();
        // Checked before the vector is sized, at 4 bytes or more per name: 100 names need 400
        // bytes left.
        if (!Intact() || uint64_t{count} * 4 > m_file.GetRemaining()) return false;
        std::vector<std::wstring> names(count);
        for (std::wstring& name : names) m_file.ReadString(name);
        if (!Intact()) return false;
        for (const std::wstring& name : names) m_draw.GetTextures().AddBitmap(name, true);
        return true;
    }

private:
    void Skip(int64_t bytes)
    {
        if (m_file.GetRemaining() < static_cast<uint64_t>(bytes)) {
            // The short read is counted; the header is then refused.
            unsigned char sink[128];
            // Uses up what is left, so that the read after it meets the end of the file. The
            // longest skip asked for is 72 bytes, so the 128 of the buffer are enough.
            m_file.Read(sink, static_cast<uint32_t>(std::min<uint64_t>(m_file.GetRemaining(), sizeof sink)));
            m_file.sRead();
            return;
        }
        m_file.Seek(bytes, fw::CFile::current);
    }

    // Must run once per polyline and only after its last segment, since closing and bulges are
    // worked out on the complete line before it enters the drawing.
    void FinishLine(CDxfLine* line)
    {
        line->CheckClosed();
        line->ConvertToBulges();
        m_draw.ReplaceLineStyleWithLinetype(line);
        m_draw.ReplaceLayerNrWithLayer(line);
        m_draw.AddEntityImpl(line, false);
    }

    CBinInputFile& m_file;
    CDxfDraw& m_draw;
    int32_t m_version;
    uint64_t m_shortBefore;
    uint64_t m_nonFiniteBefore;
};

} // namespace

// The drawing's object reader reports its own faults; when it fails, the
// caller's one message stands for them, and what it said on success is shown.
bool ReadDrawingObjects(CBinInputFile& file, CDxfDraw& draw, bool append)
{
    std::vector<fw::MessageRecord> said;
    int ok = 0;
    {
        fw::ScopedRecordingMessages held;
        ok = draw.ReadObjects(file, append);
        // Copied out before `held` ends with this block; the messages are shown only afterwards,
        // through the service in use outside it.
        said = held.service.shown;
    }
    if (ok)
        for (const fw::MessageRecord& message : said) fw::Messages().Show(message);
    return ok != 0;
}

namespace {

// 0 read, 1 damaged, 2 the gap cannot be passed.
int ReadBlock(CBinInputFile& file, CDxfDraw& draw, int32_t version, bool append)
{
    // A file that ends before the gap byte gives 2, which the caller reports with another message
    // than damage.
    if (file.GetRemaining() < 1) return 2;
    file.Seek(1, fw::CFile::current);
    BlockReader reader(file, draw, version);
    const std::optional<BlockHeader> header = reader.ReadHeader();
    if (!header) return 1;
    const BlockHeader& h = *header;
    draw.ClearAll();

    // From 0x13131401 on the objects carry every trace: the list's copy is
    // passed over so that no trace is read twice.
    const bool tracesInObjects = version >= kObjects;
    // This is the order of the records in the file, which differs from the order of sizes and
    // counts in the header. The chain stops at the first list that fails, as the position is then
    // no longer known.
    if (!reader.ReadList(h.counts[Texts], h.sizes[Texts], 4,
                         [&](int32_t n) { return reader.ReadEntities<CDxfText>(n, false); }) ||
        !reader.ReadList(h.counts[Traces], h.sizes[Traces], 4,
                         [&](int32_t n) { return reader.ReadEntities<CDxfTrace>(n, false, !tracesInObjects); }) ||
        !reader.ReadList(h.counts[Solids], h.sizes[Solids], 4,
                         [&](int32_t n) { return reader.ReadEntities<CDxfSolid>(n, false); }) ||
        !reader.ReadList(h.counts[Lines], h.sizes[Lines], 4, [&](int32_t n) { return reader.ReadLines(n); }) ||
        !reader.ReadList(h.counts[Circles], h.sizes[Circles], 4,
                         [&](int32_t n) { return reader.ReadEntities<CDxfCircle>(n, true); }) ||
        !reader.ReadList(h.counts[Arcs], h.sizes[Arcs], 4,
                         [&](int32_t n) { return reader.ReadEntities<CDxfArc>(n, true); }) ||
        !reader.ReadList(h.counts[Roads], h.sizes[Roads], kRoadRecordBytes,
                         [&](int32_t n) { return reader.ReadRoadProps(n); }))
        return 1;
    draw.m_nState = h.state;

    // The table is read at its place in the file, but given to the drawing only after textures and
    // objects were read without a fault.
    std::optional<util::Vector<LayerInfo>> layers;
    if (version >= kFirstLayerTable && version <= kLastLayerTable) {
        layers = reader.ReadLayerTable();
        if (!layers) return 1;
    }
    if (version >= kTextures && !reader.ReadTextures()) return 1;
    if (version >= kObjects && (!ReadDrawingObjects(file, draw, append) || !reader.Intact())) return 1;

    if (layers) draw.SetLayerInfos(*layers);
    // Also covers the styles of lines that came with the objects, which were read after the
    // clearing in ReadLines.
    if (version < kLineEndStylesKeptAll) draw.ClearAllLineEndStyles();
    draw.FixSolidTextureEntries();
    return 0;
}

} // namespace

// Gives 0 and sets `end` to the position behind the block. On a refusal it shows a message and
// gives 2, with nothing written and `end` unchanged.
int WriteDrawingToProFile(CBinOutputFile& file, const CDxfDraw& draw, uint64_t& end, int32_t version)
{
    // The count is stored in 16 bits, hence the limit below. Versions without texture names take 0
    // here, so their number of textures cannot refuse the block.
    const uint64_t textures = version >= kTextures ? draw.GetTextures().GetNrOfTextures() : 0;
    // Below 0x13131393 the header has another layout, which is never written.
    if (version < kWideCounts || textures > 0xFFFF) {
        ErrorBox(kStrWriteFailed);
        return 2;
    }

    // Circles and Arcs keep count 0 and no records of them are written here; the reader still
    // takes such lists.
    BlockHeader h;
    h.state = draw.m_nState;
    h.counts[Roads] = static_cast<int32_t>(draw.GetNumRoadProps());
    if (version <= kLastNoLists) {
        h.counts[Roads] = 0;
    } else if (version < kEntitiesInObjectsOnly) {
        h.counts[Lines] = CountSegments(draw);
        // The objects from 0x13131401 on carry the traces: they are stored once.
        h.counts[Traces] = version >= kObjects ? 0 : draw.GetTraceCount(false);
        h.counts[Solids] = version >= kSolidList ? draw.GetSolidCount(false) : 0;
        h.counts[Texts] = draw.GetTextCount(false);
    }
    // The sizes are worked out from the counts, not measured: 3 segments state 63 bytes.
    h.sizes[Lines] = h.counts[Lines] * kSegmentSize;
    h.sizes[Traces] = h.counts[Traces] * kTraceSize;
    h.sizes[Solids] = h.counts[Solids] * kSolidSize;
    h.sizes[Texts] = h.counts[Texts] * kTextSize;
    h.sizes[Roads] = h.counts[Roads] * kRoadSize;

    // The gap byte is written as 0 rather than left undefined.
    file.BWrite(0);
    file.usWrite(kHeaderSize);
    const bool byteSizes = version <= kLastByteSizes;
    if (byteSizes) {
        for (int32_t size : h.sizes) file.lWrite(size);
        for (int k = 0; k < 14; ++k) file.lWrite(0);
    }
    for (int32_t count : h.counts) file.lWrite(count);
    file.lWrite(h.state);
    if (byteSizes)
        for (int k = 0; k < 18; ++k) file.lWrite(0);
    for (int k = 0; k < 6; ++k) file.lWrite(0);

    const auto v = static_cast<uint32_t>(version);
    // The order must be that of ReadBlock. Testing the size keeps out a list whose count was left
    // at 0 above, such as the traces from 0x13131401 on, even when the drawing holds such
    // entities.
    if (h.sizes[Texts]) WriteList<CDxfText>(file, draw, "CDxfText", version);
    if (h.sizes[Traces]) WriteList<CDxfTrace>(file, draw, "CDxfTrace", version);
    if (h.sizes[Solids]) WriteList<CDxfSolid>(file, draw, "CDxfSolid", version);
    if (h.sizes[Lines]) WriteList<CDxfLine>(file, draw, "CDxfLine", version);
    if (h.sizes[Roads]) WriteRoadProps(file, draw);

    if (version >= kFirstLayerTable && version <= kLastLayerTable) {
        LayerInfo info;
        // No count is stored: the reader expects exactly 256 entries, however many layers the
        // drawing has.
        for (int i = 0; i < kLayerEntries; ++i) {
            draw.GetLayerInfo(static_cast<size_t>(i), info);
            file.lWrite(info.bOn);
            if (version >= kLayerNames) file.WriteString(info.strName);
        }
    }
    if (version >= kTextures) {
        file.usWrite(static_cast<uint16_t>(textures));
        for (uint64_t i = 0; i < textures; ++i) file.WriteString(draw.GetTextures().GetTextureEntry(i)->GetFName());
    }
    if (version >= kObjects) draw.SaveObjects(file, static_cast<int32_t>(v));
    end = file.GetPosition();
    return 0;
}

// Gives 0 when the block was read, otherwise 2 after one message. An fw::Exception thrown on the
// way counts as damage.
int ReadDrawingFromProFile(CBinInputFile& file, CDxfDraw& draw, int32_t version, bool append)
{
    int result = 1;
    try {
        result = ReadBlock(file, draw, version, append);
    } catch (const fw::Exception&) {
        result = 1;
    }
    if (result == 0) return 0;
    // Nothing of a damaged block stays in the drawing.
    draw.ClearAll();
    ErrorBox(result == 2 ? kStrSeekFailed : kStrReadFailed);
    return 2;
}
