/*
 * Draws, measures, traces and exports a small multibody system through the plan view's scene link.
 * The fixture builds one body with three stored states, publishes it through g_pMBSystem and puts
 * a view, a profile and a recording draw context around it. The tests then count the recorded
 * polylines or the exported faces. What is drawn depends on shared state, namely the global system
 * and the refresh mode, so each drawing test sets the mode first and clears the recorder before it
 * counts again.
 */
#include "platform/fw/Profile.h"
#include "program/core/SceneDrawing.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/CarTraces.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/project/ProjectLinks.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"
#include "tests/program/windows/planview/RecordingPlanViewWindow.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/interchange/DxfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// The bit of m_RefreshMode that switches the centre of gravity traces on; with the mode at 0
// DrawCarTraces draws no polyline.
constexpr uint32_t kCogTraces = 0x800;
// The two colours of the sphere's facets, which Facets() uses to tell the sphere from other
// polylines.
constexpr uint32_t kCornflower = MBRgb(100, 149, 237);
constexpr uint32_t kLightGrey = MBRgb(220, 220, 220);

// The library's colour table, which the DXF export maps colours through,
// loaded for the test and put back after it.
class ColourTable {
public:
    // The copy is taken in the initialiser list, before the body overwrites the library's table.
    ColourTable() : m_saved(std::to_array(Zeichna::g_LibSettings.m_aColors))
    {
        Zeichna::g_LibSettings.LoadColorTable();
    }
    ~ColourTable() { std::copy(m_saved.begin(), m_saved.end(), Zeichna::g_LibSettings.m_aColors); }

private:
    std::array<uint32_t, 256> m_saved;
};

// The program's scene link over a system of one sphere at (2, 1, 0) that
// moved from (0, 1, 0) in its first two seconds.
class MultibodyScene : public PlanViewTest {
protected:
    MultibodyScene() : m_link(&m_program)
    {
        fw::SetAppProfile(&m_profile);
        m_view = std::make_unique<CColvexView>();
        m_view->m_WorldWindow[0] = -30;
        m_view->m_WorldWindow[1] = 60;
        m_view->m_WorldWindow[2] = -15;
        m_view->m_WorldWindow[3] = 30;
        SceneDrawing().RemoveAllEntities();
        CMultiBodyElement& body = *m_system.AddBody();
        // Stores the states (0, 1, 0), (1, 1, 0) and (2, 1, 0) at 0, 1 and 2 seconds. AppendState
        // records the current position and time, so both must be set before it.
        for (int k = 0; k < 3; ++k) {
            body.m_Pos = Tensa::Vector3d(k, 1, 0);
            body.m_dTime = k;
            body.AppendState();
        }
        // The order is left, right, bottom, top. The centres run from x = 0 to 2 at y = 1 and the
        // radius is 1, which gives -1 to 3 across and 0 to 2 upwards.
        m_system.m_Extents[0] = -1, m_system.m_Extents[1] = 3, m_system.m_Extents[2] = 0, m_system.m_Extents[3] = 2;
        g_pMBSystem = &m_system;
    }
    ~MultibodyScene() override
    {
        // The global must stop pointing at m_system before that member is destroyed. The view is
        // also released here, while the profile is still installed.
        g_pMBSystem = m_saved;
        m_view.reset();
        fw::SetAppProfile(nullptr);
    }

    // Counts the closed four-cornered polylines drawn with the given pen colour. Open polylines
    // such as the traces do not count.
    size_t Facets(uint32_t colour) const
    {
        size_t n = 0;
        for (const auto& [c, pen] : WithPens("DrawPolyline")) n += c->closed && c->count == 4 && pen == colour;
        return n;
    }

    // Declared first and therefore destroyed last, so the library's own colours come back after
    // the view, the system and the links have gone.
    ColourTable m_colours;
    fw::Profile m_profile;
    std::unique_ptr<CColvexView> m_view;
    CMBSystem m_system;
    // Initialised before the constructor body runs, so it still catches the system that was set
    // before this fixture.
    CMBSystem* m_saved = g_pMBSystem;
    AppSceneLink m_program;
    // Built from the address of m_program and declared after it, so the link is taken down while
    // its target still exists.
    ScopedPlanViewLink<PlanViewSceneLink> m_link;
};

TEST_F(MultibodyScene, ThePlanViewDrawsTheSystemAtTheDisplayTimeOrExportsIt)
{
    Refresh().m_RefreshMode = 0;
    DrawScene2DOn(*m_view, m_dc, &m_cdc, nullptr, 1000.0);
    // The display time is 0 without a frame: the sphere at (0, 1).
    EXPECT_EQ(Facets(kCornflower), 32u);
    EXPECT_EQ(Facets(kLightGrey), 32u);
    bool atStart = false;
    for (const auto& [c, pen] : WithPens("DrawPolyline"))
        if (c->closed && c->count == 4) atStart = c->window[0].x < 500;
    EXPECT_TRUE(atStart);

    // With a writer the system goes to the writer alone.
    Zeichna::DxfWriter writer(1);
    m_dc.Clear();
    DrawScene2DOn(*m_view, m_dc, &m_cdc, &writer, 1000.0);
    // The recorder was cleared before this pass, so a sum of 0 means that no facet reached the
    // screen context as well.
    EXPECT_EQ(Facets(kCornflower) + Facets(kLightGrey), 0u);
    size_t faces = 0;
    for (size_t i = 0; i < writer.GetEntities().Size(); ++i)
        faces += writer.GetEntities()[i]->GetKind() == Zeichna::dxfout::EntityObject::KindFace3D;
    // The export holds 128 faces, twice the 32 + 32 = 64 facets recorded on the screen.
    EXPECT_EQ(faces, 128u);

    // The system switched off is not drawn.
    m_system.SetActive(false);
    m_dc.Clear();
    DrawScene2DOn(*m_view, m_dc, &m_cdc, nullptr, 1000.0);
    EXPECT_EQ(Facets(kCornflower), 0u);
}

TEST_F(MultibodyScene, TheExtentsAreThoseOfTheStoredMotion)
{
    Zeichna::fRect r;
    ASSERT_TRUE(m_program.MultibodyExtents(r));
    EXPECT_EQ(r.left, -1.0f);
    EXPECT_EQ(r.right, 3.0f);
    EXPECT_EQ(r.bottom, 0.0f);
    EXPECT_EQ(r.top, 2.0f);
    // An emptied system and a missing one both have to report that there are no extents, so a
    // caller must look at the result before it uses the rectangle.
    m_system.Clear();
    EXPECT_FALSE(m_program.MultibodyExtents(r));
    g_pMBSystem = nullptr;
    EXPECT_FALSE(m_program.MultibodyExtents(r));
}

TEST_F(MultibodyScene, TheCentreOfGravityTracesShowTheFirstBodysTrack)
{
    Refresh().m_RefreshMode = kCogTraces;
    // A limit of 10 s lies after the last state at 2 s, so the track has all three points and ends
    // at (2, 1, 0).
    DrawCarTraces(m_dc, nullptr, 10.0);
    const auto open = m_dc.Find("DrawPolyline");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(open[0]->closed);
    ASSERT_EQ(open[0]->model.size(), 3u);
    EXPECT_EQ(open[0]->model[2], Tensa::Vector3d(2, 1, 0));

    // Up to 1.5 s: the first two positions.
    m_dc.Clear();
    // The states at 0 s and 1 s lie within the limit and the one at 2 s does not. No point is
    // interpolated at 1.5 s, or the count would be 3.
    DrawCarTraces(m_dc, nullptr, 1.5);
    ASSERT_EQ(m_dc.Find("DrawPolyline").size(), 1u);
    EXPECT_EQ(m_dc.Find("DrawPolyline")[0]->model.size(), 2u);

    Refresh().m_RefreshMode = 0;
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 10.0);
    EXPECT_TRUE(m_dc.Find("DrawPolyline").empty());
}

TEST_F(MultibodyScene, TheExportedPlanViewReadsBackWithEveryFacet)
{
    test_support::TempFolder folder;
    const std::wstring path = folder.Path("scene.dxf").wstring();
    RecordingPlanViewWindow window(1000, 500);
    ASSERT_EQ(m_view->OnCreate(&window), 0);
    Refresh().m_RefreshMode = 0;
    ProjectLinks links;
    // The call takes only the path, so the system, the view and the refresh mode have to be set up
    // before it.
    ASSERT_TRUE(links.ExportPlanViewDxf(path));

    Zeichna::CDxfDraw read;
    ASSERT_EQ(ReadDXF(path, &read, 0), 1);
    // The exported faces come back from the reader as CDxfSolid entities; other entities in the
    // file are passed over.
    std::vector<const Zeichna::CDxfSolid*> solids;
    for (size_t i = 0; i < read.GetNumEntities(); ++i)
        if (const auto* solid = dynamic_cast<const Zeichna::CDxfSolid*>(read.GetEntity(i))) solids.push_back(solid);
    ASSERT_EQ(solids.size(), 128u);
    // Each of the four corners must lie on the sphere, which catches a shifted or scaled export.
    // Facet 0 gives the reference colour: even indices must match it and odd ones must differ, so
    // the check also depends on the order surviving the file.
    for (size_t k = 0; k < solids.size(); ++k) {
        // The sphere at the display time 0 stands at (0, 1, 0) with radius 1.
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR((solids[k]->GetPoints()[c] - Tensa::Vector3f(0, 1, 0)).Length(), 1.0f, 1e-4f);
        // The facets alternate between the two colours.
        EXPECT_EQ(solids[k]->GetColor() == solids[0]->GetColor(), k % 2 == 0) << k;
    }
}

} // namespace
