#pragma once
// How the phase-plan editor's track control lays out and paints its model:
// the time line on top, one row per plan below it (check box, name, track),
// blocks placed by the view port. Without windows, so that the drawing, the
// hits and the snapping are tested and measured on any device.
#include "platform/gdi/Gdi.h"
#include "zeichna/propui/PhasePlanTracks.h"

#include <cstddef>

class CDC;

namespace Zeichna {

struct PhaseTrackLayout {
    static constexpr int kHeaderHeight = 30;
    static constexpr int kRowHeight = 20;
    // The check and name columns are resized by their header edges, each
    // between its minimum and kMaxColumnWidth; the track takes the rest.
    static constexpr int kMinCheckWidth = 30;
    static constexpr int kMinNameWidth = 80;
    static constexpr int kMaxColumnWidth = 300;
    // Pixels either side of a header edge that take a resize.
    static constexpr int kColumnGrip = 3;
    // Pixels from a block's right edge within which a press stretches it.
    static constexpr int kEdgeGrip = 3;
    // Pixels within which a dragged edge snaps.
    static constexpr int kSnapPixels = 5;

    int32_t m_nWidth = 0; // client size
    int32_t m_nHeight = 0;
    int32_t m_nScrollY = 0; // pixels of rows scrolled out above
    int m_nViewStart = 0;   // tenths at the track's left and right edges
    int m_nViewEnd = 500;
    int32_t m_nCheckWidth = kMinCheckWidth;
    int32_t m_nNameWidth = kMinNameWidth;

    int32_t TrackLeft() const { return m_nCheckWidth + m_nNameWidth; }
    // Column 0 (check boxes) or 1 (names); other columns are not resized.
    void SetColumnWidth(int column, int32_t width);
    int32_t TrackWidth() const;
    int32_t XOfTenths(int tenths) const;
    int TenthsAtX(int32_t x) const;
    int32_t RowTop(size_t row) const;
    // -1 above the first row or below the last.
    int RowAtY(int32_t y, size_t rows) const;
    RECT BlockRect(size_t row, const PhaseTrackBlock& block) const;
    // The rows of the model in pixels, for the scroll bar.
    static int32_t ContentHeight(size_t rows) { return kHeaderHeight + int32_t(rows) * kRowHeight; }
};

enum class PhaseTrackHitKind { None, Header, Marker, Check, Name, Track, Block, BlockEdge, ColumnEdge };

struct PhaseTrackHit {
    PhaseTrackHitKind m_kind = PhaseTrackHitKind::None;
    int m_nRow = -1;
    int m_nBlock = -1;
    int m_nMarker = -1;
    int m_nColumn = -1; // the column whose right edge is hit
    int m_nTenths = 0;  // the time under the point
};

// The last block drawn on top wins, as the user sees it.
PhaseTrackHit HitPhaseTrack(const PhasePlanTracks& tracks, const PhaseTrackLayout& layout, POINT pt);

// A block being dragged, shown where it would land.
struct PhaseTrackDrag {
    int m_nRow = -1;
    int m_nBlock = -1;
    int m_nPosition = 0;
    int m_nLength = 0;
};

// A dragged block's start (or, stretching, its end) moves to the nearest
// block edge of any row or marker within kSnapPixels when snapping is on.
int SnapPhaseTime(const PhasePlanTracks& tracks, const PhaseTrackLayout& layout, const PhaseTrackDrag& drag,
                  int tenths);

// Only the rows in view are painted, so a long table repaints as fast as a
// short one. A row being dragged shows where it lands by a line above row
// `dropRow` (the row count: below the last).
void PaintPhaseTracks(CDC& dc, const PhasePlanTracks& tracks, const PhaseTrackLayout& layout,
                      const PhaseTrackDrag* drag = nullptr, int dropRow = -1);

// Where a row dragged from `from` lands when let go at y: the index it takes.
int PhaseRowDropIndex(const PhaseTrackLayout& layout, int32_t y, size_t rows);

} // namespace Zeichna
