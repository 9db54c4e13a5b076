// The mesh property sheets, opened by a double click on the mesh in the host
// window and filled in as the user would.
#include "zeichna/survey/ui/MeshObjectSheet.h"
#include "zeichna/survey/ui/LimitObjectSheet.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Driving.h"
#include "platform/ui/Modal.h"
#include "platform/ui/UiApp.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/render/fRect.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ui/DrawHostWindow.h"
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

#include <cmath>
#include <functional>

using namespace Zeichna;

namespace {

// The window, drawing, handler and dialogs a sheet needs, set up by the constructor and undone by
// the destructor. A test puts in a mesh with Add and then calls Open, which reaches the sheet
// through a double click on the surface. `units` goes into the global unit system before the
// window or a mesh exists: 0 gives metric fields, 1 imperial ones.
struct Host {
    explicit Host(int units = 0) : scope(dialogs)
    {
        language.SetLangDir(KZVLib::CKZVWinApp::GetModulePath());
        language.SetLangFile(L"eng64.dll");
        saved = g_LibSettings.m_nUnitSystem;
        g_LibSettings.m_nUnitSystem = units;
        window = new DrawHostWindow(handler);
        handler.SetDxfPointer(&draw);
        window->Show();
        window->SetWorld(fRect(40, 60, 60, 40));
        handler.SetActiveViewport(&window->GetViewport());
        ui::RunPendingEvents();
    }
    ~Host()
    {
        // wxWidgets may put off deleting a destroyed window until events are handled, so they are
        // run here, while the handler and the drawing still exist.
        window->Destroy();
        ui::RunPendingEvents();
        handler.EndAction();
        handler.SetDxfPointer(nullptr);
        g_LibSettings.m_nUnitSystem = saved;
    }
    // The mesh at (50, 50), selected.
    template <class Mesh>
    Mesh* Add(Mesh* mesh)
    {
        // The offset has to be in place before UpdateMeshPoints, because Open aims its click by
        // the global corner points worked out there.
        mesh->SetOffsetPoint({50, 50});
        mesh->UpdateMeshPoints();
        draw.AddEntityImpl(mesh, true);
        return mesh;
    }
    // A double click halfway along the mesh's first side, the sheet answered by `user`.
    int Open(CMeshObject* mesh, const std::function<void(ui::PropertySheet&)>& user)
    {
        const Tensa::Vector2d mid = (mesh->GetGlobPoint(0) + mesh->GetGlobPoint(1)) * 0.5;
        POINT p;
        window->GetDrawContext().MapPoint(Tensa::Vector2f(float(mid.x), float(mid.y)), p);
        // Has to exist before the double click, since it answers the dialogs that click brings up.
        // A range message raised while `user` works on the sheet lands in the same function, which
        // is why the type is checked first.
        ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
            auto* sheet = dynamic_cast<ui::PropertySheet*>(&d);
            if (!sheet) { // the binding's range message
                ++refusals;
                return wxID_OK;
            }
            d.Show();
            wxYield();
            user(*sheet);
            // A sheet that `user` left open counts as cancelled; one closed by a button reports
            // its own code. This has to be read before Hide, after which both would look closed.
            const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
            d.Hide();
            return code;
        });
        ui::drive::DoubleClick(window->GetSurface(), wxPoint(p.x, p.y));
        // The count takes in range messages too, so they are subtracted: one sheet with two
        // refusals gives 3 - 2 = 1. `refusals` runs on for the life of the Host, so the figure
        // holds for one Open per Host.
        return answer.Count() - refusals;
    }

    KZVLib::KZVResourceHandler language;
    WxDrawDialogs dialogs;
    // Initialised from `dialogs`, so it has to be declared after it: members are built in
    // declaration order and destroyed in reverse.
    ScopedDrawDialogs scope;
    CDxfDraw draw;
    DrawHandler handler;
    DrawHostWindow* window = nullptr;
    int saved = 0;
    int refusals = 0;
};

wxTextCtrl* Edit(wxWindow* page, int id)
{
    return ui::FindControlAs<wxTextCtrl>(page, id);
}
// Typing is followed by leaving the field, so that whatever reacts to the end of an edit has run
// before the next action.
void Enter(wxWindow* page, int id, const char* text)
{
    ui::drive::TypeOver(Edit(page, id), text);
    ui::drive::Leave(Edit(page, id));
}
void Press(wxWindow* parent, int id)
{
    ui::drive::Click(ui::FindControl(parent, id));
}
bool Enabled(wxWindow* page, int id)
{
    return ui::FindControl(page, id)->IsEnabled();
}

} // namespace

TEST(MeshSheetsWindow, APictureButtonClosesWithOkAndAttachesOneSubMesh)
{
    Host h;
    auto* root = h.Add(new CMesh3Object());
    const int opened = h.Open(root, [](ui::PropertySheet& sheet) {
        auto& s = static_cast<CMesh3ObjectSheet&>(sheet);
        EXPECT_EQ(Edit(s.m_pInput, 1155)->GetValue(), "4.00");
        Enter(s.m_pInput, 1155, "5");
        // 1171 stands for insertion position 0 on side 0. The typed 5 has to be stored before the
        // sub-mesh is made, since all three of its sides come out as 5.
        Press(s.m_pInput, 1171);
        EXPECT_FALSE(s.IsShown());
    });
    ASSERT_EQ(opened, 1);
    EXPECT_EQ(root->GetData().m_dSide[0], 5.0);
    ASSERT_EQ(h.draw.GetNumEntities(), 2u);
    auto* sub = dynamic_cast<CMesh3Object*>(h.draw.GetEntity(1));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetParentMesh(), root);
    EXPECT_EQ(sub->GetInsertionPos(), 0);
    for (double side : sub->GetData().m_dSide) EXPECT_EQ(side, 5.0);
    // Recomputed: the sub-mesh shares P0 and P1 and lies across that side.
    EXPECT_NEAR((sub->GetGlobPoint(0) - root->GetGlobPoint(0)).Length(), 0.0, 1e-9);
    EXPECT_NEAR((sub->GetGlobPoint(1) - root->GetGlobPoint(1)).Length(), 0.0, 1e-9);
    EXPECT_LT(sub->GetGlobPoint(2).x, 50.0);
}

TEST(MeshSheetsWindow, TooLongADiagonalIsRefusedWhicheverDiagonal)
{
    for (int type : {0, 1}) {
        Host h;
        auto* mesh = h.Add(new CMesh4Object(-1, 4.0, type));
        const CMesh4Data before = mesh->GetData();
        h.Open(mesh, [&](ui::PropertySheet& sheet) {
            auto& s = static_cast<CMesh4ObjectSheet&>(sheet);
            // The sides are 4 each, so the diagonal is limited to 4 + 4 = 8: 8.5 raises a message
            // and keeps the sheet open, while 7.9 goes through on the same sheet.
            Enter(s.m_pInput, 1159, "8.5");
            Press(&s, ui::IDOK);
            EXPECT_TRUE(s.IsShown());
            EXPECT_GE(h.refusals, 1);
            Enter(s.m_pInput, 1159, "7.9");
            Press(&s, ui::IDOK);
            EXPECT_FALSE(s.IsShown());
        });
        EXPECT_EQ(mesh->GetData().m_dDiagonal, 7.9) << type;
        EXPECT_EQ(mesh->GetData().m_nMeshType, type);
        EXPECT_EQ(mesh->GetData().m_dSide[0], before.m_dSide[0]);
    }
}

TEST(MeshSheetsWindow, ASubMeshCannotChangeOrExtendTheSideItShares)
{
    Host h;
    auto* root = h.Add(new CMesh4Object());
    util::ref_ptr<CMesh4Object> sub(new CMesh4Object(0, 4.0, 0));
    h.draw.AddEntityImpl(sub.get(), false);
    root->AddSubObject(sub.get());
    root->UpdateMeshPoints();
    CMesh4ObjectSheet sheet(&h.draw, sub.get(), "mesh", h.window);
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        // A sub-mesh at insertion position 0 shares its own side 2, as MeshSharedSide(0) gives, so
        // the controls of that side are off, and with them 1173, which would attach at position 2.
        for (int id : {1157, 1194, 1173}) EXPECT_FALSE(Enabled(sheet.m_pInput, id)) << id;
        for (int id : {1155, 1156, 1158, 1159, 1171, 1172, 1174}) EXPECT_TRUE(Enabled(sheet.m_pInput, id)) << id;
        // The radio pair shows the picture of the measured diagonal.
        EXPECT_TRUE(ui::FindControl(sheet.m_pInput, 1163)->IsShown());
        EXPECT_FALSE(ui::FindControl(sheet.m_pInput, 1164)->IsShown());
        ui::drive::Click(ui::FindControl(sheet.m_pInput, 1154));
        EXPECT_FALSE(ui::FindControl(sheet.m_pInput, 1163)->IsShown());
        EXPECT_TRUE(ui::FindControl(sheet.m_pInput, 1164)->IsShown());
        d.Hide();
        return wxID_CANCEL;
    });
    EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
}

TEST(MeshSheetsWindow, OptionsApplyOnceAndTheTextHeightFollowsShowDistances)
{
    Host h;
    auto* mesh = h.Add(new CMesh3Object());
    ASSERT_TRUE(mesh->GetShowDistances());
    h.Open(mesh, [&](ui::PropertySheet& sheet) {
        auto& s = static_cast<CMesh3ObjectSheet&>(sheet);
        ASSERT_TRUE(s.SetActivePage(1));
        EXPECT_TRUE(Enabled(s.m_pOptions, 1012));
        Enter(s.m_pOptions, 1012, "0.5");
        // Turning the distances off disables the text height, yet the 0.5 entered before is still
        // stored by Apply.
        ui::drive::Click(ui::FindControl(s.m_pOptions, 1165));
        EXPECT_FALSE(Enabled(s.m_pOptions, 1012));
        EXPECT_NE(s.GetChangedMask(), 0u);
        Press(&s, ui::PropertySheet::kApplyId);
        EXPECT_EQ(s.GetChangedMask(), 0u);
        EXPECT_FLOAT_EQ(mesh->GetTextSize(), 0.5f);
        EXPECT_FALSE(mesh->GetShowDistances());
        Press(&s, ui::IDCANCEL);
    });
    // Cancel keeps what Apply stored.
    EXPECT_FALSE(mesh->GetShowDistances());
}

TEST(MeshSheetsWindow, ImperialSidesInFeetAndAHundredthPerSpinStep)
{
    Host h(1);
    auto* mesh = h.Add(new CMesh3Object());
    h.Open(mesh, [](ui::PropertySheet& sheet) {
        auto& s = static_cast<CMesh3ObjectSheet&>(sheet);
        // 10.00 ft is a stored side of 3.048, not the 4 of the metric sheet, which would read
        // 13.12 here. One spin step adds 0.01 ft, and OK stores 10.01 * 0.3048 = 3.051048.
        EXPECT_EQ(Edit(s.m_pInput, 1155)->GetValue(), "10.00");
        ui::drive::Spin(ui::FindControlAs<wxSpinButton>(s.m_pInput, 1192), 1);
        EXPECT_EQ(Edit(s.m_pInput, 1155)->GetValue(), "10.01");
        Press(&s, ui::IDOK);
    });
    EXPECT_NEAR(mesh->GetData().m_dSide[0], 10.01 * 0.3048, 1e-9);
}

// --- The limit-method diagram's sheet ---

namespace {

// The diagram's sheet for the object, answered by `user`; its result.
int RunLimitSheet(Host& h, CLimitMethodObject& object, const std::function<void(CLimitObjectSheet&)>& user)
{
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        auto* sheet = dynamic_cast<CLimitObjectSheet*>(&d);
        if (!sheet) {
            ++h.refusals;
            return wxID_OK;
        }
        d.Show();
        wxYield();
        user(*sheet);
        const int code = d.IsShown() ? wxID_CANCEL : d.GetReturnCode();
        d.Hide();
        return code;
    });
    // Opens the sheet without a mouse click, while `answer` is still in scope to play the user. A
    // sheet closed with OK yields 1, a cancelled one 0 even if Apply has already changed the
    // object.
    return ChangeSelObjAttributes(object, &h.draw, h.window) ? 1 : 0;
}

} // namespace

TEST(LimitSheetWindow, NegatedFieldsEnablingAndTheFlagsSaved)
{
    Host h;
    util::ref_ptr<CLimitMethodObject> object(new CLimitMethodObject());
    // 0x20 is set beforehand as a bit the sheet must carry through. Unticking 1154 takes out 0x01
    // alone and also disables 1013 and 1014.
    const uint32_t flags = object->GetValues().m_nFlags | 0x20;
    LimitMethodValues v = object->GetValues();
    v.m_nFlags = flags;
    object->SetValues(v);
    const int ok = RunLimitSheet(h, *object, [](CLimitObjectSheet& s) {
        EXPECT_EQ(Edit(s.m_pSetting, 1139)->GetValue(), "-2.0");
        EXPECT_EQ(Edit(s.m_pSetting, 1019)->GetValue(), "10.0");
        EXPECT_TRUE(Enabled(s.m_pSetting, 1013));
        ui::drive::Click(ui::FindControl(s.m_pSetting, 1154));
        EXPECT_FALSE(Enabled(s.m_pSetting, 1013));
        EXPECT_FALSE(Enabled(s.m_pSetting, 1014));
        Press(&s, ui::IDOK);
    });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(object->GetValues().m_nFlags, flags & ~0x01u);
}

TEST(LimitSheetWindow, RotationWrapsScalingRefusedApplyKeptOnCancel)
{
    Host h;
    util::ref_ptr<CLimitMethodObject> object(new CLimitMethodObject());
    const int ok = RunLimitSheet(h, *object, [&](CLimitObjectSheet& s) {
        ASSERT_TRUE(s.SetActivePage(2));
        Enter(s.m_pDiag, 1009, "0.05");
        Press(&s, ui::PropertySheet::kApplyId);
        EXPECT_GE(h.refusals, 1);
        EXPECT_EQ(object->GetVScaling(), 0.2);
        Enter(s.m_pDiag, 1009, "0.3");
        Enter(s.m_pDiag, 1017, "400");
        Press(&s, ui::PropertySheet::kApplyId);
        EXPECT_EQ(s.GetModifiedPages(), 0u);
        EXPECT_DOUBLE_EQ(object->GetVScaling(), 0.3);
        Press(&s, ui::IDCANCEL);
    });
    EXPECT_EQ(ok, 0);
    EXPECT_DOUBLE_EQ(object->GetVScaling(), 0.3);
    // 400 degrees wraps to 40, and 40 - 360 = -320 is the angle the object holds, about -5.585
    // radians.
    EXPECT_NEAR(object->GetRotationAngle(), -320.0 / 57.29577951308232, 1e-3);
}

TEST(LimitSheetWindow, ImperialDecelerationInG)
{
    Host h(1);
    util::ref_ptr<CLimitMethodObject> object(new CLimitMethodObject());
    RunLimitSheet(h, *object, [](CLimitObjectSheet& s) {
        // 7.0 m/s² is about 0.714 g, shown as 0.71. Converting that text back would give about
        // 6.96, so the exact 7.0 after OK means an unedited field keeps its stored value.
        EXPECT_EQ(Edit(s.m_pSetting, 1012)->GetValue(), "0.71");
        Press(&s, ui::IDOK);
    });
    EXPECT_DOUBLE_EQ(object->GetValues().m_dAMax, 7.0);
}

TEST(LimitSheetWindow, ADoubleClickOnTheFrameOpensTheSheet)
{
    Host h;
    auto* diagram = new CLimitMethodObject();
    diagram->SetOffsetPoint({55, 55});
    h.draw.AddEntityImpl(diagram, true);
    int opened = 0;
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        opened += dynamic_cast<CLimitObjectSheet*>(&d) != nullptr;
        return wxID_CANCEL;
    });
    // The frame's edge at x = 0 runs from the origin down to y = -14.
    POINT p;
    // With the origin at (55, 55) that edge lies at x = 55 from y = 55 down to 41, so the point
    // (55, 50) is on it and inside the 40 to 60 view.
    h.window->GetDrawContext().MapPoint(Tensa::Vector2f(55.0f, 50.0f), p);
    ui::drive::DoubleClick(h.window->GetSurface(), wxPoint(p.x, p.y));
    EXPECT_EQ(opened, 1);
}
