/*
 * Checks the values behind the line-style dialog without opening a window. Load takes them from
 * the selection or, if nothing is selected, from the handler's current settings, and decides which
 * groups may be edited. The Choose methods change a value and mark it as changed; Apply uses those
 * marks to leave untouched properties of selected entities as they are. The last test draws the
 * preview and a line end sample on a recording device and compares the coordinates.
 */
#include "zeichna/propui/LineStyleValues.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Zeichna;
using Tensa::Vector3f;

namespace {

// Drawing and handler for one test. The handler is detached first on destruction, while the
// drawing still exists.
struct Scene {
    Scene() { handler.SetDxfPointer(&draw); }
    ~Scene() { handler.SetDxfPointer(nullptr); }
    template <class T>
    T* Add(T* entity, bool selected = true)
    {
        // Keeps the new entity alive while it is handed to the drawing.
        const util::ref_ptr<T> held(entity);
        draw.AddEntityImpl(entity, selected);
        return entity;
    }
    CDxfLine* Line(bool selected = true)
    {
        const Vector3f p[2] = {{0, 0, 0}, {1, 0, 0}};
        return Add(new CDxfLine(p, 2, false), selected);
    }
    CDxfDraw draw;
    DrawHandler handler;
};

// The device has fixed capabilities, so the recorded coordinates do not depend on the machine's
// screen.
std::unique_ptr<gdi::RecordingDevice> Device()
{
    return std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
}

} // namespace

// Each kind of entity allows what its shape has: an arc has ends but no fill, a circle a fill but
// no ends, a line all four. With nothing selected all are allowed, since the current settings are
// edited then.
TEST(LineStyleValues, PermissionsFollowTheFirstSelectedEntity)
{
    struct Case {
        const char* what;
        std::function<void(Scene&)> add;
        int fill, corners, ends, widths;
    } cases[] = {
        {"text", [](Scene& s) { s.Add(new CDxfText()); }, 0, 0, 0, 0},
        {"arc", [](Scene& s) { s.Add(new CDxfArc()); }, 0, 0, 1, 0},
        {"circle", [](Scene& s) { s.Add(new CDxfCircle()); }, 1, 0, 0, 0},
        {"line", [](Scene& s) { s.Line(); }, 1, 1, 1, 1},
        {"nothing", [](Scene&) {}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        c.add(s);
        LineStyleValues v;
        v.Load(s.handler, s.draw);
        EXPECT_EQ(v.m_bFillAllowed, c.fill);
        EXPECT_EQ(v.m_bCornersAllowed, c.corners);
        EXPECT_EQ(v.m_bEndsAllowed, c.ends);
        EXPECT_EQ(v.m_bWidthsAllowed, c.widths);
    }
}

// For the start, 0x08 is the bar and 0x20 the arrow; for the end, 0x10 and 0x40. Choosing the bar
// turns 0x8028 into 0x8008. The end arrow then adds 0x40, giving 0x8048, and choosing none for the
// start clears 0x08, which leaves 0x8040.
TEST(LineStyleValues, EndChoicesAndFlags)
{
    LineStyleValues v;
    v.m_nStyle = 0x28;
    EXPECT_EQ(v.StartChoice(), LineStyleValues::EndArrow) << "arrow wins over bar";
    v.m_nStyle = 0x50;
    EXPECT_EQ(v.EndChoice(), LineStyleValues::EndArrow);
    v.m_nStyle = 0x8028;
    v.ChooseStart(LineStyleValues::EndBar);
    EXPECT_EQ(v.m_nStyle, 0x8008) << "bar set, arrow cleared, the other bits kept";
    EXPECT_EQ(v.m_bStyleChanged, 1);
    v.ChooseEnd(LineStyleValues::EndArrow);
    v.ChooseStart(LineStyleValues::EndNone);
    EXPECT_EQ(v.m_nStyle, 0x8040);
    v.m_nFillStyle = 9;
    EXPECT_EQ(v.FillStyleButton(), 0) << "a hatch pattern shows as solid";
    v.m_nFillStyle = 6;
    EXPECT_EQ(v.FillStyleButton(), 6);
}

TEST(LineStyleValues, OkWithoutSelectionChangesTheCurrentSettingsOnly)
{
    Scene s;
    CDxfLine* line = s.Line(false);
    line->SetColor(0x00FF00);
    s.handler.SetActFillStyle(9);
    s.handler.SetActColor(0x123456);
    // The new linetype lands at index 3, behind the three entries a new drawing already has. The
    // test relies on this index below.
    ASSERT_EQ(s.draw.AddLinetype(new Linetype(L"DASHED")), 3);
    LineStyleValues v;
    v.Load(s.handler, s.draw);
    EXPECT_EQ(v.m_crLine, 0x123456u);
    v.ChooseLineColor(0x0000FF);
    // Takes over the button shown for the pattern: 9 has none and becomes 0.
    v.m_nFillStyle = uint16_t(v.FillStyleButton());
    v.m_nLinetype = 3;
    // The width is set without its change mark and still has to reach the handler: with no
    // selection the marks do not hold it back.
    v.m_fLeftWidth = 0.5f;
    v.Apply(s.handler, s.draw);
    EXPECT_EQ(s.handler.GetActColor(), 0x0000FFu);
    EXPECT_EQ(s.handler.GetActFillStyle(), 0) << "the hatch pattern becomes solid";
    EXPECT_FLOAT_EQ(s.handler.GetActLeftWidth(), 0.5f);
    EXPECT_EQ(s.draw.GetLinetypes()->GetActiveIndex(), 3) << "the active linetype";
    EXPECT_EQ(line->GetColor(), 0x00FF00u) << "no entity touched";
}

// Two lines with different colours show what a missing mark protects: if Apply wrote every loaded
// value, both would end up with the same line colour.
TEST(LineStyleValues, OkOnASelectionWritesByTheChangeMarks)
{
    Scene s;
    CDxfLine* a = s.Line();
    CDxfLine* b = s.Line();
    a->SetColor(0x0000FF);
    b->SetColor(0x00FF00);
    b->SetFillStyle(9);
    a->SetPolyline3D(true);
    const uint16_t styleB = b->GetStyle();
    LineStyleValues v;
    v.Load(s.handler, s.draw);
    // Only a fill colour chosen: both line colours and b's style stay.
    v.ChooseFillColor(0xFF0000);
    v.m_nFillStyle = uint16_t(v.FillStyleButton());
    // The field is set directly here, so its mark has to be set by hand; on a selection the mark
    // decides whether the widths are written.
    v.m_bWidthsChanged = 1;
    v.m_fLeftWidth = 0.5f;
    v.m_nLinetype = -1;
    Linetype* before = b->GetLinetype();
    v.Apply(s.handler, s.draw);
    EXPECT_EQ(a->GetColor(), 0x0000FFu);
    EXPECT_EQ(b->GetColor(), 0x00FF00u);
    EXPECT_EQ(b->GetFillColor(), 0xFF0000u);
    // No end was chosen, so the style mark is unset and the flags stay.
    EXPECT_EQ(b->GetStyle(), styleB);
    EXPECT_EQ(b->GetLinetype(), before) << "linetype -1 leaves it";
    EXPECT_FALSE(a->IsPolyline3D()) << "a width makes it planar";
    EXPECT_FLOAT_EQ(a->GetLeftWidth(), 0.5f);
}

TEST(LineStyleValues, PreviewEndAndFillSamples)
{
    LineStyleValues v;
    v.m_crLine = 0x0000FF;
    {
        auto device = Device();
        // The drawing context takes over the device, so the plain pointer is kept for reading the
        // calls. It is valid as long as dc lives, hence the separate blocks.
        gdi::RecordingDevice* rec = device.get();
        CDC dc(std::move(device));
        DrawLineStylePreview(dc, 160, 80, v);
        // Rectangles reach the device as their outline through the last pixel inside.
        const auto rects = rec->Calls("PolyPolygon");
        ASSERT_EQ(rects.size(), 3u);
        EXPECT_EQ(rects[1].points[0], (POINT{20, 30}));
        // The rectangle runs from (20, 30) to (80, 70), with right and bottom excluded, so its
        // last pixel is (79, 69).
        EXPECT_EQ(rects[1].points[2], (POINT{79, 69}));
        EXPECT_EQ(rects[2].points[0], (POINT{60, 10}));
        EXPECT_EQ(rects[2].points[2], (POINT{139, 39}));
        EXPECT_EQ(rects[2].penColor, 0x0000FFu) << "the line pen";
        const auto lines = rec->Calls("PolyPolyline");
        ASSERT_EQ(lines.size(), 1u);
        // The line goes from a quarter to three quarters of the 160 by 80 area.
        EXPECT_EQ(lines[0].points[0], (POINT{40, 20}));
        EXPECT_EQ(lines[0].points[1], (POINT{120, 60}));
    }
    {
        auto device = Device();
        gdi::RecordingDevice* rec = device.get();
        CDC dc(std::move(device));
        // The sample with 2 is a level line at half the height, 10 pixels in from both sides, with
        // an upright stroke at either end. The stroke reaches 12 pixels above and below the
        // middle: 20 - 12 = 8 and 20 + 12 = 32.
        PaintLineEndSample(dc, 100, 40, 2);
        const auto lines = rec->Calls("PolyPolyline");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].points[0], (POINT{10, 20}));
        EXPECT_EQ(lines[0].points[1], (POINT{90, 20}));
        EXPECT_EQ(lines[1].points[0], (POINT{10, 8}));
        EXPECT_EQ(lines[1].points[1], (POINT{10, 32}));
        EXPECT_EQ(lines[2].points[0], (POINT{90, 8}));
    }
}
