/*
 * Turns the phase-plan model into pixels and pixels back into places in the model.
 * PhaseTrackLayout holds the shared geometry: times map to x through the view port and column
 * widths, rows to y through the header height and scroll offset. Hit testing, snapping, row
 * dropping and painting all rest on it, so they agree only when given the same layout. The tracks
 * are only read here; a block being dragged comes in as a separate PhaseTrackDrag and replaces the
 * stored position and length while painting. Painting goes from background to rows, overlays and
 * time line, each covering what came before.
 */
#include "zeichna/propui/PhaseTrackView.h"

#include "platform/gdi/DC.h"
#include "zeichna/propui/PhaseBlockDraw.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Zeichna {

int32_t PhaseTrackLayout::TrackWidth() const
{
    // At least 1 even when the columns fill the window, because TenthsAtX divides by this width.
    return std::max<int32_t>(1, m_nWidth - TrackLeft());
}

void PhaseTrackLayout::SetColumnWidth(int column, int32_t width)
{
    if (column == 0)
        m_nCheckWidth = std::clamp<int32_t>(width, kMinCheckWidth, kMaxColumnWidth);
    else if (column == 1)
        m_nNameWidth = std::clamp<int32_t>(width, kMinNameWidth, kMaxColumnWidth);
}

int32_t PhaseTrackLayout::XOfTenths(int tenths) const
{
    const int64_t span = std::max(1, m_nViewEnd - m_nViewStart);
    // Multiplied in 64 bits before dividing, to keep precision without overflow. With columns of
    // 30 and 80, a 500-pixel track and a view of 0 to 500, time 250 lands at 110 + 250 = 360.
    const int64_t x = TrackLeft() + (int64_t(tenths) - m_nViewStart) * TrackWidth() / span;
    // Far outside the view a block still ends beyond the edge, never wraps.
    return int32_t(std::clamp<int64_t>(x, -1000000, 1000000));
}

int PhaseTrackLayout::TenthsAtX(int32_t x) const
{
    const int64_t span = std::max(1, m_nViewEnd - m_nViewStart);
    // The inverse of XOfTenths, but whole pixels lose detail: with 5000 tenths on 500 pixels, time
    // 57 is drawn 5 pixels into the track and reads back as 50.
    const int64_t t = m_nViewStart + (int64_t(x) - TrackLeft()) * span / TrackWidth();
    return int(std::clamp<int64_t>(t, INT_MIN, INT_MAX));
}

int32_t PhaseTrackLayout::RowTop(size_t row) const
{
    return kHeaderHeight + int32_t(row) * kRowHeight - m_nScrollY;
}

int PhaseTrackLayout::RowAtY(int32_t y, size_t rows) const
{
    // Tested first, since rows scrolled up lie under the header and must not be hit through it.
    // Unscrolled, y 55 gives (55 - 30) / 20 = row 1.
    if (y < kHeaderHeight) return -1;
    const int64_t row = (int64_t(y) - kHeaderHeight + m_nScrollY) / kRowHeight;
    return row >= 0 && row < int64_t(rows) ? int(row) : -1;
}

RECT PhaseTrackLayout::BlockRect(size_t row, const PhaseTrackBlock& block) const
{
    const int32_t top = RowTop(row);
    return RECT{XOfTenths(block.m_nPosition), top + 2, XOfTenths(block.m_nPosition + block.m_nLength),
                top + kRowHeight - 2};
}

PhaseTrackHit HitPhaseTrack(const PhasePlanTracks& tracks, const PhaseTrackLayout& layout, POINT pt)
{
    PhaseTrackHit hit;
    // Filled before any early return, so the time is valid even for a point outside the control,
    // where the kind stays None.
    hit.m_nTenths = layout.TenthsAtX(pt.x);
    if (pt.x < 0 || pt.y < 0 || pt.x >= layout.m_nWidth || pt.y >= layout.m_nHeight) return hit;
    if (pt.y < PhaseTrackLayout::kHeaderHeight) {
        // Column edges go before markers and the track test, because the grip reaches 3 pixels to
        // both sides of the edge, into the track as well.
        const int32_t edges[2] = {layout.m_nCheckWidth, layout.TrackLeft()};
        for (int c = 0; c < 2; ++c)
            if (std::abs(pt.x - edges[c]) <= PhaseTrackLayout::kColumnGrip) {
                hit.m_kind = PhaseTrackHitKind::ColumnEdge;
                hit.m_nColumn = c;
                return hit;
            }
        if (pt.x < layout.TrackLeft()) return hit;
        hit.m_kind = PhaseTrackHitKind::Header;
        const auto& markers = tracks.Markers();
        // Backwards, as later markers are painted over earlier ones. The 4 pixels match half the
        // width of the painted triangle.
        for (size_t i = markers.size(); i-- > 0;)
            if (std::abs(layout.XOfTenths(markers[i].m_nPosition) - pt.x) <= 4) {
                hit.m_kind = PhaseTrackHitKind::Marker;
                hit.m_nMarker = int(i);
                break;
            }
        return hit;
    }
    const int row = layout.RowAtY(pt.y, tracks.Rows().size());
    if (row < 0) return hit;
    hit.m_nRow = row;
    if (pt.x < layout.m_nCheckWidth) {
        hit.m_kind = PhaseTrackHitKind::Check;
        return hit;
    }
    if (pt.x < layout.TrackLeft()) {
        hit.m_kind = PhaseTrackHitKind::Name;
        return hit;
    }
    hit.m_kind = PhaseTrackHitKind::Track;
    const auto& blocks = tracks.Rows()[size_t(row)].m_Blocks;
    for (size_t i = blocks.size(); i-- > 0;) {
        const RECT r = layout.BlockRect(size_t(row), blocks[i]);
        // A short block in a wide view can shrink to zero pixels; it still takes hits on one
        // pixel.
        if (pt.x < r.left || pt.x >= std::max(r.right, r.left + 1) || pt.y < r.top || pt.y >= r.bottom) continue;
        // The last 3 pixels stretch the block, so one 20 pixels wide has 17 left for Block, and
        // one of 3 pixels or fewer is all BlockEdge.
        hit.m_kind =
            pt.x >= r.right - PhaseTrackLayout::kEdgeGrip ? PhaseTrackHitKind::BlockEdge : PhaseTrackHitKind::Block;
        hit.m_nBlock = int(i);
        break;
    }
    return hit;
}

int SnapPhaseTime(const PhasePlanTracks& tracks, const PhaseTrackLayout& layout, const PhaseTrackDrag& drag, int tenths)
{
    const int32_t x = layout.XOfTenths(tenths);
    int best = tenths;
    // One more than the limit, so that a distance of 5 still snaps and 6 does not. Distances are
    // in pixels, which makes the reach in time grow as the view widens.
    int32_t bestDistance = PhaseTrackLayout::kSnapPixels + 1;
    auto consider = [&](int candidate) {
        const int32_t d = std::abs(layout.XOfTenths(candidate) - x);
        // Strictly less, so on a tie the earlier candidate wins, and blocks are offered before
        // markers.
        if (d < bestDistance) {
            bestDistance = d;
            best = candidate;
        }
    };
    if (tracks.SnapToBlocks()) {
        const auto& rows = tracks.Rows();
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t b = 0; b < rows[r].m_Blocks.size(); ++b) {
                // The model still holds the dragged block at its old place; without this skip it
                // would snap back to its own edges.
                if (int(r) == drag.m_nRow && int(b) == drag.m_nBlock) continue;
                const PhaseTrackBlock& block = rows[r].m_Blocks[b];
                consider(block.m_nPosition);
                consider(block.m_nPosition + block.m_nLength);
            }
    }
    if (tracks.SnapToMarkers())
        for (const PhaseTrackMarker& m : tracks.Markers()) consider(m.m_nPosition);
    return best;
}

namespace {

constexpr gdi::COLORREF kHeaderFace = gdi::RGB(236, 236, 236);
constexpr gdi::COLORREF kGridLine = gdi::RGB(208, 208, 208);
constexpr gdi::COLORREF kCheckedRow = gdi::RGB(220, 232, 252);

// The smallest step in tenths that keeps labels 60 pixels apart.
int LabelStep(const PhaseTrackLayout& layout)
{
    static const int steps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    const int64_t span = std::max(1, layout.m_nViewEnd - layout.m_nViewStart);
    // With 500 tenths on 500 pixels, step 50 gives only 50 pixels and step 100 gives 100, so
    // labels come every 10 seconds.
    for (int step : steps)
        if (int64_t(step) * layout.TrackWidth() / span >= 60) return step;
    return 100000;
}

void Line(CDC& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1, gdi::COLORREF colour)
{
    gdi::HPEN pen = gdi::CreatePen(gdi::PS_SOLID, 1, colour);
    gdi::HGDIOBJ old = dc.SelectObject(pen);
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y1);
    // The pen has to leave the DC before it is deleted, as GDI objects must not be deleted while
    // selected.
    dc.SelectObject(old);
    gdi::DeleteObject(pen);
}

void PaintTimeLine(CDC& dc, const PhasePlanTracks& tracks, const PhaseTrackLayout& layout)
{
    const int32_t h = PhaseTrackLayout::kHeaderHeight;
    dc.FillSolidRect(RECT{0, 0, layout.m_nWidth, h}, kHeaderFace);
    dc.SetBkMode(gdi::TRANSPARENT);
    dc.SetTextColor(gdi::RGB(0, 0, 0));
    const int step = LabelStep(layout);
    // Rounds down to a multiple of the step, also below zero where % gives a negative remainder:
    // with step 100, 130 starts at 100 and -30 at -100.
    int t = layout.m_nViewStart - ((layout.m_nViewStart % step) + step) % step;
    for (; t <= layout.m_nViewEnd; t += step) {
        const int32_t x = layout.XOfTenths(t);
        if (x < layout.TrackLeft()) continue;
        Line(dc, x, h - 6, x, h, gdi::RGB(0, 0, 0));
        dc.TextOutW(x + 2, 0, TimeLineLabel(t));
    }
    for (const PhaseTrackMarker& m : tracks.Markers()) {
        const int32_t x = layout.XOfTenths(m.m_nPosition);
        if (x < layout.TrackLeft() || x >= layout.m_nWidth) continue;
        const POINT tip[3] = {{x - 4, h - 8}, {x + 4, h - 8}, {x, h - 1}};
        gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(0, 0, 192));
        gdi::HGDIOBJ old = dc.SelectObject(brush);
        dc.Polygon(tip, 3);
        dc.SelectObject(old);
        gdi::DeleteObject(brush);
        // Below the labels, beside the marker's head.
        dc.TextOutW(x + 6, h - 16, m.m_strCaption);
    }
    // The name column's caption and the edges that resize the columns.
    RECT caption{layout.m_nCheckWidth + 2, 0, layout.TrackLeft() - 2, h};
    dc.DrawTextW(L"Name", &caption,
                 gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
    Line(dc, layout.m_nCheckWidth, 0, layout.m_nCheckWidth, h, gdi::RGB(128, 128, 128));
    Line(dc, layout.TrackLeft(), 0, layout.TrackLeft(), h, gdi::RGB(128, 128, 128));
    Line(dc, 0, h - 1, layout.m_nWidth, h - 1, gdi::RGB(128, 128, 128));
}

void PaintRow(CDC& dc, const PhaseTrackRow& row, size_t index, const PhaseTrackLayout& layout,
              const PhaseTrackDrag* drag)
{
    const int32_t top = layout.RowTop(index);
    const int32_t bottom = top + PhaseTrackLayout::kRowHeight;
    // The tick tints only the check and name columns; a row lock shades only the track.
    dc.FillSolidRect(RECT{0, top, layout.TrackLeft(), bottom}, row.m_bChecked ? kCheckedRow : gdi::RGB(255, 255, 255));
    if (row.m_bLocked)
        dc.FillSolidRect(RECT{layout.TrackLeft(), top, layout.m_nWidth, bottom}, gdi::RGB(244, 244, 244));
    const int32_t boxLeft = (layout.m_nCheckWidth - 12) / 2;
    const RECT box{boxLeft, top + 4, boxLeft + 12, top + 16};
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::WHITE_BRUSH);
    dc.Rectangle(box);
    dc.SelectObject(oldBrush);
    if (row.m_bChecked) {
        Line(dc, box.left + 2, box.top + 6, box.left + 5, box.bottom - 3, gdi::RGB(0, 0, 0));
        Line(dc, box.left + 5, box.bottom - 3, box.right - 2, box.top + 2, gdi::RGB(0, 0, 0));
    }
    RECT name{layout.m_nCheckWidth + 2, top, layout.TrackLeft() - 2, bottom};
    // DT_NOPREFIX shows an ampersand in a plan name as it is instead of underlining the next
    // letter.
    dc.DrawTextW(row.m_strName, &name,
                 gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX | gdi::DT_END_ELLIPSIS);
    Line(dc, 0, bottom - 1, layout.m_nWidth, bottom - 1, kGridLine);
    const int32_t left = layout.TrackLeft(), right = layout.m_nWidth;
    for (size_t b = 0; b < row.m_Blocks.size(); ++b) {
        // A copy, so the drag preview leaves the model untouched. The preview stays on the block's
        // own row.
        PhaseTrackBlock block = row.m_Blocks[b];
        if (drag && drag->m_nRow == int(index) && drag->m_nBlock == int(b)) {
            block.m_nPosition = drag->m_nPosition;
            block.m_nLength = drag->m_nLength;
        }
        RECT r = layout.BlockRect(index, block);
        if (r.right <= left || r.left >= right) continue;
        // Cut at the track's edges; the stripes start at the visible left.
        r.left = std::max(r.left, left);
        r.right = std::min(r.right, right);
        DrawPhaseBlock(dc, r, block.m_nState, block.m_bSelected);
        if (block.m_bLocked) Line(dc, r.left + 1, r.bottom - 3, r.right - 1, r.bottom - 3, gdi::RGB(0, 0, 0));
    }
}

} // namespace

int PhaseRowDropIndex(const PhaseTrackLayout& layout, int32_t y, size_t rows)
{
    const int64_t offset = int64_t(y) - PhaseTrackLayout::kHeaderHeight + layout.m_nScrollY;
    // Half a row is added to pick the nearest gap between rows: unscrolled, y 35 gives 0 and y 45
    // gives 1. The dragged row is still counted in its old place.
    const int64_t index = (offset + PhaseTrackLayout::kRowHeight / 2) / PhaseTrackLayout::kRowHeight;
    return int(std::clamp<int64_t>(index, 0, int64_t(rows)));
}

void PaintPhaseTracks(CDC& dc, const PhasePlanTracks& tracks, const PhaseTrackLayout& layout,
                      const PhaseTrackDrag* drag, int dropRow)
{
    dc.FillSolidRect(RECT{0, 0, layout.m_nWidth, layout.m_nHeight}, gdi::RGB(255, 255, 255));
    const auto& rows = tracks.Rows();
    // Scrolled by 50, painting starts at row 2, whose top is at 20, partly under the header; rows
    // 0 and 1 are wholly hidden.
    const int64_t first = std::max<int64_t>(0, layout.m_nScrollY / PhaseTrackLayout::kRowHeight);
    for (size_t i = size_t(first); i < rows.size(); ++i) {
        if (layout.RowTop(i) >= layout.m_nHeight) break;
        PaintRow(dc, rows[i], i, layout, drag);
    }
    Line(dc, layout.m_nCheckWidth, 0, layout.m_nCheckWidth, layout.m_nHeight, kGridLine);
    Line(dc, layout.TrackLeft(), 0, layout.TrackLeft(), layout.m_nHeight, kGridLine);
    // The time-line position, where it is in view.
    const int32_t x = layout.XOfTenths(tracks.Position());
    // The position may lie outside the view, and without this test its line could cross the name
    // column.
    if (x >= layout.TrackLeft() && x < layout.m_nWidth)
        Line(dc, x, PhaseTrackLayout::kHeaderHeight, x, layout.m_nHeight, gdi::RGB(0, 0, 255));
    // A dropRow equal to the row count is valid and marks the gap below the last row.
    if (dropRow >= 0 && size_t(dropRow) <= rows.size()) {
        const int32_t y = layout.RowTop(size_t(dropRow));
        dc.FillSolidRect(RECT{0, y - 1, layout.m_nWidth, y + 1}, gdi::RGB(0, 0, 0));
    }
    // The time line last, over rows scrolled up under it.
    PaintTimeLine(dc, tracks, layout);
}

} // namespace Zeichna
