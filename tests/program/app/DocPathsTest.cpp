/*
 * Exercises the document's follow-path, tyre-mark and wind-force methods, both by direct calls and
 * by JSON requests through the automation table built over the same document. The methods write to
 * global state (g_Cars, g_DxfDraw, g_pRefreshParams), so most tests call the document and then
 * read the result back from those globals. Side effects are watched through two recorders: the
 * host's log of repaint requests and the list of messages shown. Since the globals outlive a test,
 * the fixture resets the drawing and the refresh mode, and tests clear the recorders or the mode
 * again before the step they want to observe. The last test compares the table's own description
 * of its rows with the expected numbers, names and types.
 */
#include "program/app/ColvexDoc.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/app/DocDispatch.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using automation::Json;
using Zeichna::COptTireMarkInfo;

// A single bit (2^25) of the refresh mode. It has to be tested with a mask, because the other bits
// of the mode are kept when it is set.
constexpr uint32_t kFollowPathsBit = 0x2000000u;

// The table's callback captures this and hands out the address of doc, so the table may be used
// only while the fixture lives.
class DocPaths : public AutomationTest {
protected:
    // doc is declared before table and so is bound first; the callback reads it at the time it is
    // called.
    DocPaths() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; }))
    {
        // Makes 0 and 1 the valid vehicle indices. The range tests rely on this when they use -1
        // and 2 as the nearest invalid ones.
        g_nCars = 2;
        // Marks are addressed by their place in the global drawing, so an entity left by another
        // test would shift every index used here.
        g_DxfDraw.RemoveAllEntities();
        g_pRefreshParams->m_RefreshMode = 0;
    }
    // The drawing is global, so the marks and points a test added have to be taken out again here.
    ~DocPaths() override { g_DxfDraw.RemoveAllEntities(); }

    // Sends one request the way a client would, with positional parameters, and returns the whole
    // reply so that a test can look at "result", "out" or "error".
    Json Call(const char* method, Json params)
    {
        return table.Dispatch({{"id", 1}, {"method", method}, {"params", std::move(params)}});
    }

    // The flag true says that the value is a readable array. A default DocArray{} serves in the
    // tests as the value that is not an array.
    static DocArray Numbers(std::vector<double> values) { return DocArray{true, std::move(values)}; }

    // Reads the points from the vehicle itself and not through GetPathPoint, whose index clamping
    // would hide a missing or surplus point.
    std::vector<std::pair<double, double>> Path(int car) const
    {
        std::vector<std::pair<double, double>> points;
        for (size_t i = 0; i < g_Cars[car].GetNumTrackPoints(); ++i)
            points.emplace_back(g_Cars[car].GetTrackPoint(i).x, g_Cars[car].GetTrackPoint(i).y);
        return points;
    }

    bool FollowPathsShown() const { return (g_pRefreshParams->m_RefreshMode & kFollowPathsBit) != 0; }

    CColvexDoc& doc;
    automation::AutoTable table;
};

using Points = std::vector<std::pair<double, double>>;

// An index outside the path is moved to the nearest end instead of being refused: with three
// points, 9 reads point 2 and -32768 reads point 0.
TEST_F(DocPaths, PathPointIndexIsClampedIntoThePath)
{
    // The numbers are x, y pairs, so a count of 3 takes six of them.
    doc.SetPathPoints(0, 3, Numbers({0, 0, 10, 5, 20, 15}));
    EXPECT_EQ(doc.GetNrOfPathPoints(0), 3);
    EXPECT_EQ(Path(0), (Points{{0, 0}, {10, 5}, {20, 15}}));
    EXPECT_TRUE(FollowPathsShown());
    // One call asks for exactly one repaint, however many points it sets.
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"invalidate frame"});

    const struct {
        int16_t index;
        float x, y;
    } cases[] = {{9, 20, 15}, {2, 20, 15}, {1, 10, 5}, {0, 0, 0}, {-1, 0, 0}, {-32768, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // No point has the coordinate -7, so an out that was not written fails the comparison.
        float x = -7, y = -7;
        EXPECT_TRUE(doc.GetPathPoint(0, c.index, &x, &y));
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// The return value tells whether the vehicle and the pointers were usable, not whether a point was
// delivered: an empty path or spline mode 0 gives true and leaves the outs as they were.
TEST_F(DocPaths, PathPointLeavesTheOutsWithoutAPathOrASplineMode)
{
    // Two different values, so that an exchange of x and y would show as well as a write.
    float x = -7, y = -8;
    // Vehicle 1 has no points.
    EXPECT_TRUE(doc.GetPathPoint(1, 0, &x, &y));
    // Spline mode 0 hands out nothing either.
    doc.SetPathPoints(0, 2, Numbers({1, 2, 3, 4}));
    // Switched off after the points were set: the path does hold two points here, and the mode
    // alone keeps them back.
    g_Cars[0].m_Path.SetSplineMode(0);
    EXPECT_TRUE(doc.GetPathPoint(0, 0, &x, &y));
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -8);

    // The mode is turned on again so that the false results below can come only from the vehicle
    // index or the null pointer.
    g_Cars[0].m_Path.SetSplineMode(1);
    EXPECT_FALSE(doc.GetPathPoint(-1, 0, &x, &y));
    EXPECT_FALSE(doc.GetPathPoint(2, 0, &x, &y));
    EXPECT_FALSE(doc.GetPathPoint(0, 0, nullptr, &y));
    EXPECT_FALSE(doc.GetPathPoint(0, 0, &x, nullptr));
    EXPECT_EQ(x, -7);
    // The count has no way to report a bad vehicle; it answers 0, the same as for an empty path.
    EXPECT_EQ(doc.GetNrOfPathPoints(-1), 0);
    EXPECT_EQ(doc.GetNrOfPathPoints(2), 0);
}

// A count of 0 is a valid request that clears the path, unlike a negative count, which is refused
// with a message.
TEST_F(DocPaths, NoPointsEmptiesThePathAndStillShowsFollowPaths)
{
    doc.SetPathPoints(0, 2, Numbers({1, 2, 3, 4}));
    // Some other bit of the mode, to show that the follow-paths bit is added and not assigned:
    // 0x10 becomes 0x2000010.
    g_pRefreshParams->m_RefreshMode = 0x10;
    doc.SetPathPoints(0, 0, Numbers({}));
    EXPECT_EQ(doc.GetNrOfPathPoints(0), 0);
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x10u | kFollowPathsBit);
    // Numbers beyond the count are not read.
    doc.SetPathPoints(0, 1, Numbers({5, 6, 7}));
    // A count of 1 uses the numbers 5 and 6; the 7 left over is no error.
    EXPECT_EQ(Path(0), (Points{{5, 6}}));
}

// The array has to be judged before the old path is cleared, otherwise a refused call would lose
// the user's points.
TEST_F(DocPaths, UnreadablePointsShowAMessageAndChangeNothing)
{
    // A count of 2 needs four numbers, so three are too few; with a count of -1 the array itself
    // is fine and the count is what is refused.
    const struct {
        const char* name;
        int16_t count;
        DocArray points;
    } cases[] = {
        {"not an array", 2, DocArray{}},
        {"fewer numbers than pairs", 2, Numbers({1, 2, 3})},
        {"negative count", -1, Numbers({1, 2})},
    };
    // The path that has to survive all three refused calls.
    doc.SetPathPoints(0, 3, Numbers({0, 0, 10, 5, 20, 15}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorders and the mode start afresh in each pass, so the single message belongs to
        // this case and the first SetPathPoints does not count.
        messages.service.shown.clear();
        host.log.clear();
        g_pRefreshParams->m_RefreshMode = 0;
        doc.SetPathPoints(0, c.count, c.points);
        // Stops the test if no message came, because the next line reads element 0.
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to access array data");
        EXPECT_EQ(Path(0), (Points{{0, 0}, {10, 5}, {20, 15}}));
        EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0u);
        EXPECT_TRUE(host.log.empty());
    }
}

// The vehicle index is tested on both sides of its range, and a bad one is passed over silently:
// no message, no repaint and no change of mode.
TEST_F(DocPaths, VehicleOutOfRangeChangesNothing)
{
    for (const int16_t car : {int16_t(-1), int16_t(2)}) {
        SCOPED_TRACE(car);
        doc.SetPathPoints(car, 1, Numbers({1, 2}));
        // Both arguments are bad here. That no message is expected means the vehicle is judged
        // before the array.
        doc.SetPathPoints(car, 1, DocArray{});
        doc.MoveFollowPathXY(car, 1, 1);
        doc.DeletePathPoints(car);
    }
    EXPECT_TRUE(messages.service.shown.empty());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0u);
    // g_Cars has a slot 2 although only two vehicles are in use, so a write past g_nCars would
    // land there and be noticed.
    EXPECT_EQ(g_Cars[2].GetNumTrackPoints(), 0u);
}

TEST_F(DocPaths, MoveShiftsEveryPointAtOnce)
{
    // Each point moves onto the place of the next: moved one by one, the
    // path would drop them as duplicates.
    doc.SetPathPoints(0, 4, Numbers({0, 0, 1, 2, 2, 4, 3, 6}));
    // SetPathPoints has set the bit and logged a repaint already; both are cleared so that what is
    // found below comes from the move.
    g_pRefreshParams->m_RefreshMode = 0;
    host.log.clear();
    doc.MoveFollowPathXY(0, 1, 2);
    EXPECT_EQ(Path(0), (Points{{1, 2}, {2, 4}, {3, 6}, {4, 8}}));
    EXPECT_TRUE(FollowPathsShown());
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"invalidate frame"});

    // A path of one point keeps it.
    doc.SetPathPoints(1, 1, Numbers({5, 5}));
    doc.MoveFollowPathXY(1, -1, 0.5);
    // (5, 5) moved by (-1, 0.5) gives (4, 5.5): negative and fractional distances count as they
    // are.
    EXPECT_EQ(Path(1), (Points{{4, 5.5}}));
}

// Deleting asks for a repaint but leaves the refresh mode alone, whereas SetPathPoints with a
// count of 0 also turns the follow paths on.
TEST_F(DocPaths, DeleteEmptiesThePathAndRedraws)
{
    doc.SetPathPoints(0, 2, Numbers({1, 2, 3, 4}));
    g_pRefreshParams->m_RefreshMode = 0;
    host.log.clear();
    doc.DeletePathPoints(0);
    EXPECT_EQ(doc.GetNrOfPathPoints(0), 0);
    EXPECT_EQ(host.log, std::vector<std::wstring>{L"invalidate frame"});
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0u);
}

// The same methods through the table, where void becomes a null result and the out parameters come
// back under "out" by name.
TEST_F(DocPaths, PathRowsTakeJsonArrays)
{
    EXPECT_EQ(Call("SetPathPoints", {0, 2, {1.5, 2.5, 3.5, 4.5}})["result"], nullptr);
    EXPECT_EQ(Call("GetNrOfPathPoints", {0})["result"], 2);
    // Out parameters still need a value in the request; the two zeros hold the places of pfx and
    // pfy.
    const Json point = Call("GetPathPoint", {0, 1, 0, 0});
    EXPECT_EQ(point["result"], true);
    EXPECT_EQ(point["out"], (Json{{"pfx", 3.5}, {"pfy", 4.5}}));
    // The whole reply is compared: a vehicle out of range is a normal answer with result false,
    // and the outs return the 9 and 8 that were sent.
    EXPECT_EQ(Call("GetPathPoint", {2, 1, 9, 8}),
              (Json{{"id", 1}, {"result", false}, {"out", {{"pfx", 9}, {"pfy", 8}}}}));

    // A variant that is not an array of numbers.
    for (const Json& bad : {Json("1,2"), Json{1, "2"}, Json::array({Json::array({1, 2})}), Json(nullptr)}) {
        SCOPED_TRACE(bad.dump());
        messages.service.shown.clear();
        // An unreadable variant passes the table and reaches the document, so the user sees a
        // message and the client gets a normal reply, not an error.
        const Json reply = Call("SetPathPoints", {0, 1, bad});
        EXPECT_FALSE(reply.contains("error"));
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to access array data");
    }
    // Still the path from the first call; the four refused arrays have not touched it.
    EXPECT_EQ(Path(0), (Points{{1.5, 2.5}, {3.5, 4.5}}));

    // Arguments that do not fit the row: an error reply, nothing moved.
    EXPECT_TRUE(Call("MoveFollowPathXY", {0, 1})["error"].is_object());
    EXPECT_TRUE(Call("MoveFollowPathXY", {0, "1", 2})["error"].is_object());
    // 70000 is above 32767, the largest short. It has to be refused, since cut down to 16 bits it
    // would become 4464.
    EXPECT_TRUE(Call("SetPathPoints", {0, 70000, {1, 2}})["error"].is_object());
    EXPECT_EQ(Call("MoveFollowPathXY", {0, 1, 1})["result"], nullptr);
    // Every point has moved by (1, 1) just once, which shows that the refused moves before it had
    // no effect.
    EXPECT_EQ(Path(0), (Points{{2.5, 3.5}, {4.5, 5.5}}));
    EXPECT_EQ(Call("DeletePathPoints", {0})["result"], nullptr);
    EXPECT_EQ(Call("GetNrOfPathPoints", {0})["result"], 0);
}

// Tyre-mark targets ----------------------------------------------------------

struct MarkValues {
    // Each field starts with its own negative number, so an out that was left alone, or two that
    // were exchanged, can be told apart.
    double x = -1, y = -2;
    int16_t wheel = -3;
    double dir = -4, weighting = -5, threshold = -6, penalty = -7;
};

// Passes vehicle 0 for every mark. This works for marks of other vehicles too, because the index
// runs over the whole drawing.
MarkValues Read(CColvexDoc& doc, int16_t index)
{
    MarkValues v;
    doc.GetOptTireMarkInfo(0, index, v.x, v.y, v.wheel, v.dir, v.weighting, v.threshold, v.penalty);
    return v;
}

// Collects the marks in drawing order, which is the order the document's index counts in. The
// pointers do not own the marks and are valid only while the drawing holds them.
std::vector<COptTireMarkInfo*> Marks()
{
    std::vector<COptTireMarkInfo*> marks;
    for (const util::ref_ptr<Zeichna::Entity>& e : g_DxfDraw.GetEntities())
        if (auto* m = dynamic_cast<COptTireMarkInfo*>(e.get())) marks.push_back(m);
    return marks;
}

// The vehicle argument of the count and read methods does not filter: two marks of different
// vehicles are reported for vehicle 0, 1 and even -5.
TEST_F(DocPaths, MarksAreCountedOverTheWholeDrawing)
{
    doc.AddOptTireMarkInfo(0, 0.1, 2.0, 1, 0.5, 2.0, 0.8, 3.0);
    // A different entity between the marks makes the two ways of counting differ: the second mark
    // is entity 2 of the drawing but mark 1.
    g_DxfDraw.AddEntityImpl(new Zeichna::CDxfPoint(Tensa::Vector3f(9, 9, 0), 0.1f, Zeichna::CDxfPoint::StyleCross),
                            false);
    doc.AddOptTireMarkInfo(1, 5.0, 6.0, 3, -1.0, 1.0, -0.5, 0.0);
    EXPECT_EQ(doc.GetNrOfOptTireMarkInfo(0), 2);
    EXPECT_EQ(doc.GetNrOfOptTireMarkInfo(1), 2);
    EXPECT_EQ(doc.GetNrOfOptTireMarkInfo(-5), 2);
    // Adding a mark does not ask for a repaint, unlike setting a path.
    EXPECT_TRUE(host.log.empty());

    const std::vector<COptTireMarkInfo*> marks = Marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]->GetVehicleIndex(), 0);
    EXPECT_EQ(marks[1]->GetVehicleIndex(), 1);
    EXPECT_EQ(marks[1]->GetPosition().z, 0.0f);

    // The position keeps float precision; the mark after a point is index 1.
    const MarkValues first = Read(doc, 0);
    // 0.1 went through a float and comes back widened to double. The threshold 0.8 below stays
    // exact, as it is kept in double precision.
    EXPECT_EQ(first.x, 0.10000000149011612);
    EXPECT_EQ(first.y, 2.0);
    EXPECT_EQ(first.wheel, 1);
    EXPECT_EQ(first.dir, 0.5);
    EXPECT_EQ(first.weighting, 2.0);
    EXPECT_EQ(first.threshold, 0.8);
    EXPECT_EQ(first.penalty, 3.0);
    const MarkValues second = Read(doc, 1);
    EXPECT_EQ(second.x, 5.0);
    EXPECT_EQ(second.wheel, 3);
    EXPECT_EQ(second.threshold, -0.5);

    // Unlike a path point, a mark index is not clamped: one past the end and -1 both leave all
    // seven outs untouched.
    for (const int16_t index : {int16_t(2), int16_t(-1)}) {
        const MarkValues none = Read(doc, index);
        EXPECT_EQ(none.x, -1);
        EXPECT_EQ(none.y, -2);
        EXPECT_EQ(none.wheel, -3);
        EXPECT_EQ(none.dir, -4);
        EXPECT_EQ(none.weighting, -5);
        EXPECT_EQ(none.threshold, -6);
        EXPECT_EQ(none.penalty, -7);
    }
}

// Change and delete pick a mark by its place among all marks; the vehicle index in the call does
// not take part in the search.
TEST_F(DocPaths, ChangeAndDeleteFindTheMarkByItsPlace)
{
    doc.AddOptTireMarkInfo(0, 1, 1, 0, 0, 1, 0.95, 1);
    doc.AddOptTireMarkInfo(0, 2, 2, 0, 0, 1, 0.95, 1);
    doc.AddOptTireMarkInfo(1, 3, 3, 0, 0, 1, 0.95, 1);

    doc.ChangeOptTireMarkInfo(0, 1, 7, 8, 2, 1.5, 4, 0.25, 6);
    const std::vector<COptTireMarkInfo*> marks = Marks();
    EXPECT_EQ(marks[1]->GetVehicleIndex(), 0);
    // The vehicle index is set as well, whatever it was.
    doc.ChangeOptTireMarkInfo(1, 0, 1, 1, 0, 0, 1, 0.95, 1);
    // Read through the pointer taken before the change, so the mark has to be altered in place and
    // not replaced by a new one.
    EXPECT_EQ(marks[0]->GetVehicleIndex(), 1);
    const MarkValues changed = Read(doc, 1);
    EXPECT_EQ(changed.x, 7);
    EXPECT_EQ(changed.y, 8);
    EXPECT_EQ(changed.wheel, 2);
    EXPECT_EQ(changed.dir, 1.5);
    EXPECT_EQ(changed.weighting, 4);
    EXPECT_EQ(changed.threshold, 0.25);
    EXPECT_EQ(changed.penalty, 6);

    // No mark there: nothing changes or goes.
    doc.ChangeOptTireMarkInfo(0, 3, 9, 9, 1, 1, 1, 1, 1);
    doc.ChangeOptTireMarkInfo(0, -1, 9, 9, 1, 1, 1, 1, 1);
    doc.DeleteTireMarkInfo(0, 3);
    doc.DeleteTireMarkInfo(0, -1);
    // Compares the pointers themselves: the same marks in the same order.
    EXPECT_EQ(Marks(), marks);
    EXPECT_EQ(Read(doc, 0).x, 1);
    EXPECT_EQ(Read(doc, 2).x, 3);

    // Vehicle 5 does not exist, yet mark 1 goes. The mark behind it moves up, so x = 3 is read at
    // index 1 afterwards.
    doc.DeleteTireMarkInfo(5, 1);
    EXPECT_EQ(doc.GetNrOfOptTireMarkInfo(0), 2);
    EXPECT_EQ(Read(doc, 0).x, 1);
    EXPECT_EQ(Read(doc, 1).x, 3);
}

TEST_F(DocPaths, MarkRowsAnswerWithOuts)
{
    EXPECT_EQ(Call("AddOptTireMarkInfo", {0, 0.1, 2, 1, 0.5, 2, 0.8, 3})["result"], nullptr);
    EXPECT_EQ(Call("AddOptTireMarkInfo", {1, 1, 1, 0, 0, 1, 0.95, 1})["result"], nullptr);
    EXPECT_EQ(Call("GetNrOfOptTireMarkInfo", {1})["result"], 2);
    // Seven zeros hold the places of the out parameters after the vehicle and the index.
    const Json mark = Call("GetOptTireMarkInfo", {1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(mark["out"], (Json{{"pdXPos", 0.10000000149011612},
                                 {"pdYPos", 2.0},
                                 {"piWheel", 1},
                                 {"pdDir", 0.5},
                                 {"pdWeighting", 2.0},
                                 {"pdThreshold", 0.8},
                                 {"pdPenalty", 3.0}}));
    const Json sent{{"pdXPos", 1},      {"pdYPos", 2},      {"piWheel", 3},  {"pdDir", 4},
                    {"pdWeighting", 5}, {"pdThreshold", 6}, {"pdPenalty", 7}};
    // There is no mark 2, so the reply gives back the values sent. Each is different, which also
    // ties every name to its position.
    EXPECT_EQ(Call("GetOptTireMarkInfo", {0, 2, 1, 2, 3, 4, 5, 6, 7})["out"], sent);

    // The wheel is a short and 40000 does not fit, so the row is refused before a mark is added;
    // the count below is still 2.
    EXPECT_TRUE(Call("AddOptTireMarkInfo", {0, 1, 1, 40000, 0, 1, 0.95, 1})["error"].is_object());
    // Eight arguments where the row has nine.
    EXPECT_TRUE(Call("ChangeOptTireMarkInfo", {0, 0, 1, 1, 0, 0, 1, 0.95})["error"].is_object());
    EXPECT_EQ(Call("GetNrOfOptTireMarkInfo", {0})["result"], 2);
    EXPECT_EQ(Call("ChangeOptTireMarkInfo", {0, 1, 9, 9, 2, 0, 1, 0.95, 1})["result"], nullptr);
    EXPECT_EQ(Call("DeleteTireMarkInfo", {0, 0})["result"], nullptr);
    // Mark 1 was moved to x = 9 and then mark 0 was deleted, so the changed mark is now found at
    // index 0.
    EXPECT_EQ(Call("GetOptTireMarkInfo", {0, 0, 0, 0, 0, 0, 0, 0, 0})["out"]["pdXPos"], 9.0);
}

// Wind forces ----------------------------------------------------------------

TEST_F(DocPaths, WindForcesStaySortedByTime)
{
    // The force tells the entries apart.
    const double added[][2] = {{2.0, 1.0}, {1.0, 2.0}, {1.0, 3.0}, {3.0, 4.0}};
    for (const auto& a : added) doc.AddWindForceDef(0, a[0], a[1], 0.5, 0.25, 1, 2, 3);
    // A reference to the vehicle's own list, so the entry added further down shows in it without
    // asking again.
    const std::vector<CWindForceEntry>& entries = g_Cars[0].GetWindParams().entries;
    ASSERT_EQ(entries.size(), 4u);
    const double times[] = {1.0, 1.0, 2.0, 3.0};
    // Entries of equal time keep the order they were added in: of the two at 1.0, force 2 stays
    // before force 3.
    const double forces[] = {2.0, 3.0, 1.0, 4.0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].t, times[i]) << i;
        EXPECT_EQ(entries[i].fx, forces[i]) << i;
    }
    EXPECT_EQ(entries[3].fy, 0.5);
    EXPECT_EQ(entries[3].fz, 0.25);
    EXPECT_EQ(entries[3].px, 1);
    EXPECT_EQ(entries[3].py, 2);
    EXPECT_EQ(entries[3].pz, 3);
    // Before the first entry.
    doc.AddWindForceDef(0, 0.5, 5.0, 0, 0, 0, 0, 0);
    EXPECT_EQ(entries.front().fx, 5.0);
}

// A reset drops the timed forces but not the vehicle's wind coefficients, which are stored in the
// same structure.
TEST_F(DocPaths, WindResetKeepsTheCoefficients)
{
    CarWindParams params;
    params.cf = 0.7;
    params.krz = 0.9;
    g_Cars[0].SetWindParams(params);
    doc.AddWindForceDef(0, 1, 1, 1, 1, 1, 1, 1);
    doc.ResetWindForceDef(0);
    EXPECT_TRUE(g_Cars[0].GetWindParams().entries.empty());
    EXPECT_EQ(g_Cars[0].GetWindParams().cf, 0.7);
    EXPECT_EQ(g_Cars[0].GetWindParams().krz, 0.9);

    // Vehicles out of range are ignored, also through the rows.
    doc.AddWindForceDef(0, 1, 1, 1, 1, 1, 1, 1);
    doc.ResetWindForceDef(2);
    doc.ResetWindForceDef(-1);
    doc.AddWindForceDef(2, 1, 1, 1, 1, 1, 1, 1);
    // Through the table a vehicle out of range is ignored in the same way, with a null result and
    // no error; an error is kept for arguments that do not fit the row.
    EXPECT_EQ(Call("AddWindForceDef", {-1, 1, 1, 1, 1, 1, 1, 1})["result"], nullptr);
    EXPECT_EQ(g_Cars[0].GetWindParams().entries.size(), 1u);
    // Slot 2 lies behind the last vehicle in use and would show a force stored without a range
    // check.
    EXPECT_TRUE(g_Cars[2].GetWindParams().entries.empty());
    EXPECT_EQ(Call("AddWindForceDef", {1, 2, 1, 1, 1, 1, 1, 1})["result"], nullptr);
    EXPECT_TRUE(Call("AddWindForceDef", {1, 2, 1, 1, 1, 1, 1})["error"].is_object());
    EXPECT_EQ(g_Cars[1].GetWindParams().entries.size(), 1u);
    EXPECT_EQ(Call("ResetWindForceDef", {1})["result"], nullptr);
    EXPECT_TRUE(g_Cars[1].GetWindParams().entries.empty());
}

// The rows as a client sees them -----------------------------------------------

TEST_F(DocPaths, RowsAreDescribedWithTheirParameterNames)
{
    // What clients depend on: the number, name, result type and the parameters in order. Changing
    // any of them in the table breaks callers.
    const struct {
        int dispid;
        const char* name;
        const char* result;
        std::vector<std::string> params; // "name:type", "*" for an out
    } rows[] = {
        {27,
         "AddOptTireMarkInfo",
         "void",
         {"iCar:short", "dXPos:double", "dYPos:double", "iWheel:short", "dDir:double", "dWeighting:double",
          "dThreshold:double", "dPenalty:double"}},
        {28,
         "ChangeOptTireMarkInfo",
         "void",
         {"iCar:short", "iIndex:short", "dXPos:double", "dYPos:double", "iWheel:short", "dDir:double",
          "dWeighting:double", "dThreshold:double", "dPenalty:double"}},
        {29, "GetNrOfOptTireMarkInfo", "short", {"iCar:short"}},
        {30, "DeleteTireMarkInfo", "void", {"iCar:short", "iIndex:short"}},
        {31,
         "GetOptTireMarkInfo",
         "void",
         {"iCar:short", "iIndex:short", "*pdXPos:double", "*pdYPos:double", "*piWheel:short", "*pdDir:double",
          "*pdWeighting:double", "*pdThreshold:double", "*pdPenalty:double"}},
        {49, "SetPathPoints", "void", {"sCar:short", "sNrOfPoints:short", "Points:VARIANT"}},
        {52, "MoveFollowPathXY", "void", {"sCarIndex:short", "dx:double", "dy:double"}},
        {62, "GetNrOfPathPoints", "short", {"sCar:short"}},
        {63, "GetPathPoint", "BOOL", {"sCar:short", "sIndex:short", "*pfx:float", "*pfy:float"}},
        {103, "ResetWindForceDef", "void", {"iCar:short"}},
        {104,
         "AddWindForceDef",
         "void",
         {"iCar:short", "dTime:double", "dFx:double", "dFy:double", "dFz:double", "dx:double", "dy:double",
          "dz:double"}},
        {118, "DeletePathPoints", "void", {"iCar:short"}},
    };
    const Json methods = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"]["methods"];
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Looked up by number, so the order of the rows in the description does not matter.
        const auto it =
            std::find_if(methods.begin(), methods.end(), [&](const Json& m) { return m["dispid"] == row.dispid; });
        ASSERT_NE(it, methods.end());
        EXPECT_EQ((*it)["name"], row.name);
        EXPECT_EQ((*it)["result"], row.result);
        std::vector<std::string> params;
        // Rebuilds the short notation of the expected rows, for example "*pfx:float" for an out
        // parameter, so one comparison covers names, types, direction and order.
        for (const Json& p : (*it)["params"])
            params.push_back((p["out"].get<bool>() ? "*" : "") + p["name"].get<std::string>() + ":" +
                             p["type"].get<std::string>());
        EXPECT_EQ(params, row.params);
    }
}

} // namespace
