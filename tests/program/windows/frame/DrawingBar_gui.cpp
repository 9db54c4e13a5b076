// Each button of the running program's drawing bars, found by the text it
// shows, starts the tool that text names: clicks in the plan view then make
// the entity of that tool, where the clicks were.
#include "tests/program/windows/app/BarsAndPlanView.h"
#include "tests/program/windows/app/WindowedProgram.h"

#include "platform/ui/Driving.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ui/ColvexViewWnd.h"
#include "program/core/ProgramState.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/render/WVT.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct World {
    float x = 0, y = 0;
};

// One button with the input its tool needs. The clicks are pixels in the view; check gets the
// finished entity and the same points in world coordinates.
struct ToolCase {
    const char* text;
    std::vector<wxPoint> clicks;
    // Letters typed in the view after the clicks; Enter ends a multi-point tool.
    wxString typed;
    bool enter = false;
    // Checks the new entity against the clicks in world coordinates.
    std::function<void(const Zeichna::Entity&, const std::vector<World>&)> check;
};

void ExpectNear(const World& a, float x, float y, float tolerance)
{
    EXPECT_NEAR(a.x, x, tolerance);
    EXPECT_NEAR(a.y, y, tolerance);
}

// Fails the test without ending it and returns null, so callers test the pointer before using it.
// The message names the class that was made instead.
template <typename T>
const T* As(const Zeichna::Entity& e)
{
    const T* t = dynamic_cast<const T*>(&e);
    EXPECT_NE(t, nullptr) << "made a " << e.GetRuntimeClass()->m_lpszClassName;
    return t;
}

// The vertices of a line-family entity, each checked against its click.
void ExpectVertices(const Zeichna::CDxfLine& line, const std::vector<World>& at, float tolerance)
{
    // ASSERT leaves only this helper, not the calling test. It has to come before the loop, which
    // indexes the entity's points by the number of clicks.
    ASSERT_EQ(line.GetPoints().Size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) ExpectNear(at[i], line.GetPoints()[i].x, line.GetPoints()[i].y, tolerance);
}

TEST(DrawingBar, EachButtonStartsTheToolItsTextNames)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    // Both settings must be in the profile before RunWindowedProgram starts the program with it.
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);

    // A pixel in world units, set once the view is shown.
    float px = 0;
    // Line, polyline and dimension tools all make a CDxfLine, so the class alone does not tell
    // which tool ran. These flags do.
    auto isPlainLine = [](const Zeichna::CDxfLine& l) {
        return !l.IsClosed() && !l.GetShowDimension() && !l.IsSplineFit();
    };
    // The points form a right angle, 120 pixels across and then 100 down. Points 0 and 2 are thus
    // opposite corners for the rectangle, and points 0 and 1 give the arc and the circle a radius
    // of 120 pixels.
    const std::vector<wxPoint> three = {{200, 200}, {320, 200}, {320, 300}};
    // The table is built before the view exists, when px is still 0. The checks capture px by
    // reference and so use the size that is set later; a copy would leave them with no tolerance.
    const std::vector<ToolCase> cases = {
        {"Line",
         {three[0], three[1]},
         "",
         false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* l = As<Zeichna::CDxfLine>(e)) {
                 EXPECT_TRUE(isPlainLine(*l));
                 ExpectVertices(*l, w, 2 * px);
             }
         }},
        {"Polyline", three, "", true,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* l = As<Zeichna::CDxfLine>(e)) {
                 EXPECT_TRUE(isPlainLine(*l));
                 ExpectVertices(*l, w, 2 * px);
             }
         }},
        {"Closed polyline", three, "", true,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* l = As<Zeichna::CDxfLine>(e)) {
                 EXPECT_TRUE(l->IsClosed());
                 // The closing vertex repeats the first.
                 ASSERT_GE(l->GetPoints().Size(), 3u);
                 for (size_t i = 0; i < 3; ++i) ExpectNear(w[i], l->GetPoints()[i].x, l->GetPoints()[i].y, 2 * px);
             }
         }},
        {"Dimension",
         {three[0], three[1]},
         "",
         false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* l = As<Zeichna::CDxfLine>(e)) {
                 EXPECT_TRUE(l->GetShowDimension());
                 ExpectVertices(*l, w, 2 * px);
             }
         }},
        // A rectangle is a four-cornered solid unless its polyline option is on.
        {"Rectangle",
         {three[0], three[2]},
         "",
         false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* r = As<Zeichna::CDxfSolid>(e)) {
                 // Only the outer bounds are compared, so the check does not depend on the order
                 // in which the solid keeps its corners. The start values lie far outside, so the
                 // first corner replaces them all.
                 float minX = 1e30f, maxX = -1e30f, minY = 1e30f, maxY = -1e30f;
                 for (int i = 0; i < 4; ++i) {
                     minX = std::min(minX, r->GetPoint(i).x);
                     maxX = std::max(maxX, r->GetPoint(i).x);
                     minY = std::min(minY, r->GetPoint(i).y);
                     maxY = std::max(maxY, r->GetPoint(i).y);
                 }
                 EXPECT_NEAR(minX, std::min(w[0].x, w[1].x), 2 * px);
                 EXPECT_NEAR(maxX, std::max(w[0].x, w[1].x), 2 * px);
                 EXPECT_NEAR(minY, std::min(w[0].y, w[1].y), 2 * px);
                 EXPECT_NEAR(maxY, std::max(w[0].y, w[1].y), 2 * px);
             }
         }},
        // The arc button's first tool: centre, start point, then the end's direction.
        {"Arc", three, "", false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* a = As<Zeichna::CDxfArc>(e)) {
                 const Tensa::Vector3f c = a->GetWorldCenter();
                 ExpectNear(w[0], c.x, c.y, 2 * px);
                 EXPECT_NEAR(a->GetRadius(), std::hypot(w[1].x - w[0].x, w[1].y - w[0].y), 2 * px);
                 // Drawn clockwise, the arc is kept counter-clockwise from its other end.
                 const Tensa::Vector3f ends[2] = {a->GetWorldStartPoint(), a->GetWorldEndPoint()};
                 // The third click lies about 156 pixels from the centre, but the arc ends at its
                 // radius of 120. Only the start can be compared with a click directly, and
                 // whichever end lies on the second click is taken as the start.
                 const bool reversed = std::hypot(ends[1].x - w[1].x, ends[1].y - w[1].y) < 2 * px;
                 const Tensa::Vector3f& start = ends[reversed ? 1 : 0];
                 const Tensa::Vector3f& end = ends[reversed ? 0 : 1];
                 ExpectNear(w[1], start.x, start.y, 2 * px);
                 // The end lies on the ray from the centre through the third click.
                 const float along = (end.x - c.x) * (w[2].x - w[0].x) + (end.y - c.y) * (w[2].y - w[0].y);
                 // The cross product is the end's distance from the ray times the ray's length, so
                 // the tolerance below is multiplied by that length too. The sign of along rules
                 // out the opposite side of the centre, where cross would also be 0.
                 const float cross = (end.x - c.x) * (w[2].y - w[0].y) - (end.y - c.y) * (w[2].x - w[0].x);
                 EXPECT_GT(along, 0.0f);
                 EXPECT_NEAR(cross, 0.0f, 2 * px * std::hypot(w[2].x - w[0].x, w[2].y - w[0].y));
             }
         }},
        // The circle button's first tool: centre, then a point of the circle.
        {"Circle",
         {three[0], three[1]},
         "",
         false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* c = As<Zeichna::CDxfCircle>(e)) {
                 const Tensa::Vector3f m = c->GetWorldCenter();
                 ExpectNear(w[0], m.x, m.y, 2 * px);
                 EXPECT_NEAR(c->GetRadius(), std::hypot(w[1].x - w[0].x, w[1].y - w[0].y), 2 * px);
             }
         }},
        {"Point",
         {three[0]},
         "",
         false,
         [&](const Zeichna::Entity& e, const std::vector<World>& w) {
             if (const auto* p = As<Zeichna::CDxfPoint>(e)) {
                 const Tensa::Vector3d b = p->GetBasePoint();
                 ExpectNear(w[0], float(b.x), float(b.y), 2 * px);
             }
         }},
        {"Text",
         {three[0]},
         "ab",
         true,
         [&](const Zeichna::Entity& e, const std::vector<World>&) {
             if (const auto* t = As<Zeichna::CDxfText>(e)) {
                 EXPECT_EQ(t->GetContents(), L"ab");
             }
         }},
    };

    // Buttons that are not found are collected while the loop goes on, so one run names all of
    // them.
    std::vector<std::string> missing;
    const int code = RunWindowedProgram(profile, [&] {
        auto* wnd = dynamic_cast<CColvexViewWnd*>(g_pMainFrame->GetActiveView());
        ASSERT_NE(wnd, nullptr);
        const Zeichna::WVT& wvt = wnd->View().GdiContext().GetWVT();
        // A pixel's size is the distance between two neighbouring device positions. The absolute
        // value keeps the tolerance positive whichever way the axis runs.
        px = std::fabs(wvt.DevToLogX(1.0f) - wvt.DevToLogX(0.0f));
        for (const ToolCase& c : cases) {
            SCOPED_TRACE(c.text);
            // The tool still active from the last case is ended and the selection dropped before
            // the entities go, so neither refers to something removed. The empty block is what
            // makes the count of one below meaningful.
            g_DrawHandler.SetCurrDrawAction(0);
            g_DxfDraw.SelectNone();
            g_DxfDraw.GetMainBlock()->RemoveAllEntities();
            if (!PressButton(c.text)) {
                missing.push_back(c.text);
                continue;
            }
            std::vector<World> world;
            for (const wxPoint& at : c.clicks) {
                // The click is converted just before it is sent, through a reference to the view's
                // own mapping, so it uses the scale valid at that moment.
                world.push_back({wvt.DevToLogX(float(at.x)), wvt.DevToLogY(float(at.y))});
                ClickAt(wnd, at);
            }
            for (const wxUniChar key : c.typed) TypeKey(wnd, static_cast<wxChar>(key.GetValue()));
            // Enter comes after the typed letters: it completes the text "ab" and ends the two
            // polylines, which take any number of points.
            if (c.enter) ui::drive::PressKey(wnd, WXK_RETURN);
            ui::RunPendingEvents();
            // Exactly one entity shows that the tool finished and left nothing extra. It also
            // ensures that the last entity exists and is the one this tool made.
            ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u);
            c.check(*g_DxfDraw.GetLastEntity(), world);
        }
        // Leaves the drawing empty, with no active tool and no mark of unsaved changes, before the
        // program closes.
        g_DrawHandler.SetCurrDrawAction(0);
        g_DxfDraw.SelectNone();
        g_DxfDraw.GetMainBlock()->RemoveAllEntities();
        g_bModified = 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(missing.empty()) << "no button named " << ::testing::PrintToString(missing);
}

} // namespace
