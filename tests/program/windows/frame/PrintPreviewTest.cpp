/*
 * Checks the logic behind the print preview without opening a window. Typed scales are turned into
 * zoom values, and drags in pixels become shifts of the view's centre or of a diagram's scroll
 * position. PrintPreviewState works directly on the CViewParams it is given and restores them when
 * it is destroyed, which is why the tests put it in a scope of its own.
 */
#include "program/windows/frame/PrintPreview.h"

#include "program/core/ProgramState.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintPreviewScale, TypedScaleAndItsText)
{
    EXPECT_EQ(ScaleTextForZoom(2), L"200");
    EXPECT_EQ(ScaleTextForZoom(0), L"");
    // The zoom is 400 divided by the scale, so 200 gives 2 and 400 gives 1. Text without a number
    // counts like 0 and ends at the upper limit, as negative scales do. 1e400 is too large for a
    // double and ends at the lower limit.
    const struct {
        const wchar_t* typed;
        double zoom;
    } cases[] = {
        {L"200", 2},      {L"0", 400000}, {L"-5", 400000},   {L"5000000", 0.001},
        {L"abc", 400000}, {L" 400 ", 1},  {L"1e400", 0.001},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZoomForTypedScale(c.typed), c.zoom) << c.typed;
}

TEST(PrintPreviewPan, DragMovesTheSectionAndClosingPutsItBack)
{
    CViewParams view;
    view.zoom = 2; // 1:200
    view.centre = Tensa::Vector2f(10, 20);
    const RECT page{50, 30, 450, 604}; // 400 x 574 pixels of a 200 x 287 mm sheet
    {
        PrintPreviewState preview(view, 1);
        EXPECT_FALSE(preview.BeginDrag(POINT{50, 30})); // not in move mode
        preview.ToggleMoveMode();
        ASSERT_TRUE(preview.BeginDrag(POINT{50, 30}));
        preview.MoveDrag(POINT{250, 100});
        // Only the start and end points count, not the move in between. 287 of 574 pixels down is
        // half the sheet, 143.5 mm or 28.7 m. Pixel y grows downwards and world y upwards, so the
        // centre rises.
        ASSERT_TRUE(preview.EndDrag(POINT{450, 317}, page, 200, 287));
        // Across the whole page to the right: 40 m; half-way down: 28.7 m.
        EXPECT_NEAR(view.centre.x, 10 - 40, 1e-4);
        EXPECT_NEAR(view.centre.y, 20 + 28.7, 1e-4);
        preview.ApplyTypedScale(L"500");
        EXPECT_DOUBLE_EQ(view.zoom, 0.8);
    }
    EXPECT_EQ(view.centre.x, 10);
    EXPECT_EQ(view.centre.y, 20);
    EXPECT_EQ(view.zoom, 2);
}

TEST(PrintPreviewPan, PrintingTakesThePannedSectionOnce)
{
    CViewParams view;
    view.zoom = 2;
    view.centre = Tensa::Vector2f(0, 0);
    // A start value that no pan produces, so a callback that never ran would be noticed.
    Tensa::Vector2f printed(-1, -1);
    {
        PrintPreviewState preview(view, 1);
        preview.ToggleMoveMode();
        preview.BeginDrag(POINT{0, 0});
        preview.EndDrag(POINT{100, 0}, RECT{0, 0, 400, 574}, 200, 287);
        // The quarter-page drag is 50 mm or 10 m, and the callback sees the centre at -10 with
        // restore set. Both are back at 0 right after printing, while the preview still exists.
        preview.PrintFromPreview([&] {
            printed = view.centre;
            EXPECT_EQ(view.restore, 1);
        });
        EXPECT_EQ(view.centre.x, 0);
        EXPECT_EQ(view.restore, 0);
    }
    EXPECT_NEAR(printed.x, -10, 1e-4);
    EXPECT_EQ(view.centre.x, 0);
}

TEST(PrintPreviewPan, DiagramPrintsScrollTheDiagramWindow)
{
    // Stands in for the diagram window, with a visible range of 20 and a scroll position of 50.
    struct Diagram : PrintDiagramLink {
        double DataRangeWidth() override { return 20; }
        double ScrollPosition() override { return position; }
        void SetScrollPosition(double p) override { position = p; }
        void Redraw() override { ++redraws; }
        double position = 50;
        int redraws = 0;
    } diagram;
    CViewParams view;
    view.zoom = 2;
    PrintPreviewState preview(view, 2);
    EXPECT_FALSE(preview.ScaleEnabled());
    // Ignored, because this kind has no scale.
    preview.ApplyTypedScale(L"1000");
    EXPECT_EQ(view.zoom, 2);
    preview.ToggleMoveMode();
    // Without a diagram window nothing moves.
    preview.BeginDrag(POINT{0, 0});
    // The drag itself still counts as completed.
    EXPECT_TRUE(preview.EndDrag(POINT{100, 0}, RECT{0, 0, 400, 574}, 200, 287));
    SetPrintDiagramLink(&diagram);
    preview.BeginDrag(POINT{0, 0});
    preview.EndDrag(POINT{100, 0}, RECT{0, 0, 400, 574}, 200, 287);
    SetPrintDiagramLink(nullptr);
    // dxw = 100 / 400 * 20 cm * 200 / 100 = 10 m; 10 / 20 * 100 = 50.
    EXPECT_NEAR(diagram.position, 0, 1e-9);
    EXPECT_EQ(diagram.redraws, 1);
    EXPECT_EQ(view.centre.x, 0);
}

} // namespace
