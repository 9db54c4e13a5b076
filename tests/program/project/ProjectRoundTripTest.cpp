#include "program/project/diagrams/DiaWindowList.h"
#include "tests/program/project/ProjectRandomiser.h"

#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace {

// The versions the save-as dialog offers, the current one first.
constexpr int32_t kAllWritable[] = {0x13131442, 0x13131412, 0x1313140f, 0x131313f9, 0x131313e9,
                                    0x131313d4, 0x131313c1, 0x131313af, 0x131313ac, 0x131313a7};

// From this version on the lines are stored as objects only.
constexpr int32_t kLinesInObjects = 0x13131421;

// Where each kind of entity travels in the older files: lines, texts and
// traces in the block's lists; solids there from 0x131313c2; circles and
// points among the drawing's objects (its own block from 0x13131401, the
// second copy of the scene before); arcs only in the objects of the
// sectioned generations.
bool VersionStores(const Zeichna::Entity& e, int32_t version)
{
    if (IsExactClass(&e, "CDxfSolid")) return version >= 0x131313c2;
    if (IsExactClass(&e, "CDxfCircle") || IsExactClass(&e, "CDxfPoint")) return version >= 0x131313d1;
    if (IsExactClass(&e, "CDxfArc")) return version >= kLinesInObjects;
    return true;
}

// An entity's class and geometry, lengths to the 0.1 mm the older records
// keep (centimetres as floats).
std::string Describe(const Zeichna::Entity& e)
{
    using namespace Zeichna;
    std::ostringstream out;
    out << e.GetRuntimeClass()->m_lpszClassName;
    const auto num = [&](double v) { out << ' ' << std::lround(v * 10000.0); };
    const auto point = [&](const Tensa::Vector3f& p) {
        num(p.x);
        num(p.y);
        num(p.z);
    };
    if (const auto* line = dynamic_cast<const CDxfLine*>(&e)) {
        out << (line->IsClosed() ? " closed" : " open");
        for (size_t i = 0; i < line->GetPoints().Size(); ++i) {
            point(line->GetPoint(i));
            num(line->GetBulge(i));
        }
    } else if (const auto* arc = dynamic_cast<const CDxfArc*>(&e)) {
        point(arc->GetCenter());
        num(arc->GetRadius());
        num(arc->GetStartAngle());
        num(arc->GetEndAngle());
    } else if (const auto* circle = dynamic_cast<const CDxfCircle*>(&e)) {
        point(circle->GetCenter());
        num(circle->GetRadius());
    } else if (const auto* text = dynamic_cast<const CDxfText*>(&e)) {
        point(text->GetPosition());
        num(text->GetHeight());
        out << ' ' << fw::ToUtf8(text->GetContents());
    } else if (const auto* solid = dynamic_cast<const CDxfSolid*>(&e)) {
        for (int i = 0; i < 4; ++i) point(solid->GetPoint(i));
    } else if (const auto* trace = dynamic_cast<const CDxfTrace*>(&e)) {
        for (int i = 0; i < 4; ++i) point(trace->GetPoint(i));
    } else if (const auto* dot = dynamic_cast<const CDxfPoint*>(&e)) {
        point(dot->GetPosition());
    }
    return out.str();
}

// The drawing as a sorted list: the lists of the older files come back
// grouped by kind.
std::vector<std::string> Describe(const Zeichna::CDxfDraw& draw, int32_t version)
{
    std::vector<std::string> all;
    for (const auto& e : draw.GetEntities())
        if (VersionStores(*e, version)) all.push_back(Describe(*e));
    std::sort(all.begin(), all.end());
    return all;
}

class ProjectRoundTrip : public RandomProjectTest {
protected:
    // The reset the dispatcher makes before an open, over every group.
    void ResetEverything()
    {
        ResetProject();
        ResetSections();
        ResetGlobals();
        m_restoreSections();
        m_terrain.RemoveAll();
        Zeichna::CDxfTrafficLight::GetGlobTrafficLights().clear();
        g_RurovList.RemoveAll();
        g_bRurovDetectTrailer = 0;
    }

    // Every group's filler over one project of six vehicles.
    void FillEverything(int32_t version)
    {
        std::mt19937 rng(static_cast<uint32_t>(version));
        BuildProject(6, 12, 2);
        FillSectionsB1(true, false);
        RandomiseSectionsB2(rng, version);
        RandomiseChunks(rng, false);
        RandomiseSectionsA();
        if (version < kProVersionBodyDrawingCounts)
            for (int i = 4; i < g_nCars; ++i) g_Cars[i].m_DxfTime.GetDrawing(0)->ClearAll();
        // The diagrams follow the vehicles, as after a run.
        g_DiaWindows.UpdateAll();
    }

    std::string SaveAt(const char* name, int32_t version)
    {
        EXPECT_EQ(SaveProject(Path(name), kProOpSaveCopy, 0, version), 0);
        return Bytes(name);
    }

    // The first line of the scene drawing.
    static const Zeichna::CDxfLine& FirstLine()
    {
        for (const auto& e : g_DxfDraw.GetEntities())
            if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get())) return *line;
        throw std::runtime_error("no line");
    }

    int Open(const char* name)
    {
        ResetEverything();
        const int result = OpenProject(Path(name));
        EXPECT_TRUE(Shown().empty()) << (Shown().empty() ? "" : fw::ToUtf8(Shown().back()));
        return result;
    }
};

// Saved, reopened and saved again at the same version, a randomised project
// written by every group gives the same bytes.
TEST_F(ProjectRoundTrip, FullProjectReopensToTheSameBytesAtEveryWritableVersion)
{
    for (const int32_t version : kAllWritable) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        ResetEverything();
        FillEverything(version);
        const double timeOffset = g_Cars[5].m_dTimeOffset;
        const double kinValue = g_Cars[1].m_KinParams.preValues[12];
        const double rurov3 = g_Cars[2].m_Rurov3.test.B;
        const uint32_t labelColour = g_Cars[2].m_TargetLabelColor;
        std::string first = SaveAt("first.pro", version);
        if (version < kLinesInObjects) {
            // The flat segment records give an unfilled line without widths
            // its own colour as fill colour when read: taken once here, the
            // files agree from then on.
            const Zeichna::CDxfLine& line = FirstLine();
            ASSERT_NE(line.GetFillColor(), line.GetColor());
            ASSERT_EQ(Open("first.pro"), 0);
            EXPECT_EQ(FirstLine().GetFillColor(), FirstLine().GetColor());
            first = SaveAt("first.pro", version);
        }

        ASSERT_EQ(Open("first.pro"), 0);
        const std::string second = SaveAt("second.pro", version);
        const auto diff = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
        EXPECT_TRUE(diff.first == first.end() && diff.second == second.end())
            << "first difference at " << (diff.first - first.begin()) << " of " << first.size();

        if (version == kProVersionCurrent) {
            // One value of each group in its place.
            ASSERT_EQ(g_nCars, 6);
            EXPECT_EQ(g_Cars[5].m_dTimeOffset, timeOffset);
            EXPECT_EQ(g_Cars[1].m_KinParams.preValues[12], kinValue);
            EXPECT_EQ(g_Cars[2].m_Rurov3.test.B, rurov3);
            EXPECT_EQ(g_Cars[2].m_TargetLabelColor, labelColour);
        }
    }
}

// Open and closed polylines, with and without arc segments, beside every
// other kind of entity the scene drawing holds, come back from each version
// as far as that version stores them.
TEST_F(ProjectRoundTrip, DrawingOfEveryKindReopensAtEveryWritableVersion)
{
    using namespace Zeichna;
    using V2 = Tensa::Vector2f;
    using V3 = Tensa::Vector3f;
    const auto add = [](Entity* e) {
        e->SetLayer(g_DxfDraw.GetOrCreateLayer(std::wstring(L"0")));
        g_DxfDraw.AddEntityImpl(e, false);
    };
    const auto polyline = [&](std::vector<V2> points, bool closed, float bulge) {
        auto* line = new CDxfLine(points.data(), points.size(), 0.0f, closed, V3(0, 0, 1), 0.0f);
        if (bulge != 0.0f) line->SetBulge(1, bulge);
        add(line);
    };
    const V3 up(0, 0, 1);
    const V3 corners[4] = {V3(20, 0, 0), V3(21, 0, 0), V3(21, 1, 0), V3(20, 1, 0)};
    const V3 normals[1] = {up};

    for (const int32_t version : kAllWritable) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        ResetEverything();
        polyline({V2(0, 0), V2(4, 0), V2(4, 3)}, false, 0.0f);
        polyline({V2(10, 0), V2(14, 0), V2(14, 3), V2(10, 3)}, true, 0.0f);
        polyline({V2(0, 10), V2(2, 10), V2(4, 12)}, false, 0.5f);
        polyline({V2(10, 10), V2(12, 10), V2(12, 12)}, true, -0.25f);
        add(new CDxfText(V3(1, 20, 0), L"Skid mark 1", 0.5f, 0.0f, 0));
        add(new CDxfTrace(corners, up, 0.0f));
        add(new CDxfSolid(corners, normals, false));
        add(new CDxfCircle(V3(30, 5, 0), 2.5f, up, 0.0f));
        add(new CDxfArc(V3(40, 5, 0), 3.0f, 0.5, 2.0, up, 0.0f));
        add(new CDxfPoint(V3(50, 5, 0), 0.0f, CDxfPoint::StyleDot));
        const std::vector<std::string> saved = Describe(g_DxfDraw, version);
        ASSERT_GE(saved.size(), 6u);

        SaveAt("drawing.pro", version);
        ASSERT_EQ(Open("drawing.pro"), 0);
        EXPECT_EQ(Describe(g_DxfDraw, version), saved);
        // Nothing comes back that the version does not store, nor twice.
        EXPECT_EQ(g_DxfDraw.GetNumEntities(), saved.size());
    }
}

} // namespace
