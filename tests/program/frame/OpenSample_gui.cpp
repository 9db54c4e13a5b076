// File > Open a sample in the running program: the main menu offers the
// sample projects shipped beside the program, and the crossing collision
// opens from it with its two vehicles, its crossing and its targets. Run
// again, it comes to rest where its stored rest positions say.
#include "tests/program/app/ui/WindowedProgram.h"

#include "platform/fw/MessageService.h"
#include "platform/ui/Notify.h"
#include "platform/ui/Modal.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/menu.h>

#include <string>
#include <vector>

namespace {

enum : int {
    kCmdSampleBrakingRun = 32990,
    kCmdSampleCrossingCollision = 32991,
    kCmdNew = 133,
    kCmdRunToEnd = 32790,
    kCmdFirstStoredTime = 32793,
    kCmdLastStoredTime = 32794,
};

// The label of the item under File and its parent's label; empty when the
// File menu does not hold it.
std::string FileMenuPath(int id)
{
    wxMenuBar* bar = g_pMainFrame->GetMenuBar();
    if (!bar || bar->GetMenuCount() == 0) return {};
    const wxMenu* file = bar->GetMenu(0);
    for (const wxMenuItem* item : file->GetMenuItems()) {
        const wxMenu* sub = item->GetSubMenu();
        if (!sub) continue;
        for (const wxMenuItem* inner : sub->GetMenuItems())
            if (ui::FromWindowId(inner->GetId()) == id)
                return item->GetItemLabelText().ToStdString() + " > " + inner->GetItemLabelText().ToStdString();
    }
    return {};
}

size_t TyreMarkCount()
{
    size_t n = 0;
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i)
        n += dynamic_cast<Zeichna::COptTireMarkInfo*>(g_DxfDraw.GetEntity(i)) != nullptr;
    return n;
}

TEST(OpenSample, TheCrossingCollisionOpensFromTheFileMenuAndRunsToItsRestPositions)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    KeepStartQuiet(profile);

    bool ran = false;
    std::string brakingItem, collisionItem;
    int vehicles = -1, messages = -1;
    std::string said;
    std::vector<std::wstring> names;
    size_t marks = 0, entities = 0;
    std::wstring path;
    std::vector<double> rest, reached;
    const int code = RunWindowedProgram(profile, [&] {
        ran = true;
        fw::ScopedRecordingMessages shown;
        brakingItem = FileMenuPath(kCmdSampleBrakingRun);
        collisionItem = FileMenuPath(kCmdSampleCrossingCollision);
        ChooseMainMenu(kCmdSampleCrossingCollision);
        vehicles = g_nCars;
        for (int i = 0; i < g_nCars; ++i) names.push_back(g_Cars[i].m_strName);
        marks = TyreMarkCount();
        entities = g_DxfDraw.GetNumEntities();
        path = g_strDocPath;
        for (int i = 0; i < g_nCars; ++i) {
            Tensa::Vector3d pos, phi;
            if (!g_Cars[i].GetTargetPos(pos, phi, kTargetRest, 0)) continue;
            rest.insert(rest.end(), {pos.x, pos.y, phi.z});
        }
        // The run made anew from the start, with collision detection on as
        // the sample was made, ends where the sample says.
        const int32_t detection = g_bCollisionDetection;
        g_bCollisionDetection = 1;
        ChooseMainMenu(kCmdFirstStoredTime);
        ChooseMainMenu(kCmdRunToEnd);
        g_bCollisionDetection = detection;
        ChooseMainMenu(kCmdLastStoredTime);
        for (int i = 0; i < g_nCars; ++i)
            reached.insert(reached.end(), {g_Cars[i].GetCOGPos().x, g_Cars[i].GetCOGPos().y, g_Cars[i].GetOrient().z});
        messages = static_cast<int>(shown.service.shown.size());
        for (const fw::MessageRecord& m : shown.service.shown) said += fw::ToUtf8(m.text) + "\n";
        // A new project leaves nothing of the sample to the tests after this one.
        g_bModified = 0;
        ChooseMainMenu(kCmdNew);
    });

    EXPECT_EQ(code, 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(brakingItem, "Open a sample > Braking run");
    EXPECT_EQ(collisionItem, "Open a sample > Crossing collision");
    EXPECT_EQ(messages, 0) << said;
    ASSERT_EQ(vehicles, 2);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Compact car", L"Estate car"}));
    EXPECT_EQ(marks, 8u);
    EXPECT_GT(entities, marks);
    // The shipped file stays as it is: saving asks for a name.
    EXPECT_TRUE(path.empty());
    ASSERT_EQ(rest.size(), 6u);
    ASSERT_EQ(reached.size(), 6u);
    for (size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(reached[i], rest[i], 0.05) << i;
}

} // namespace
