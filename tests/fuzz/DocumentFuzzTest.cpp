// The drawing document in every stored generation, the sections of the binary
// stream, bitmaps in the stream and linetype files.
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/UseAccepted.h"

#include "platform/fw/FwException.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/LinetypeFile.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include "tests/support/Bytes.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// One version of each stored generation at either end of its range.
constexpr int32_t kNewest = 0x13131442;
// The order matters: ValidDrawings returns its files in this order, and the section test picks the
// entries at index 4 and 5 (0x13131421 and 0x13131430) by position. A version inserted before them
// shifts that choice.
constexpr int32_t kVersions[] = {100, 111, 0x13131409, 0x13131420, 0x13131421, 0x13131430, 0x13131431, 0x13131442};

// Every entity kind, on layers with linetypes.
void Fill(CDxfDraw& draw)
{
    // Entries alternate between dash and gap: values of zero or more at even positions, negative
    // ones at odd positions. The 0.0 is a dash without length, a dot. IsValidPattern tests for the
    // same alternation.
    const double pattern[] = {0.5, -0.25, 0.0, -0.25};
    util::ref_ptr<Linetype> dashDot(new Linetype(L"DashDot"));
    dashDot->SetPattern(pattern, 4);
    draw.AddLinetype(dashDot.get());
    Layer* walls = draw.GetOrCreateLayer(L"Walls");
    walls->SetLinetype(dashDot.get());
    const Vector3f n(0, 0, 1);
    const Vector3f path[3] = {{1, 1, 0}, {4, 2.5f, 0}, {6, 1, 0}};
    // The corners run in a zigzag, not around the edge: the third point lies above the first and
    // the fourth above the second.
    const Vector3f quad[4] = {{7, 1, 0}, {9, 1, 0}, {7, 2.5f, 0}, {9, 2.5f, 0}};
    Entity* entities[] = {
        new CDxfPoint(Vector3f(1, 2, 3), 0.5f, CDxfPoint::StyleSquare),
        new CDxfLine(path, 3, false),
        new DxfPolyline(path, 3, true),
        new CDxfCircle(Vector3f(11, 2, 0), 1, n, 0.5f),
        new CDxfArc(Vector3f(14, 2, 0), 1, 0.3, 2.8, n, 0),
        new CDxfSolid(quad, nullptr, false),
        new CDxfTrace(quad, n, 0),
        new CDxfText(Vector3f(16, 1, 0), L"Ab", 1, 0, 0),
        new DxfSpline(path, 3, Tensa::Vector3d(), Tensa::Vector3d(), false),
    };
    int i = 0;
    for (Entity* e : entities) {
        // The increment happens here, so the test below sees the new value: the point gets
        // 0x102030 with i = 1 and goes on the layer, the line gets 0x204060 with i = 2 and carries
        // the linetype itself. Both ways of getting a linetype thus reach the stored files. The
        // ninth colour, 0x9121B0, still fits in 24 bits.
        e->SetColor(0x102030 * ++i);
        if (i % 2)
            e->SetLayer(walls);
        else
            e->SetLinetype(dashDot.get());
        draw.AddEntityImpl(e, false);
    }
}

// Writes through one fixed name, valid.bin, so each call replaces the file of the one before;
// callers keep the returned bytes. The file is closed before it is read back, so that the bytes
// are complete. The last file stays in the folder, and the drawing test opens it again from there.
std::string Save(const CDxfDraw& draw, int32_t version, const test_support::TempFolder& dir)
{
    CBinOutputFile out;
    out.Open(dir.Wide("valid.bin"));
    draw.SaveObjects(out, version);
    out.Close();
    return test_support::ReadFile(dir.Path("valid.bin"));
}

// Gives one file per entry of kVersions, in the same order and from the same drawing, so the files
// differ by the stored generation and not by content.
std::vector<std::string> ValidDrawings(const test_support::TempFolder& dir)
{
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    Fill(draw);
    std::vector<std::string> files;
    for (int32_t version : kVersions) files.push_back(Save(draw, version, dir));
    return files;
}

// Accepts a pattern of whole dash and gap pairs: at least two entries, an even count, zero or more
// at even indexes and below zero at odd ones. {0.5, -0.25, 0.0, -0.25} passes; {0.5, 0.25} fails
// at index 1, where a gap has to be negative.
bool IsValidPattern(const util::PodVector<double>& p)
{
    if (p.Size() < 2 || p.Size() % 2 != 0) return false;
    for (size_t i = 0; i < p.Size(); ++i)
        if ((i % 2 == 0) != (p[i] >= 0.0)) return false;
    return true;
}

// Every section with one nested level, as the drawing's readers walk them.
std::string WalkSections(CBinInputFile& in, uint64_t length)
{
    uint64_t last = in.GetPosition();
    for (int n = 0;; ++n) {
        CKZVChunk outer;
        // A header that cannot be read ends the walk without a fault, because damaged input may
        // stop anywhere.
        if (outer.ReadChunkHeader(&in) != 1) break;
        CKZVChunk inner;
        // The inner header is read where the outer body begins. Whatever the bytes there claim,
        // the outer section's own skip must still bring the reader to a valid place, which the
        // checks below test.
        if (inner.ReadChunkHeader(&in) == 1) inner.GotoNextChunk(&in);
        if (outer.GotoNextChunk(&in) != 1) break;
        // The position has to grow strictly, or a section of no or negative extent would keep the
        // loop on the same bytes. Ending exactly at the file's length is allowed.
        if (in.GetPosition() <= last) return "a section that does not move the reader on";
        if (in.GetPosition() > length) return "a section that ends beyond the file";
        last = in.GetPosition();
        if (n > 100000) return "sections without end";
    }
    return {};
}

} // namespace

TEST(Fuzz, DrawingInEveryGeneration)
{
    test_support::TempFolder dir;
    // Loads the damaged file into a drawing that already holds a point, uses what was accepted,
    // then saves, reads and saves again. Byte equality of the two saves stands in for comparing
    // the drawings object by object.
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.bin"), bytes);
        fw::ScopedRecordingMessages messages;
        CDxfDraw draw;
        // This point marks the state before the load. After a failed read it must be the sole
        // entity and the same object, which shows that nothing was added and nothing replaced.
        auto* mine = new CDxfPoint(Vector3f(77, 0, 0), 0.2f, CDxfPoint::StyleCross);
        draw.AddEntityImpl(mine, false);
        CBinInputFile in;
        if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
        int result = 0;
        try {
            result = draw.ReadObjects(in, false);
        } catch (const fw::Exception&) {
            // A stored archive loads whole or not at all.
            if (draw.GetNumEntities() != 1 || draw.GetEntity(0) != mine)
                return "an archive that failed left part of itself in the drawing";
            return {};
        }
        // Both 0 and 1 count as proper results, and after either one the drawing must still draw,
        // pick and save.
        if (result != 0 && result != 1) return "result " + std::to_string(result);
        if (std::string fault = fuzz::DrawAndPick(draw); !fault.empty()) return fault;
        // Whatever was taken in must store again and read back as it was.
        const std::string saved = Save(draw, kNewest, dir);
        fw::ScopedRecordingMessages quiet;
        CDxfDraw again;
        CBinInputFile back;
        if (!back.Open(dir.Wide("valid.bin"))) return "cannot open the saved drawing";
        try {
            // Stricter than the first read: the bytes now come from the project's own writer, so a
            // result of 0 or an exception is a fault here.
            if (again.ReadObjects(back, false) != 1) return "its own save refused";
        } catch (const fw::Exception&) {
            return "its own save refused by an exception";
        }
        if (Save(again, kNewest, dir) != saved) return "read back, the drawing saves differently";
        return {};
    };
    // With eight inputs taken in turn, 400 cases give each generation 50.
    fuzz::Run("drawing", ValidDrawings(dir), check, fuzz::SettingsFor(400));
}

TEST(Fuzz, SectionsOfTheBinaryStream)
{
    test_support::TempFolder dir;
    // Entries 4 and 5 are kept without their first eight bytes, so that the walk starts directly
    // at a section header. The new list is built completely before it replaces the old one.
    std::vector<std::string> valid = ValidDrawings(dir);
    // The generations of sections only, without their version words.
    valid = {valid[4].substr(8), valid[5].substr(8)};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.bin"), bytes);
        CBinInputFile in;
        if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
        // A section that points beyond the file fails its seek: that is the report.
        try {
            // Other exception types are not caught here; they reach fuzz::Run, which counts them
            // as failures.
            return WalkSections(in, bytes.size());
        } catch (const fw::FileException&) {
            return {};
        }
    };
    fuzz::Run("sections", valid, check, fuzz::SettingsFor(1000));
}

TEST(Fuzz, BitmapsInTheStream)
{
    test_support::TempFolder dir;
    using test_support::Bytes;
    using test_support::Le32;
    // Builds a 40-byte BITMAPINFOHEADER, little-endian: one plane, the bit count at offset 14 and
    // compression 0 at offset 16. The check below reads its fields from the same offsets.
    const auto header = [](int32_t w, int32_t h, uint8_t bits, uint32_t used) {
        return Le32(40) + Le32(w) + Le32(h) + Bytes({1, 0, bits, 0}) + Le32(0) + Le32(0) + Le32(2953) + Le32(2953) +
               Le32(static_cast<int32_t>(used)) + Le32(0);
    };
    // Header, colour table, then rows padded to four bytes. The first has two colours and 2 rows
    // of 4 bytes; the second has three colours and, with its negative height, 3 rows stored
    // top-down; the third needs (5 * 24 + 31) / 32 * 4 = 16 bytes for each of 4 rows; the last
    // needs 2 rows of 8 bytes.
    const std::string blocks[] = {
        header(3, 2, 1, 0) + Bytes({0, 0, 0, 0, 255, 255, 255, 0}) + std::string(8, '\x5A'),
        header(2, -3, 8, 3) + std::string(12, '\x40') + std::string(12, '\x01'),
        header(5, 4, 24, 0) + std::string(4 * 16, '\x7F'),
        header(2, 2, 32, 0) + std::string(16, '\x33'),
    };
    std::vector<std::string> valid;
    for (const std::string& b : blocks) {
        // The test owns this handle: it is unlocked before the write and freed after it, once per
        // block.
        fw::HGLOBAL dib = fw::GlobalAlloc(fw::GHND, b.size());
        std::memcpy(fw::GlobalLock(dib), b.data(), b.size());
        fw::GlobalUnlock(dib);
        CBinOutputFile out;
        out.Open(dir.Wide("valid.bin"));
        out.WriteDIB(dib);
        out.Close();
        fw::GlobalFree(dib);
        valid.push_back(test_support::ReadFile(dir.Path("valid.bin")));
    }
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.bin"), bytes);
        CBinInputFile in;
        if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
        fw::HGLOBAL dib = in.ReadDIB();
        // No handle means that the reader refused the data, which is a pass. Any other handle
        // belongs to this check and is freed at its end.
        if (!dib) return {};
        std::string fault;
        {
            // The inner block ends the lock before the memory is freed below.
            fw::GlobalLockScope lock(dib);
            const size_t size = fw::GlobalSize(dib);
            const auto* p = static_cast<const uint8_t*>(lock.get());
            int32_t headerSize = 0, width = 0, height = 0, compression = 0;
            uint16_t bits = 0;
            // The fields are read only when a whole header is there. Copying them out avoids any
            // demand on the alignment of the data.
            if (size >= 40) {
                std::memcpy(&headerSize, p, 4);
                std::memcpy(&width, p + 4, 4);
                std::memcpy(&height, p + 8, 4);
                std::memcpy(&bits, p + 14, 2);
                std::memcpy(&compression, p + 16, 4);
            }
            if (size < 40 || headerSize != 40) {
                fault = "a bitmap without a whole header";
            } else if (compression == 0) {
                // Uncompressed rows must all be there.
                const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
                // The height is widened before it is negated, because the negative of -2147483648
                // does not fit in 32 bits. A negative height counts as that many rows stored
                // top-down.
                const uint64_t rows = row * static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
                // The colour table is left out, so this is a lower bound: the 3 x 2 bitmap at 1
                // bit needs 40 + 8 = 48 bytes here, though its block has 56. The width test also
                // covers negative widths, which turn into huge numbers in the row formula.
                if (width <= 0 || height == 0 || rows + 40 > size)
                    fault = "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
                            std::to_string(bits) + " bits in " + std::to_string(size) + " bytes";
            }
        }
        fw::GlobalFree(dib);
        return fault;
    };
    fuzz::Run("bitmap", valid, check, fuzz::SettingsFor(1000));
}

TEST(Fuzz, LinetypeFiles)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    CDxfDraw source;
    ReadLinetypeText(*source.GetLinetypes(),
                     "*Dashed,Dashes __ __\nA,.5,-.25\n*DashDot,Dash dot _ . _\nA,.5,-.25,0,-.25\n*Dots\nA,0,-.2\n");
    // Forty pairs, from 0.125 and -0.0625 up to 5 and -2.5, make a valid pattern of 80 entries,
    // far longer than those in the text above.
    std::vector<double> many;
    for (int i = 0; i < 40; ++i) {
        many.push_back(0.125 * (i + 1));
        many.push_back(-0.0625 * (i + 1));
    }
    util::ref_ptr<Linetype> long_(new Linetype(L"Long"));
    long_->SetPattern(many.data(), many.size());
    source.AddLinetype(long_.get());
    source.ExportLinetypes(dir.Wide("valid.lin"));
    const std::vector<std::string> valid = {test_support::ReadFile(dir.Path("valid.lin"))};

    const auto check = [&](const std::string& bytes) -> std::string {
        fw::ScopedRecordingMessages quiet;
        CDxfDraw draw;
        SymbolTable& table = *draw.GetLinetypes();
        // The count is taken first because a new drawing may hold linetypes of its own; the checks
        // below concern what the text added from this index on.
        const size_t before = table.GetNumItems();
        const int added = ReadLinetypeText(table, bytes);
        // The sign is tested before the cast, since a negative count would become a huge unsigned
        // number.
        if (added < 0 || table.GetNumItems() != before + static_cast<size_t>(added)) return "count of added linetypes";
        for (size_t i = before; i < table.GetNumItems(); ++i)
            if (!IsValidPattern(static_cast<const Linetype*>(table.GetItem(i))->GetPattern()))
                return "a linetype with a pattern that is not dash, gap, ...";
        return {};
    };
    fuzz::Run("linetype", valid, check, fuzz::SettingsFor(1000));
}
