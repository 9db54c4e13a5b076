/*
 * Saves a drawing of fifty objects, reads the file into a second drawing, saves that one again and
 * compares the two files byte for byte, once for each of 18 consecutive format versions. The
 * reference is the first file and not the objects, so the check needs no list of fields and covers
 * whatever a version stores.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfPolyline.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zeichna;

namespace {

std::string SaveDraw(const CDxfDraw& draw, int32_t version, const test_support::TempFolder& dir)
{
    CBinOutputFile out;
    out.Open(dir.Wide("w.bin"));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // returns a string.
    EXPECT_EQ(draw.SaveObjects(out, version), 1);
    // Closed before reading back, or bytes still buffered could be missing from the result.
    out.Close();
    return test_support::ReadFile(dir.Path("w.bin"));
}

// Every style bit the objects' own setters reach, one object per setting.
void AddStyled(CDxfDraw& draw, const std::function<CDxfObject*()>& make)
{
    const std::vector<std::function<void(CDxfObject&)>> styles = {
        [](CDxfObject&) {},
        [](CDxfObject& o) { o.SetDimArrowLengthMode(0); },
        [](CDxfObject& o) { o.SetDimArrowLengthMode(1); },
        [](CDxfObject& o) {
            // The start and end styles differ, so that exchanging the two on the way would change
            // the bytes.
            o.SetFilled(1);
            o.SetTransparent(1);
            o.SetShowDimension(1);
            o.SetLineStartStyle(1);
            o.SetLineEndStyle(2);
        },
    };
    for (const auto& style : styles) {
        // Each style needs a fresh object, as each one is handed over to the drawing.
        CDxfObject* o = make();
        style(*o);
        draw.AddEntityImpl(o, false);
    }
}

} // namespace

// Reading a stored drawing and storing it again must give the same bytes:
// anything else is a field lost or changed on the way.
TEST(DxfDrawRoundTrip, ArchiveWriteReadWriteIsByteIdentical)
{
    test_support::TempFolder dir;
    fw::ScopedRecordingMessages messages;
    CDxfDraw draw;
    AddStyled(draw, [] { return new CDxfPoint(Tensa::Vector3f(1, 2, 3), 0.5f, CDxfPoint::StyleSquare); });
    AddStyled(draw, [] { return new CDxfPoint(Tensa::Vector3f(4, 5, 6), 0.0f, CDxfPoint::StyleDot); });
    AddStyled(draw, [] { return new CDxfLine; });
    AddStyled(draw, [] { return new DxfPolyline; });
    AddStyled(draw, [] { return new CDxfCircle; });
    AddStyled(draw, [] { return new CDxfArc; });
    AddStyled(draw, [] { return new CDxfSolid; });
    AddStyled(draw, [] { return new CDxfText; });
    AddStyled(draw, [] { return new CDxfTrace; });
    AddStyled(draw, [] { return new DxfSpline; });

    for (int32_t version = 0x13131431; version <= 0x13131442; ++version) {
        SCOPED_TRACE(version);
        const std::string first = SaveDraw(draw, version, dir);
        // Kept apart from w.bin, because SaveDraw writes that file again while this one is still
        // open for reading.
        test_support::WriteFile(dir.Path("r.bin"), first);
        CDxfDraw back;
        CBinInputFile in;
        ASSERT_TRUE(in.Open(dir.Wide("r.bin")));
        ASSERT_EQ(back.ReadObjects(in, false), 1);
        // Ten calls of AddStyled with five styles each make 50 objects; a lost one stops the test
        // here, before the less readable comparison of bytes.
        ASSERT_EQ(back.GetNumEntities(), draw.GetNumEntities());
        EXPECT_EQ(SaveDraw(back, version, dir), first);
    }
}
