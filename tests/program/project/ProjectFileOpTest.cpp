/*
 * Drives ProjectFileOp, the dispatcher for opening and saving, and checks what it leaves behind:
 * its return value, the global names and flags, the files on disk, and the records of the host,
 * cursor and message services. Tests mostly prepare a file with Saved, which writes it without the
 * dispatcher, so the host's records hold just the call under test. During an open the host's reset
 * empties the project through ResetProject, so vehicles found afterwards came from the file. The
 * records pile up within a test; clear them before a further call whose records are compared as a
 * whole.
 */
#include "tests/program/project/ProjectFileOpSupport.h"

#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/RasterImages.h"
#include "program/windows/view3d/View3DRecord.h"
#include "tests/support/BmpBytes.h"
#include "tests/support/Bytes.h"

#include <cstring>

namespace {

using fw::CursorShape;

// Copies the bytes with memcpy, so the offset need not be aligned; the word is read in the
// machine's own byte order. The string must hold at least offset + 4 bytes, as nothing here checks
// it.
int32_t WordAt(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

} // namespace

// A save settles three names separately. For L"accident" the file written is accident.pro in the
// program folder, the project file name becomes accident.pro, and g_strDocPath stays L"accident".
// Other extensions turn into .pro, while the template ones, .qvt and .pct, are kept in lower case
// and stay off the recent-file list.
TEST_F(ProjectFileOpTest, SavesSettleTheFileNameAndFolder)
{
    std::filesystem::create_directories(m_dir / "d");
    const std::wstring d = m_dir.Wide("d") + L"/";
    const std::wstring prog = m_host.programDirectory;
    struct Case {
        const char* label;
        int16_t op;
        std::wstring path;
        std::wstring written;
        std::wstring name; // the project file name afterwards
        bool listed;       // the written path entered the recent-file list
    } cases[] = {
        {"bare name", PROJ_SAVEAS, L"accident", prog + L"accident.pro", L"accident.pro", true},
        {"upper-case extension", PROJ_SAVEAS, d + L"a.PRO", d + L"a.pro", L"a.pro", true},
        {"save like save as", PROJ_SAVE, d + L"b.txt", d + L"b.pro", L"b.pro", true},
        {"template", PROJ_SAVEAS, d + L"t.qvt", d + L"t.qvt", L"t.qvt", false},
        {"other template", PROJ_SAVEAS, d + L"t.pct", d + L"t.pct", L"t.pct", false},
        {"template in capitals", PROJ_SAVEAS, d + L"u.QVT", d + L"u.qvt", L"u.qvt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        m_host.recent.clear();
        m_host.calls.clear();
        m_cursors.service.shown.clear();
        // All three flags start at 1, so the zeros expected below can only come from the save.
        g_bModified = 1;
        g_bDataModified = 1;
        g_bCarChanged[3] = 1;
        ASSERT_EQ(ProjectFileOp(nullptr, c.op, c.path), 1);
        EXPECT_TRUE(Exists(c.written));
        // The path as given must not appear as a second file. For a.PRO beside a.pro this needs a
        // file system that tells case apart; the bare name is looked up in the working directory.
        if (c.written != c.path) {
            EXPECT_FALSE(Exists(c.path));
        }
        EXPECT_EQ(g_strDocPath, c.path);
        EXPECT_EQ(g_strProjectFileName, c.name);
        EXPECT_EQ(m_host.recent, c.listed ? std::vector<std::wstring>{c.written} : std::vector<std::wstring>{});
        EXPECT_EQ(m_host.Count(L"title"), 1u);
        EXPECT_EQ(g_bModified, 0);
        EXPECT_EQ(g_bDataModified, 0);
        EXPECT_EQ(g_bCarChanged[3], 0);
        EXPECT_EQ(m_cursors.service.shown, (std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}));
    }
}

// These three operations write to the path exactly as given, capitals in .PRO included, and make
// no host call, so neither the title nor the recent-file list changes. Of the three, only
// PROJ_SAVECOPY shows the wait cursor.
TEST_F(ProjectFileOpTest, CopiesAndSnapshotsLeaveNamesAndFlagsAlone)
{
    g_strDocPath = L"kept/accident";
    g_strProjectFileName = L"accident.pro";
    for (int16_t op : {PROJ_SAVECOPY, PROJ_SAVESNAPSHOT, PROJ_SAVESNAPSHOT_NODATA}) {
        SCOPED_TRACE(op);
        m_cursors.service.shown.clear();
        g_bModified = 1;
        g_bCarChanged[0] = 1;
        const std::wstring path = Path("QVL1a2c_01003.PRO");
        // Each round writes the same path, so a file left from the round before would satisfy the
        // Exists check.
        std::filesystem::remove(fw::ToUtf8(path));
        ASSERT_EQ(ProjectFileOp(nullptr, op, path, 9), 1);
        EXPECT_TRUE(Exists(path));
        // The last argument of the call, 9 here, is stored in the file as the word at offset 48.
        EXPECT_EQ(WordAt(Bytes("QVL1a2c_01003.PRO"), 48), 9);
        EXPECT_EQ(g_strDocPath, L"kept/accident");
        EXPECT_EQ(g_strProjectFileName, L"accident.pro");
        EXPECT_EQ(g_bModified, 1);
        EXPECT_EQ(g_bCarChanged[0], 1);
        EXPECT_TRUE(m_host.calls.empty());
        const std::vector<CursorShape> cursors = op == PROJ_SAVECOPY
                                                     ? std::vector<CursorShape>{CursorShape::Wait, CursorShape::Arrow}
                                                     : std::vector<CursorShape>{};
        EXPECT_EQ(m_cursors.service.shown, cursors);
    }
}

TEST_F(ProjectFileOpTest, FailedSaveKeepsTheFlagsAndRestoresTheArrow)
{
    g_bModified = 1;
    // The folder "nowhere" is not created, so the file cannot be opened for writing. The document
    // path has already changed by the time the save fails, but the modified flag and the
    // recent-file list have not.
    const std::wstring missing = Path("nowhere") + L"/a.pro";
    EXPECT_EQ(ProjectFileOp(nullptr, PROJ_SAVEAS, missing), 0);
    EXPECT_EQ(g_strDocPath, missing);
    EXPECT_EQ(g_bModified, 1);
    EXPECT_TRUE(m_host.recent.empty());
    EXPECT_EQ(m_cursors.service.shown.back(), CursorShape::Arrow);

    g_bDataModified = 1;
    // Operation 99 also returns 0 and writes no file, but it clears both flags; g_bModified was
    // still 1 from the failed save above.
    EXPECT_EQ(ProjectFileOp(nullptr, 99, Path("x.pro")), 0);
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(g_bDataModified, 0);
    EXPECT_FALSE(Exists(Path("x.pro")));
}

TEST_F(ProjectFileOpTest, OpenSetsUpTheProjectAndItsFirstSnapshot)
{
    BuildProject(3, 4, 2);
    // The three vehicles cover the choice of name on opening: an empty name and the one-letter "X"
    // give way to the file names Golf and Truck, while "Trailer" stays although BuildProject gave
    // that vehicle the file name Car3.
    g_Cars[0].m_strName = L"";
    g_Cars[0].m_strFileName = L"Golf";
    g_Cars[0].m_strBoxName = L"1  Golf";
    g_Cars[1].m_strName = L"X";
    g_Cars[1].m_strFileName = L"Truck";
    g_Cars[1].m_strBoxName = L"2  Truck";
    g_Cars[2].m_strName = L"Trailer";
    g_Cars[2].m_strBoxName = L"3";
    g_Cars[2].SetSimStatus(CCar::Deactivated);
    const std::wstring path = Saved("crossing.PRO");
    ResetProject();
    // ResetProject does not touch this flag, so the 0 expected below shows that the open cleared
    // it.
    g_bSimStarted = 1;

    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, path), 1);
    EXPECT_EQ(m_host.resets, (std::vector<std::pair<int32_t, int32_t>>{{0, PROJ_OPEN}}));
    // The windows go and the list entry is made before the file is read.
    ASSERT_GE(m_host.calls.size(), 4u);
    EXPECT_EQ(m_host.calls[0], L"close windows");
    EXPECT_EQ(m_host.calls[1], L"invalidate");
    EXPECT_EQ(m_host.calls[2], L"reset 0 100");
    EXPECT_EQ(m_host.calls[3], L"recent " + path);
    EXPECT_EQ(m_host.calls.back(), L"fill combo");
    EXPECT_EQ(m_host.recent, std::vector<std::wstring>{path});
    EXPECT_EQ(m_host.Count(L"title"), 1u);
    EXPECT_EQ(g_strDocPath, path);
    // The name gets a lower-case extension, while g_strDocPath keeps crossing.PRO as passed.
    EXPECT_EQ(g_strProjectFileName, L"crossing.pro");
    EXPECT_EQ(g_strPrintTitle, L"Crossing");
    ASSERT_EQ(g_nCars, 3);
    EXPECT_EQ(g_Cars[0].m_strName, L"Golf");
    EXPECT_EQ(g_Cars[1].m_strName, L"Truck");
    EXPECT_EQ(g_Cars[2].m_strName, L"Trailer");
    // The third vehicle was saved deactivated; opening makes it active again.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_Cars[i].GetSimStatus(), CCar::Active) << i;
    EXPECT_EQ(g_bModified, 0);
    EXPECT_EQ(g_bDataModified, 0);
    EXPECT_EQ(g_bSimStarted, 0);
    // Snapshot numbers start at 1000, so the first snapshot takes that number and the counter
    // moves on to 1001.
    EXPECT_TRUE(SnapshotExists(1000));
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1001);
    EXPECT_EQ(WordAt(test_support::ReadFile(fw::ToUtf8(g_UndoRedo.GetSnapshotName(1000))), 48), 35);
    EXPECT_EQ(g_UndoRedo.CanUndo(), 1);
    EXPECT_TRUE(m_cursors.service.shown.empty());
}

TEST_F(ProjectFileOpTest, TemplatesAndTheRecoveryFileStayOffTheList)
{
    BuildProject(1, 2, 1);
    const std::wstring templ = Saved("t.pct");
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, templ), 1);
    // A template opens under a .pro name, though the document path still points at the template
    // itself.
    EXPECT_EQ(g_strProjectFileName, L"t.pro");
    EXPECT_EQ(g_strDocPath, templ);
    EXPECT_TRUE(m_host.recent.empty());

    // The bare recovery name is read from the recovery folder below the user's state folder.
    const std::wstring recovery = RecoveryFilePath();
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    ASSERT_EQ(recovery.rfind(m_dir.Wide("state") + L"/colvex/", 0), 0u) << fw::ToUtf8(recovery);
    // The comparison is exact: the owner has full rights, and group and others have none.
    EXPECT_EQ(std::filesystem::status(fw::ToUtf8(RecoveryFolder())).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // The title serves as a marker: it is saved into the recovery file and then cleared, so
    // finding it again proves which file was read.
    g_strPrintTitle = L"Recovered";
    ASSERT_EQ(SaveProject(recovery, kProOpSaveCopy, 0), 0);
    g_strPrintTitle.clear();
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPENRECOVER, kRecoverFileName), 1);
    EXPECT_EQ(g_strPrintTitle, L"Recovered");
    EXPECT_EQ(g_strDocPath, kRecoverFileName);
    EXPECT_EQ(m_host.resets.back(), (std::pair<int32_t, int32_t>{0, PROJ_OPENRECOVER}));
    EXPECT_TRUE(m_host.recent.empty());
    // This is the second open of the test; numbering that ran on from the first would give 1002.
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1001);

    // A path handed over from outside does enter the list.
    const std::wstring outside = Saved("outside.pro");
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPENRECOVER, outside), 1);
    EXPECT_EQ(m_host.recent, std::vector<std::wstring>{outside});
}

// The dispatcher returns 1 for every answer, even when nothing is opened, so the cases are told
// apart by the resets, the host calls and the project left in place. "Yes" does not save within
// the call: it posts the save-as command and gives up the open.
TEST_F(ProjectFileOpTest, SaveChangesQuestion)
{
    BuildProject(1, 2, 1);
    const std::wstring path = Saved("a.pro");
    int dialog = 0;
    m_host.ownerKind = ProjectOwnerKind::ModalDialog;
    struct Case {
        const char* label;
        int32_t level;
        int answer; // 0: no question expected
        void* owner;
        int result;
        bool opened;
        std::vector<std::wstring> calls; // before any open
    } cases[] = {
        {"question switched off", 0x0, 0, nullptr, 1, true, {}},
        {"no", 0x10, fw::IDNO, nullptr, 1, true, {}},
        {"cancel", 0x10, fw::IDCANCEL, nullptr, 1, false, {}},
        {"cancel in a dialog", 0x10, fw::IDCANCEL, &dialog, 1, false, {L"end dialog 0"}},
        {"yes", 0x10, fw::IDYES, nullptr, 1, false, {L"post 6969"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ResetProject();
        g_strDocPath = L"current.pro";
        m_host.calls.clear();
        m_host.ran.clear();
        m_host.resets.clear();
        m_messages.service.shown.clear();
        // One answer is queued for each case. Where no question is expected it is IDCANCEL, so an
        // unwanted question would both empty the queue and stop the open.
        m_messages.service.answers = {c.answer ? c.answer : fw::IDCANCEL};
        g_nMessageLevel = c.level;
        // Only a vehicle flag is set, and for a slot beyond the vehicles in use. That alone must
        // raise the question, and g_bModified is 1 afterwards when the open is given up.
        g_bCarChanged[5] = 1;
        g_bModified = 0;
        bool ranAfterReturn = false;
        // The callback refers to a local of this round, so it is set anew each time and the posted
        // command is run before the round ends.
        m_host.onCommand = [&](int32_t id) { ranAfterReturn = id == kCmdProjectSaveAs; };

        EXPECT_EQ(ProjectFileOp(c.owner, PROJ_OPEN, path), c.result);
        // The answer is taken only when the question was asked.
        EXPECT_EQ(m_messages.service.answers.empty(), c.answer != 0);
        if (!c.opened) {
            ASSERT_EQ(m_messages.service.shown.size(), 1u);
            EXPECT_EQ(m_messages.service.shown[0].text, Text(kStrSaveChanges));
        }
        EXPECT_EQ(m_host.resets.size(), c.opened ? 1u : 0u);
        if (!c.opened) {
            EXPECT_EQ(m_host.calls, c.calls);
            EXPECT_EQ(g_bModified, 1);
            EXPECT_EQ(g_strDocPath, L"current.pro");
            EXPECT_EQ(g_nCars, 0);
            EXPECT_FALSE(ranAfterReturn);
            m_host.RunPosted();
            EXPECT_EQ(ranAfterReturn, c.answer == fw::IDYES);
        } else {
            EXPECT_EQ(g_strDocPath, path);
            EXPECT_EQ(g_bModified, 0);
        }
        g_bCarChanged[5] = 0;
    }
}

TEST_F(ProjectFileOpTest, RefusedOpenLeavesNoPathToSaveOver)
{
    BuildProject(1, 2, 1);
    const std::wstring path = Saved("newer.pro");
    std::string bytes = Bytes("newer.pro");
    // Four bytes replace four, so everything behind the version word keeps its place and the
    // version alone causes the refusal.
    bytes.replace(4, 4, test_support::Le32(0x13131443));
    Write("newer.pro", bytes);
    g_strDocPath = L"old.pro";
    g_strProjectFileName = L"old.pro";

    EXPECT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, path), 0);
    EXPECT_EQ(Shown(), std::vector<std::wstring>{Text(kStrProVersionUnsupported)});
    EXPECT_EQ(m_host.resets, (std::vector<std::pair<int32_t, int32_t>>{{0, PROJ_OPEN}}));
    EXPECT_FALSE(SnapshotExists(1000));
    EXPECT_EQ(g_UndoRedo.m_nCounter, 1000);
    // The reset clears both names before the file is read, and a refused open must not put the new
    // path in.
    EXPECT_EQ(g_strDocPath, L"");
    EXPECT_EQ(g_strProjectFileName, L"");
    // The file that could not be read is untouched.
    EXPECT_EQ(Bytes("newer.pro"), bytes);
}

TEST_F(ProjectFileOpTest, ForwardImpactDialogComesBackForVehiclesInUse)
{
    BuildProject(1, 2, 1);
    g_RurovCar1 = 0;
    g_RurovCar2 = -1;
    g_Cars[0].SetSimStatus(CCar::Deactivated);
    // The save takes the dialog's visibility from the host. It is switched off again before the
    // open, so the command 106 sent then must stem from the file.
    m_host.forwardImpactVisible = true;
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_SAVEAS, Path("impact.pro")), 1);
    EXPECT_EQ(g_bRurovFwdDlgOpen, 0);
    m_host.forwardImpactVisible = false;

    // The value -1 means that the command never ran. The flag has to be sampled inside the
    // callback, because it is 1 only while the command runs and 0 again once the open returns.
    int32_t flagDuringCommand = -1;
    m_host.onCommand = [&](int32_t id) {
        if (id == 106) flagDuringCommand = g_bImpactDlgFromSim;
    };
    m_host.calls.clear();
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, Path("impact.pro")), 1);
    EXPECT_EQ(m_host.sent, std::vector<int32_t>{106});
    EXPECT_EQ(flagDuringCommand, 1);
    EXPECT_EQ(g_bImpactDlgFromSim, 0);
    EXPECT_EQ(m_host.Count(L"refresh impact"), 1u);
    EXPECT_EQ(g_Cars[0].GetSimStatus(), CCar::Active);
    EXPECT_EQ(g_RurovCar2, -1);
}

TEST_F(ProjectFileOpTest, RecoveryOpenFindsMissingPicturesOnItsOwnDrive)
{
    // The pictures travel with the file; the reset before the open is the
    // application's, so the test empties the list itself.
    m_dir.Write("pics/Scene.BMP", test_support::Bmp24(4, 2));
    const std::string folder = (m_dir / "pics").string();
    // The stored path differs from the real one by its drive letter and by case: scene.bmp against
    // Scene.BMP on disk. The recovery open must find the file and take over the spelling on disk;
    // the second picture exists nowhere and drops out of the list.
    const std::wstring stored = L"E:" + fw::FromUtf8(folder) + L"/scene.bmp";
    const auto pictures = [] {
        std::vector<std::wstring> files;
        for (int k = 0; k < g_pRasterImages->GetCount(); ++k) files.push_back(g_pRasterImages->GetAt(k)->m_strFileName);
        return files;
    };
    for (const std::wstring& f : {stored, std::wstring(L"/no/such/picture.bmp")}) {
        auto image = std::make_unique<RasterImage>();
        image->m_strFileName = f;
        g_pRasterImages->Append(std::move(image));
    }
    // The 3D view's photograph travels in the same way.
    m_dir.Write("pics/Site.png", "");
    const std::wstring photo = L"E:" + fw::FromUtf8(folder) + L"/Site.png";
    The3DViewRecord().m_strPhotoFile = photo;
    const std::wstring path = Saved("pictures.pro");
    // ResetProject leaves the picture list alone, so without this the old entries would mix with
    // those read from the file.
    g_pRasterImages->RemoveAll();
    The3DViewRecord().m_strPhotoFile.clear();
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPENRECOVER, path), 1);
    EXPECT_EQ(pictures(), std::vector<std::wstring>{m_dir.Wide("pics") + L"/Scene.BMP"});
    const std::wstring rebased = m_dir.Wide("pics") + L"/Site.png";
    EXPECT_EQ(The3DViewRecord().m_strPhotoFile, rebased);
    EXPECT_EQ(m_host.Count(L"texture " + rebased), 1u);

    // Opened by the user, the stored path is taken as it stands.
    g_pRasterImages->RemoveAll();
    m_host.calls.clear();
    ASSERT_EQ(ProjectFileOp(nullptr, PROJ_OPEN, path), 1);
    // Without the search neither stored picture is found, so the list stays empty, while the
    // photograph's path still reaches the host with its drive letter.
    EXPECT_EQ(g_pRasterImages->GetCount(), 0);
    EXPECT_EQ(m_host.Count(L"texture " + photo), 1u);
    // Both are global and neither project fixture's destructor clears them.
    The3DViewRecord() = CView3DRecord();
    g_pRasterImages->RemoveAll();
}
