/*
 * Edits signal plans as rows of time blocks, with undo and an XML form. The constructor turns
 * plans into rows and ApplyTo turns the rows back into plans. Times are whole tenths of a second
 * inside and float seconds at the edges. Methods that record a change check their arguments first,
 * then call BeginChange, then modify, so a refused call leaves no undo step. Rows and markers are
 * undoable, while the position, range and view are not.
 */
#include "zeichna/propui/PhasePlanTracks.h"

#include "platform/markup/Markup.h"
#include "zeichna/document/LanguageStrings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace Zeichna {

// Fractions of a tenth are cut off towards zero: 12.34 s gives 123 and -1.25 s gives -12. NaN
// becomes 0.
int SecondsToTenths(float seconds)
{
    const float tenths = seconds * 10.0f;
    // This must come before the range tests, since every comparison with NaN is false and it would
    // reach the cast.
    if (std::isnan(tenths)) return 0;
    // Out of int's range the cast is undefined; the nearest end stands for it.
    if (tenths >= 2147483520.0f) return INT_MAX;
    // The bound is the largest float below 2^31, and its negative serves for the lower end.
    // INT_MAX itself has no exact float value, so comparing with it would round up to 2^31.
    if (tenths <= -2147483520.0f) return INT_MIN;
    return static_cast<int>(tenths);
}

float TenthsToSeconds(int tenths)
{
    return static_cast<float>(tenths) / 10.0f;
}

// Whole seconds are written without a decimal: 120 gives 12s and 125 gives 12.5s. A negative
// remainder is also non-zero, so -5 gives -0.5s.
std::wstring TimeLineLabel(int tenths)
{
    wchar_t text[32];
    if (tenths % 10 != 0)
        std::swprintf(text, 32, L"%.1fs", static_cast<double>(TenthsToSeconds(tenths)));
    else
        std::swprintf(text, 32, L"%ds", tenths / 10);
    return text;
}

// The format must take a word, a number, a word and a number, in that order: position first, then
// length.
static std::wstring FormatBlock(const wchar_t* format, const PhaseTrackBlock& block, std::wstring_view p,
                                std::wstring_view d)
{
    // A string_view need not end in a zero, which %ls relies on, so both words are copied first.
    const std::wstring ps(p), ds(d);
    wchar_t text[256];
    std::swprintf(text, 256, format, ps.c_str(), static_cast<double>(TenthsToSeconds(block.m_nPosition)), ds.c_str(),
                  static_cast<double>(TenthsToSeconds(block.m_nLength)));
    return text;
}

std::wstring BlockTooltip(const PhaseTrackBlock& block, std::wstring_view p, std::wstring_view d)
{
    return FormatBlock(L"%ls %.1f s, %ls %.1f s", block, p, d);
}

std::wstring BlockDescription(const PhaseTrackBlock& block, std::wstring_view p, std::wstring_view d)
{
    return FormatBlock(L"D: %ls %.1f s, %ls %.1f s", block, p, d);
}

// The word stays empty if the lookup puts nothing into it.
static std::wstring Word(unsigned id)
{
    std::wstring text;
    LoadLanguageString(id, text);
    return text;
}

// Uses the same pair of language strings as BlockDescription, so both texts name the two times
// alike.
std::wstring BlockTooltip(const PhaseTrackBlock& block)
{
    return BlockTooltip(block, Word(45201), Word(45202));
}

std::wstring BlockDescription(const PhaseTrackBlock& block)
{
    return BlockDescription(block, Word(45201), Word(45202));
}

PhasePlanTracks::PhasePlanTracks(const std::vector<CTrafficLightUnit>& plans, int planIndex, float timeOffset)
{
    m_Rows.reserve(plans.size());
    for (const CTrafficLightUnit& plan : plans) {
        PhaseTrackRow row;
        row.m_strName = plan.m_strName;
        for (const CTrafficLightDef& phase : plan.m_Phases)
            row.m_Blocks.push_back(
                {SecondsToTenths(phase.m_fStart), SecondsToTenths(phase.m_fEnd - phase.m_fStart), phase.m_nState});
        m_Rows.push_back(std::move(row));
    }
    // An index outside the rows, such as -1, leaves every row unticked.
    if (planIndex >= 0 && static_cast<size_t>(planIndex) < m_Rows.size())
        m_Rows[static_cast<size_t>(planIndex)].m_bChecked = true;
    m_nPosition = SecondsToTenths(timeOffset);
}

// Replaces rows and markers together. Indices and references into the old rows are no longer valid
// afterwards.
void PhasePlanTracks::Restore(Snapshot s)
{
    m_Rows = std::move(s.rows);
    m_Markers = std::move(s.markers);
}

// Has to run before the first modification, because it stores the state that Undo returns to. A
// new change also drops the redo list, whose states no longer follow from the present one.
void PhasePlanTracks::BeginChange()
{
    m_Undo.push_back(Take());
    m_Redo.clear();
}

// Both lookups use at(), so a bad index throws. Other methods call this just for that check before
// they record anything.
PhaseTrackBlock& PhasePlanTracks::Block(size_t row, size_t block)
{
    return m_Rows.at(row).m_Blocks.at(block);
}

void PhasePlanTracks::AddBlock(size_t row, float startSeconds, float durationSeconds, int32_t state)
{
    PhaseTrackRow& r = m_Rows.at(row);
    BeginChange();
    r.m_Blocks.push_back({SecondsToTenths(startSeconds), SecondsToTenths(durationSeconds), state});
}

// Turns a menu command into a block state; commands 132 and 7183 both give state 0. The states do
// not follow the command order: 7186 gives 5, while 7187 gives 3. An unknown command returns
// before AddBlock and leaves no undo step.
void PhasePlanTracks::AddBlockAt(size_t row, int tenths, int command)
{
    int32_t state = 0;
    switch (command) {
    case 132:
    case 7183: state = 0; break;
    case 7184: state = 1; break;
    case 7185: state = 2; break;
    case 7186: state = 5; break;
    case 7187: state = 3; break;
    case 7188: state = 4; break;
    default: return;
    }
    AddBlock(row, TenthsToSeconds(tenths), TenthsToSeconds(kNewBlockTenths), state);
}

void PhasePlanTracks::MoveBlock(size_t row, size_t block, int position)
{
    PhaseTrackBlock& b = Block(row, block);
    // A lock on the block or its row stops the move. An unchanged position returns too, so it
    // neither adds an empty undo step nor clears the redo list.
    if (b.m_bLocked || m_Rows[row].m_bLocked || b.m_nPosition == position) return;
    BeginChange();
    Block(row, block).m_nPosition = position;
}

void PhasePlanTracks::ResizeBlock(size_t row, size_t block, int length)
{
    PhaseTrackBlock& b = Block(row, block);
    // Clamping comes before the comparison, so pulling a block further past a limit it has already
    // reached counts as no change.
    length = std::clamp(length, kBlockMinLength, kBlockMaxLength);
    if (b.m_bLocked || m_Rows[row].m_bLocked || b.m_nLength == length) return;
    BeginChange();
    Block(row, block).m_nLength = length;
}

void PhasePlanTracks::SetBlockProperties(size_t row, size_t block, float startSeconds, float durationSeconds,
                                         int32_t state)
{
    // Called for its index check alone: a bad index throws here, before BeginChange has stored a
    // step.
    Block(row, block);
    BeginChange();
    PhaseTrackBlock& b = Block(row, block);
    b.m_nPosition = SecondsToTenths(startSeconds);
    b.m_nLength = std::clamp(SecondsToTenths(durationSeconds), kBlockMinLength, kBlockMaxLength);
    b.m_nState = state;
}

void PhasePlanTracks::ToggleBlockLock(size_t row, size_t block)
{
    Block(row, block);
    BeginChange();
    Block(row, block).m_bLocked = !Block(row, block).m_bLocked;
}

// Locking or unlocking a row also clears the selection in all rows, not just in this one.
void PhasePlanTracks::ToggleRowLock(size_t row)
{
    m_Rows.at(row);
    BeginChange();
    m_Rows[row].m_bLocked = !m_Rows[row].m_bLocked;
    ClearSelection();
}

// Takes no snapshot, so a new name has no undo step of its own.
void PhasePlanTracks::SetRowName(size_t row, std::wstring name)
{
    m_Rows.at(row).m_strName = std::move(name);
}

// At most one row is ticked: all are cleared before the chosen one is set. The index is checked
// first, so a bad one leaves the old tick in place.
void PhasePlanTracks::TickRow(size_t row)
{
    m_Rows.at(row);
    for (PhaseTrackRow& r : m_Rows) r.m_bChecked = false;
    m_Rows[row].m_bChecked = true;
}

void PhasePlanTracks::AddPlanRow()
{
    BeginChange();
    PhaseTrackRow row;
    row.m_strName = L"-";
    m_Rows.push_back(std::move(row));
}

void PhasePlanTracks::RemoveRow(size_t row)
{
    m_Rows.at(row);
    BeginChange();
    m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(row));
}

// The target is the row's index after the move: with rows A B C D, moving 0 to 2 gives B C A D.
void PhasePlanTracks::MoveRow(size_t from, size_t to)
{
    m_Rows.at(from);
    // A target past the end means the last row. The check above has already thrown for an empty
    // list, so size() - 1 cannot wrap around.
    to = std::min(to, m_Rows.size() - 1);
    if (to == from) return;
    BeginChange();
    PhaseTrackRow row = std::move(m_Rows[from]);
    m_Rows.erase(m_Rows.begin() + static_cast<std::ptrdiff_t>(from));
    m_Rows.insert(m_Rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(row));
}

// Returns false if the block or either row is locked. The block goes to the end of the new row's
// list, and later blocks in the old row move up by one index.
bool PhasePlanTracks::MoveBlockToRow(size_t row, size_t block, size_t toRow, int position)
{
    const PhaseTrackBlock& b = Block(row, block);
    m_Rows.at(toRow);
    if (toRow == row) {
        // Within one row MoveBlock applies the locks itself, and the result is true whether or not
        // the block moved.
        MoveBlock(row, block, position);
        return true;
    }
    if (b.m_bLocked || m_Rows[row].m_bLocked || m_Rows[toRow].m_bLocked) return false;
    BeginChange();
    // Copied before the erase, because b refers to the very element that is removed.
    PhaseTrackBlock moved = b;
    moved.m_nPosition = position;
    m_Rows[row].m_Blocks.erase(m_Rows[row].m_Blocks.begin() + static_cast<std::ptrdiff_t>(block));
    m_Rows[toRow].m_Blocks.push_back(moved);
    return true;
}

void PhasePlanTracks::SelectBlock(size_t row, size_t block, bool add)
{
    // Checked before the selection is cleared, so a bad index leaves the present selection alone.
    Block(row, block);
    if (!add) ClearSelection();
    Block(row, block).m_bSelected = true;
}

void PhasePlanTracks::ClearSelection()
{
    for (PhaseTrackRow& r : m_Rows)
        for (PhaseTrackBlock& b : r.m_Blocks) b.m_bSelected = false;
}

size_t PhasePlanTracks::SelectedBlockCount() const
{
    size_t n = 0;
    for (const PhaseTrackRow& r : m_Rows)
        n += static_cast<size_t>(std::count_if(r.m_Blocks.begin(), r.m_Blocks.end(),
                                               [](const PhaseTrackBlock& b) { return b.m_bSelected; }));
    return n;
}

void PhasePlanTracks::RemoveSelectedBlocks()
{
    // Without a selection nothing is recorded, and the redo list survives.
    if (SelectedBlockCount() == 0) return;
    BeginChange();
    for (PhaseTrackRow& r : m_Rows) std::erase_if(r.m_Blocks, [](const PhaseTrackBlock& b) { return b.m_bSelected; });
}

void PhasePlanTracks::AddMarker(int tenths)
{
    BeginChange();
    // The caption is the new number of markers: with two present, the next is called 3. Markers
    // are addressed by index, not by caption.
    m_Markers.push_back({tenths, std::to_wstring(m_Markers.size() + 1)});
}

void PhasePlanTracks::RemoveMarker(size_t marker)
{
    m_Markers.at(marker);
    BeginChange();
    m_Markers.erase(m_Markers.begin() + static_cast<std::ptrdiff_t>(marker));
}

void PhasePlanTracks::RemoveAllMarkers()
{
    if (m_Markers.empty()) return;
    BeginChange();
    m_Markers.clear();
}

void PhasePlanTracks::SetMarker(size_t marker, std::wstring caption, float seconds)
{
    m_Markers.at(marker);
    BeginChange();
    m_Markers[marker] = {SecondsToTenths(seconds), std::move(caption)};
}

// Takes whole seconds and keeps tenths, so 60 becomes 600.
void PhasePlanTracks::SetTimeLineRange(int minSeconds, int maxSeconds)
{
    m_nRangeMin = minSeconds * 10;
    m_nRangeMax = maxSeconds * 10;
    FitViewPortToRange();
}

// A view that sticks out on either side is replaced by the whole range. With a range of 0 to 600,
// a view of 100 to 700 becomes 0 to 600, while 100 to 300 stays.
void PhasePlanTracks::FitViewPortToRange()
{
    if (m_nViewStart < m_nRangeMin || m_nViewEnd > m_nRangeMax) {
        m_nViewStart = m_nRangeMin;
        m_nViewEnd = m_nRangeMax;
    }
}

void PhasePlanTracks::ScrollViewPort(int start)
{
    const int width = m_nViewEnd - m_nViewStart;
    // The width is kept. With a range of 0 to 600 and a view 200 wide, a start of 500 becomes 400.
    // The lower limit is applied last, so a view wider than the range starts at the range's start.
    start = std::max(m_nRangeMin, std::min(start, m_nRangeMax - width));
    m_nViewStart = start;
    m_nViewEnd = start + width;
}

// The present state goes to the redo list before the last step is restored, so that Redo can
// return to it.
void PhasePlanTracks::Undo()
{
    if (m_Undo.empty()) return;
    m_Redo.push_back(Take());
    Restore(std::move(m_Undo.back()));
    m_Undo.pop_back();
}

void PhasePlanTracks::Redo()
{
    if (m_Redo.empty()) return;
    // Pushed directly, not through BeginChange, which would clear the redo list while it is being
    // used.
    m_Undo.push_back(Take());
    Restore(std::move(m_Redo.back()));
    m_Redo.pop_back();
}

void PhasePlanTracks::ClearUndo()
{
    m_Undo.clear();
    m_Redo.clear();
}

// Writes names, phases, the ticked row and the offset back to the caller. Locks, selection and
// markers have no place in the plans and stay behind.
void PhasePlanTracks::ApplyTo(std::vector<CTrafficLightUnit>& plans, int& planIndex, float& timeOffset) const
{
    std::vector<CTrafficLightUnit> rebuilt;
    rebuilt.reserve(m_Rows.size());
    for (const PhaseTrackRow& row : m_Rows) {
        CTrafficLightUnit plan;
        plan.m_strName = row.m_strName;
        for (const PhaseTrackBlock& b : row.m_Blocks) {
            const float start = TenthsToSeconds(b.m_nPosition);
            // Length becomes an end time again: position 50 and length 75 give 5 s to 12.5 s.
            plan.m_Phases.PushBack(CTrafficLightDef{start, start + TenthsToSeconds(b.m_nLength), b.m_nState});
        }
        rebuilt.push_back(std::move(plan));
    }
    plans = std::move(rebuilt);
    // The first ticked row becomes the plan index. If none is ticked, the caller's index keeps its
    // value.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i].m_bChecked) {
            planIndex = static_cast<int>(i);
            break;
        }
    timeOffset = TenthsToSeconds(m_nPosition);
}

// The file: TrackControl holds Position, RangeMin, RangeMax, ViewStart,
// ViewEnd, Markers (Marker: Position, Caption) and Tracks. Tracks holds one
// Row per plan (Checked, Locked, Name, Blocks, BlockCnt, BlockType0..n-1);
// Blocks holds one Block per phase (Position, Length, Locked, Type).
namespace {

void AddInt(CMarkup& xml, std::wstring_view name, long long value)
{
    xml.AddElem(name, std::to_wstring(value));
}

// Reads a whole number from a named child. It fails if the child is missing, the text is empty,
// has blanks or other trailing characters, or the number does not fit an int.
bool ReadInt(CMarkup& xml, std::wstring_view name, int& value)
{
    // Searching starts at the first child each time, so the elements may come in any order.
    xml.ResetMainPos();
    if (!xml.FindElem(name)) return false;
    const std::wstring text = xml.GetData();
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 127) return false;
        narrow.push_back(static_cast<char>(c));
    }
    const char* end = narrow.data() + narrow.size();
    // from_chars takes narrow text only and stops at the first character that is not part of the
    // number; comparing p with end rejects text such as 12x.
    const auto [p, ec] = std::from_chars(narrow.data(), end, value);
    return ec == std::errc() && p == end && !narrow.empty();
}

bool ReadBool(CMarkup& xml, std::wstring_view name, bool& value)
{
    int v = 0;
    // Only 0 and 1 count as a truth value; any other number makes the file invalid.
    if (!ReadInt(xml, name, v) || (v != 0 && v != 1)) return false;
    value = v != 0;
    return true;
}

// Only a missing element fails; an empty one is a valid empty text.
bool ReadText(CMarkup& xml, std::wstring_view name, std::wstring& value)
{
    xml.ResetMainPos();
    if (!xml.FindElem(name)) return false;
    value = xml.GetData();
    return true;
}

bool ValidState(int state)
{
    return state >= 0 && state <= 5;
}
bool ValidLength(int length)
{
    return length >= kBlockMinLength && length <= kBlockMaxLength;
}

// Every child of the current parent has that name; the position ends before the first.
bool AllChildrenNamed(CMarkup& xml, std::wstring_view name)
{
    xml.ResetMainPos();
    // FindElem without a name steps through all children. A parent without children passes, so
    // empty lists are allowed.
    while (xml.FindElem())
        if (xml.GetTagName() != name) return false;
    xml.ResetMainPos();
    return true;
}

// Stops at the first missing or invalid value. The block may be half filled by then, so callers
// must discard it on failure.
bool ReadBlock(CMarkup& xml, PhaseTrackBlock& block)
{
    return ReadInt(xml, L"Position", block.m_nPosition) && ReadInt(xml, L"Length", block.m_nLength) &&
           ValidLength(block.m_nLength) && ReadBool(xml, L"Locked", block.m_bLocked) &&
           ReadInt(xml, L"Type", block.m_nState) && ValidState(block.m_nState);
}

bool ReadRow(CMarkup& xml, PhaseTrackRow& row)
{
    if (!ReadBool(xml, L"Checked", row.m_bChecked) || !ReadBool(xml, L"Locked", row.m_bLocked) ||
        !ReadText(xml, L"Name", row.m_strName))
        return false;
    // The reads above have moved the position, so the search for Blocks starts over.
    xml.ResetMainPos();
    if (!xml.FindElem(L"Blocks") || !xml.IntoElem()) return false;
    if (!AllChildrenNamed(xml, L"Block")) return false;
    while (xml.FindElem(L"Block")) {
        PhaseTrackBlock block;
        if (!xml.IntoElem() || !ReadBlock(xml, block) || !xml.OutOfElem()) return false;
        row.m_Blocks.push_back(block);
    }
    // BlockCnt and the BlockType elements are siblings of Blocks, so the position must return to
    // the row before they are read.
    xml.OutOfElem();
    int count = 0;
    // A count above the blocks present says the file lost some of them.
    if (!ReadInt(xml, L"BlockCnt", count) || count < 0 || static_cast<size_t>(count) > row.m_Blocks.size())
        return false;
    // BlockType values replace the Type read within the blocks. With three blocks and a count of
    // 2, the first two take BlockType0 and BlockType1 and the third keeps its own Type.
    const size_t n = static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) {
        int state = 0;
        if (!ReadInt(xml, L"BlockType" + std::to_wstring(i), state) || !ValidState(state)) return false;
        row.m_Blocks[i].m_nState = state;
    }
    return true;
}

} // namespace

// Every IntoElem needs its OutOfElem, or the elements that follow would land one level too deep.
// Selection and undo history are not written.
std::string PhasePlanTracks::ExportXml() const
{
    CMarkup xml;
    xml.AddElem(L"TrackControl");
    xml.IntoElem();
    AddInt(xml, L"Position", m_nPosition);
    AddInt(xml, L"RangeMin", m_nRangeMin);
    AddInt(xml, L"RangeMax", m_nRangeMax);
    AddInt(xml, L"ViewStart", m_nViewStart);
    AddInt(xml, L"ViewEnd", m_nViewEnd);
    xml.AddElem(L"Markers");
    xml.IntoElem();
    for (const PhaseTrackMarker& m : m_Markers) {
        xml.AddElem(L"Marker");
        xml.IntoElem();
        AddInt(xml, L"Position", m.m_nPosition);
        xml.AddElem(L"Caption", m.m_strCaption);
        xml.OutOfElem();
    }
    xml.OutOfElem();
    xml.AddElem(L"Tracks");
    xml.IntoElem();
    for (const PhaseTrackRow& row : m_Rows) {
        xml.AddElem(L"Row");
        xml.IntoElem();
        AddInt(xml, L"Checked", row.m_bChecked);
        AddInt(xml, L"Locked", row.m_bLocked);
        xml.AddElem(L"Name", row.m_strName);
        xml.AddElem(L"Blocks");
        xml.IntoElem();
        for (const PhaseTrackBlock& b : row.m_Blocks) {
            xml.AddElem(L"Block");
            xml.IntoElem();
            AddInt(xml, L"Position", b.m_nPosition);
            AddInt(xml, L"Length", b.m_nLength);
            AddInt(xml, L"Locked", b.m_bLocked);
            AddInt(xml, L"Type", b.m_nState);
            xml.OutOfElem();
        }
        xml.OutOfElem();
        AddInt(xml, L"BlockCnt", static_cast<long long>(row.m_Blocks.size()));
        // Each block's state is written a second time here, in block order, for ReadRow to find by
        // index.
        for (size_t i = 0; i < row.m_Blocks.size(); ++i)
            AddInt(xml, L"BlockType" + std::to_wstring(i), row.m_Blocks[i].m_nState);
        xml.OutOfElem();
    }
    xml.OutOfElem();
    xml.OutOfElem();
    return xml.GetDoc();
}

bool PhasePlanTracks::ImportXml(std::string_view bytes)
{
    CMarkup xml;
    if (!xml.SetDoc(bytes) || !xml.FindElem(L"TrackControl") || !xml.IntoElem()) return false;
    // Everything is read into local variables first, so a file that fails at any point leaves the
    // present plan as it was.
    int position = 0, rangeMin = 0, rangeMax = 0, viewStart = 0, viewEnd = 0;
    if (!ReadInt(xml, L"Position", position) || !ReadInt(xml, L"RangeMin", rangeMin) ||
        !ReadInt(xml, L"RangeMax", rangeMax) || !ReadInt(xml, L"ViewStart", viewStart) ||
        !ReadInt(xml, L"ViewEnd", viewEnd) || rangeMin > rangeMax || viewStart > viewEnd)
        return false;

    std::vector<PhaseTrackMarker> markers;
    xml.ResetMainPos();
    // Markers may be missing altogether, which gives an empty list, but if present they must be
    // valid. Tracks below is required.
    if (xml.FindElem(L"Markers")) {
        if (!xml.IntoElem() || !AllChildrenNamed(xml, L"Marker")) return false;
        while (xml.FindElem(L"Marker")) {
            PhaseTrackMarker m;
            if (!xml.IntoElem() || !ReadInt(xml, L"Position", m.m_nPosition) ||
                !ReadText(xml, L"Caption", m.m_strCaption) || !xml.OutOfElem())
                return false;
            markers.push_back(std::move(m));
        }
        xml.OutOfElem();
    }

    std::vector<PhaseTrackRow> rows;
    xml.ResetMainPos();
    if (!xml.FindElem(L"Tracks") || !xml.IntoElem() || !AllChildrenNamed(xml, L"Row")) return false;
    while (xml.FindElem(L"Row")) {
        PhaseTrackRow row;
        if (!xml.IntoElem() || !ReadRow(xml, row) || !xml.OutOfElem()) return false;
        rows.push_back(std::move(row));
    }

    // From here on nothing can be refused, and the new state replaces the old one as a whole.
    m_Rows = std::move(rows);
    m_Markers = std::move(markers);
    m_nPosition = position;
    m_nRangeMin = rangeMin;
    m_nRangeMax = rangeMax;
    m_nViewStart = viewStart;
    m_nViewEnd = viewEnd;
    // The stored steps belong to the plan that was just replaced; undoing into them would mix its
    // rows with the new range and view.
    ClearUndo();
    return true;
}

} // namespace Zeichna
