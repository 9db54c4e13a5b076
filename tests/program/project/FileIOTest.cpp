/*
 * Runs the program's file commands on files in a temporary folder and checks return values, stored
 * state, messages and calls made to other subsystems. The fixture registers a link object and a
 * file dialog as the process-wide services, so each command under test reaches them through its
 * normal path and leaves a trace in their lists. Vehicle state lives in the global table g_Cars
 * with its count g_nCars, which the tests set up before they call a command. Answers to message
 * boxes are queued beforehand, and g_nMessageLevel, cleared by the fixture, decides which optional
 * questions and messages appear.
 */
#include "program/project/FileIO.h"
#include "program/model/vehicle/ModelFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/ProjectLinks.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/project/RecordingProjectHost.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Logs most calls as one string each in a single list, so a test can compare the whole vector and
// thereby check order, arguments and the absence of further calls at once.
class FileLinks : public ProjectLinks {
public:
    bool ExportVehicleDataFile(const std::wstring& path, int vehicle) override
    {
        // The call is logged before the result is chosen, so an export that is made to fail still
        // appears in the list.
        calls.push_back(L"export " + std::to_wstring(vehicle) + L" " + path);
        return exportWorks;
    }
    bool MultibodyHasBodies() override { return hasBodies; }
    bool ReadMultibodyDefinition(const std::wstring&, bool replace, const float* start) override
    {
        // Only the presence of a start position is noted, as " at"; its coordinates are not
        // recorded.
        calls.push_back(std::wstring(L"mbdef ") + (replace ? L"replace" : L"append") + (start ? L" at" : L""));
        return true;
    }
    bool LoadFEModel(const std::wstring&) override
    {
        calls.push_back(L"fe load");
        return true;
    }
    bool DrawScene2DToFile(const std::wstring& path) override
    {
        calls.push_back(L"svg " + path);
        return true;
    }
    bool ExportPlanViewDxf(const std::wstring& path) override
    {
        calls.push_back(L"plan dxf " + path);
        return true;
    }
    void CenterDxfDrawing(Zeichna::CDxfDraw&) override { calls.push_back(L"centre"); }
    void Mark3DVehicleBodyLoaded() override { calls.push_back(L"3d body"); }
    bool ReadRecorderValues(int vehicle, const std::wstring&) override
    {
        calls.push_back(L"uds read " + std::to_wstring(vehicle));
        return true;
    }
    void RecorderCurrentVehicle(int vehicle) override { calls.push_back(L"uds current " + std::to_wstring(vehicle)); }
    // Writes straight to the caller's descriptor and does not close it. Nothing goes into calls
    // here; the test recognises the call by the seven bytes that arrive in the file.
    bool WriteCarRecordListText(int fd) override { return ::write(fd, "records", 7) == 7; }

    std::vector<std::wstring> calls;
    bool exportWorks = true;
    bool hasBodies = false;
};

// Adds a preset answer to the load count question. offered stays at -1 until the question is
// asked, so a test can tell "not asked" from a maximum of 0.
class FileHost : public RecordingProjectHost {
public:
    void DestroyVehicleDialogs() override { calls.push_back(L"destroy vehicle dialogs"); }
    bool AskLoadCount(int max, int& count) override
    {
        offered = max;
        count = loadCount;
        return true;
    }
    int offered = -1;
    int loadCount = 0;
};

// Answers the file dialog with a preset path. An empty path acts as the user's Cancel, and the
// setup is kept in both cases so that a test can inspect what was asked for.
class ChosenFile : public FileDialogService {
public:
    bool Show(void*, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        shown.push_back(setup);
        chosen = path;
        return !path.empty();
    }
    std::wstring path;
    std::vector<FileDialogSetup> shown;
};

// Shared fixture: puts the recording services in place, starts with no message bits set and offers
// helpers for a known vehicle and a known drawing file.
class FileIO : public CarTest {
protected:
    // The old message level is copied in the initialiser list, that is, before the body sets the
    // level to 0. Tests that need a question or a message switch on its bit themselves.
    FileIO() : m_messageLevel(g_nMessageLevel)
    {
        SetProjectLinks(&links);
        SetFileDialogService(&dialog);
        g_nMessageLevel = 0;
    }
    ~FileIO() override
    {
        // links and dialog are members and die right after this body, so the global pointers must
        // be cleared here or they would point at destroyed objects.
        SetProjectLinks(nullptr);
        SetFileDialogService(nullptr);
        drawing.ClearAll();
        // Tests that run later expect the level they found.
        g_nMessageLevel = m_messageLevel;
    }
    const int32_t m_messageLevel;

    // The vehicle of the acceptance figures: 4.5 m long, front overhang
    // 0.9 m, wheelbase 2.7 m, centre of gravity at 50 %: its front lies
    // 0.9 + 2.7 / 2 = 2.25 m ahead of the centre of gravity.
    CCar& FigureCar()
    {
        // Slot 0 counts as in use only while g_nCars is above 0, so the count is set together with
        // the vehicle.
        g_nCars = 1;
        CCar& car = g_Cars[0];
        MakeCar(car);
        car.m_AxleData.cogPos = 50.0;
        return car;
    }

    // A closed rectangle from x0 to x1, 1.6 m wide, as a DXF file.
    std::wstring BodyFile(const char* name, double x0, double x1)
    {
        // DXF text alternates a group code line with a value line. Code 90 gives the four
        // vertices, 70 with value 1 closes the outline, and each 10/20 pair is one corner. The
        // corners run from y = -0.8 to 0.8, which centres the 1.6 m width on the x axis.
        const std::string a = std::to_string(x0), b = std::to_string(x1);
        dir.Write(name, "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n" + a + "\n20\n-0.8\n10\n" +
                            b + "\n20\n-0.8\n10\n" + b + "\n20\n0.8\n10\n" + a + "\n20\n0.8\n0\nENDSEC\n0\nEOF\n");
        return dir.Wide(name);
    }

    // Compares the horizontal extent only; the height of the drawing is not checked.
    void ExpectSpan(float left, float right)
    {
        const Zeichna::fRect r = drawing.GetEnclosingRect();
        EXPECT_NEAR(r.left, left, 1e-5);
        EXPECT_NEAR(r.right, right, 1e-5);
    }

    test_support::TempFolder dir;
    FileLinks links;
    FileHost host;
    ChosenFile dialog;
    fw::ScopedRecordingMessages messages;
    fw::ScopedRecordingCursors cursors;
    Zeichna::CDxfDraw drawing;
};

// Covers the scaling on its own, without any file: a normal drawing, one too thin to scale, and
// none at all.
TEST_F(FileIO, FitCarDrawingScalesToTheVehicleAndPutsTheFrontOnIt)
{
    FigureCar();
    const Tensa::Vector3f pts[] = {{0, 0, 0}, {2, 0.5f, 0}, {1, 1, 0}};
    drawing.AddEntityImpl(new Zeichna::CDxfLine(pts, 3, true), false);
    FitCarDrawing(&drawing, 0);
    ExpectSpan(-2.25f, 2.25f); // scaled by 4.5 / 2, right edge at 2.25

    // Narrower than 1e-4: neither scaled nor moved.
    drawing.ClearAll();
    // This strip is 0.00005 wide, half the limit. Scaling it to the vehicle would mean a factor of
    // 4.5 / 0.00005 = 90000, so it has to stay where it is.
    const Tensa::Vector3f thin[] = {{1, 0, 0}, {1.00005f, 1, 0}, {1, 2, 0}};
    drawing.AddEntityImpl(new Zeichna::CDxfLine(thin, 3, false), false);
    FitCarDrawing(&drawing, 0);
    ExpectSpan(1.0f, 1.00005f);
    // A null drawing must simply be ignored; reaching the end of the test is the check.
    FitCarDrawing(nullptr, 0);
}

// Without the fit flag the drawing keeps its size and is only moved; with it, the drawing is also
// scaled.
TEST_F(FileIO, VehicleDrawingsArePlacedOnTheVehicleAndFittedOnRequest)
{
    CCar& car = FigureCar();
    const std::wstring body = BodyFile("body.dxf", 0.0, 4.7);
    // A 4.7 m drawing on a 4.5 m vehicle: front at 2.25 + (4.7 - 4.5) / 2.
    DxfFileIO(kDxfReadReplace, &drawing, body, kVehicleBodyDrawing, 0, false);
    // A vehicle body drawing ends in state 2, while the plain drawing in the next test ends in
    // state 1.
    EXPECT_EQ(drawing.m_nState, 2);
    ExpectSpan(-2.35f, 2.35f);
    // The whole list is compared, so exactly one wait cursor and one return to the arrow are
    // allowed per read.
    EXPECT_EQ(cursors.service.shown, (std::vector<fw::CursorShape>{fw::CursorShape::Wait, fw::CursorShape::Arrow}));

    // Mode 0 replaces what the drawing held; with the fit flag it is brought to the vehicle's length.
    DxfFileIO(kDxfReadReplace, &drawing, body, kVehicleBodyDrawing, 0, true);
    ExpectSpan(-2.25f, 2.25f);
    // The drawing adapts to the vehicle and not the other way round, so the vehicle's length must
    // be unchanged after both reads.
    EXPECT_EQ(car.m_dLength, 4.5);
}

TEST_F(FileIO, PlainDrawingsAndMissingFiles)
{
    const std::wstring plan = BodyFile("plan.DXF", 10.0, 14.0);
    DxfFileIO(kDxfRead, &drawing, plan, kPlainDrawing, 0, false);
    EXPECT_EQ(drawing.m_nState, 1);
    // A plain drawing keeps the coordinates of its file, 10 to 14, as it belongs to no vehicle.
    ExpectSpan(10.0f, 14.0f);
    EXPECT_TRUE(links.calls.empty());
    DxfFileIO(kDxfRead, &drawing, plan, kPlainDrawing, 0, true);
    // For a plain drawing the same flag asks the links to centre it instead of fitting it to a
    // vehicle. The earlier read without the flag must not have done so.
    EXPECT_EQ(links.calls, std::vector<std::wstring>{L"centre"});

    // A missing file is silently not read; nothing happens without a drawing
    // or for a vehicle outside the table.
    Zeichna::CDxfDraw other;
    DxfFileIO(kDxfReadReplace, &other, dir.Wide("none.dxf"), kVehicleBodyDrawing, 0, false);
    DxfFileIO(kDxfRead, nullptr, plan, kPlainDrawing, 0, false);
    // kCarTableSize is the first index past the table, the smallest one that has to be refused.
    DxfFileIO(kDxfReadReplace, &other, plan, kVehicleBodyDrawing, kCarTableSize, false);
    EXPECT_EQ(other.m_nState, 0);
    EXPECT_FALSE(other.HasElements());
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(FileIO, AFileThatCannotBeReadIsReportedAndLeavesTheDrawingAsItWas)
{
    FigureCar();
    const std::wstring good = BodyFile("good.dxf", 0.0, 4.7);
    // The seventh line, "1x0", stands where a group code is due and is no number. That is why the
    // message checked below has to end in 7.
    dir.Write("bad.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n1x0\n5\n");
    const struct {
        const char* name;
        int mode, kind;
    } cases[] = {
        {"scene drawing", kDxfRead, kPlainDrawing},
        {"scene drawing as a block", kDxfReadAsBlock, kPlainDrawing},
        {"vehicle body, replaced", kDxfReadReplace, kVehicleBodyDrawing},
        {"vehicle outline, replaced", kDxfReadReplace, kVehicle3DDrawing},
    };
    // Each case first reads the good file with the same mode and kind, so the drawing holds
    // something that a failed read could spoil.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Zeichna::CDxfDraw held;
        ASSERT_TRUE(DxfFileIO(c.mode, &held, good, c.kind, 0, false));
        const size_t entities = held.GetNumEntities();
        const int32_t state = held.m_nState;
        // Clearing the list lets the next check demand exactly one message from the bad file
        // alone.
        messages.service.shown.clear();

        EXPECT_FALSE(DxfFileIO(c.mode, &held, dir.Wide("bad.dxf"), c.kind, 0, false));
        ASSERT_EQ(messages.service.shown.size(), 1u);
        const std::wstring& text = messages.service.shown[0].text;
        // The file, then the reader's own message, which names the line.
        EXPECT_EQ(text.rfind(dir.Wide("bad.dxf") + L"\n", 0), 0u) << fw::ToUtf8(text);
        // The reader's text may or may not end in a full stop. If it does, the character before
        // the stop is taken as the end of the line number.
        EXPECT_EQ(text.back() == L'.' ? text[text.size() - 2] : text.back(), L'7') << fw::ToUtf8(text);
        EXPECT_EQ(held.GetNumEntities(), entities);
        EXPECT_EQ(held.m_nState, state);
    }
}

TEST_F(FileIO, WritingPicksTheWriterByExtension)
{
    FigureCar();
    DxfFileIO(kDxfRead, &drawing, BodyFile("in.dxf", 0.0, 4.0), kPlainDrawing, 0, false);
    DxfFileIO(kDxfWrite, &drawing, dir.Wide("scene.emf"), kPlainDrawing, 0, false);
    DxfFileIO(kDxfWrite, &drawing, dir.Wide("scene.dxf"), kPlainDrawing, 0, false);
    EXPECT_EQ(links.calls,
              (std::vector<std::wstring>{L"svg " + dir.Wide("scene.emf"), L"plan dxf " + dir.Wide("scene.dxf")}));

    // A vehicle drawing goes to the drawing library's DXF writer and reads back.
    DxfFileIO(kDxfWrite, &drawing, dir.Wide("car.dxf"), kVehicleBodyDrawing, 0, false);
    // Reading into a fresh drawing proves that the extent comes from the written file and not from
    // what was already in memory.
    Zeichna::CDxfDraw back;
    DxfFileIO(kDxfRead, &back, dir.Wide("car.dxf"), kPlainDrawing, 0, false);
    const Zeichna::fRect r = back.GetEnclosingRect();
    EXPECT_NEAR(r.left, 0.0f, 1e-4);
    EXPECT_NEAR(r.right, 4.0f, 1e-4);

    // The exchange file writes the drawing itself and reads it back.
    EXPECT_TRUE(DxfFileIO(kDxfWrite, &drawing, dir.Wide("scene.IDF"), kPlainDrawing, 0, false));
    Zeichna::CDxfDraw fromExchange;
    DxfFileIO(kDxfRead, &fromExchange, dir.Wide("scene.IDF"), kPlainDrawing, 0, false);
    EXPECT_EQ(fromExchange.GetNumEntities(), drawing.GetNumEntities());
    const Zeichna::fRect e = fromExchange.GetEnclosingRect();
    EXPECT_NEAR(e.left, 0.0f, 1e-4);
    EXPECT_NEAR(e.right, 4.0f, 1e-4);
}

// A successful save renames the vehicle after the file; a failed one leaves its names as they
// were.
TEST_F(FileIO, SavingAVehicleNamesItAfterTheFile)
{
    // With three vehicles the indices 0 to 2 are in use, so 3 further down is the first one to be
    // refused.
    g_nCars = 3;
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, dir.Wide("TRUCKTRAILER01.xml"), 2), 1);
    // The box name is the index plus one, two blanks and seven characters of the file name: index
    // 2 with TRUCKTRAILER01 gives "3  TRUCKTR". The full name goes to m_strName.
    EXPECT_EQ(g_Cars[2].GetBoxName(), L"3  TRUCKTR");
    EXPECT_EQ(g_Cars[2].m_strName, L"TRUCKTRAILER01");
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, dir.Wide("Bus.xml"), 0), 1);
    // Shorter names are filled up to seven characters, so "Bus" is followed by four blanks.
    EXPECT_EQ(g_Cars[0].GetBoxName(), L"1  Bus    ");
    EXPECT_EQ(links.calls.size(), 2u);

    // A vehicle not in use: message 1161; a file that was not written renames nothing.
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, dir.Wide("x.xml"), 3), 0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(kStrNoSuchVehicle));
    links.exportWorks = false;
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, dir.Wide("y.xml"), 2), 0);
    EXPECT_EQ(g_Cars[2].m_strName, L"TRUCKTRAILER01");
    EXPECT_EQ(ObjectFileIO(nullptr, 102, dir.Wide("y.xml"), 2), 0);
}

TEST_F(FileIO, LoadingAVehicleFileAddsTheVehicleUnderTheFileName)
{
    // The file can be empty because the names checked below come from its name. Only the last
    // extension is removed for them, giving "Golf.GTI", whereas the box name ends at the first
    // dot, giving "Golf".
    dir.Write("Golf.GTI.dat", "");
    const float start[2] = {5.0f, -6.0f};
    ASSERT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Golf.GTI.dat"), 0, start), 1);
    ASSERT_EQ(g_nCars, 1);
    const CCar& car = g_Cars[0];
    EXPECT_EQ(car.m_strName, L"Golf.GTI");
    EXPECT_EQ(car.m_strFileName, L"Golf.GTI");
    EXPECT_EQ(car.m_strText[0], L"Golf.GTI");
    EXPECT_EQ(car.m_strText[1], L"Golf.GTI");
    EXPECT_EQ(car.GetBoxName(), L"1  Golf");
    EXPECT_EQ(car.m_AxleData.startPos.x, 5.0);
    EXPECT_EQ(car.m_AxleData.startPos.y, -6.0);
    EXPECT_TRUE(car.IsActive());
    EXPECT_EQ(car.m_nSets, 1);
    EXPECT_EQ(host.Count(L"fill combo"), 1u);
    EXPECT_EQ(g_hVehTextFile, -1); // the text file was read through the kept handle and closed

    // Slots outside the table give FALSE without a message; an index not in
    // use loads into the vehicle added at the end of the list.
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Golf.GTI.dat"), 32), 0);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Golf.GTI.dat"), -1), 0);
    EXPECT_EQ(g_nCars, 1);
    // Polo.dat was not written to the folder, yet the load succeeds. Index 7 is inside the table
    // but not in use, so the vehicle lands in slot 1 and slot 7 stays empty.
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Polo.dat"), 7), 1);
    EXPECT_EQ(g_nCars, 2);
    EXPECT_EQ(g_Cars[1].m_strName, L"Polo");
    EXPECT_EQ(g_Cars[1].GetBoxName(), L"2  Polo");
    EXPECT_TRUE(g_Cars[7].m_strName.empty());
    EXPECT_TRUE(messages.service.shown.empty());

    // Replacing a vehicle in use asks first when bit 0x40 says so.
    g_nMessageLevel = 0x40;
    // Answering No must return 0 and keep the old vehicle; the Yes below replaces it in place, so
    // the count remains 2.
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Up.dat"), 0), 0);
    EXPECT_EQ(g_Cars[0].m_strName, L"Golf.GTI");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(kStrReplaceVehicle));
    messages.service.answers = {fw::IDYES};
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("Up.dat"), 0), 1);
    EXPECT_EQ(g_Cars[0].m_strName, L"Up");
    EXPECT_EQ(g_nCars, 2);
}

// The extension, in whatever case, sends these files to their own subsystem, and the vehicle table
// is not touched.
TEST_F(FileIO, MultibodyAndFiniteElementFilesGoToTheirSubsystems)
{
    const float start[2] = {1, 2};
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("a.mbdef"), 0, start), 1);
    links.hasBodies = true;
    // With bodies present the user is asked: Yes replaces them, No appends to them. Neither answer
    // cancels the load.
    messages.service.answers = {fw::IDYES, fw::IDNO};
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("a.MBDEF"), 0), 1);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("a.MbDef"), 0), 1);
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectLoad, dir.Wide("model.IN"), 0), 1);
    EXPECT_EQ(links.calls,
              (std::vector<std::wstring>{L"mbdef append at", L"mbdef replace", L"mbdef append", L"fe load"}));
    // Two questions for four loads: the first load found no bodies and the finite element file
    // does not ask.
    ASSERT_EQ(messages.service.shown.size(), 2u);
    EXPECT_EQ(messages.service.shown[0].caption, L"");
    EXPECT_EQ(host.Count(L"invalidate"), 4u);
    EXPECT_EQ(g_nCars, 0);
    // Without the subsystem's writer the save fails.
    EXPECT_EQ(ObjectFileIO(nullptr, kObjectSave, dir.Wide("a.mbdef"), 0), 0);
}

// The second argument chooses loading (1) or saving (0), and the third is the vehicle number
// counted from 1.
TEST_F(FileIO, VehicleFileDialogLoadsSeveralCopiesOnRequest)
{
    dir.Write("Van.dat", "");
    // dialog.path is still empty, so the dialog reports Cancel. The function returns 1 all the
    // same, and only the unchanged count shows that nothing was loaded.
    EXPECT_EQ(VehicleFileDlg(nullptr, 1, 1), 1); // cancelled
    EXPECT_EQ(g_nCars, 0);

    dialog.path = dir.Wide("Van.dat");
    // This mode brings up the question captioned MABA; a Yes leads on to the load count.
    g_nMabaMode = 1;
    host.loadCount = 2;
    messages.service.answers = {fw::IDYES};
    EXPECT_EQ(VehicleFileDlg(nullptr, 1, 1), 1);
    EXPECT_EQ(host.offered, 32);
    ASSERT_EQ(g_nCars, 3); // count n loads n + 1
    EXPECT_EQ(g_Cars[2].GetBoxName(), L"3  Van");
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].caption, L"MABA");

    // No: one vehicle; save goes to the vehicle's own number.
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(VehicleFileDlg(nullptr, 1, 4), 1);
    EXPECT_EQ(g_nCars, 4);
    dialog.path = dir.Wide("Out.xml");
    EXPECT_EQ(VehicleFileDlg(nullptr, 0, 2), 1);
    // Vehicle number 2 reaches the links as index 1.
    EXPECT_EQ(links.calls.back(), L"export 1 " + dir.Wide("Out.xml"));
    EXPECT_EQ(dialog.shown.back().defaultExtension, L"xml");
    EXPECT_FALSE(dialog.shown.back().open);
}

TEST_F(FileIO, NewProjectAsksAboutChangesThenEmptiesTheProject)
{
    test_support::ScopedTempDir temp;
    CarList list;
    list.AddCar(true);
    list.AddCar(false);
    // The recording host does not empty the project itself. This callback removes the vehicles on
    // a reset, so a count of 0 later shows that NewProject really asked for one.
    host.onReset = [&](int32_t, int32_t) { list.RemoveAll(); };
    g_bModified = 1;
    g_nMessageLevel = 0x10;

    // Cancel stops at once. Yes only posts the Save As command and also returns 0, so the project
    // is still complete when the save runs.
    messages.service.answers = {fw::IDCANCEL, fw::IDYES};
    EXPECT_EQ(NewProject(), 0);
    EXPECT_EQ(NewProject(), 0);
    EXPECT_EQ(host.posted, std::vector<int32_t>{kCmdProjectSaveAs});
    EXPECT_TRUE(host.resets.empty());
    EXPECT_EQ(g_nCars, 2);

    // Puts the undo counter three steps past its start of 1000 and creates the first snapshot
    // file, so that both the counter's return and the file's removal can be seen.
    g_UndoRedo.m_nCounter = 1003;
    const std::wstring snapshot = g_UndoRedo.GetSnapshotName(1000);
    ASSERT_FALSE(snapshot.empty());
    test_support::WriteFile(fw::ToUtf8(snapshot), "snapshot");
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(NewProject(), 1);
    EXPECT_EQ(g_nCars, 0);
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1000);
    EXPECT_FALSE(fs::exists(fw::ToUtf8(snapshot)));
    ASSERT_EQ(host.resets.size(), 1u);
    EXPECT_EQ(host.resets[0], std::make_pair(0, 0));
    EXPECT_EQ(host.Count(L"close windows"), 1u);
    EXPECT_EQ(host.Count(L"destroy vehicle dialogs"), 1u);
    EXPECT_EQ(host.Count(L"invalidate"), 1u);
    // The flag is global and would otherwise make later tests meet the question about unsaved
    // changes.
    g_bModified = 0;
}

TEST_F(FileIO, RecorderFilesReadIntoAVehicleAndWriteTheRecords)
{
    g_nCars = 1;
    EXPECT_EQ(UdsFileIO(nullptr, kUdsRead, dir.Wide("r.uds"), 1), 0);
    EXPECT_EQ(UdsFileIO(nullptr, kUdsRead, dir.Wide("r.uds"), -1), 0);
    EXPECT_EQ(UdsFileIO(nullptr, kUdsRead, dir.Wide("r.uds"), 0), 1);
    // The values are read before the vehicle is made current, and the two refused indices, 1 and
    // -1, must leave no entry.
    EXPECT_EQ(links.calls, (std::vector<std::wstring>{L"uds read 0", L"uds current 0"}));

    EXPECT_EQ(UdsFileIO(nullptr, kUdsWrite, dir.Wide("out.txt"), 0), 1);
    EXPECT_EQ(dir.Read("out.txt"), "records");
    dir.Write("out.txt", "old");
    // The level is 0 here, so the question about overwriting does not depend on a message bit.
    // After No the old content must survive.
    messages.service.answers = {fw::IDNO};
    EXPECT_EQ(UdsFileIO(nullptr, kUdsWrite, dir.Wide("out.txt"), 0), 0);
    EXPECT_EQ(dir.Read("out.txt"), "old");
    EXPECT_EQ(messages.service.shown.back().text, LoadAppString(kStrOverwriteRecorderFile));

    // A file that cannot be made: 1115 only with bit 0x4.
    messages.service.shown.clear();
    // The parent folder does not exist, which makes creating the file fail.
    const std::string bad = (dir / "no/such/folder.txt").string();
    EXPECT_EQ(WriteRecorderFile(nullptr, bad.c_str()), 0);
    EXPECT_TRUE(messages.service.shown.empty());
    g_nMessageLevel = 0x4;
    EXPECT_EQ(WriteRecorderFile(nullptr, bad.c_str()), 0);
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, LoadAppString(kStrFileWriteFailed));
}

} // namespace
