#pragma once
// The phase-plan editor without windows: one row per plan, each phase a block
// on the row's track, times in integer tenths of a second. The control draws
// and edits this model; OK writes it back to the plan table.
#include "zeichna/survey/TrafficLightUnit.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zeichna {

// Seconds to tenths truncates toward zero; tenths to seconds in single precision.
int SecondsToTenths(float seconds);
float TenthsToSeconds(int tenths);

constexpr int kBlockMinLength = 1;
constexpr int kBlockMaxLength = 3000;
constexpr int kNewBlockTenths = 50;

struct PhaseTrackBlock {
    int m_nPosition = 0;
    int m_nLength = 0;
    int32_t m_nState = 0;
    bool m_bLocked = false;
    bool m_bSelected = false;
    bool operator==(const PhaseTrackBlock&) const = default;
};

struct PhaseTrackRow {
    bool m_bChecked = false;
    std::wstring m_strName;
    std::vector<PhaseTrackBlock> m_Blocks;
    bool m_bLocked = false;
    bool operator==(const PhaseTrackRow&) const = default;
};

struct PhaseTrackMarker {
    int m_nPosition = 0;
    std::wstring m_strCaption;
    bool operator==(const PhaseTrackMarker&) const = default;
};

// "%.1fs" for a time that is not whole seconds, else "%ds".
std::wstring TimeLineLabel(int tenths);
// P and D are the language's words for position and duration.
std::wstring BlockTooltip(const PhaseTrackBlock& block, std::wstring_view p, std::wstring_view d);
std::wstring BlockDescription(const PhaseTrackBlock& block, std::wstring_view p, std::wstring_view d);
// The same with the loaded language's words (strings 45201 and 45202).
std::wstring BlockTooltip(const PhaseTrackBlock& block);
std::wstring BlockDescription(const PhaseTrackBlock& block);

class PhasePlanTracks {
public:
    // One row per plan, the row of planIndex ticked, the position at offset x 10.
    PhasePlanTracks(const std::vector<CTrafficLightUnit>& plans, int planIndex, float timeOffset);

    const std::vector<PhaseTrackRow>& Rows() const { return m_Rows; }
    const std::vector<PhaseTrackMarker>& Markers() const { return m_Markers; }
    int RangeMin() const { return m_nRangeMin; }
    int RangeMax() const { return m_nRangeMax; }
    int ViewStart() const { return m_nViewStart; }
    int ViewEnd() const { return m_nViewEnd; }
    int WorkStart() const { return m_nWorkStart; }
    int WorkEnd() const { return m_nWorkEnd; }
    // Kept as given, also outside the range, so OK returns the offset unchanged.
    int Position() const { return m_nPosition; }
    void SetPosition(int tenths) { m_nPosition = tenths; }
    bool SnapToBlocks() const { return m_bSnapToBlocks; }
    bool SnapToMarkers() const { return m_bSnapToMarkers; }
    void ToggleSnapToBlocks() { m_bSnapToBlocks = !m_bSnapToBlocks; }
    void ToggleSnapToMarkers() { m_bSnapToMarkers = !m_bSnapToMarkers; }

    // Editing; every change is one undo step unless inside a group.
    void AddBlock(size_t row, float startSeconds, float durationSeconds, int32_t state);
    // A block from the context menu at the tenths under the pointer, 5 s long.
    void AddBlockAt(size_t row, int tenths, int command);
    void MoveBlock(size_t row, size_t block, int position);
    void ResizeBlock(size_t row, size_t block, int length);
    void SetBlockProperties(size_t row, size_t block, float startSeconds, float durationSeconds, int32_t state);
    void ToggleBlockLock(size_t row, size_t block);
    void ToggleRowLock(size_t row);
    void SetRowName(size_t row, std::wstring name);
    // Only the clicked row stays ticked.
    void TickRow(size_t row);
    // A new row named "-" with no blocks.
    void AddPlanRow();
    void RemoveRow(size_t row);
    // A row dragged to another place; it lands at index `to` (cut to the last).
    void MoveRow(size_t from, size_t to);
    // A block dragged onto another row's track; refused (false) when either
    // row or the block is locked.
    bool MoveBlockToRow(size_t row, size_t block, size_t toRow, int position);

    void SelectBlock(size_t row, size_t block, bool add);
    void ClearSelection();
    size_t SelectedBlockCount() const;
    // All selected blocks in one undo step.
    void RemoveSelectedBlocks();

    void AddMarker(int tenths);
    void RemoveMarker(size_t marker);
    void RemoveAllMarkers();
    void SetMarker(size_t marker, std::wstring caption, float seconds);

    // Whole seconds; the view port becomes the range when it leaves it.
    void SetTimeLineRange(int minSeconds, int maxSeconds);
    void FitViewPortToRange();
    // The view port keeps its width and moves to start there, inside the range.
    void ScrollViewPort(int start);

    bool CanUndo() const { return !m_Undo.empty(); }
    bool CanRedo() const { return !m_Redo.empty(); }
    void Undo();
    void Redo();
    void ClearUndo();

    // The plans in row order, the first ticked row (none keeps planIndex) and
    // the position / 10 as offset.
    void ApplyTo(std::vector<CTrafficLightUnit>& plans, int& planIndex, float& timeOffset) const;

    std::string ExportXml() const;
    // A file that is not well-formed, lacks "TrackControl" or "Tracks", or
    // holds a value out of bounds loads nothing; false then, and nothing changes.
    bool ImportXml(std::string_view bytes);

private:
    struct Snapshot {
        std::vector<PhaseTrackRow> rows;
        std::vector<PhaseTrackMarker> markers;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Take() const { return {m_Rows, m_Markers}; }
    void Restore(Snapshot s);
    void BeginChange();
    PhaseTrackBlock& Block(size_t row, size_t block);

    std::vector<PhaseTrackRow> m_Rows;
    std::vector<PhaseTrackMarker> m_Markers;
    int m_nRangeMin = 0;
    int m_nRangeMax = 5000;
    int m_nViewStart = 0;
    int m_nViewEnd = 500;
    int m_nWorkStart = 0;
    int m_nWorkEnd = 500;
    int m_nPosition = 0;
    bool m_bSnapToBlocks = true;
    bool m_bSnapToMarkers = true;
    std::vector<Snapshot> m_Undo;
    std::vector<Snapshot> m_Redo;
};

} // namespace Zeichna
