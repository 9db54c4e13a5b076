/*
 * Sends paths through CColvexApp::OpenFileByExt and checks which reader gets them, as decided by
 * the extension, the vehicle index, the drop point and the Shift key. The fixture installs openers
 * that write each call down as text, so a test compares the log first and then looks at the
 * globals the application changed: the vehicles, the background pictures, the ground drawing and
 * the refresh mode. Those globals outlive a test, so the fixture puts them back before each one.
 * The last test removes the recorder and lets the program's own opener read definition files from
 * disk.
 */
#include "program/app/AppDocuments.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/KeyState.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppFrameLink.h"
#include "program/app/ColvexApp.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/model/vehicle/Car3DModel.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Keeps what each reader was handed, in order.
class RecordingOpeners : public FileOpeners {
public:
    int ProjectFileOp(void* owner, int16_t op, const std::wstring& path, int32_t action, int32_t version) override
    {
        // The longest text has a window owner, a six-character op and an eleven-character action
        // and comes to 65 characters, so 96 hold it whole. The path can be of any length and is
        // therefore appended to the string, not printed here.
        char text[96];
        std::snprintf(text, sizeof text, "project %d owner %s action %d version 0x%08x", op, owner ? "window" : "view",
                      action, static_cast<unsigned>(version));
        log.push_back(text + std::string(" ") + fw::ToUtf8(path));
        return 1;
    }
    int ObjectFileIO(void* owner, int op, const std::wstring& path, int vehicle, const float* start) override
    {
        (void)owner;
        // The log tells only whether a point came, not its coordinates: "at point" for a pointer,
        // a plain space for null.
        log.push_back("object " + std::to_string(op) + " vehicle " + std::to_string(vehicle) +
                      (start ? " at point " : " ") + fw::ToUtf8(path));
        return 1;
    }
    bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle,
                   bool fit) override
    {
        log.push_back("drawing mode " + std::to_string(mode) + " kind " + std::to_string(kind) + " vehicle " +
                      std::to_string(vehicle) + (fit ? " fit " : " ") + fw::ToUtf8(path));
        // Kept without ownership, so that a test can tell by address whether the ground drawing, a
        // body or the side outline was to be filled.
        lastDrawing = drawing;
        // One line from (0, 0) to (2, 1), as a file would bring.
        if (drawing) drawing->AppendToLine(0, 0, 0, 2, 1, 0, 7, 0x80, 0, 0, 0, 0, 0, 0, nullptr, 0, 0);
        return drawing != nullptr;
    }
    void PlayVideoFile(const std::wstring& path) override { log.push_back("video " + fw::ToUtf8(path)); }
    C2DBitmap* AddBackgroundPicture(const std::wstring& path) override
    {
        log.push_back("picture " + fw::ToUtf8(path));
        auto picture = std::make_unique<RasterImage>();
        picture->m_strFileName = path;
        // The raw pointer is taken before the move, because the list owns the picture afterwards
        // and the unique_ptr is empty.
        RasterImage* added = picture.get();
        g_pRasterImages->Append(std::move(picture));
        return added;
    }
    bool LoadRolloverDefinition(CCar& car, const std::wstring& path) override
    {
        // The index comes from pointer arithmetic, so the car has to be an element of g_Cars.
        log.push_back("rollover vehicle " + std::to_string(&car - g_Cars) + " " + fw::ToUtf8(path));
        return true;
    }

    std::vector<std::string> log;
    Zeichna::CDxfDraw* lastDrawing = nullptr;
};

class OpenByExtension : public ::testing::Test {
protected:
    // The members, app among them, are already built when this body runs, so the application is
    // constructed before its profile and the openers are set.
    OpenByExtension()
    {
        fw::SetAppProfile(&profile);
        SetFileOpeners(&openers);
        for (CCar& car : g_Cars) {
            // Destroying and rebuilding in place gives each vehicle its constructed state at the
            // same address, so nothing a former test loaded into it is left.
            car.~CCar();
            new (&car) CCar();
        }
        // Three vehicles in the application's list.
        for (int i = 0; i < 3; ++i) app.m_CarList.AddCar(false);
        g_pRasterImages->RemoveAll();
        g_DxfDraw.RemoveAllEntities();
    }
    // This body runs before the members are destroyed, so the global pointers to the openers and
    // the profile are cleared while both still exist.
    ~OpenByExtension() override
    {
        g_pRasterImages->RemoveAll();
        g_nCars = 0;
        SetFileOpeners(nullptr);
        fw::SetAppProfile(nullptr);
    }

    // Returns only what this one call logged, since the log is emptied first. The document that
    // the call returned stays in opened until the next call.
    std::vector<std::string> Open(const std::wstring& path, int vehicle = -1, const float* point = nullptr)
    {
        openers.log.clear();
        opened = app.OpenFileByExt(path, vehicle, point);
        return openers.log;
    }

    fw::Profile profile;
    fw::ScopedRecordingMessages messages;
    fw::ScopedKeyState keys;
    RecordingOpeners openers;
    CColvexApp app;
    CColvexDoc* opened = nullptr;
};

// With three vehicles in the list, 3 is the index after the last one, and object files get it even
// when the drop was on vehicle 0 (car.XML). A vehicle matters for mbdef: on vehicle 1 it goes to
// the rollover reader, on none it is an object file. Extensions match in either case, and unknown
// or absent ones reach no reader and show no message.
TEST_F(OpenByExtension, EachExtensionGoesToItsReader)
{
    const float point[2] = {3.0f, 4.0f};
    struct Case {
        const wchar_t* path;
        int vehicle;
        std::vector<std::string> log;
    } cases[] = {
        {L"a.PCT", -1, {"project 100 owner view action 0 version 0x13131442 a.PCT"}},
        {L"clip.avi", -1, {"video clip.avi"}},
        {L"b.Mpg", 1, {"video b.Mpg"}},
        {L"car.dat", -1, {"object 100 vehicle 3 at point car.dat"}},
        {L"car.XML", 0, {"object 100 vehicle 3 at point car.XML"}},
        {L"body.mbdef", -1, {"object 100 vehicle 3 at point body.mbdef"}},
        {L"body.mbdef", 1, {"rollover vehicle 1 body.mbdef"}},
        {L"mesh.in", -1, {"object 100 vehicle 3 at point mesh.in"}},
        {L"a.txt", -1, {}},
        {L"noextension", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.path));
        EXPECT_EQ(Open(c.path, c.vehicle, point), c.log);
        EXPECT_TRUE(messages.service.shown.empty());
    }
}

TEST_F(OpenByExtension, ShiftLoadsMultibodyDefinitionsWithoutThePoint)
{
    const float point[2] = {3.0f, 4.0f};
    keys.keys.Press(fw::VK_SHIFT);
    // The point is passed in as before, but the log lacks "at point": with Shift held the reader
    // is given null.
    EXPECT_EQ(Open(L"body.MBDEF", -1, point), std::vector<std::string>{"object 100 vehicle 3 body.MBDEF"});
}

TEST_F(OpenByExtension, PicturesOnTheGroundAskBeforeReplacingTheOthers)
{
    const float point[2] = {3.0f, 4.0f};
    // Starting from a known bit shows that opening adds to the mode and does not replace it: 0x1
    // becomes 0x21, so 0x20 was added.
    g_pRefreshParams->SetRefreshMode(0x1);
    EXPECT_EQ(Open(L"first.png", -1, point), std::vector<std::string>{"picture first.png"});
    EXPECT_TRUE(messages.service.shown.empty()) << "no question while there is no picture";
    ASSERT_EQ(g_pRasterImages->GetCount(), 1);
    EXPECT_EQ(g_pRasterImages->GetAt(0)->m_X, 3.0);
    EXPECT_EQ(g_pRasterImages->GetAt(0)->m_Y, 4.0);
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x21u);

    // No keeps the earlier picture, so the list grows from one to two. Yes, further down, empties
    // the list before the third is added, which leaves one.
    messages.service.answers = {fw::IDNO};
    Open(L"second.jpeg");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, app.AppMyLoadString(293, 0));
    EXPECT_EQ(messages.service.shown[0].type & fw::MB_TYPEMASK, fw::MB_YESNO);
    EXPECT_EQ(g_pRasterImages->GetCount(), 2);

    messages.service.answers = {fw::IDYES};
    Open(L"third.GIF");
    ASSERT_EQ(g_pRasterImages->GetCount(), 1);
    EXPECT_EQ(g_pRasterImages->GetAt(0)->m_strFileName, L"third.GIF");
}

TEST_F(OpenByExtension, PicturesDroppedOnAVehicleBecomeItsPictures)
{
    // The names are of no files: without the image-file messages the 3D
    // device does not ask for them.
    struct Restore {
        // The destructor puts the global level back even when a failed ASSERT leaves the test
        // early.
        int32_t level = g_nMessageLevel;
        ~Restore() { g_nMessageLevel = level; }
    } restore;
    g_nMessageLevel &= ~0x4;
    // Shift chooses between the two pictures of a vehicle: held, the file becomes the side view;
    // released, the same drop sets the vehicle's bitmap. Neither goes through the openers, hence
    // the empty log.
    keys.keys.Press(fw::VK_SHIFT);
    EXPECT_TRUE(Open(L"side.JPEG", 2).empty());
    ASSERT_TRUE(g_Cars[2].m_DxfTime.GetSideViewBmp());
    EXPECT_EQ(g_Cars[2].m_DxfTime.GetSideViewBmp()->GetFileName(), L"side.JPEG");
    // Passes both when there is no bitmap and when there is one without a file name.
    EXPECT_FALSE(g_Cars[2].m_DxfTime.GetCarBitmap() && !g_Cars[2].m_DxfTime.GetCarBitmap()->m_strFileName.empty());

    keys.keys.Release(fw::VK_SHIFT);
    Open(L"top.bmp", 2);
    ASSERT_TRUE(g_Cars[2].m_DxfTime.GetCarBitmap());
    EXPECT_EQ(g_Cars[2].m_DxfTime.GetCarBitmap()->m_strFileName, L"top.bmp");
    EXPECT_EQ(g_pRasterImages->GetCount(), 0);
    EXPECT_TRUE(messages.service.shown.empty());

    // A vehicle that is not in use counts as none.
    Open(L"ground.png", 5);
    // The fixture has vehicles 0 to 2, so index 5 sends the picture to the background list, which
    // was still empty a few lines above.
    EXPECT_EQ(g_pRasterImages->GetCount(), 1);
}

TEST_F(OpenByExtension, ModelsDroppedOnAVehicleBecomeIts3DModel)
{
    test_support::TempFolder dir;
    // Four bytes are enough here, as the test looks only at the file name the model keeps and not
    // at any geometry.
    dir.Write("truck.X", "xof ");
    Open(dir.Wide("truck.X"), 1);
    ASSERT_TRUE(g_Cars[1].m_DxfTime.Get3DModel());
    EXPECT_EQ(g_Cars[1].m_DxfTime.Get3DModel()->GetFileName(), dir.Wide("truck.X"));
    // The empty ground drawing shows that the model went to the vehicle alone.
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 0u);
}

TEST_F(OpenByExtension, ProjectFilesOpenTheDocumentAndThenTheProject)
{
    EXPECT_EQ(Open(L"dir/a.pro"),
              std::vector<std::string>{"project 100 owner view action 0 version 0x13131442 dir/a.pro"});
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened, app.GetDocument());
    EXPECT_EQ(opened->GetPathName(), L"dir/a.pro") << "the document takes the path and reads nothing";

    // Other files answer the active document, which needs a main frame.
    EXPECT_TRUE(Open(L"a.txt").empty());
    // Without a main frame there is no active document to answer, so the result is null even
    // though a document was opened just before.
    EXPECT_EQ(opened, nullptr);
    struct : AppFrameLink {
        bool HasMainFrame() override { return true; }
    } frame;
    // The link is to a local object, so it has to be taken out again before the test returns.
    SetFrameLink(&frame);
    Open(L"a.PCT");
    EXPECT_EQ(opened, app.GetDocument());
    EXPECT_EQ(app.GetDocument()->GetPathName(), L"dir/a.pro") << "a template opens no document";
    SetFrameLink(nullptr);
}

TEST_F(OpenByExtension, DrawingsOnTheGroundBecomeOneGroupAtThePoint)
{
    g_DxfDraw.AppendToLine(5, 5, 0, 6, 6, 0, 7, 0x80, 0, 0, 0, 0, 0, 0, nullptr, 0, 0);
    // Cleared first, so that the later check proves that opening the file pointed the handler at
    // the ground drawing.
    g_DrawHandler.SetDxfPointer(nullptr);
    g_pRefreshParams->SetRefreshMode(0x1);
    const float point[2] = {10.0f, 20.0f};
    EXPECT_EQ(Open(L"plan.idf", -1, point), std::vector<std::string>{"drawing mode 3 kind 0 vehicle -1 plan.idf"});
    EXPECT_EQ(openers.lastDrawing, &g_DxfDraw);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    // From 0x1 to 0x59: the bits 0x58 are added and the first one is kept.
    EXPECT_EQ(g_pRefreshParams->m_RefreshMode, 0x59u);
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 2u);
    auto* old = dynamic_cast<Zeichna::CDxfLine*>(g_DxfDraw.GetEntity(0));
    auto* added = dynamic_cast<Zeichna::CDxfLine*>(g_DxfDraw.GetEntity(1));
    ASSERT_TRUE(old && added);
    // The older line was in the drawing before the file was read and has to stay out of the new
    // group, or it would be moved along with it.
    EXPECT_EQ(old->GetGroupNr(), 0) << "only what the file brought is grouped";
    EXPECT_NE(added->GetGroupNr(), 0);
    // The line's box (0, 0)-(2, 1) has its centre (1, 0.5) moved onto the point.
    Zeichna::fRect box;
    // Selecting the group limits the enclosing box to the new line. It was moved by (9, 19.5), so
    // it now runs from (9, 19.5) to (11, 20.5) with its centre at (10, 20).
    g_DxfDraw.SelectGroup(added->GetGroupNr(), 0);
    g_DxfDraw.GetSelEnclosingRect(&box);
    EXPECT_FLOAT_EQ((box.left + box.right) / 2, 10.0f);
    EXPECT_FLOAT_EQ((box.top + box.bottom) / 2, 20.0f);
    g_DxfDraw.SelectNone();
}

TEST_F(OpenByExtension, ModelsOnTheGroundBecomeASelectedThenPlacedMesh)
{
    const float point[2] = {1.0f, 2.0f};
    // The log is empty because mesh models do not go through the openers. The entity is there
    // although the file is not, and it is no longer selected once it has been placed.
    EXPECT_TRUE(Open(L"missing.w61", -1, point).empty());
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u) << "the mesh object stands in for a model that did not load";
    EXPECT_FALSE(g_DxfDraw.HasSelection());
}

TEST_F(OpenByExtension, DrawingsOnAVehicleReplaceOrAddItsBodies)
{
    CCar& car = g_Cars[1];
    // Set before the file is opened, because the recorder's line comes in with another colour and
    // must have this one afterwards.
    car.m_Colors[0] = 0x123456;
    EXPECT_EQ(Open(L"dir/body.dxf", 1), std::vector<std::string>{"drawing mode 0 kind 1 vehicle 1 fit dir/body.dxf"});
    EXPECT_TRUE(messages.service.shown.empty()) << "no question without a drawing";
    ASSERT_EQ(car.m_DxfTime.DrawingCount(), 1);
    EXPECT_EQ(openers.lastDrawing, car.m_DxfTime.GetDrawing(0));
    // The drawing is named after the file without its folder and extension: dir/body.dxf gives
    // body.
    EXPECT_EQ(car.m_DxfTime.GetDrawingName(0), L"body");
    // The body takes the vehicle's colour.
    ASSERT_EQ(car.m_DxfTime.GetDrawing(0)->GetNumEntities(), 1u);
    EXPECT_EQ(car.m_DxfTime.GetDrawing(0)->GetEntities()[0]->GetColor(), 0x123456u);

    // Unless the profile says otherwise the body is read with fit, as the first log shows. A 0
    // here takes the word out of the following logs.
    profile.WriteInt(L"PARAMETERS", L"DXFADAPT", 0);
    // The vehicle now has a drawing, so the question comes: No adds a second body behind the
    // first.
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(Open(L"crushed.DXF", 1), std::vector<std::string>{"drawing mode 0 kind 1 vehicle 1 crushed.DXF"});
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, app.AppMyLoadString(372, 0));
    ASSERT_EQ(car.m_DxfTime.DrawingCount(), 2);
    EXPECT_EQ(car.m_DxfTime.GetDrawingName(1), L"crushed");

    // Yes puts the new file in place of drawing 0, and the count stays at two.
    messages.service.answers = {fw::IDYES};
    Open(L"new.dxf", 1);
    ASSERT_EQ(car.m_DxfTime.DrawingCount(), 2);
    EXPECT_EQ(car.m_DxfTime.GetDrawingName(0), L"new");

    // With Shift the file is the side outline, turned to the side the profile names.
    profile.WriteInt(L"SIDEVIEW", L"ROTATEDXF", 1);
    keys.keys.Press(fw::VK_SHIFT);
    // The outline is asked for as kind 2 where bodies are kind 1, and it is held apart from them,
    // so the vehicle still has two drawings.
    EXPECT_EQ(Open(L"side.dxf", 1), std::vector<std::string>{"drawing mode 0 kind 2 vehicle 1 side.dxf"});
    EXPECT_EQ(openers.lastDrawing, car.m_DxfTime.GetOutlineDrawing());
    EXPECT_EQ(car.m_DxfTime.DrawingCount(), 2);
}

} // namespace

// The program's own opener: the bodies of the file become vehicle 1's
// contact set; a file the reader refuses leaves the set and clears the flag.
TEST_F(OpenByExtension, DefinitionsDroppedOnAVehicleBecomeItsContactEllipsoids)
{
    test_support::TempFolder folder;
    CMBSystem system;
    system.AddBody()->SetShape(0.4, 0.3, 0.2, 4);
    system.AddBody()->SetShape(0.5, 0.5, 0.5, 2);
    // The program's own writer makes the file, so the test needs no copy of the format.
    ASSERT_EQ(system.WriteDefinitionFile(folder.Wide("set.mbdef")), 1);
    folder.Write("bad.mbdef", "not a definition\n");
    // With the recorder taken out, the calls below reach the program's own opener.
    SetFileOpeners(nullptr);
    CRolloverDetector& r = g_Cars[1].m_Rollover;

    app.OpenFileByExt(folder.Wide("set.mbdef"), 1, nullptr);
    EXPECT_EQ(r.m_bLoaded, 1);
    ASSERT_EQ(r.GetCount(), 2u);
    EXPECT_EQ(r.GetAt(0).m_dA, 0.4);
    EXPECT_EQ(g_Cars[0].m_Rollover.GetCount(), 0u);

    app.OpenFileByExt(folder.Wide("bad.mbdef"), 1, nullptr);
    EXPECT_EQ(r.m_bLoaded, 0);
    // The two bodies are those of the first file, which is why the flag and not the count tells
    // that the last load failed.
    EXPECT_EQ(r.GetCount(), 2u);
}
