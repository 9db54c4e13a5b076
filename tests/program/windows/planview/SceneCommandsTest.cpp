/*
 * Runs the plan view's dialog commands by number and checks what they leave in the global polygon
 * lists, scene drawing, pictures, settings and refresh bits. The SceneCommands fixture replaces
 * the services behind the dialogs with scripted ones: a test queues its answers, calls Run() or
 * Update(), then reads both the recorded questions and the changed globals. Commands that open a
 * program dialog go through TheSceneCommandHooks(), which starts empty and is filled by the test.
 * Since nearly all state is global, the constructor saves or clears it and the destructor puts it
 * back.
 */
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/app/AppDocuments.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramSettings.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/planview/LinesToSlopePolygons.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/SurveyObjects.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "program/project/FileIO.h"
#include "program/project/UndoRedo.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "tests/program/windows/planview/ColvexViewSupport.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/survey/Mesh4Object.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

class ScriptedTaskDialog : public TaskDialogService {
public:
    // Answers are used up from the front, one per question. With none left the reply is IDNO, so
    // an unexpected question declines instead of stopping the test, and it still shows up in the
    // recorded questions.
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        questions.push_back(request.question);
        verified = false;
        if (answers.empty()) return fw::IDNO;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<int> answers;
    std::vector<std::wstring> questions;
};

class ScriptedFileDialog : public FileDialogService {
public:
    // An empty answer plays the cancelled dialog: the function returns false and leaves the chosen
    // path untouched. The setup is recorded in both cases, so a test can also check how the dialog
    // was prepared.
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        setups.push_back(setup);
        if (answer.empty()) return false;
        chosen = answer;
        return true;
    }
    std::wstring answer;
    std::vector<FileDialogSetup> setups;
};

class RecordingDrawingReader : public FileOpeners {
public:
    // Stores the arguments and reports success without opening anything, which is why the tests
    // can pass the path of a drawing that does not exist.
    bool DxfFileIO(int mode, Zeichna::CDxfDraw* drawing, const std::wstring& path, int kind, int vehicle, bool) override
    {
        reads.push_back({mode, drawing, path, kind, vehicle});
        return true;
    }
    struct Read {
        int mode;
        Zeichna::CDxfDraw* drawing;
        std::wstring path;
        int kind, vehicle;
    };
    std::vector<Read> reads;
};

util::ref_ptr<Zeichna::CDxfLine> Line(float x, uint32_t color, uint32_t fill, uint16_t fillStyle)
{
    // The first point carries x unchanged, so a polygon made from the line can be traced back to
    // it by its first vertex. The third point is raised by 0.5, which gives the outline a slope.
    const Tensa::Vector3f points[3] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0.5f}};
    util::ref_ptr<Zeichna::CDxfLine> line(new Zeichna::CDxfLine(points, 3, true));
    line->SetColor(color);
    line->SetFillColor(fill);
    line->SetFillStyle(fillStyle);
    return line;
}

class SceneCommands : public CarTest, public ColvexViewFixture {
protected:
    // The old pointers and hooks are taken in the initialiser list because the body overwrites the
    // same globals.
    SceneCommands()
        : m_savedHooks(TheSceneCommandHooks()), m_savedRefresh(g_pRefreshParams),
          m_savedDxf(g_DrawHandler.GetDxfPointer())
    {
        m_undoOn = g_bUndoOn;
        g_bUndoOn = 0;
        g_bModified = 0;
        g_bRasterImagesChanged = 0;
        // Empty hooks keep a command from opening a dialog until the test supplies a function for
        // it.
        TheSceneCommandHooks() = SceneCommandHooks();
        g_pRefreshParams = &refresh;
        refresh.m_RefreshMode = 0;
        GetProgramSettings()->m_RememberedAnswers = 0;
        SetTaskDialogService(&task);
        SetFileDialogService(&dialog);
        g_SightLines.RemoveAll();
        g_pLoadSecuring.reset();
        // The view is created last, when the services and globals it may look at are already those
        // of the test.
        Create();
    }
    ~SceneCommands() override
    {
        // The view goes before the services are withdrawn. The services must be withdrawn here
        // because the global pointers refer to members of this fixture and would dangle after it.
        view.reset();
        g_DrawHandler.SetDxfPointer(m_savedDxf);
        SetFileDialogService(nullptr);
        SetTaskDialogService(nullptr);
        SetFileOpeners(nullptr);
        GetProgramSettings()->m_RememberedAnswers = 0;
        g_pRefreshParams = m_savedRefresh;
        TheSceneCommandHooks() = m_savedHooks;
        g_bUndoOn = m_undoOn;
        g_bRasterImagesChanged = 0;
        g_SightLines.RemoveAll();
        g_pLoadSecuring.reset();
        g_DxfDraw.ClearAll();
    }

    ViewCmdUI Update(int32_t id)
    {
        ViewCmdUI ui;
        // The return value tells whether the view handles the command at all; whether the command
        // is available is a separate matter and stands in ui.enabled.
        EXPECT_TRUE(view->OnUpdateCommand(id, ui)) << id;
        return ui;
    }
    void Run(int32_t id) { EXPECT_TRUE(view->OnCommand(id)) << id; }

    // Builds the picture from bytes in memory, so no file is needed. The default width of 4
    // differs from the 6 of the picture loaded from disk, which lets a test tell them apart.
    RasterImage* AddPicture(int32_t w = 4, int32_t h = 2)
    {
        const std::string bytes = test_support::Bmp24(w, h);
        return pictures.AddFromDib(
            Zeichna::ReadBmpImage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    }

    CRefreshParams refresh;
    RasterImageList pictures;
    ScriptedTaskDialog task;
    ScriptedFileDialog dialog;
    fw::ScopedRecordingMessages messages;
    test_support::TempFolder folder;

private:
    SceneCommandHooks m_savedHooks;
    CRefreshParams* m_savedRefresh;
    Zeichna::CDxfDraw* m_savedDxf;
    int32_t m_undoOn = 1;
};

TEST_F(SceneCommands, SelectedLinesBecomeSlopePolygonsOfConsecutiveGroups)
{
    struct Case {
        const char* name;
        std::vector<int> answers; // to questions 203 and 332
        // One polygon exists beforehand and three lines are selected: keeping it gives 1 + 3 = 4,
        // removing it gives 3, and declining leaves 1.
        size_t polygons;          // afterwards, the one of group 3 included
        // New groups start at 32000 plus the next free number. With group 3 kept that is 32000 + 4
        // = 32004; with an emptied list it is 32000 + 1 = 32001. Zero marks the case that converts
        // nothing.
        uint16_t firstGroup;
    } cases[] = {
        {"Yes, keep the old polygons", {fw::IDYES, fw::IDNO}, 4, 32004},
        {"Yes, remove the old polygons first", {fw::IDYES, fw::IDYES}, 3, 32001},
        {"No converts nothing", {fw::IDNO}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_SlopePolygons.RemoveAll();
        const Tensa::Vector3d old[3] = {{-5, 0, 0}, {-4, 0, 0}, {-4, 1, 0}};
        g_SlopePolygons.AddPolygonFromPoints(0.5, old, 3, 3);
        g_DxfDraw.ClearAll();
        const uint32_t colors[3] = {1, 3, 5};
        for (int i = 0; i < 3; ++i)
            g_DxfDraw.AddEntityImpl(Line(float(i) * 2, colors[i], 10u + i, uint16_t(i)).get(), true);
        // This line is not selected, so it has to survive the conversion with the drawing's count
        // going from 4 to 1.
        g_DxfDraw.AddEntityImpl(Line(9, 7, 7, 0).get(), false);
        // Differs from the 0.5 of the old polygon, so the check further down shows that new
        // polygons take the current default friction.
        g_dDefMue = 0.65;
        refresh.m_RefreshMode = 0;
        task.answers = c.answers;
        task.questions.clear();

        Run(7334);

        ASSERT_EQ(size_t(g_SlopePolygons.GetPolygonCount(false)), c.polygons);
        // The question about the old polygons follows only after a Yes to the first one, so the
        // declined case must have asked exactly once.
        EXPECT_EQ(task.questions.size(), c.answers.size());
        if (c.firstGroup == 0) {
            EXPECT_EQ(g_DxfDraw.GetNumEntities(), 4u);
            EXPECT_EQ(refresh.m_RefreshMode, 0u);
            continue;
        }
        EXPECT_EQ(task.questions[0], LoadAppString(203));
        EXPECT_EQ(task.questions[1], LoadAppString(332));
        for (int i = 0; i < 3; ++i) {
            // New polygons are appended, so the last three are the converted ones. With four in
            // the list the indices are 1 to 3 and the old polygon at 0 is skipped.
            const SlopePolygon* p = g_SlopePolygons.GetPolygon(int(c.polygons) - 3 + i, false);
            EXPECT_EQ(p->GetGroupNr(), c.firstGroup + i);
            EXPECT_EQ(p->GetColor(), colors[i]);
            EXPECT_EQ(p->GetFillColor(), 10u + i);
            EXPECT_EQ(p->GetFillStyle(), i);
            EXPECT_EQ(p->m_dMue, 0.65);
            std::vector<Tensa::Vector3d> v;
            p->GetVertices3D(v);
            ASSERT_GE(v.size(), 3u);
            EXPECT_EQ(v[0].x, i * 2.0);
        }
        // Only the unselected line stays in the scene drawing.
        EXPECT_EQ(g_DxfDraw.GetNumEntities(), 1u);
        EXPECT_EQ(refresh.m_RefreshMode, 0x800000u);
    }
    // The fixture does not restore this global, so the test sets it itself.
    g_dDefMue = 0.8;
}

TEST_F(SceneCommands, GroupNumbersStopAt65535InsteadOfWrapping)
{
    struct Case {
        uint32_t nextFree;
        size_t k;
        uint16_t group;
    } cases[] = {
        {4, 0, 32004},     {4, 2, 32006},      {1, 33533, 65534}, {1, 33534, 65535},
        {1, 33535, 65535}, {1, 100000, 65535}, {33535, 0, 65535}, {33535, 1, 65535},
    };
    // The sum is 32000 + nextFree + k, held at 65535: 1 and 33533 give 65534, 1 and 33534 give
    // 65535, and 1 and 33535 would give 65536, which wraps to 0 in 16 bits without the limit.
    for (const Case& c : cases) EXPECT_EQ(ConvertedLineGroup(c.nextFree, c.k), c.group) << c.nextFree << " + " << c.k;

    // A list that holds group 65534 already: both new polygons take the last number.
    const Tensa::Vector3d old[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    g_SlopePolygons.AddPolygonFromPoints(0.8, old, 3, 65534);
    Zeichna::CDxfDraw drawing;
    drawing.AddEntityImpl(Line(0, 1, 1, 0).get(), true);
    drawing.AddEntityImpl(Line(2, 1, 1, 0).get(), true);
    EXPECT_EQ(AddSlopePolygonsFromSelectedLines(drawing, g_SlopePolygons), 2u);
    // At the limit group numbers are no longer unique: two separate polygons share 65535, and both
    // are still added.
    EXPECT_EQ(g_SlopePolygons.GetPolygon(1, false)->GetGroupNr(), 65535);
    EXPECT_EQ(g_SlopePolygons.GetPolygon(2, false)->GetGroupNr(), 65535);
}

TEST_F(SceneCommands, TriangulationTurnsTheSelectedPointsIntoPolygons)
{
    // Four selected points of a square: the triangulation adds the triangles,
    // which the step turns into polygons; the points leave the drawing.
    g_DrawHandler.SetDxfPointer(&g_DxfDraw);
    for (const Tensa::Vector3f p :
         {Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(4, 0, 0), Tensa::Vector3f(4, 4, 1), Tensa::Vector3f(0, 4, 1)})
        g_DxfDraw.AddEntityImpl(new Zeichna::CDxfPoint(p, 0.0f, Zeichna::CDxfPoint::PointStyle(0)), true);
    // The conversion after the triangulation asks the same two questions as the line command:
    // convert, and remove the old polygons.
    task.answers = {fw::IDYES, fw::IDNO};
    Run(7208);
    const int made = g_SlopePolygons.GetPolygonCount(false);
    // A square splits into two triangles, hence at least two polygons.
    EXPECT_GE(made, 2);
    for (int i = 0; i < made; ++i) {
        std::vector<Tensa::Vector3d> v;
        g_SlopePolygons.GetPolygon(i, false)->GetVertices3D(v);
        EXPECT_GE(v.size(), 3u);
    }
    // The drawing may keep other entities, but no selected one, so a second run would find nothing
    // to convert.
    for (size_t i = 0; i < g_DxfDraw.GetNumEntities(); ++i) EXPECT_FALSE(g_DxfDraw.GetEntity(i)->IsSelected());
}

TEST_F(SceneCommands, PictureLoadKeepsOrReplacesTheOldOnes)
{
    folder.Write("new.bmp", test_support::Bmp24(6, 3));
    const std::wstring path = folder.Wide("new.bmp");
    struct Case {
        const char* name;
        int answer;
        int64_t count;
    } cases[] = {{"No keeps them", fw::IDNO, 3}, {"Yes removes them", fw::IDYES, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pictures.RemoveAll();
        AddPicture();
        AddPicture();
        // This question goes through the message service and not the task dialog, so its answer is
        // queued there. It has to be set again for each case.
        messages.service.answers = {c.answer};
        messages.service.shown.clear();
        dialog.answer = path;
        Run(388);
        // Two old pictures plus the new one make 3 after No; Yes removes both first and leaves 1.
        ASSERT_EQ(pictures.GetCount(), c.count);
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, LoadAppString(293));
        // The new picture is drawn last, on top of the others.
        EXPECT_EQ(pictures.GetTail()->GetTexture()->GetDibWidth(), 6);
        EXPECT_NE(refresh.m_RefreshMode & 0x20u, 0u);
        EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"BMPPATH", L""), DxfGetDrivePath(path));
    }

    // Cancelled: no undo step, nothing switched on or added.
    g_bModified = 0;
    refresh.m_RefreshMode = 0;
    dialog.answer.clear();
    Run(388);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(refresh.m_RefreshMode, 0u);
    // The single picture is the one left by the Yes case above, which a cancelled dialog must not
    // touch.
    EXPECT_EQ(pictures.GetCount(), 1);
}

TEST_F(SceneCommands, DrawingLoadSwitchesTheDrawingOnAndRemembersTheFolderWhenAsked)
{
    RecordingDrawingReader reader;
    SetFileOpeners(&reader);
    const std::wstring path = folder.Wide("site.dxf");
    // The run without the automatic update comes last, so the stored folder is still "old" when
    // the recorded dialog setup is checked after the loop.
    for (const int autoUpdate : {1, 0}) {
        SCOPED_TRACE(autoUpdate);
        profile->WriteInt(L"DIRECTORIES", L"AUTOUPDATE_DXFPATH", autoUpdate);
        profile->WriteString(L"DIRECTORIES", L"DXFDRAWPATH", L"old");
        // One bit is set beforehand to show that loading adds bits and does not overwrite the
        // mode: 0x1 with 0x50 added is 0x51.
        refresh.m_RefreshMode = 0x1;
        g_bModified = 0;
        dialog.answer = path;
        Run(328);
        EXPECT_EQ(g_bModified, 1);
        EXPECT_EQ(refresh.m_RefreshMode, 0x51u);
        EXPECT_EQ(profile->GetString(L"DIRECTORIES", L"DXFDRAWPATH", L""),
                  autoUpdate ? DxfGetDrivePath(path) : std::wstring(L"old"));
        ASSERT_FALSE(reader.reads.empty());
        EXPECT_EQ(reader.reads.back().drawing, &g_DxfDraw);
        EXPECT_EQ(reader.reads.back().mode, kDxfRead);
        EXPECT_EQ(reader.reads.back().vehicle, -1);
    }
    EXPECT_EQ(dialog.setups.back().initialFolder, L"old");
    EXPECT_EQ(dialog.setups.back().flags, 0x800006u);

    dialog.answer.clear();
    g_bModified = 0;
    refresh.m_RefreshMode = 0;
    Run(328);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(refresh.m_RefreshMode, 0u);
    // Two reads come from the loop; the cancelled dialog must not have reached the reader.
    EXPECT_EQ(reader.reads.size(), 2u);
}

TEST_F(SceneCommands, SightLinesAndLoadSecuringChangeOnlyOnOk)
{
    g_SightLines.RemoveAll();
    g_SightLines.Insert(CSightLine{0, 1, {1, 2, 3}, {4, 5, 6}});
    // Both hooks capture this by reference, so setting it later turns the same dialogs from Cancel
    // to OK.
    bool ok = false;
    TheSceneCommandHooks().sightLines = [&](CSightLineVector& lines) {
        // The hook changes its argument even when it returns false. The stored lines stay as they
        // were after Cancel, so the command must hand over a copy and take it back on OK.
        lines.RemoveAll();
        lines.Insert(CSightLine{1, 0, {0, 0, 1}, {0, 0, 2}});
        return ok;
    };
    TheSceneCommandHooks().loadSecuring = [&](CLoadSecuring& record) {
        EXPECT_EQ(record.m_nLashings, 4); // a fresh record has its defaults
        record.m_dLoadMass = 1234.0;
        return ok;
    };

    Run(7120);
    ASSERT_EQ(g_SightLines.size(), 1u);
    EXPECT_EQ(g_SightLines[0].car2, 1);
    Run(7124);
    // Even a cancelled dialog leaves a record behind, but one with its default values: the 1234
    // written by the hook is discarded and 5000 remains.
    ASSERT_NE(g_pLoadSecuring, nullptr);
    EXPECT_EQ(g_pLoadSecuring->m_dLoadMass, 5000.0);
    EXPECT_EQ(g_pLoadSecuring->m_nStandard, 1);

    ok = true;
    Run(7120);
    ASSERT_EQ(g_SightLines.size(), 1u);
    EXPECT_EQ(g_SightLines[0].car1, 1);
    // The second run starts from the stored record and not from a fresh one; this keeps the
    // lashing count that the hook expects.
    g_pLoadSecuring->m_nLashings = 4;
    Run(7124);
    EXPECT_EQ(g_pLoadSecuring->m_dLoadMass, 1234.0);

    // Without the dialogs nothing changes either.
    TheSceneCommandHooks() = SceneCommandHooks();
    Run(7120);
    Run(7124);
    EXPECT_EQ(g_SightLines.size(), 1u);
    EXPECT_EQ(g_pLoadSecuring->m_dLoadMass, 1234.0);
}

TEST_F(SceneCommands, ColourDialogsWorkOnTheFirstSelectedPicture)
{
    RasterImage* first = AddPicture();
    RasterImage* second = AddPicture();
    std::vector<Zeichna::CTextureEntry*> hls, conBri;
    // 2 plays Cancel and 1 plays OK, the usual Windows dialog results.
    int answer = 2;
    bool conBriOpen = false;
    SceneCommandHooks& hooks = TheSceneCommandHooks();
    hooks.hlsColor = [&](Zeichna::CTextureEntry* t) {
        hls.push_back(t);
        return answer;
    };
    hooks.conBriColorOpen = [&] { return conBriOpen; };
    hooks.conBriColor = [&](Zeichna::CTextureEntry* t) {
        conBri.push_back(t);
        conBriOpen = true;
    };

    // Two pictures, none selected: nothing happens and the commands are off.
    EXPECT_FALSE(Update(390).enabled);
    EXPECT_FALSE(Update(391).enabled);
    EXPECT_FALSE(Update(7001).enabled);
    Run(390);
    Run(391);
    EXPECT_TRUE(hls.empty());
    EXPECT_TRUE(conBri.empty());
    EXPECT_EQ(g_bModified, 0);

    second->Select(0);
    EXPECT_TRUE(Update(390).enabled);
    EXPECT_TRUE(Update(391).enabled);
    EXPECT_TRUE(Update(7001).enabled);
    Run(390); // cancelled
    // The document counts as modified as soon as the command has a picture to work on, even after
    // Cancel; the flag for changed pictures waits for OK.
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(g_bRasterImagesChanged, 0);
    answer = 1;
    Run(390);
    EXPECT_EQ(g_bRasterImagesChanged, 1);
    EXPECT_EQ(hls, (std::vector<Zeichna::CTextureEntry*>{second->GetTexture(), second->GetTexture()}));

    // The modeless dialog is never opened twice.
    Run(391);
    // With both pictures selected the first one would now be the target, so a second opening would
    // show up as another entry in conBri.
    first->Select(0);
    Run(391);
    EXPECT_EQ(conBri, std::vector<Zeichna::CTextureEntry*>{second->GetTexture()});
}

TEST_F(SceneCommands, UpdateRulesOfTheDialogCommands)
{
    MakeCar(g_Cars[0]);
    g_nCars = 1;
    // Sight lines run between two vehicles, so one vehicle leaves the command off and a second one
    // switches it on.
    EXPECT_FALSE(Update(7120).enabled);
    MakeCar(g_Cars[1]);
    g_nCars = 2;
    EXPECT_TRUE(Update(7120).enabled);
    EXPECT_TRUE(Update(7124).enabled);
    EXPECT_TRUE(Update(32826).enabled);

    // The vehicle database needs its folder.
    const std::wstring saved = g_strVehicleDBDir;
    g_strVehicleDBDir = folder.Wide();
    EXPECT_TRUE(Update(375).enabled);
    // As the settings keep it: in capitals.
    std::wstring upper = folder.Wide();
    // Capitals are made for ASCII characters only; others in the temporary path stay as they are.
    for (wchar_t& c : upper) c = c < 128 ? wchar_t(std::towupper(c)) : c;
    g_strVehicleDBDir = upper;
    EXPECT_TRUE(Update(375).enabled);
    g_strVehicleDBDir = folder.Wide("missing");
    EXPECT_FALSE(Update(375).enabled);
    // The path exists but names a plain file, so a mere existence check would wrongly enable the
    // command.
    folder.Write("file", "x");
    g_strVehicleDBDir = folder.Wide("file");
    EXPECT_FALSE(Update(375).enabled);
    g_strVehicleDBDir = saved;
}

TEST_F(SceneCommands, VehicleDatabaseAndSunPositionOpenTheirDialogs)
{
    struct Editor : SeqDialogWindows {
        void CloseOrphanedDialogs() override {}
        void CloseAll() override {}
        void UpdateCarColumn(int) override {}
        void AddStartSeqToAll() override { ++startPhases; }
        int startPhases = 0;
    } editor;
    int database = 0, sun = 0;
    TheSceneCommandHooks().vehicleDatabase = [&] { ++database; };
    TheSceneCommandHooks().sunPosition = [&] { ++sun; };
    // The helper is global while editor is local, so this copy has to go back before the test
    // returns.
    const SeqHelper saved = g_SeqHelper;
    g_SeqHelper.windows = &editor;
    Run(375); // no sequence editor open
    EXPECT_EQ(database, 1);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_EQ(editor.startPhases, 0);
    // Setting windows alone does not count as an open editor; this pointer does, and only then is
    // the start phase added.
    g_SeqHelper.pSequenzDlg = &editor;
    Run(375);
    EXPECT_EQ(editor.startPhases, 1);
    g_SeqHelper = saved;
    Run(7067);
    EXPECT_EQ(sun, 1);
}

TEST_F(SceneCommands, SurveyMeshIsHandedToTheSceneDrawing)
{
    // A drawing action is left active on purpose: the command has to end it, which shows as 0
    // afterwards.
    g_DrawHandler.SetCurrDrawAction(3);
    Run(7210);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);
    ASSERT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    EXPECT_NE(dynamic_cast<Zeichna::CMesh4Object*>(g_DxfDraw.GetEntity(0)), nullptr);
    EXPECT_NE(refresh.m_RefreshMode & 0x10u, 0u);
    g_DxfDraw.RemoveAllEntities();

    // Replaces the maker with one that returns a plain point. The command has to cope with an
    // object that is not a mesh and still hand it to the scene drawing.
    SetSurveyObjectMaker("CMesh4Object", [] {
        return new Zeichna::CDxfPoint(Tensa::Vector3f(1, 2, 0), 0.0f, Zeichna::CDxfPoint::PointStyle(0));
    });
    g_DrawHandler.SetCurrDrawAction(3);
    Run(7210);
    EXPECT_EQ(g_DrawHandler.GetCurrDrawAction(), 0);
    EXPECT_EQ(g_DxfDraw.GetNumEntities(), 1u);
    EXPECT_EQ(g_DrawHandler.GetDxfPointer(), &g_DxfDraw);
    // Withdraws the point maker, so that it does not reach later tests.
    SetSurveyObjectMaker("CMesh4Object", nullptr);
}

} // namespace
