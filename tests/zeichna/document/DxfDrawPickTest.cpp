// Picking through the main block's index must answer what trying every
// entity in drawing order answers, whatever changed since the last pick.
#include "zeichna/document/DxfDraw.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/PickIndex.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <random>
#include <vector>

namespace Zeichna {

struct DxfDrawPickTestAccess {
    static CDxfObject* PickInOrder(CDxfDraw& draw, DrawContext& dc, const Tensa::Vector2f& p, bool selectedOnly)
    {
        return draw.PickObjectsInOrder(dc, p, selectedOnly);
    }
    // Whether picks search an index built already.
    static bool IndexReady(CDxfDraw& draw)
    {
        const auto& index = draw.GetMainBlock()->m_pPickIndex;
        return index && index->IsValid() && !index->NeedsRebuild();
    }
};

} // namespace Zeichna

using namespace Zeichna;
using Tensa::Vector2f;
using Tensa::Vector3f;

namespace {

// Builds random entities of every kind the index knows in a square of
// side 100 around the origin.
class RandomPlan {
public:
    explicit RandomPlan(uint32_t seed) : m_rng(seed)
    {
        m_frozen = m_draw.GetOrCreateLayer(L"F");
        m_frozen->SetFrozen(true);
        m_symbol = new Block(L"S");
        m_draw.AddBlock(m_symbol);
        m_symbol->AddEntity(NewLine());
    }

    CDxfDraw& Draw() { return m_draw; }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_rng); }
    size_t Index(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(m_rng); }
    Vector3f At() { return Vector3f(Real(-50, 50), Real(-50, 50), Chance(0.2) ? Real(-5, 5) : 0.0f); }

    // Mostly the drawing's plane, sometimes a tilted one.
    Vector3f Normal()
    {
        if (Chance(0.8)) return Vector3f(0, 0, 1);
        Vector3f n(Real(-1, 1), Real(-1, 1), Real(0.2f, 1));
        n.Normalize();
        return n;
    }

    CDxfLine* NewLine()
    {
        if (Chance(0.1)) {
            const Vector3f a = At();
            return new CDxfLine(a, a + Vector3f(Real(-8, 8), Real(-8, 8), 0.0f), Normal(), 0.0f);
        }
        std::vector<Vector3f> pts(2 + Index(4));
        pts[0] = At();
        for (size_t i = 1; i < pts.size(); ++i) pts[i] = pts[i - 1] + Vector3f(Real(-8, 8), Real(-8, 8), 0.0f);
        auto* line = new CDxfLine(pts.data(), pts.size(), Chance(0.2));
        if (Chance(0.3)) line->SetBulge(Index(pts.size() - 1), Real(-3, 3));
        if (Chance(0.25)) {
            line->SetLeftWidth(Real(0, 3));
            line->SetRightWidth(Real(0, 3));
        }
        return line;
    }

    Entity* NewEntity()
    {
        Entity* e = nullptr;
        const Vector3f p = At();
        switch (Index(9)) {
        case 0:
        case 1: e = NewLine(); break;
        case 2: {
            auto* point = new CDxfPoint(p, Real(0, 2), static_cast<CDxfPoint::PointStyle>(Index(6)));
            // Markers sized on screen reach beyond any box in the plan.
            if (Chance(0.5))
                point->SetPointSizeMode(1);
            else
                point->SetPointSize(Real(0, 0.05f));
            e = point;
            break;
        }
        case 3: e = new CDxfText(p, L"Ab", Real(0.5f, 4), Real(0, 6), static_cast<int>(Index(4))); break;
        case 4: e = new CDxfCircle(p, Real(0.1f, 10), Normal(), 0.0f); break;
        case 5: e = new CDxfArc(p, Real(0.1f, 10), Real(0, 6), Real(0, 6), Normal(), 0.0f); break;
        case 6: {
            const Vector3f c[4] = {p, p + Vector3f(Real(0, 9), 0, 0), p + Vector3f(Real(0, 9), Real(0, 9), 0),
                                   p + Vector3f(0, Real(0, 9), 0)};
            e = new CDxfSolid(c, nullptr, false);
            break;
        }
        case 7: {
            const Vector3f c[4] = {p, p + Vector3f(Real(0, 9), 0, 0), p + Vector3f(Real(0, 9), Real(0, 9), 0),
                                   p + Vector3f(0, Real(0, 9), 0)};
            e = new CDxfTrace(c, Vector3f(0, 0, 1), 0.0f);
            break;
        }
        default:
            e = new BlockRef(m_symbol, Tensa::Vector3d(p), Tensa::Vector3d(0, 0, 1), Real(0, 6), Real(0.2f, 3),
                             Real(0.2f, 3), 1.0);
            break;
        }
        if (Chance(0.05)) e->SetHidden(true);
        if (Chance(0.05)) e->SetLocked(true);
        return e;
    }

    // One change of the kinds a session makes: moves, grips and property
    // changes, deletions, insertions (undo puts entities back where they
    // were), reordering, changes to an inserted block, a repaint at another
    // scale (texts take the width they are drawn with).
    void Change()
    {
        CDxfDraw& d = m_draw;
        const size_t n = static_cast<size_t>(d.GetNumEntities());
        Entity* e = n ? d.GetEntity(Index(n)) : nullptr;
        switch (Index(13)) {
        case 0:
            if (e) e->Translate(Vector3f(Real(-20, 20), Real(-20, 20), 0));
            break;
        case 1:
            if (auto* line = dynamic_cast<CDxfLine*>(e)) {
                line->SetLeftWidth(Real(0, 6));
                line->SetRightWidth(Real(0, 6));
            }
            break;
        case 2:
            if (auto* line = dynamic_cast<CDxfLine*>(e))
                line->SetPoint(Index(static_cast<size_t>(line->GetNumPoints())), At());
            break;
        case 3:
            if (e) d.RemoveEntity(e);
            break;
        case 4: d.InsertEntityImpl(n ? Index(n) : 0, NewEntity(), false); break;
        case 5: d.AddEntityImpl(NewEntity(), Chance(0.3)); break;
        case 6:
            if (n) d.ReplaceEntityImpl(Index(n), NewEntity(), false);
            break;
        case 7:
            if (e) d.Select(e, 0);
            if (Chance(0.5))
                d.DoFront();
            else
                d.DoBack();
            break;
        case 8:
            if (auto* point = dynamic_cast<CDxfPoint*>(e))
                point->SetPointSizeMode(point->GetPointSizeMode() == 1 ? 0 : 1);
            break;
        case 9: m_symbol->AddEntity(NewLine()); break;
        case 10:
            if (e) e->SetLayer(Chance(0.5) ? m_frozen : d.GetDefaultLayer());
            break;
        case 11: {
            RecordingDrawContext paint;
            const float zoom = Real(2, 120);
            paint.SetMapping(fRect(-zoom, zoom, zoom, -zoom), RECT{0, 0, 800, 600}, 0);
            CDC cdc;
            paint.BeginDraw(&cdc);
            d.Draw2D(paint, 0);
            paint.EndDraw();
            break;
        }
        default:
            if (e) d.Select(e, 2);
            if (d.HasSelection()) d.ScaleSelected(Real(0.5f, 2), Real(0.5f, 2), 1, Vector3f(Real(-50, 50), 0, 0));
            break;
        }
    }

private:
    std::mt19937 m_rng;
    CDxfDraw m_draw;
    Layer* m_frozen = nullptr;
    Block* m_symbol = nullptr;
};

TEST(DxfDrawPick, IndexAnswersAsTryingEveryEntity)
{
    int picks = 0;
    int hits = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        SCOPED_TRACE(seed);
        RandomPlan plan(seed);
        CDxfDraw& draw = plan.Draw();
        for (int i = 0; i < 40; ++i) draw.AddEntityImpl(plan.NewEntity(), plan.Chance(0.2));
        RecordingDrawContext dc;
        for (int round = 0; round < 8; ++round) {
            if (round > 0)
                for (int k = 1 + static_cast<int>(plan.Index(3)); k > 0; --k) plan.Change();
            const float zoom = plan.Real(2, 120);
            const Vector2f c(plan.Real(-50, 50), plan.Real(-50, 50));
            dc.SetMapping(fRect(c.x - zoom, c.y + zoom, c.x + zoom, c.y - zoom), RECT{0, 0, 800, 600}, 0);
            if (plan.Chance(0.3)) {
                // A turned plan or a tilted view from above, still orthographic.
                D3DXMATRIX x, z, turn, view;
                D3DXMatrixRotationX(&x, plan.Chance(0.5) ? plan.Real(-1, 1) : 0.0f);
                D3DXMatrixRotationZ(&z, plan.Real(-3, 3));
                D3DXMatrixMultiply(&turn, &z, &x);
                D3DXMatrixMultiply(&view, &turn, &dc.GetViewMatrix());
                dc.SetViewMatrix(view);
            }
            // Mostly near an entity, so that picks find something.
            Vector3f near(plan.Real(-60, 60), plan.Real(-60, 60), 0);
            if (draw.GetNumEntities() && plan.Chance(0.8))
                near = draw.GetEntity(plan.Index(static_cast<size_t>(draw.GetNumEntities())))->GetBounds().GetCenter();
            POINT w{static_cast<int32_t>(plan.Index(800)), static_cast<int32_t>(plan.Index(600))};
            if (!dc.MapPoint(near, w))
                w = POINT{static_cast<int32_t>(plan.Index(800)), static_cast<int32_t>(plan.Index(600))};
            const int half = static_cast<int>(plan.Index(20));
            dc.BeginSelect(RECT{w.x - half, w.y - half, w.x + half + 1, w.y + half + 1});
            const Vector2f p(near.x + plan.Real(-2, 2), near.y + plan.Real(-2, 2));
            for (bool selectedOnly : {false, true}) {
                CDxfObject* expected = DxfDrawPickTestAccess::PickInOrder(draw, dc, p, selectedOnly);
                ASSERT_EQ(draw.PickObjects(dc, p, selectedOnly), expected) << "round " << round;
                ++picks;
                hits += expected != nullptr;
            }
            dc.EndSelect();
        }
    }
    // The comparison means something only when picks find entities.
    EXPECT_GT(hits, picks / 5);
}

// Two equal lines under the pick: the first in drawing order wins, also
// after the order changed and the index was built before.
TEST(DxfDrawPick, TiesGoToTheFirstInDrawingOrder)
{
    CDxfDraw draw;
    const Vector3f pts[2] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0)};
    auto* a = new CDxfLine(pts, 2, false);
    auto* b = new CDxfLine(pts, 2, false);
    draw.AddEntityImpl(a, false);
    draw.AddEntityImpl(b, false);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    dc.BeginSelect(RECT{48, 48, 53, 53});
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0.1f), false), a);
    draw.Select(a, 0);
    draw.DoFront();
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0.1f), false), b);
    // Put in between, then in front of all, as undo puts entities back.
    auto* c = new CDxfLine(pts, 2, false);
    draw.InsertEntityImpl(1, c, false);
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0.1f), false), b);
    draw.RemoveEntity(b);
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0.1f), false), c);
    auto* d = new CDxfLine(pts, 2, false);
    draw.InsertEntityImpl(0, d, false);
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0.1f), false), d);
    dc.EndSelect();
}

// The index built, then entities change by the ways a session changes
// them: each pick sees the entity where it is now.
TEST(DxfDrawPick, ChangesAfterTheIndexWasBuiltAreSeen)
{
    CDxfDraw draw;
    const Vector3f far[2] = {Vector3f(5, 5, 0), Vector3f(6, 5, 0)};
    auto* line = new CDxfLine(far, 2, false);
    draw.AddEntityImpl(line, false);
    RecordingDrawContext dc;
    dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
    dc.BeginSelect(RECT{48, 48, 53, 53}); // about (0, 0)
    const Vector2f at(0, 0);
    EXPECT_EQ(draw.PickObjects(dc, at, false), nullptr);

    line->Translate(Vector3f(-5.5f, -5, 0)); // now from (-0.5, 0) to (0.5, 0)
    EXPECT_EQ(draw.PickObjects(dc, at, false), line);

    line->SetPoint(0, Vector3f(5, 3, 0));
    line->SetPoint(1, Vector3f(6, 3, 0));
    EXPECT_EQ(draw.PickObjects(dc, at, false), nullptr);
    // The chord lies above the pick box; its arc of bulge 1.2 sags 0.6 into it.
    line->SetPoint(0, Vector3f(-0.5f, 0.6f, 0));
    line->SetPoint(1, Vector3f(0.5f, 0.6f, 0));
    EXPECT_EQ(draw.PickObjects(dc, at, false), nullptr);
    line->SetBulge(0, 1.2f);
    EXPECT_EQ(draw.PickObjects(dc, at, false), line);
    line->SetBulge(0, 0.0f);
    EXPECT_EQ(draw.PickObjects(dc, at, false), nullptr);
    line->SetLeftWidth(1.0f);
    line->SetRightWidth(1.0f);
    EXPECT_EQ(draw.PickObjects(dc, at, false), line);

    // Removed and put back where it was, as undo does.
    const util::ref_ptr<CDxfLine> keep(line);
    draw.RemoveEntity(line);
    EXPECT_EQ(draw.PickObjects(dc, at, false), nullptr);
    draw.InsertEntityImpl(0, line, false);
    EXPECT_EQ(draw.PickObjects(dc, at, false), line);

    // A marker sized on screen (here by the magnified pick view, some 8
    // units each way) is found 5 units from its position.
    auto* point = new CDxfPoint(Vector3f(5, 0, 0), 4.0f, CDxfPoint::StyleCross);
    draw.AddEntityImpl(point, false);
    dc.EndSelect();
    dc.SetMapping(fRect(-1000, 1000, 1000, -1000), RECT{0, 0, 1000, 1000}, 0);
    dc.BeginSelect(RECT{499, 498, 501, 502}); // about (0, 0), 2 units each way
    EXPECT_EQ(draw.PickObjects(dc, Vector2f(0, 0), false), point);
    EXPECT_EQ(DxfDrawPickTestAccess::PickInOrder(draw, dc, Vector2f(0, 0), false), point);
    dc.EndSelect();
}

// A site plan large enough for a tree of several levels: lines, polylines
// of which some are wide, turned texts with spaces and arcs, crowded in
// places. Picks about entities and between them, zoomed out and in, answer
// as trying every entity does: with the index the first pick builds, then
// after a paint gave the texts the width they are drawn with; and with the
// index a first paint builds, then after entities were moved, added and
// taken away.
TEST(DxfDrawPick, SitePlanPicksAnswerAsTryingEveryEntity)
{
    for (const bool paintFirst : {false, true}) {
        SCOPED_TRACE(paintFirst ? "painted first" : "picked first");
        CDxfDraw draw;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> at(-150.0f, 150.0f);
        std::normal_distribution<float> crowd(40.0f, 4.0f);
        const auto add = [&](int i) {
            const bool crowded = i % 5 == 0;
            const float x = crowded ? crowd(rng) : at(rng), y = crowded ? crowd(rng) : at(rng);
            switch (i % 4) {
            case 0:
                draw.AddEntityImpl(
                    new CDxfLine(Vector3f(x, y, 0), Vector3f(x + 2.5f, y + 0.75f, 0), Vector3f(0, 0, 1), 0), false);
                break;
            case 1: {
                Vector2f pts[8];
                for (int k = 0; k < 8; ++k) pts[k] = Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
                auto* line = new CDxfLine(pts, 8, 0.0f, false, Vector3f(0, 0, 1), 0);
                if (i % 12 == 1) {
                    line->SetLeftWidth(0.25f);
                    line->SetRightWidth(0.25f);
                    line->SetFilled(1);
                }
                draw.AddEntityImpl(line, false);
                break;
            }
            case 2:
                draw.AddEntityImpl(new CDxfText(Vector3f(x, y, 0), L"Mark " + std::to_wstring(i), 0.35f, 0.1f, i % 3),
                                   false);
                break;
            default:
                draw.AddEntityImpl(new CDxfArc(Vector3f(x, y, 0), 1.25f, 0.2, 2.1, Vector3f(0, 0, 1), 0), false);
                break;
            }
        };
        for (int i = 0; i < 4000; ++i) add(i);
        const auto paint = [&] {
            RecordingDrawContext dc;
            dc.SetMapping(fRect(-150, 150, 150, -150), RECT{0, 0, 1000, 1000}, 0);
            CDC cdc;
            dc.BeginDraw(&cdc);
            draw.Draw2D(dc, 0);
            dc.EndDraw();
        };
        if (paintFirst) {
            paint();
            EXPECT_TRUE(DxfDrawPickTestAccess::IndexReady(draw));
        }
        std::uniform_real_distribution<float> jitter(-1.0f, 1.0f);
        RecordingDrawContext dc;
        int hits = 0, picks = 0;
        for (int round = 0; round < 2; ++round) {
            if (round == 1 && !paintFirst) paint();
            if (round == 1 && paintFirst) {
                for (int k = 0; k < 40; ++k) draw.GetEntity(static_cast<size_t>(k * 97))->Translate(Vector3f(3, -2, 0));
                for (int k = 0; k < 40; ++k) add(k);
                for (int k = 0; k < 40; ++k) draw.RemoveEntity(draw.GetEntity(static_cast<size_t>(k * 89 + 5)));
            }
            std::uniform_int_distribution<size_t> pick(0, static_cast<size_t>(draw.GetNumEntities()) - 1);
            for (float half : {150.0f, 20.0f}) {
                dc.SetMapping(fRect(-half, half, half, -half), RECT{0, 0, 1000, 1000}, 0);
                for (int i = 0; i < 60; ++i) {
                    SCOPED_TRACE(testing::Message() << round << " " << half << " " << i);
                    Vector3f near = draw.GetEntity(pick(rng))->GetBounds().GetCenter();
                    near.x = std::clamp(near.x + jitter(rng), -half, half);
                    near.y = std::clamp(near.y + jitter(rng), -half, half);
                    POINT w{};
                    ASSERT_TRUE(dc.MapPoint(near, w));
                    dc.BeginSelect(RECT{w.x - 3, w.y - 3, w.x + 4, w.y + 4});
                    const Vector2f p(near.x, near.y);
                    CDxfObject* expected = DxfDrawPickTestAccess::PickInOrder(draw, dc, p, false);
                    EXPECT_EQ(draw.PickObjects(dc, p, false), expected);
                    dc.EndSelect();
                    ++picks;
                    hits += expected != nullptr;
                }
            }
        }
        EXPECT_GT(hits, picks / 3);
    }
}

} // namespace

// Entities with points that are not finite or lie at the float range's edge
// among enough ordinary ones for a tree: picks stay defined and answer as
// trying every entity does.
TEST(DxfDrawPick, PointsThatAreNotFiniteLeaveThePickDefined)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const Vector3f odd[][2] = {
        {Vector3f(nan, 0, 0), Vector3f(1, 1, 0)},       {Vector3f(0, nan, 0), Vector3f(nan, nan, nan)},
        {Vector3f(-inf, 0, 0), Vector3f(inf, 0, 0)},    {Vector3f(-big, -big, 0), Vector3f(big, big, 0)},
        {Vector3f(big, big, 0), Vector3f(big, big, 0)}, {Vector3f(0, 0, nan), Vector3f(2, 0, 0)},
    };
    for (const auto& pair : odd) {
        CDxfDraw draw;
        for (int i = 0; i < 40; ++i) {
            const Vector3f pts[2] = {Vector3f(3.0f * i, 5, 0), Vector3f(3.0f * i + 1, 5, 0)};
            draw.AddEntityImpl(new CDxfLine(pts, 2, false), false);
        }
        draw.AddEntityImpl(new CDxfLine(pair, 2, false), false);
        draw.AddEntityImpl(new CDxfPoint(pair[0], 1.0f, CDxfPoint::StyleCross), false);
        draw.AddEntityImpl(new CDxfCircle(pair[1], 1, Vector3f(0, 0, 1), 0), false);
        RecordingDrawContext dc;
        dc.SetMapping(fRect(-10, 10, 10, -10), RECT{0, 0, 100, 100}, 0);
        for (const Vector2f p : {Vector2f(0, 0), Vector2f(0.5f, 5), Vector2f(1, 1), Vector2f(-7, 3)}) {
            POINT w{50, 50};
            dc.MapPoint(Vector3f(p.x, p.y, 0), w);
            dc.BeginSelect(RECT{w.x - 2, w.y - 2, w.x + 3, w.y + 3});
            CDxfObject* expected = DxfDrawPickTestAccess::PickInOrder(draw, dc, p, false);
            EXPECT_EQ(draw.PickObjects(dc, p, false), expected) << p.x << " " << p.y;
            dc.EndSelect();
        }
        // The ordinary line under (0.5, 5) is still found beside them.
        dc.BeginSelect(RECT{52, 22, 57, 27});
        EXPECT_NE(draw.PickObjects(dc, Vector2f(0.5f, 5), false), nullptr);
        dc.EndSelect();
    }
}
