/*
 * Drives the two array tools as a user would, through typed values, clicks, moves and option
 * letters sent to a drawing scene. A test selects an entity, starts the tool by its number and
 * feeds it input in the order of its stages; after the last value the tool makes the copies and
 * ends itself. The copies are then compared with expected places in the order they were added, the
 * original coming first. Stage numbers are checked on the way, since they decide what the next
 * input means.
 */
#include "tests/zeichna/tools/DrawShapeScene.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/tools/ArrayAction.h"
#include "zeichna/tools/ArrayPolarAction.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Zeichna;
using Tensa::Vector3f;
using tool_test::DrawToolScene;
using XY = std::pair<float, float>;

namespace {

constexpr int kArray = 61;
constexpr int kPolar = 62;

// The positions of the points after the first n (the originals).
std::vector<XY> Positions(const DrawToolScene& s, size_t skip = 1)
{
    std::vector<XY> out;
    // Counts on the drawing's order, with originals before their copies; skip is the number of
    // originals to leave out.
    const auto points = s.All<CDxfPoint>();
    for (size_t i = skip; i < points.size(); ++i)
        out.emplace_back(points[i]->GetPosition().x, points[i]->GetPosition().y);
    return out;
}

// Compares place by place, so the order in which copies are made is checked as well. The size is
// asserted first to keep the indexing in range.
void ExpectPositions(const std::vector<XY>& got, const std::vector<XY>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].first, want[i].first, 1e-5);
        EXPECT_NEAR(got[i].second, want[i].second, 1e-5);
    }
}

CDxfPoint* SelectedPoint(DrawToolScene& s, float x, float y)
{
    return s.Add(new CDxfPoint(Vector3f(x, y, 0), 0.2f, CDxfPoint::StyleCross), true);
}

// Stands for the main program's point clouds.
class TestCloud : public CDxfPoint {
public:
    // Being a CDxfPoint, the cloud turns up among the scene's points, so a copy of it would show
    // in the counts.
    TestCloud() : CDxfPoint(Vector3f(7, 7, 0), 1.0f, CDxfPoint::StyleCross) {}
    util::RefBase* Clone(const util::CopyOp&) const override { return new TestCloud(*this); }
};

// IsCloud is the one answer with a decision in it; the rest merely fill the interface.
struct TestCloudKind : PointCloudKind {
    Entity* NewCloud(float) const override { return new TestCloud; }
    void AddPoint(Entity*, const Vector3f&, uint32_t) const override {}
    size_t GetNumPoints(const Entity*) const override { return 1; }
    bool IsCloud(const Entity* e) const override { return dynamic_cast<const TestCloud*>(e) != nullptr; }
};

} // namespace

TEST(ArrayActionTest, TypedCountsAndSpacingsPlaceTheCopies)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> typed;
        std::vector<XY> copies;
    };
    // Input goes rows, columns, row spacing, column spacing, and a spacing is asked only if its
    // count is above 1. Copies run row by row: with 2 rows, 3 columns and spacings -1 and 2, the
    // point at (1, 1) gives (3, 1) and (5, 1), then (1, 0), (3, 0) and (5, 0).
    const std::vector<Case> cases = {
        {"3 rows, spacing 2", {L"3", L"1", L"2"}, {{1, 3}, {1, 5}}},
        {"negative row spacing", {L"2", L"3", L"-1", L"2"}, {{3, 1}, {5, 1}, {1, 0}, {3, 0}, {5, 0}}},
        {"columns only", {L"1", L"2", L"-3"}, {{-2, 1}}},
        {"one cell", {L"1", L"1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawToolScene s;
        CDxfPoint* point = SelectedPoint(s, 1, 1);
        s.handler.SetCurrDrawAction(kArray);
        ASSERT_NE(s.Tool<ArrayAction>(), nullptr);
        // With an entity already selected the tool starts right at the row count.
        EXPECT_EQ(s.Tool<ArrayAction>()->GetStage(), 2);
        for (const std::wstring& t : c.typed) s.Type(t);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        ExpectPositions(Positions(s), c.copies);
        EXPECT_TRUE(point->IsSelected());
        // The selection stays on the original; no copy takes it over.
        for (CDxfPoint* p : s.All<CDxfPoint>()) EXPECT_EQ(p->IsSelected(), p == point);
    }
}

TEST(ArrayActionTest, SpacingsPickedWithTwoPointsUseOnlyTheirOwnAxis)
{
    DrawToolScene s;
    SelectedPoint(s, 1, 1);
    s.handler.SetCurrDrawAction(kArray);
    auto* tool = s.Tool<ArrayAction>();
    s.Type(L"2");
    s.Type(L"2");
    ASSERT_EQ(tool->GetStage(), 4);
    s.Click(0, 0);
    EXPECT_EQ(tool->GetStage(), 6);
    // The first point becomes the last point, from which typed relative input is measured.
    EXPECT_FLOAT_EQ(DrawAction::s_lastPoint.x, 0.0f);
    s.Move(5, 3);
    // Before the columns are asked only column 0 is shown.
    ASSERT_EQ(tool->GetPreview().size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<CDxfPoint*>(tool->GetPreview()[0].get())->GetPosition().y, 4.0f);
    s.Click(5, 3);
    // The spacing is the difference in y; the 5 in x is ignored for rows.
    EXPECT_FLOAT_EQ(tool->GetRowSpacing(), 3.0f);
    EXPECT_EQ(tool->GetStage(), 7);
    s.Click(0, 0);
    EXPECT_EQ(tool->GetStage(), 9);
    // The second point typed relative to the first.
    s.Type(L"@5;3");
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    // @5;3 counts from the click at (0, 0), and for columns just the 5 matters.
    ExpectPositions(Positions(s), {{6, 1}, {1, 4}, {6, 4}});
}

TEST(ArrayActionTest, UnitCellSetsBothSpacingsAndIsOfferedOnlyForRowsAndColumns)
{
    DrawToolScene s;
    SelectedPoint(s, 1, 1);
    s.handler.SetCurrDrawAction(kArray);
    auto* tool = s.Tool<ArrayAction>();
    // Refused while the counts are still open, as it isn't known yet whether both spacings are
    // needed.
    EXPECT_FALSE(tool->HandleOptionChar('u'));
    s.Type(L"2");
    s.Type(L"2");
    EXPECT_NE(std::find(s.log.begin(), s.log.end(), "bar.ShowOption 26"), s.log.end());
    EXPECT_TRUE(tool->HandleOptionChar('u'));
    EXPECT_EQ(tool->GetStage(), 10);
    // Two opposite corners of one cell: the x difference is the column spacing, the y difference
    // the row spacing, and the tool is done.
    s.Click(0, 0);
    s.Move(2, 3);
    EXPECT_FLOAT_EQ(tool->GetColumnSpacing(), 2.0f);
    EXPECT_FLOAT_EQ(tool->GetRowSpacing(), 3.0f);
    s.Click(2, 3);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ExpectPositions(Positions(s), {{3, 1}, {1, 4}, {3, 4}});
}

TEST(ArrayActionTest, RightButtonConfirmsCountsAndCancelsLater)
{
    DrawToolScene s;
    SelectedPoint(s, 1, 1);
    s.handler.SetCurrDrawAction(kArray);
    auto* tool = s.Tool<ArrayAction>();
    // A right click accepts what stands in the input bar: the typed 3 for rows, then the offered 1
    // for columns. At the spacing stage it cancels, so no copy is made.
    s.bar.TypeOver(L"3");
    s.RightClick();
    EXPECT_EQ(tool->GetRows(), 3);
    s.RightClick();
    EXPECT_EQ(tool->GetColumns(), 1);
    EXPECT_EQ(tool->GetStage(), 4);
    s.RightClick();
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    EXPECT_EQ(s.All<CDxfPoint>().size(), 1u);
}

TEST(ArrayActionTest, PointCloudsAreNeverCopied)
{
    DrawToolScene s;
    TestCloudKind kind;
    SetPointCloudKind(&kind);
    SelectedPoint(s, 1, 1);
    auto* cloud = s.Add(new TestCloud, true);
    s.handler.SetCurrDrawAction(kArray);
    for (const wchar_t* t : {L"3", L"1", L"2"}) s.Type(t);
    // The global pointer refers to a local object and is reset before the first ASSERT, which
    // could leave the test early.
    SetPointCloudKind(nullptr);

    // The point, the cloud and two copies of the point.
    ASSERT_EQ(s.draw.GetNumEntities(), 4u);
    ExpectPositions(Positions(s, 2), {{1, 3}, {1, 5}});
    EXPECT_FLOAT_EQ(cloud->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(cloud->GetPosition().y, 7.0f);
}

TEST(ArrayPolarActionTest, CountAndAnglesPlaceTheCopiesOnTheCircle)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> typed; // after the centre (0, 0)
        std::vector<XY> copies;
    };
    // Over a full 360 the step is 360 / 4 = 90, so that no copy lands on the original. Over 90 the
    // last copy sits at the end angle, and the step is 90 / 3 = 30. A count of 0 asks for the step
    // as well: 90 / 30 gives three copies.
    const std::vector<Case> cases = {
        {"4 over 360", {L"4", L"360"}, {{0, 10}, {-10, 0}, {0, -10}}},
        {"4 over 90", {L"4", L"90"}, {{8.660254f, 5}, {5, 8.660254f}, {0, 10}}},
        {"step 30 in 90", {L"0", L"90", L"30"}, {{8.660254f, 5}, {5, 8.660254f}, {0, 10}}},
        // The typed step runs the way of a negative total angle.
        {"step 30 in -90", {L"0", L"-90", L"30"}, {{8.660254f, -5}, {5, -8.660254f}, {0, -10}}},
        {"count 1", {L"1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawToolScene s;
        SelectedPoint(s, 10, 0);
        s.handler.SetCurrDrawAction(kPolar);
        ASSERT_NE(s.Tool<ArrayPolarAction>(), nullptr);
        // The centre is taken first; the typed values of the case follow it.
        s.Type(L"0;0");
        for (const std::wstring& t : c.typed) s.Type(t);
        EXPECT_EQ(s.handler.GetAction(), nullptr);
        ExpectPositions(Positions(s), c.copies);
    }
}

TEST(ArrayPolarActionTest, RotateCopiesTurnsALineWithItsPlace)
{
    for (const bool rotate : {true, false}) {
        SCOPED_TRACE(rotate);
        DrawToolScene s;
        const Vector3f ends[2] = {{12, 0, 0}, {14, 0, 0}};
        s.Add(new CDxfLine(ends, 2, false), true);
        s.handler.SetCurrDrawAction(kPolar);
        auto* tool = s.Tool<ArrayPolarAction>();
        EXPECT_FLOAT_EQ(tool->GetReferencePoint().x, 12.0f);
        EXPECT_FLOAT_EQ(tool->GetReferencePoint().y, 0.0f);
        // Rotating is on at the start, and the option letter switches it off.
        if (!rotate) {
            EXPECT_TRUE(tool->HandleOptionChar('r'));
        }
        EXPECT_EQ(tool->IsRotating(), rotate);
        for (const wchar_t* t : {L"0;0", L"4", L"360"}) s.Type(t);
        const auto lines = s.All<CDxfLine>();
        ASSERT_EQ(lines.size(), 4u);
        const Vector3f a = lines[1]->GetWorldPoint(0);
        const Vector3f b = lines[1]->GetWorldPoint(1);
        EXPECT_NEAR(a.x, 0, 1e-5);
        EXPECT_NEAR(a.y, 12, 1e-5);
        // The first copy is a quarter turn on: the reference end goes from (12, 0) to (0, 12).
        // Rotated, the line points up to (0, 14); unrotated, it still runs along x to (2, 12).
        EXPECT_NEAR(b.x, rotate ? 0 : 2, 1e-5);
        EXPECT_NEAR(b.y, rotate ? 14 : 12, 1e-5);
    }
}

TEST(ArrayPolarActionTest, ReferencePointOptionOnlyWhileTheCentreIsAsked)
{
    DrawToolScene s;
    SelectedPoint(s, 10, 0);
    s.handler.SetCurrDrawAction(kPolar);
    auto* tool = s.Tool<ArrayPolarAction>();
    EXPECT_TRUE(tool->HandleOptionChar('b'));
    EXPECT_EQ(tool->GetStage(), 3);
    s.Type(L"5;5");
    // Once the reference point is given, the tool goes back to asking for the centre.
    EXPECT_EQ(tool->GetStage(), 2);
    EXPECT_FLOAT_EQ(tool->GetReferencePoint().x, 5.0f);
    s.Type(L"0;0");
    EXPECT_EQ(tool->GetStage(), 4);
    // After the centre is set the option is refused by letter and by number alike.
    EXPECT_FALSE(tool->HandleOptionChar('b'));
    EXPECT_FALSE(tool->HandleOption(ArrayPolarAction::OptReference, false));
}

TEST(ArrayPolarActionTest, SweptTotalAngleShowsInTheStatusAndFixesOnClick)
{
    const int precision = GetAngularPrecision();
    g_LibSettings.SetAngularPrecision(1);
    // Puts the global precision back in its destructor, so that happens even when an ASSERT ends
    // the test early.
    struct Restore {
        int p;
        ~Restore() { g_LibSettings.SetAngularPrecision(p); }
    } restore{precision};
    DrawToolScene s;
    SelectedPoint(s, 10, 0);
    s.handler.SetCurrDrawAction(kPolar);
    auto* tool = s.Tool<ArrayPolarAction>();
    s.Type(L"0;0");
    s.Type(L"4");
    ASSERT_EQ(tool->GetStage(), 5);
    s.Move(10, 5);
    s.Move(10, 10);
    std::wstring text;
    tool->GetStatusText(text);
    const std::wstring tail = L" | \u03B1 = 45.0\u00B0 (0.0\u00B0) ";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // Copies at 15°, 30° and 45° follow the pointer.
    EXPECT_EQ(tool->GetPreview().size(), 3u);
    // The click fixes 45 degrees, and with four items the step is 45 / 3 = 15; the first copy is
    // at 10 * cos 15 = 9.659 and 10 * sin 15 = 2.588.
    s.Click(10, 10);
    EXPECT_EQ(s.handler.GetAction(), nullptr);
    ExpectPositions(Positions(s), {{9.659258f, 2.588190f}, {8.660254f, 5}, {7.071068f, 7.071068f}});
}
