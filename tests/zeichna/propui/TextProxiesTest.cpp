/*
 * Checks how texts and splines appear in the property grid and how edits reach them at ApplyAll.
 * With several entities selected, an item shows a value only where they agree, and some spline
 * items stay empty even for equal splines. A spline can be edited by its control points or by its
 * fit points, and the two exclude each other: moving a control point gives up the fit points,
 * while moving a fit point computes the curve anew. The model also changes the display flags of a
 * spline for as long as it exists.
 */
#include "zeichna/propui/TextProxies.h"

#include "platform/fw/MessageService.h"
#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "tests/zeichna/propui/ProxyTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Zeichna;
using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

using propui_test::F;

struct Scene : propui_test::DrawScene {
    CDxfText* Text(const wchar_t* face, int weight = 400)
    {
        CDxfText* text = Add(new CDxfText(Vector3f(1, 1, 0), L"A", 0.5f, 0.0f, 0));
        gdi::LOGFONTW font = text->GetFont();
        // The whole array is cleared first, so the copied name ends in a zero. The name has to be
        // shorter than lfFaceName, as the copy does not check the length.
        std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), L'\0');
        std::copy(face, face + std::wcslen(face), font.lfFaceName);
        font.lfWeight = weight;
        text->SetFont(font);
        return text;
    }
    DxfSpline* Spline(float dy = 0.0f)
    {
        // A zigzag of four points; dy moves all of them up by the same amount.
        const Vector3f fit[4] = {{0, dy, 0}, {1, 1 + dy, 0}, {2, dy, 0}, {3, 1 + dy, 0}};
        return Add(new DxfSpline(fit, 4, Vector3d(0, 0, 0), Vector3d(0, 0, 0), false));
    }
};

std::vector<int> ChildIds(const PropGridItem* category)
{
    // Keeps the order of the children, so comparisons check the sequence of the items too. A
    // missing category gives an empty list.
    std::vector<int> out;
    if (category)
        for (const auto& c : category->Children()) out.push_back(c->GetID());
    return out;
}

} // namespace

TEST(TextProxies, FontShownAsFaceAndStyleAndEmptyWhereTextsDiffer)
{
    propui_test::EnglishStrings language;
    {
        Scene s;
        s.Text(L"Arial", 700);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        EXPECT_EQ(m.Grid().Find(CDxfText::PropFont)->GetValueText(), L"Arial; bold");
    }
    // Face and weight form one item, so a difference in either empties it. The height is 0.5 for
    // every text made by the scene and stays visible throughout.
    struct Case {
        const wchar_t* second;
        int weight;
        bool empty;
    } cases[] = {{L"Arial", 400, false}, {L"Courier", 400, true}, {L"Arial", 700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight);
        Scene s;
        s.Text(L"Arial");
        s.Text(c.second, c.weight);
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 2u);
        EXPECT_EQ(m.Grid().Find(CDxfText::PropFont)->IsEmpty(), c.empty);
        EXPECT_FALSE(m.Grid().Find(CDxfText::PropHeight)->IsEmpty());
    }
}

TEST(TextProxies, TextValuesReachTheTextsAtApply)
{
    propui_test::EnglishStrings language;
    Scene s;
    CDxfText* a = s.Text(L"Arial");
    CDxfText* b = s.Text(L"Arial");
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    PropGridItem* contents = m.Grid().Find(CDxfText::PropContents);
    contents->SetText(L"Kreuzung");
    m.OnGridNotify(3, *contents);
    PropGridItem* angle = m.Grid().Find(CDxfText::PropAngle);
    // Typed in degrees; 90 arrives in the texts as 1.5707963 radians.
    angle->SetDouble(90.0);
    m.OnGridNotify(3, *angle);
    PropGridItem* x = m.Grid().Find(CDxfText::PropPosition, 0);
    x->SetDouble(5.0 * F());
    m.OnGridNotify(3, *x);
    EXPECT_EQ(a->GetContents(), L"A") << "waits for Apply";
    m.ApplyAll();
    for (CDxfText* t : {a, b}) {
        EXPECT_EQ(t->GetContents(), L"Kreuzung");
        EXPECT_NEAR(t->GetAngle(), 1.5707963f, 1e-6f);
        EXPECT_FLOAT_EQ(t->GetPosition().x, 5.0f);
        // The font was not edited, so writing the other values must leave it alone.
        EXPECT_EQ(std::wstring(t->GetFont().lfFaceName), L"Arial");
    }
}

TEST(TextProxies, SplineProxyShowsControlPointsWhileItLives)
{
    propui_test::EnglishStrings language;
    Scene s;
    DxfSpline* spline = s.Spline();
    // Set by the test itself before the model exists; see the flags after the block.
    spline->HideFitPoints(true);
    {
        PropertiesDlgModel m(s.handler);
        m.CountSelection();
        ASSERT_EQ(m.Proxies().size(), 1u);
        EXPECT_TRUE(spline->GetFlags() & DxfSpline::FlagControlPointsShown);
        EXPECT_TRUE(m.WantsVertexMarker());
    }
    // The end of the block destroyed the model with its proxies. Both flags are now clear,
    // including the one set above, so the display is reset and not put back to its earlier state.
    EXPECT_FALSE(spline->GetFlags() & (DxfSpline::FlagControlPointsShown | DxfSpline::FlagFitPointsHidden));
}

TEST(TextProxies, TwoSplinesNeverShareControlPointsOrTolerance)
{
    propui_test::EnglishStrings language;
    Scene s;
    s.Spline();
    s.Spline();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    ASSERT_EQ(m.Proxies().size(), 2u);
    // The two splines are identical, so these items are empty by rule and not because their values
    // differ.
    EXPECT_TRUE(m.Grid().Find(kSplineControlPoint, 0)->IsEmpty());
    EXPECT_TRUE(m.Grid().Find(3203)->IsEmpty());
    EXPECT_FALSE(m.Grid().Find(3202, 0)->IsEmpty()) << "the same fit points";
    EXPECT_FALSE(m.Grid().Find(kSplineControlCount)->IsEmpty());
}

TEST(TextProxies, AMovedControlPointDropsTheFitPointsAndApplyKeepsThemOff)
{
    propui_test::EnglishStrings language;
    Scene s;
    DxfSpline* spline = s.Spline();
    const int controls = spline->GetNumControlPoints();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    // Both categories are kept by pointer and read again after the edit, so they must remain the
    // same objects while their children change.
    const PropGridItem* geometry = m.Grid().Find(kCategoryGeometry);
    const PropGridItem* options = m.Grid().Find(kCategorySplineOptions);
    EXPECT_EQ(ChildIds(geometry), (std::vector<int>{kSplineControlCount, kVertexIndexItem, kSplineControlPoint, 3201,
                                                    kSplineFitCount, kSplineFitIndex, 3202}));
    EXPECT_EQ(ChildIds(options), (std::vector<int>{3209, 3206, 3207, 3204, 3205, 3203}));
    EXPECT_FALSE(m.Grid().Find(3206)->IsReadOnly());
    // The weight item shows nothing and changes nothing.
    PropGridItem* weight = m.Grid().Find(3201);
    EXPECT_EQ(weight->GetValueText(), L"");
    const double w = spline->GetWeight(0);
    // The notification goes through as for any edit, but the stored weight must be unchanged after
    // Apply. The four fit points must survive this Apply too, as no control point has moved.
    weight->SetDouble(5.0);
    m.OnGridNotify(3, *weight);
    m.ApplyAll();
    EXPECT_DOUBLE_EQ(spline->GetWeight(0), w);
    EXPECT_EQ(spline->GetNumFitPoints(), 4u);

    PropGridItem* index = m.Grid().Find(kVertexIndexItem);
    // The index has to be chosen first, since the coordinate items edit the point it selects.
    index->SetIndex(1);
    m.OnGridNotify(3, *index);
    PropGridItem* y = m.Grid().Find(kSplineControlPoint, 1);
    y->SetDouble(9.0 * F());
    m.OnGridNotify(3, *y);
    // The items for fit points leave the grid at once, along with three of the spline options,
    // while the spline itself still has its four points.
    EXPECT_EQ(ChildIds(geometry), (std::vector<int>{kSplineControlCount, kVertexIndexItem, kSplineControlPoint, 3201}));
    EXPECT_EQ(ChildIds(options), (std::vector<int>{3209, 3206, 3207}));
    EXPECT_TRUE(m.Grid().Find(3206)->IsReadOnly()) << "closed needs fit points";
    EXPECT_EQ(spline->GetNumFitPoints(), 4u) << "waits for Apply";

    m.ApplyAll();
    EXPECT_EQ(spline->GetNumFitPoints(), 0u);
    // Only the fit points go; the number of control points stays as it was.
    EXPECT_EQ(spline->GetNumControlPoints(), controls);
    EXPECT_NEAR(spline->GetWorldControlPoint(1).y, 9.0, 1e-6);
    EXPECT_FALSE(spline->IsClosed());
}

TEST(TextProxies, MovedFitPointRefitsTheSpline)
{
    propui_test::EnglishStrings language;
    Scene s;
    DxfSpline* spline = s.Spline();
    PropertiesDlgModel m(s.handler);
    m.CountSelection();
    PropGridItem* index = m.Grid().Find(kSplineFitIndex);
    index->SetIndex(2);
    m.OnGridNotify(3, *index);
    // Fit point 2 is (2, 0, 0).
    EXPECT_NEAR(m.Grid().Find(3202, 0)->GetDouble(), 2.0 * F(), 1e-6);
    std::vector<Vector3f> marked;
    m.Proxies()[0]->AddMarkerPoints(marked);
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_EQ(marked[0], Vector3f(2, 0, 0)) << "the fit point first";
    PropGridItem* y = m.Grid().Find(3202, 1);
    y->SetDouble(-2.0 * F());
    m.OnGridNotify(3, *y);
    m.ApplyAll();
    // Unlike a moved control point, a moved fit point keeps all four fit points.
    ASSERT_EQ(spline->GetNumFitPoints(), 4u);
    EXPECT_NEAR(spline->GetFitPoint(2).y, -2.0, 1e-6);
    // The curve passes through the moved point again.
    double nearest = 1e9;
    // Walks the curve in 2000 equal parameter steps and keeps the smallest distance to the moved
    // point (2, -2). The limit of 0.01 allows for the point lying between two samples.
    for (int i = 0; i <= 2000; ++i) {
        const Vector3d p = spline->GetWorldPointAtParam(i / 2000.0);
        nearest = std::min(nearest, std::hypot(p.x - 2.0, p.y + 2.0));
    }
    EXPECT_LT(nearest, 1e-2);
}
