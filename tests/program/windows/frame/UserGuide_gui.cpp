// The user guide beside the program: every Help item opens it, every link of
// it leads to a file of it, and every dialog's help context finds its page.
#include "tests/program/windows/app/WindowedProgram.h"

#include "kzvlib/KZVHelp.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Process.h"
#include "platform/ui/Notify.h"
#include "platform/ui/UiApp.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/CarOnOff.h"
#include "program/windows/collision/KinPathBackwardsDlg.h"
#include "program/windows/collision/RurovBackwardsWnd.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/windows/collision/StiffnessDlg.h"
#include "program/windows/coupling/ui/FEAddConstrMatDlg.h"
#include "program/windows/coupling/ui/FEBatchCtrlDlg.h"
#include "program/windows/coupling/ui/FESettingsDlg.h"
#include "program/windows/diagrams/DiaOffsetDlg.h"
#include "program/windows/diagrams/DiaOptionsDlg.h"
#include "program/windows/diagrams/TableDialog.h"
#include "program/windows/frame/ui/DefaultSettingsDlg.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/OGLOptionsDlg.h"
#include "program/windows/frame/ui/ProjectTemplatesDlg.h"
#include "program/windows/frame/ui/RepOptionsDlg.h"
#include "program/windows/kinematics/AvoidanceDlg.h"
#include "program/windows/kinematics/KinSteeringDlg.h"
#include "program/windows/manoeuvres/AccRealDlg.h"
#include "program/windows/manoeuvres/BrakeForcesDlg.h"
#include "program/windows/manoeuvres/DriverModDlg.h"
#include "program/windows/manoeuvres/FrictionDlgs.h"
#include "program/windows/manoeuvres/LaneChangeDlg.h"
#include "program/windows/planview/ui/ZoomGridDlg.h"
#include "program/windows/vehicledata/CustomVehPosDlg.h"
#include "program/windows/vehicledata/DBaseDlg.h"
#include "program/windows/vehicledata/LenkungDlg.h"
#include "program/windows/vehicledata/PitchangleDlg.h"
#include "program/windows/vehicledata/VehicleAdminDlg.h"
#include "program/windows/view3d/ui/LightDlg.h"
#include "program/windows/view3d/ui/SunPositionDlg.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/document/ui/TextStyleDlg.h"
#include "zeichna/propui/ui/LayerDlg.h"
#include "zeichna/propui/ui/LinetypeDlg.h"
#include "zeichna/propui/ui/PropertiesDlg.h"

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/frame.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Points into the source tree, so the first two tests check the help as it is kept there, not an
// installed copy. The parent folder matters as well: it also holds WINHELP, which is why callers
// step up with parent_path().
fs::path Guide()
{
    return test_support::SourceDir() / "resources" / "help" / "ColvexE";
}

// Binary mode keeps the bytes as stored, so a '\r' before a line end survives and the callers'
// patterns have to allow for it. A file that can't be opened gives an empty string rather than an
// error; the minimum counts in the tests catch that for the map.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works in two passes. The first follows the links of the pages in the whole help folder and
// collects the files they lead to; the second walks the guide's own folder and asks that each page
// and picture there was collected.
TEST(UserGuide, EveryLinkLeadsToAFileOfTheHelp)
{
    const fs::path help = Guide().parent_path();
    // Group 2 is the target between the double quotes. The backslash before the last quote is
    // needed: without it the characters )" would end the raw string early. In the pattern itself
    // it still matches a plain quote.
    const std::regex link(R"((href|src)\s*=\s*"([^"]*)\")", std::regex::icase);
    // The start page is entered by hand, since it is opened from outside and need not be the
    // target of a link.
    std::set<fs::path> reached{Guide() / "index.html"};
    int pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(help)) {
        if (entry.path().extension() != ".html") continue;
        ++pages;
        SCOPED_TRACE(entry.path().lexically_relative(help).string());
        // Has to stay a named variable: the regex iterators below point into this string for as
        // long as the loop runs.
        const std::string text = Read(entry.path());
        EXPECT_EQ(text.find("<script"), std::string::npos) << "plain pages, no script";
        for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
            std::string target = (*m)[2];
            // Drops the anchor: "page.html#top" becomes "page.html". Without a '#', find gives
            // npos and the whole target stays. A bare "#top" becomes empty and fails the next
            // check, so links within a page must name the page too.
            target = target.substr(0, target.find('#'));
            EXPECT_FALSE(target.empty());
            EXPECT_EQ(target.find(':'), std::string::npos) << target << ": relative links only";
            // Reading target[0] is defined even after the emptiness check has failed: an empty
            // std::string yields '\0' there.
            EXPECT_NE(target[0], '/') << target;
            // Folds "..", so that WINHELP/../ColvexE/index.html and ColvexE/index.html become one
            // entry. The set compares paths by their spelling, and the second pass looks files up
            // as the directory iterator spells them.
            const fs::path file = (entry.path().parent_path() / target).lexically_normal();
            EXPECT_TRUE(fs::is_regular_file(file)) << target;
            // rfind with position 0 tests just the start of the string. A relative path beginning
            // with ".." means that the link leaves the help folder, even if a file happens to be
            // there.
            EXPECT_EQ(file.lexically_relative(help).string().rfind("..", 0), std::string::npos) << target;
            reached.insert(file);
        }
    }
    // The checks above run per page found, so without a lower bound an almost empty folder would
    // pass.
    EXPECT_GE(pages, 19);
    for (const auto& entry : fs::recursive_directory_iterator(Guide())) {
        const fs::path& file = entry.path();
        if (file.extension() == ".html" || file.extension() == ".png") {
            EXPECT_TRUE(reached.count(file)) << file.filename() << " is reached by no link";
        }
    }
}

// Checks the map from both ends: the table asks for the page of each listed dialog, and the loop
// over context.map asks that the pages it names exist and are what HelpPageFor answers. A dialog
// listed here whose number is missing from the map fails in the first half, a renamed page in the
// second.
TEST(UserGuide, EveryDialogsHelpContextOpensItsPage)
{
    const fs::path guide = Guide();
    const struct {
        int context;
        const char* page;
    } cases[] = {
        {IDD_CAR_ONOFF, "simulation.html"},
        {IDD_DRIVERMOD, "simulation.html"},
        {CCustomVehPosDlg::IDD, "simulation.html"},
        {IDD_ZOOMGRID, "plan-view.html"},
        {Zeichna::IDD_TEXTSTYLE, "plan-view.html"},
        {Zeichna::CLayerDlg::kTemplateId, "plan-view.html"},
        {Zeichna::CLinetypeDlg::kTemplateId, "plan-view.html"},
        {Zeichna::CPropertiesDlg::kTemplateId, "plan-view.html"},
        {IDD_DBASE, "vehicle-data.html"},
        {IDD_LENKUNG, "vehicle-data.html"},
        {IDD_PITCHANGLE, "vehicle-data.html"},
        {CVehicleAdminDlg::IDD, "vehicle-data.html"},
        {CTableDialog::IDD, "vehicle-data.html"},
        {IDD_SEITENV, "sequences.html"},
        {IDD_REIBUNGSKOEF, "sequences.html"},
        {IDD_NASSREIBUNG, "sequences.html"},
        {IDD_ACCREALDLG, "sequences.html"},
        {IDD_BREMSKRAEFTE, "sequences.html"},
        {RurovForwardsWnd::IDD, "impact.html"},
        {CRurovBackwardsWnd::kTemplate, "impact.html"},
        {CStiffnessDlg::kTemplate, "impact.html"},
        {CKinPathBackwardsDlg::kTemplate, "kinematics.html"},
        {CKinSteeringDlg::IDD, "kinematics.html"},
        {GUI::CAvoidanceDlg::IDD, "kinematics.html"},
        {GUI::CSunPositionDlg::IDD, "kinematics.html"},
        {kKinematicsBarId, "kinematics.html"},
        {CDiaOptionsDlg::IDD, "diagrams.html"},
        {CDiaOffsetDlg::IDD, "diagrams.html"},
        {CRepOptionsDlg::IDD, "values.html"},
        {COGLOptionsDlg::IDD, "view3d.html"},
        {CLightDlg::IDD, "view3d.html"},
        {CFESettingsDlg::IDD, "fe-coupling.html"},
        {CFEBatchCtrlDlg::IDD, "fe-coupling.html"},
        {CFEAddConstrMatDlg::IDD, "fe-coupling.html"},
        {CTemplatesDlg::IDD, "files.html"},
        {CDefaultSettingsDlg::IDD, "units.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.context) + " " + c.page);
        // The answer is a full path inside the folder passed in, hence the comparison with guide /
        // page and not with the bare name.
        EXPECT_EQ(KZVLib::HelpPageFor(guide, static_cast<uint32_t>(c.context)), guide / c.page);
    }
    // Every line of the map names a page that is there.
    std::istringstream map(Read(guide / "context.map"));
    // A line is a number, an optional second number after a hyphen, and a page name. The trailing
    // \s* also takes the '\r' that the binary read leaves in a file with Windows line ends.
    const std::regex line(R"(\s*(\d+)(-\d+)?\s+(\S+)\s*)");
    int lines = 0;
    for (std::string text; std::getline(map, text);) {
        if (text.empty() || text[0] == '#') continue;
        ++lines;
        std::smatch m;
        // Must stop the test on a mismatch, because the groups of m are used right after it; stoul
        // would throw on an empty group.
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        EXPECT_TRUE(fs::is_regular_file(guide / m[3].str())) << text;
        // For a line with two numbers, the first one is looked up.
        EXPECT_EQ(KZVLib::HelpPageFor(guide, static_cast<uint32_t>(std::stoul(m[1].str()))), guide / m[3].str())
            << text;
    }
    EXPECT_GT(lines, 30);
}

// Copies the shipped help into the program's folder, as the build does.
void InstallHelp()
{
    CColvexApp* app = AppIfAny();
    // Leaves this function alone, not the caller: a fatal check in a helper returns from the
    // helper.
    ASSERT_NE(app, nullptr);
    const fs::path folder = fs::path(fw::ToUtf8(app->GetProgramDirectory())) / "help";
    fs::create_directories(folder);
    // Copies the guide and WINHELP together. Overwriting is needed because the folder may still
    // hold the copy of an earlier run, on which fs::copy would otherwise throw.
    fs::copy(Guide().parent_path(), folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST(UserGuide, EachHelpItemOpensTheGuide)
{
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    // Both keys are written before the program starts, so that it already finds them at 0.
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    // Both lists live outside the lambda because the recorders inside it are gone by the time the
    // results are compared.
    std::vector<std::string> opened;
    std::vector<std::wstring> shown;
    const int code = RunWindowedProgram(profile, [&] {
        InstallHelp();
        fw::ScopedRecordingMessages messages;
        fw::ScopedRecordingProcesses processes;
        CMainFrame* frame = g_pMainFrame;
        const fs::path folder(fw::ToUtf8(AppIfAny()->GetProgramDirectory()));
        // Gathers what one command has started. Pending events run first, so that a start the
        // handler has put off is seen too; paths are made relative to the program folder, so the
        // expected list holds on any machine.
        auto take = [&] {
            ui::RunPendingEvents();
            for (const fw::StartRequest& r : processes.launcher.started) {
                EXPECT_EQ(r.program, fs::path("xdg-open"));
                ASSERT_EQ(r.arguments.size(), 1u);
                opened.push_back(fs::path(fw::ToUtf8(r.arguments[0])).lexically_relative(folder).string());
            }
            // Emptied so that the next command's starts are not counted twice.
            processes.launcher.started.clear();
        };
        // Help topics, Help, Using help and Help index show the contents; Using help its own page.
        for (int id : {57666, 57670, 57668, 57671}) {
            wxCommandEvent command(wxEVT_MENU, id);
            command.SetEventObject(frame);
            frame->ProcessWindowEvent(command);
            take();
        }
        // What's this? ends with the help event of the window clicked: here the kinematics bar.
        wxHelpEvent help(wxEVT_HELP, ui::ToWindowId(kKinematicsBarId));
        // The window's id travels in the event while the frame receives it. The id is the one the
        // map test pairs with kinematics.html.
        help.SetEventObject(frame);
        frame->ProcessWindowEvent(help);
        take();
        for (const fw::MessageRecord& m : messages.service.shown) shown.push_back(m.text);
    });
    EXPECT_EQ(code, 0);
    // Five entries for four commands and one help event: a command that starts nothing, or starts
    // twice, shifts the list and fails.
    EXPECT_EQ(opened,
              (std::vector<std::string>{"help/ColvexE/index.html", "help/ColvexE/index.html", "help/WINHELP/index.html",
                                        "help/ColvexE/index.html", "help/ColvexE/kinematics.html"}));
    // No message may appear along the way; one that does fails the test with its own text.
    for (const std::wstring& text : shown) ADD_FAILURE() << fw::ToUtf8(text);
}

} // namespace
