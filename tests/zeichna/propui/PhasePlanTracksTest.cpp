/*
 * Drives PhasePlanTracks, the editable model behind a table of traffic light plans, from the
 * outside. Each test builds it from plans, a ticked plan index and an offset in seconds, edits it,
 * and then reads Rows() and Markers() or writes back through ApplyTo. Inside, times are whole
 * tenths of a second, so conversion truncates on the way in and divides by ten on the way out.
 * Several tests also step through the undo history or go through ExportXml and ImportXml, where a
 * refused file must leave the model as it was.
 */
#include "zeichna/propui/PhasePlanTracks.h"

#include "tests/zeichna/propui/PropUiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Zeichna;

namespace {

CTrafficLightUnit Plan(const wchar_t* name, std::initializer_list<CTrafficLightDef> phases)
{
    CTrafficLightUnit plan;
    plan.m_strName = name;
    for (const CTrafficLightDef& p : phases) plan.m_Phases.PushBack(p);
    return plan;
}

// In tenths, A holds one block at 2 with length 7, B has no blocks, and C holds blocks at 0 with
// length 50 and at 50 with length 30. The tests rely on these positions and on B being empty.
std::vector<CTrafficLightUnit> ThreePlans()
{
    return {Plan(L"A", {{0.25f, 1.0f, 2}}), Plan(L"B", {}), Plan(L"C", {{0.0f, 5.0f, 0}, {5.0f, 8.0f, 1}})};
}

} // namespace

TEST(PhasePlanTracks, OpenAndOkTruncateToTenths)
{
    const std::vector<CTrafficLightUnit> plans = ThreePlans();
    PhasePlanTracks tracks(plans, 1, 2.55f);
    ASSERT_EQ(tracks.Rows().size(), 3u);
    const PhaseTrackBlock& block = tracks.Rows()[0].m_Blocks.at(0);
    EXPECT_EQ(block.m_nPosition, 2);
    // The length comes from the untruncated duration: 1.0 - 0.25 = 0.75 s gives 7. Subtracting the
    // truncated ends, 10 - 2, would give 8.
    EXPECT_EQ(block.m_nLength, 7);
    EXPECT_EQ(block.m_nState, 2);
    EXPECT_TRUE(tracks.Rows()[1].m_bChecked);
    EXPECT_FALSE(tracks.Rows()[0].m_bChecked);
    EXPECT_EQ(tracks.Position(), 25);
    EXPECT_EQ(BlockTooltip(block, L"P", L"D"), L"P 0.2 s, D 0.7 s");
    EXPECT_EQ(BlockDescription(block, L"P", L"D"), L"D: P 0.2 s, D 0.7 s");
    {
        // The overload without captions takes its words from the active string table, so English
        // strings must be in force while it runs.
        propui_test::EnglishStrings english;
        EXPECT_EQ(BlockTooltip(block), L"Start 0.2 s, Duration 0.7 s");
    }

    std::vector<CTrafficLightUnit> out;
    // Starts at a value other than the expected 1, so the check below proves that ApplyTo wrote
    // the ticked row's index.
    int index = 7;
    float offset = 0;
    tracks.ApplyTo(out, index, offset);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_strName, L"A");
    ASSERT_EQ(out[0].m_Phases.Size(), 1u);
    EXPECT_FLOAT_EQ(out[0].m_Phases[0].m_fStart, 0.2f);
    // The end is rebuilt from the stored tenths, (2 + 7) / 10 = 0.9, so opening a plan and
    // confirming it without an edit can still shorten it from 1.0.
    EXPECT_FLOAT_EQ(out[0].m_Phases[0].m_fEnd, 0.9f);
    EXPECT_TRUE(out[1].m_Phases.Empty());
    EXPECT_EQ(out[2].m_Phases.Size(), 2u);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(offset, 2.5f);
}

TEST(PhasePlanTracks, OffsetsOutsideTheTimeLineComeBackCutToTenths)
{
    // Truncation goes toward zero: -1.25 s is -12.5 tenths and becomes -12, hence -1.2, where
    // rounding down would give -1.3. Neither the negative offset nor the large one is clamped.
    for (const auto& [given, expected] : {std::pair{-1.25f, -1.2f}, {612.37f, 612.3f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(given);
        PhasePlanTracks tracks({}, 0, given);
        std::vector<CTrafficLightUnit> out;
        int index = 0;
        float offset = 99;
        tracks.ApplyTo(out, index, offset);
        EXPECT_FLOAT_EQ(offset, expected);
    }
}

TEST(PhasePlanTracks, TicksAndPlanIndex)
{
    PhasePlanTracks tracks(ThreePlans(), -1, 0);
    std::vector<CTrafficLightUnit> out;
    int index = 5;
    float offset = 0;
    tracks.ApplyTo(out, index, offset);
    EXPECT_EQ(index, 5) << "no row ticked keeps the index passed in";

    // Ticks exclude each other: ticking row 2 clears row 0, so at most one plan index can be
    // reported.
    tracks.TickRow(0);
    tracks.TickRow(2);
    EXPECT_FALSE(tracks.Rows()[0].m_bChecked);
    EXPECT_TRUE(tracks.Rows()[2].m_bChecked);
    tracks.ApplyTo(out, index, offset);
    EXPECT_EQ(index, 2);
}

// Removing B closes the gap, so C moves up to index 1. The added row goes to the end with the name
// "-" and no blocks, and ApplyTo writes the plans out in this row order.
TEST(PhasePlanTracks, RowsAddedAndRemoved)
{
    PhasePlanTracks tracks(ThreePlans(), 0, 0);
    tracks.RemoveRow(1);
    tracks.AddPlanRow();
    ASSERT_EQ(tracks.Rows().size(), 3u);
    EXPECT_EQ(tracks.Rows()[2].m_strName, L"-");
    EXPECT_TRUE(tracks.Rows()[2].m_Blocks.empty());

    std::vector<CTrafficLightUnit> out;
    int index = 0;
    float offset = 0;
    tracks.ApplyTo(out, index, offset);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].m_strName, L"A");
    EXPECT_EQ(out[1].m_strName, L"C");
    EXPECT_EQ(out[2].m_strName, L"-");
}

TEST(PhasePlanTracks, DraggedRowsAndBlocksChangePlaceAsOneUndoStep)
{
    auto names = [](const PhasePlanTracks& t) {
        std::wstring s;
        for (const PhaseTrackRow& r : t.Rows()) s += r.m_strName;
        return s;
    };
    struct Case {
        // The target is the row's index after the move: taking A from 0 to 2 gives BCA. A target
        // past the end, such as 99, means the last place, while a source past the end throws, as
        // the last check of this test shows.
        size_t from, to;
        const wchar_t* order;
    } cases[] = {{0, 2, L"BCA"}, {2, 0, L"CAB"}, {1, 1, L"ABC"}, {0, 99, L"BCA"}};
    for (const Case& c : cases) {
        PhasePlanTracks tracks(ThreePlans(), 0, 0);
        tracks.MoveRow(c.from, c.to);
        EXPECT_EQ(names(tracks), c.order) << c.from << " to " << c.to;
        // Dropping a row where it started records no undo step. The Undo call below then has
        // nothing to take back and must leave ABC alone.
        EXPECT_EQ(tracks.CanUndo(), c.from != c.to);
        tracks.Undo();
        EXPECT_EQ(names(tracks), L"ABC");
    }

    // The third plan's yellow block goes to the second plan's empty track.
    PhasePlanTracks tracks(ThreePlans(), 0, 0);
    // The arguments are source row, block, target row and new position in tenths. The move takes
    // from one row and adds to another, yet a single Undo must restore both.
    ASSERT_TRUE(tracks.MoveBlockToRow(2, 1, 1, 70));
    ASSERT_EQ(tracks.Rows()[1].m_Blocks.size(), 1u);
    EXPECT_EQ(tracks.Rows()[1].m_Blocks[0].m_nPosition, 70);
    EXPECT_EQ(tracks.Rows()[1].m_Blocks[0].m_nState, 1);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks.size(), 1u);
    tracks.Undo();
    EXPECT_TRUE(tracks.Rows()[1].m_Blocks.empty());
    EXPECT_EQ(tracks.Rows()[2].m_Blocks.size(), 2u);
    // A locked target track keeps its blocks and the block stays put.
    tracks.ToggleRowLock(1);
    EXPECT_FALSE(tracks.MoveBlockToRow(2, 1, 1, 70));
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[1].m_nPosition, 50);
    EXPECT_TRUE(tracks.Rows()[1].m_Blocks.empty());
    EXPECT_THROW(tracks.MoveRow(3, 0), std::out_of_range);
}

TEST(PhasePlanTracks, ContextMenuBlocksTakeTheCommandsState)
{
    // The states do not follow the order of the command numbers: 7186 gives 5 while 7187 and 7188
    // give 3 and 4. A state computed by subtracting a base number would therefore be wrong.
    const std::pair<int, int32_t> cases[] = {{132, 0},  {7183, 0}, {7184, 1}, {7185, 2},
                                             {7186, 5}, {7187, 3}, {7188, 4}};
    for (const auto& [command, state] : cases) {
        SCOPED_TRACE(command);
        PhasePlanTracks tracks({Plan(L"A", {})}, 0, 0);
        tracks.AddBlockAt(0, 123, command);
        ASSERT_EQ(tracks.Rows()[0].m_Blocks.size(), 1u);
        const PhaseTrackBlock& b = tracks.Rows()[0].m_Blocks[0];
        EXPECT_EQ(b.m_nPosition, 123);
        // A new block gets a fixed length of 50 tenths, which is 5 s.
        EXPECT_EQ(b.m_nLength, 50);
        EXPECT_EQ(b.m_nState, state);
    }
}

TEST(PhasePlanTracks, RemovingSelectedBlocksIsOneUndoStep)
{
    PhasePlanTracks tracks(ThreePlans(), 0, 0);
    EXPECT_FALSE(tracks.CanUndo());
    // Copies the rows, since auto drops the reference. A reference would show the edited rows and
    // make the comparison after Undo meaningless.
    const auto before = tracks.Rows();
    tracks.SelectBlock(0, 0, false);
    // With true the block joins the existing selection, so the count reaches 3 across two rows.
    tracks.SelectBlock(2, 0, true);
    tracks.SelectBlock(2, 1, true);
    EXPECT_EQ(tracks.SelectedBlockCount(), 3u);
    tracks.RemoveSelectedBlocks();
    EXPECT_TRUE(tracks.Rows()[0].m_Blocks.empty());
    EXPECT_TRUE(tracks.Rows()[2].m_Blocks.empty());
    EXPECT_TRUE(tracks.CanUndo());
    tracks.Undo();
    // One Undo empties the history, which shows that the three removals share one step and that
    // selecting blocks records none.
    EXPECT_FALSE(tracks.CanUndo());
    ASSERT_EQ(tracks.Rows()[2].m_Blocks.size(), 2u);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[1].m_nPosition, before[2].m_Blocks[1].m_nPosition);
    EXPECT_TRUE(tracks.CanRedo());
    tracks.Redo();
    EXPECT_TRUE(tracks.Rows()[2].m_Blocks.empty());
}

TEST(PhasePlanTracks, EditsRespectLocksAndLengthBounds)
{
    PhasePlanTracks tracks(ThreePlans(), 0, 0);
    // Lengths are clamped to 1 through 3000 tenths instead of being refused, so 0 becomes 1 and
    // 3001 becomes 3000.
    tracks.ResizeBlock(2, 0, 0);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[0].m_nLength, 1);
    tracks.ResizeBlock(2, 0, 3001);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[0].m_nLength, 3000);
    tracks.ToggleBlockLock(2, 0);
    tracks.MoveBlock(2, 0, 77);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[0].m_nPosition, 0);
    // A row lock holds blocks that are not locked themselves: block 1 stays at 50 until the row is
    // unlocked again.
    tracks.ToggleRowLock(2);
    tracks.MoveBlock(2, 1, 77);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[1].m_nPosition, 50);
    tracks.ToggleRowLock(2);
    // Block 0 now covers 0 to 3000, so this move also shows that blocks in one row may overlap.
    tracks.MoveBlock(2, 1, 77);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[1].m_nPosition, 77);
}

TEST(PhasePlanTracks, TimeLineRangeAndLabels)
{
    PhasePlanTracks tracks({}, 0, 0);
    EXPECT_EQ(tracks.ViewStart(), 0);
    // The range is given in whole seconds and kept in tenths, and the visible part follows it.
    tracks.SetTimeLineRange(10, 60);
    EXPECT_EQ(tracks.RangeMin(), 100);
    EXPECT_EQ(tracks.RangeMax(), 600);
    EXPECT_EQ(tracks.ViewStart(), 100);
    EXPECT_EQ(tracks.ViewEnd(), 600);

    EXPECT_EQ(TimeLineLabel(125), L"12.5s");
    EXPECT_EQ(TimeLineLabel(120), L"12s");
    // Integer division turns -5 / 10 into 0 and loses the sign, so values between -10 and 0 need
    // the minus written separately.
    EXPECT_EQ(TimeLineLabel(-5), L"-0.5s");
}

TEST(PhasePlanTracks, XmlRoundTripRestoresRowsAndLeavesThePlanTable)
{
    const std::vector<CTrafficLightUnit> plans = ThreePlans();
    PhasePlanTracks tracks(plans, 2, 3.0f);
    tracks.AddMarker(40);
    // The name holds characters that XML must escape and one outside ASCII, so both escaping and
    // text encoding have to survive the round trip.
    tracks.SetRowName(1, L"Nord <&> \"Süd\"");
    const std::string saved = tracks.ExportXml();
    const auto rows = tracks.Rows();
    const auto markers = tracks.Markers();

    // Changes rows, blocks and markers after the export, so the import has to replace all three to
    // match the copies taken above.
    tracks.RemoveRow(0);
    tracks.AddBlockAt(1, 10, 7186);
    tracks.RemoveAllMarkers();
    ASSERT_TRUE(tracks.ImportXml(saved));
    EXPECT_EQ(tracks.Rows(), rows);
    EXPECT_EQ(tracks.Markers(), markers);
    EXPECT_EQ(tracks.Position(), 30);
    EXPECT_EQ(saved.find("<TrackControl>") != std::string::npos, true);
    EXPECT_NE(saved.find("<BlockType1>1</BlockType1>"), std::string::npos);
    EXPECT_EQ(plans.size(), 3u);
}

TEST(PhasePlanTracks, RefusesDamagedFiles)
{
    PhasePlanTracks source({Plan(L"A", {{1.0f, 2.0f, 2}, {2.0f, 3.0f, 1}})}, 0, 0);
    const std::string good = source.ExportXml();
    // Damages the first occurrence of a text in an otherwise good file. If the text is absent, the
    // expectation fails and replace throws, so a change in the file format cannot turn a case into
    // a test of an undamaged file.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Numbers sit just outside their ranges: states run from 0 to 5 and lengths from 1 to 3000.
    // The two large counts differ in kind, as 1e9 is not written as a plain integer, while
    // 1000000000 is but exceeds the two blocks present.
    const std::string cases[][2] = {
        {"not well-formed", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"ten megabytes of text", std::string(10 << 20, 'x')},
        {"no TrackControl", replaced("TrackControl>", "TrackControlX>")},
        {"no Tracks", replaced("<Tracks>", "<Trucks>")},
        {"count as 1e9", replaced("<BlockCnt>2<", "<BlockCnt>1e9<")},
        {"count above the blocks", replaced("<BlockCnt>2<", "<BlockCnt>1000000000<")},
        {"state -1", replaced("<Type>2<", "<Type>-1<")},
        {"state 6", replaced("<BlockType1>1<", "<BlockType1>6<")},
        {"length 0", replaced("<Length>10<", "<Length>0<")},
        {"length 3001", replaced("<Length>10<", "<Length>3001<")},
        {"position 1e30", replaced("<Position>10<", "<Position>1e30<")},
        {"position abc", replaced("<Position>10<", "<Position>abc<")},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE t [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                            "<TrackControl>&e;</TrackControl>"},
        {"other row class", replaced("<Row>", "<Other>")},
        {"other block class", replaced("<Block>", "<Thing>")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Starts from content unlike the source file's, so even a partly applied import would show
        // up in the rows or the position.
        PhasePlanTracks tracks({Plan(L"Kept", {{0.0f, 1.0f, 0}})}, 0, 1.0f);
        const auto rows = tracks.Rows();
        EXPECT_FALSE(tracks.ImportXml(bytes));
        EXPECT_EQ(tracks.Rows(), rows);
        EXPECT_EQ(tracks.Position(), 10);
    }
}

TEST(PhasePlanTracks, PropertyDialogsAndMarkers)
{
    PhasePlanTracks tracks(ThreePlans(), 0, 0);
    // Start and duration arrive in seconds and are truncated separately: 12.34 becomes 123 and
    // 2.06 becomes 20.
    tracks.SetBlockProperties(2, 1, 12.34f, 2.06f, 4);
    const PhaseTrackBlock& b = tracks.Rows()[2].m_Blocks[1];
    EXPECT_EQ(b.m_nPosition, 123);
    EXPECT_EQ(b.m_nLength, 20);
    EXPECT_EQ(b.m_nState, 4);
    tracks.SetBlockProperties(2, 1, 1.0f, 0.0f, 4);
    EXPECT_EQ(tracks.Rows()[2].m_Blocks[1].m_nLength, 1) << "a block keeps its minimum length";

    tracks.AddMarker(40);
    tracks.AddMarker(90);
    ASSERT_EQ(tracks.Markers().size(), 2u);
    EXPECT_EQ(tracks.Markers()[1].m_strCaption, L"2");
    tracks.SetMarker(0, L"Start", 7.25f);
    EXPECT_EQ(tracks.Markers()[0], (PhaseTrackMarker{72, L"Start"}));
    tracks.RemoveMarker(1);
    tracks.AddMarker(10);
    // The caption follows the number of markers, one left plus one, where a running counter would
    // give 3. The new marker at 10 also stays behind the one at 72, so markers keep the order they
    // were added in, not time order.
    EXPECT_EQ(tracks.Markers()[1].m_strCaption, L"2");
    tracks.RemoveAllMarkers();
    EXPECT_TRUE(tracks.Markers().empty());
    tracks.Undo();
    EXPECT_EQ(tracks.Markers().size(), 2u);
}
