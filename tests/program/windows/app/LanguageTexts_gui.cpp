// Every text the program names resolves in every shipped language file: the
// strings the code names by number, the "ID_n" placeholders of its dialogs
// and windows, the menus, bar captions and tooltips; and the dialogs built
// from placeholders show no "Error" box and no raw placeholder.
#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/ui/UiApp.h"
#include "program/windows/app/CarOnOff.h"
#include "program/windows/frame/ui/AboutDlg.h"
#include "program/windows/frame/ui/FrameBarTable.h"
#include "program/windows/frame/ui/ProjectTemplatesDlg.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/statbox.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include "tests/support/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

const char* const kLanguages[] = {"eng64.dll", "ger64.dll"};

// Where a string number is named, by the ways the code names one.
struct NamedString {
    uint32_t number;
    std::string where;
};

std::vector<NamedString> StringsNamedInTheCode()
{
    // Calls with a literal number, the string constants (kStrName = n) and
    // the placeholders; a constant kStrFirst... is the base of a numbered
    // range and no string of its own.
    const std::pair<std::regex, uint32_t> patterns[] = {
        {std::regex(R"((?:LoadAppString|LoadStringW|LoadLanguageString|AppMyLoadString)\((\d+))"), 0},
        {std::regex(R"(\b(?:QuestionBox|QuestionBoxCancel|InfoBox|ConfirmTaskDialog)\((?:[^,()]*,\s*)?(\d+)\))"), 0},
        {std::regex(R"(\bkStr(?!First)[A-Z]\w*\s*=\s*(\d+))"), 0},
        {std::regex(R"re("ID_(\d+))re"), 40000},
    };
    std::vector<NamedString> named;
    for (const char* top : {"program", "zeichna", "kzvlib"}) {
        for (const auto& entry : fs::recursive_directory_iterator(test_support::SourceDir() / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                // Comments name placeholders as examples.
                const size_t comment = line.find("//");
                const std::string code = comment == std::string::npos ? line : line.substr(0, comment);
                // Most lines name no string; the patterns are slow.
                if (code.find("ID_") == std::string::npos && code.find("kStr") == std::string::npos &&
                    code.find("Load") == std::string::npos && code.find("Box(") == std::string::npos &&
                    code.find("ConfirmTaskDialog") == std::string::npos)
                    continue;
                for (const auto& [pattern, offset] : patterns)
                    for (std::sregex_iterator m(code.begin(), code.end(), pattern), end; m != end; ++m)
                        named.push_back(
                            {uint32_t(std::stoul((*m)[1])) + offset,
                             fs::relative(entry.path(), test_support::SourceDir()).string() + ":" + std::to_string(n)});
            }
        }
    }
    return named;
}

class LanguageTexts : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        fw::SetAppProfile(&profile);
        app.GetResourceHandler().SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        ASSERT_EQ(app.GetResourceHandler().SetLangFile(fw::FromUtf8(GetParam())), 1);
    }
    void TearDown() override { fw::SetAppProfile(nullptr); }

    // Empty when the language file lacks the string or holds it empty.
    std::wstring Text(uint32_t number) const
    {
        std::wstring text;
        if (!app.GetResourceHandler().LoadStringW(number, text)) return {};
        return text;
    }

    fw::Profile profile;
    KZVLib::CKZVWinApp app;
    fw::ScopedRecordingMessages messages;
};

TEST_P(LanguageTexts, EveryStringTheCodeNamesIsThere)
{
    const std::vector<NamedString> named = StringsNamedInTheCode();
    // The scan finds what it looks for: the reset question and a dialog's placeholder.
    std::set<uint32_t> numbers;
    for (const NamedString& s : named) numbers.insert(s.number);
    ASSERT_TRUE(numbers.count(1149));
    ASSERT_TRUE(numbers.count(40522));
    for (const NamedString& s : named)
        EXPECT_FALSE(Text(s.number).empty()) << "string " << s.number << " named at " << s.where;
}

TEST_P(LanguageTexts, BarCaptionsTooltipsAndMenusAreThere)
{
    for (const FrameBarSpec& spec : FrameBarTable(0)) EXPECT_FALSE(Text(spec.caption).empty()) << spec.caption;
    for (const auto& [command, text] : FrameTooltipTexts())
        EXPECT_FALSE(Text(text).empty()) << "tooltip " << text << " of " << command;

    for (const uint32_t number : {102u, 167u, 313u, 15134u, 15135u}) {
        wxMenu menu;
        ASSERT_TRUE(app.GetResourceHandler().LoadMenuW(number, menu)) << number;
        std::function<void(wxMenu&)> check = [&](wxMenu& m) {
            for (wxMenuItem* item : m.GetMenuItems()) {
                if (item->IsSeparator()) continue;
                const wxString label = item->GetItemLabel();
                EXPECT_FALSE(label.empty()) << "menu " << number << " item " << item->GetId();
                EXPECT_FALSE(label.StartsWith("ID_")) << "menu " << number << ": " << label;
                if (item->GetSubMenu()) check(*item->GetSubMenu());
            }
        };
        check(menu);
    }
}

// The texts a window shows, itself and every child.
void CollectTexts(wxWindow* window, std::vector<std::wstring>& texts)
{
    texts.push_back(window->GetLabel().ToStdWstring());
    if (auto* box = dynamic_cast<wxStaticBox*>(window)) texts.push_back(box->GetLabel().ToStdWstring());
    for (wxWindow* child : window->GetChildren()) CollectTexts(child, texts);
}

TEST_P(LanguageTexts, DialogsBuiltFromPlaceholdersShowTheirTexts)
{
    const std::map<std::string, std::function<std::unique_ptr<wxDialog>()>> dialogs = {
        {"vehicle activation", [] { return std::make_unique<CCarOnOff>(nullptr); }},
        {"about box", [] { return std::make_unique<GUI::CAboutDlg>(nullptr); }},
        {"project templates", [] { return std::make_unique<CTemplatesDlg>(nullptr); }},
    };
    for (const auto& [name, make] : dialogs) {
        SCOPED_TRACE(name);
        messages.service.shown.clear();
        std::unique_ptr<wxDialog> dialog = make();
        dialog->InitDialog();
        ui::RunPendingEvents();
        for (const fw::MessageRecord& m : messages.service.shown)
            ADD_FAILURE() << "box \"" << fw::ToUtf8(m.caption) << "\": " << fw::ToUtf8(m.text);
        std::vector<std::wstring> texts;
        CollectTexts(dialog.get(), texts);
        texts.push_back(dialog->GetTitle().ToStdWstring());
        for (const std::wstring& text : texts) EXPECT_NE(text.rfind(L"ID_", 0), 0u) << fw::ToUtf8(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LanguageTexts, ::testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

} // namespace
