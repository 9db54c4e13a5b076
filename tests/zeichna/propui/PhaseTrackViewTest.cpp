/*
 * Checks the geometry and painting of the phase tracks. A PhaseTrackLayout turns tenths of a
 * second and row numbers into pixels, and HitPhaseTrack, PhaseRowDropIndex and SnapPhaseTime work
 * back from a mouse position or a dragged time. The model supplies the blocks, markers and snap
 * switches. Painting goes to a recording device, so the test can count and measure the filled
 * rectangles without a screen.
 */
#include "zeichna/propui/PhaseTrackView.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zeichna;

namespace {

CTrafficLightUnit Plan(std::initializer_list<CTrafficLightDef> phases)
{
    CTrafficLightUnit plan;
    for (const CTrafficLightDef& p : phases) plan.m_Phases.PushBack(p);
    return plan;
}

// 500 tenths over 500 pixels of track: one pixel per tenth.
PhaseTrackLayout OnePixelPerTenth()
{
    PhaseTrackLayout layout;
    // The first 110 pixels are the check column of 30 and the name column of 80. The time track
    // gets the rest, so a time t in tenths lies at x = 110 + t.
    layout.m_nWidth = 110 + 500;
    layout.m_nHeight = 200;
    return layout;
}

} // namespace

TEST(PhaseTrackView, HitsFindRowsBlocksEdgesAndMarkers)
{
    PhasePlanTracks tracks({Plan({{1.0f, 3.0f, 0}}), Plan({})}, 0, 0.0f);
    tracks.AddMarker(100);
    const PhaseTrackLayout layout = OnePixelPerTenth();
    const int32_t row0 = PhaseTrackLayout::kHeaderHeight + 10, row1 = row0 + PhaseTrackLayout::kRowHeight;
    // The block covers tenths 10 to 30, so offset 15 is inside it, 29 is close enough to its right
    // end to count as the edge, and 31 is past it. The marker at 100 is still hit 3 pixels away.
    // Indices that do not apply to a hit are -1.
    struct Case {
        POINT pt;
        PhaseTrackHitKind kind;
        int row, block, marker;
    } cases[] = {
        {{5, row0}, PhaseTrackHitKind::Check, 0, -1, -1},
        {{60, row1}, PhaseTrackHitKind::Name, 1, -1, -1},
        {{110 + 15, row0}, PhaseTrackHitKind::Block, 0, 0, -1},
        {{110 + 29, row0}, PhaseTrackHitKind::BlockEdge, 0, 0, -1},
        {{110 + 31, row0}, PhaseTrackHitKind::Track, 0, -1, -1},
        {{110 + 15, row1}, PhaseTrackHitKind::Track, 1, -1, -1},
        {{110 + 103, 10}, PhaseTrackHitKind::Marker, -1, -1, 0},
        {{110 + 200, 10}, PhaseTrackHitKind::Header, -1, -1, -1},
        {{110 + 15, row1 + PhaseTrackLayout::kRowHeight}, PhaseTrackHitKind::None, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        const PhaseTrackHit hit = HitPhaseTrack(tracks, layout, c.pt);
        EXPECT_EQ(hit.m_kind, c.kind);
        EXPECT_EQ(hit.m_nRow, c.row);
        EXPECT_EQ(hit.m_nBlock, c.block);
        EXPECT_EQ(hit.m_nMarker, c.marker);
    }
    // Scrolled by one row, the second row sits under the time line.
    PhaseTrackLayout scrolled = layout;
    scrolled.m_nScrollY = PhaseTrackLayout::kRowHeight;
    EXPECT_EQ(HitPhaseTrack(tracks, scrolled, POINT{60, row0}).m_nRow, 1);
}

TEST(PhaseTrackView, ColumnsResizeByTheirHeaderEdgesWithinBounds)
{
    PhasePlanTracks tracks({Plan({{1.0f, 3.0f, 0}})}, 0, 0.0f);
    PhaseTrackLayout layout = OnePixelPerTenth();
    // A column is grabbed near its right edge: 31 is next to the check column's edge at 30, and
    // 108 is next to the name column's edge at 110.
    EXPECT_EQ(HitPhaseTrack(tracks, layout, POINT{31, 10}).m_nColumn, 0);
    EXPECT_EQ(HitPhaseTrack(tracks, layout, POINT{108, 10}).m_nColumn, 1);
    EXPECT_EQ(HitPhaseTrack(tracks, layout, POINT{108, 10}).m_kind, PhaseTrackHitKind::ColumnEdge);
    EXPECT_EQ(HitPhaseTrack(tracks, layout, POINT{60, 10}).m_kind, PhaseTrackHitKind::None);

    // The check column is at least 30 wide, and the name column stays between 80 and 300. Each
    // case starts from a fresh layout, and a column index of 2 changes neither width.
    struct Case {
        int column;
        int32_t width, check, name;
    } cases[] = {{0, 50, 50, 80}, {0, 10, 30, 80},   {1, 200, 30, 200},
                 {1, 20, 30, 80}, {1, 900, 30, 300}, {2, 200, 30, 80}};
    for (const Case& c : cases) {
        PhaseTrackLayout l = OnePixelPerTenth();
        l.SetColumnWidth(c.column, c.width);
        EXPECT_EQ(l.m_nCheckWidth, c.check) << c.column << " " << c.width;
        EXPECT_EQ(l.m_nNameWidth, c.name) << c.column << " " << c.width;
    }
    // A wider name column moves the track and its blocks to the right.
    layout.SetColumnWidth(1, 130);
    const int32_t row0 = PhaseTrackLayout::kHeaderHeight + 10;
    EXPECT_EQ(HitPhaseTrack(tracks, layout, POINT{120, row0}).m_kind, PhaseTrackHitKind::Name);
    // The track now starts at 30 + 130 = 160 and has 610 - 160 = 450 pixels for 500 tenths, so
    // tenth 10 lands at 160 + 9 = 169.
    EXPECT_EQ(layout.BlockRect(0, tracks.Rows()[0].m_Blocks[0]).left, 160 + 10 * 450 / 500);

    // Where a dragged row lands: the nearer gap between rows.
    const int32_t h = PhaseTrackLayout::kHeaderHeight, r = PhaseTrackLayout::kRowHeight;
    EXPECT_EQ(PhaseRowDropIndex(layout, h + 5, 3), 0);
    // 12 pixels into the second row is past the middle of its 20 pixels, so the gap below it,
    // index 2, is nearer. Positions beyond the rows are held to 0 and the row count.
    EXPECT_EQ(PhaseRowDropIndex(layout, h + r + 12, 3), 2);
    EXPECT_EQ(PhaseRowDropIndex(layout, h + 10 * r, 3), 3);
    EXPECT_EQ(PhaseRowDropIndex(layout, 0, 3), 0);
}

TEST(PhaseTrackView, DraggedEdgesSnapToBlocksAndMarkersWhileOn)
{
    PhasePlanTracks tracks({Plan({{1.0f, 3.0f, 0}}), Plan({{10.0f, 12.0f, 1}})}, 0, 0.0f);
    tracks.AddMarker(200);
    const PhaseTrackLayout layout = OnePixelPerTenth();
    // The values match the block in row 1: block 0, position 100, length 20. Snapping needs to
    // know the dragged block in order to leave out its own edges, which is why 103 stays put
    // although 100 is only 3 away.
    const PhaseTrackDrag drag{1, 0, 100, 20};
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 33), 30) << "the other row's block end";
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 196), 200) << "the marker";
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 103), 103) << "never to its own edges";
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 36), 36) << "6 pixels away";
    // Both kinds of snapping start switched on, so one toggle each turns them off, and the times
    // that snapped above come back unchanged.
    tracks.ToggleSnapToBlocks();
    tracks.ToggleSnapToMarkers();
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 33), 33);
    EXPECT_EQ(SnapPhaseTime(tracks, layout, drag, 196), 196);
}

TEST(PhaseTrackView, PaintsOnlyTheRowsInViewAndCutsBlocksAtTheTrack)
{
    // Each row has a red block from tenth -50 to 10 and a green one from 10 to 20. Uncut, the red
    // one would begin at x = 60, on top of the name column.
    std::vector<CTrafficLightUnit> plans(100, Plan({{-5.0f, 1.0f, 0}, {1.0f, 2.0f, 2}}));
    PhasePlanTracks tracks(plans, 0, 0.0f);
    PhaseTrackLayout layout = OnePixelPerTenth();
    layout.m_nScrollY = 50 * PhaseTrackLayout::kRowHeight;
    auto device = std::make_unique<gdi::RecordingDevice>(fw::DeviceCaps{1920, 1080, 480, 270, 96, 96});
    // The CDC takes ownership of the device, so this plain pointer is kept to read the recorded
    // calls and is valid only while dc lives.
    gdi::RecordingDevice* recording = device.get();
    CDC dc(std::move(device));
    PaintPhaseTracks(dc, tracks, layout);
    int red = 0, green = 0;
    // Only fills in exactly these two colours are counted, so backgrounds and other fills do not
    // disturb the result.
    for (const gdi::DeviceCall& f : recording->Calls("FillRect")) {
        if (f.brushColor == gdi::RGB(255, 0, 0)) {
            ++red;
            EXPECT_EQ(f.rect.left, 110) << "a block that starts before the view is cut at the track";
        }
        green += f.brushColor == gdi::RGB(0, 255, 0);
    }
    // 200 pixels under a 30-pixel time line: 9 rows of 20, the last cut.
    EXPECT_EQ(red, 9);
    EXPECT_EQ(green, 9);
}
