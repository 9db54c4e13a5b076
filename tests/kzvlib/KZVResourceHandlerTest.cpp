/*
 * Exercises the path from a .lng file to a translated window: LanguageModule parses the bytes into
 * numbered strings and menus, KZVResourceHandler holds one loaded module and looks texts up in it,
 * and ReplaceLanguage and SetupWindowTexts turn ID_ placeholders into those texts. The fixture
 * loads a small file before a test starts and records message boxes instead of showing them. Plain
 * tests cover the parser, the compiled-in strings and the shipped files. The handler's singleton
 * pointer and the current resource modules are process-wide state, so tests build their handlers
 * locally and check that scopes restore what they found.
 */
#include "kzvlib/KZVResourceHandler.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <fstream>
#include "tests/support/SourcePaths.h"

using KZVLib::KZVResourceHandler;
using KZVLib::LanguageModule;

namespace {

using test_support::TempFolder;
using test_support::WriteFile;

// A handler over a folder with "test.lng": strings 40012, 40024, 39995, 7
// and one 300 characters long.
class ResourceHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = folder.Path();
        WriteFile(dir / "test.lng", "40012\tTwelve\n40024\tNew 3D Window\n39995\tMinus five\n"
                                    "7\tL\xC3\xA4nge\n40100\t" +
                                        std::string(300, 'x') + "\n");
        WriteFile(dir / "other.lng", "40012\tZw\xC3\xB6lf\n");
        // The folder is given with a closing slash. Callers then name a .dll, and the handler
        // reads the .lng file of the same stem from that folder.
        handler.SetLangDir(fw::FromUtf8(dir.string() + "/"));
        ASSERT_EQ(handler.SetLangFile(L"test.dll"), 1);
    }

    TempFolder folder;
    std::filesystem::path dir;
    KZVResourceHandler handler;
    // Placeholders without a string raise a message; recording it keeps the tests from waiting on
    // a box and lets them check text and owner.
    fw::ScopedRecordingMessages messages;
};

TEST_F(ResourceHandlerTest, PlaceholderRule)
{
    int owner = 0;
    // The number after ID_ is added to 40000: ID_12 reads string 40012 and ID_ -5 reads 39995.
    // Three outcomes are told apart: a hit replaces the text; a text that is no placeholder
    // returns 0 and leaves the output alone; a placeholder without a string returns 0, hands back
    // its own text and shows a message. 4294967308 is 2^32 + 12, so a wrapped conversion would
    // wrongly find Twelve.
    struct Case {
        const wchar_t* text;
        int result;
        const wchar_t* out; // null: output untouched
        bool message;
    } cases[] = {
        {L"ID_12", 1, L"Twelve", false},
        {L"ID_24 New 3D Window", 1, L"New 3D Window", false},
        {L"ID_ -5", 1, L"Minus five", false},
        {L"ID_5", 0, nullptr, false},
        {L"id_12", 0, nullptr, false},
        {L"ID_00", 0, nullptr, false},
        {L"ID_x12", 0, nullptr, false},
        {L"Name:", 0, nullptr, false},
        {L"ID_77", 0, L"ID_77", true},
        // Clamped to the 32-bit range, never wrapped onto a real number.
        {L"ID_99999999999", 0, L"ID_99999999999", true},
        {L"ID_-99999999999", 0, L"ID_-99999999999", true},
        {L"ID_4294967308", 0, L"ID_4294967308", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fw::ToUtf8(c.text));
        // The message count is checked per case, so what the previous case left, including its
        // second call with the buffer form, has to go.
        messages.service.shown.clear();
        std::wstring out = L"untouched";
        EXPECT_EQ(handler.ReplaceLanguage(&owner, c.text, out), c.result);
        EXPECT_EQ(out, c.out ? c.out : L"untouched");
        ASSERT_EQ(messages.service.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(messages.service.shown[0].text, c.text);
            EXPECT_EQ(messages.service.shown[0].owner, &owner);
        }

        // The buffer form must agree with the string form. It comes after the message checks
        // because it may add a message of its own.
        wchar_t buffer[256] = L"untouched";
        EXPECT_EQ(handler.ReplaceLanguage(&owner, c.text, buffer), c.result);
        EXPECT_STREQ(buffer, c.out ? c.out : L"untouched");
    }
    std::wstring out = L"untouched";
    EXPECT_EQ(handler.ReplaceLanguage(nullptr, nullptr, out), 0);
    // A null text or a null buffer returns 0 without touching anything.
    EXPECT_EQ(handler.ReplaceLanguage(nullptr, L"ID_12", static_cast<wchar_t*>(nullptr)), 0);
    EXPECT_EQ(out, L"untouched");
}

TEST_F(ResourceHandlerTest, BufferFormCutsAt255AndMayWorkInPlace)
{
    wchar_t buffer[300];
    // The filler shows how far the call writes. String 40100 has 300 characters, of which 255 are
    // kept and the terminator goes to index 255, so index 256 must still hold the filler.
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    std::wcscpy(buffer, L"ID_100");
    // Input and output are the same memory, so the placeholder has to be read completely before
    // the text is written over it.
    EXPECT_EQ(handler.ReplaceLanguage(nullptr, buffer, buffer), 1);
    EXPECT_EQ(std::wstring(buffer), std::wstring(255, L'x'));
    EXPECT_EQ(buffer[256], L'#');

    std::wcscpy(buffer, L"ID_12 label");
    EXPECT_EQ(handler.ReplaceLanguage(nullptr, buffer, buffer), 1);
    EXPECT_STREQ(buffer, L"Twelve");
}

TEST_F(ResourceHandlerTest, LoadingKeepsThePreviousFileOnEveryFailure)
{
    // Comparing handles as well as strings shows that the old module itself stays loaded, not an
    // equal copy read again.
    const KZVLib::ResourceHandle before = handler.GetLangResourceHandle();
    WriteFile(dir / "broken.lng", "40012\tfine\nnot a line\n");
    // The list covers a file that is absent, one whose second line cannot be parsed, names with
    // either kind of path separator, names without the .dll ending, and an empty stem. Names with
    // separators are refused, which keeps loading inside the language folder.
    for (const wchar_t* name : {L"missing.dll", L"broken.dll", L"../test.dll", L"sub/test.dll", L"sub\\test.dll",
                                L"test.lng", L"test", L".dll", L""}) {
        SCOPED_TRACE(fw::ToUtf8(name));
        EXPECT_EQ(handler.SetLangFile(name), 0);
        EXPECT_EQ(handler.GetLangFile(), L"test.dll");
        EXPECT_EQ(handler.GetLangResourceHandle(), before);
        EXPECT_EQ(handler.LoadStringW(40012), L"Twelve");
    }
}

TEST_F(ResourceHandlerTest, SameSpellingNeitherFreesNorLoads)
{
    const KZVLib::ResourceHandle before = handler.GetLangResourceHandle();
    // The file changes on disc while its module is loaded. Getting the old text back afterwards
    // proves that naming the same file again did not read it.
    WriteFile(dir / "test.lng", "40012\tchanged\n");
    EXPECT_EQ(handler.SetLangFile(L"test.dll"), 1);
    EXPECT_EQ(handler.GetLangResourceHandle(), before);
    EXPECT_EQ(handler.LoadStringW(40012), L"Twelve");

    // Another spelling loads again, found whatever the case on disc.
    EXPECT_EQ(handler.SetLangFile(L"TEST.DLL"), 1);
    EXPECT_EQ(handler.GetLangFile(), L"TEST.DLL");
    EXPECT_EQ(handler.LoadStringW(40012), L"changed");

    // A successful switch replaces the strings, so 40012 now comes from the other file.
    EXPECT_EQ(handler.SetLangFile(L"other.dll"), 1);
    EXPECT_EQ(handler.LoadStringW(40012), L"Zw\u00F6lf");
}

TEST_F(ResourceHandlerTest, StringLoadingForms)
{
    std::wstring text = L"kept";
    // A missing string returns 0 and leaves the caller's text, so a default can be put there
    // beforehand.
    EXPECT_EQ(handler.LoadStringW(5, text), 0);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(handler.LoadStringW(7, text), 1);
    EXPECT_EQ(text, L"L\u00E4nge");
    // The form returning a string cannot report failure: a missing string and an empty one look
    // alike.
    EXPECT_EQ(handler.LoadStringW(5), L"");

    wchar_t wide[4] = L"abc";
    EXPECT_EQ(handler.LoadStringW(5, wide, 4), 0);
    EXPECT_STREQ(wide, L"abc");
    // The size counts the terminator: four places hold three characters, and the result is the
    // number copied. The string forms above return 1 for success instead.
    EXPECT_EQ(handler.LoadStringW(7, wide, 4), 3);
    EXPECT_STREQ(wide, L"L\u00E4n");
    // With size 0 there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(handler.LoadStringW(7, wide, 0), 0);

    // 8-bit texts are in the system's code page (1252 unless switched).
    char narrow[4] = "abc";
    // In code page 1252 the umlaut is the single byte E4, so three characters are three bytes; in
    // UTF-8 the same text would need four.
    EXPECT_EQ(handler.LoadStringA(7, narrow, 4), 3);
    EXPECT_STREQ(narrow, "L\xE4n");
    std::string full;
    EXPECT_EQ(handler.LoadStringA(7, full), 1);
    EXPECT_EQ(full, "L\xE4nge");
}

TEST(ResourceHandler, BuiltinStringsAnswerUntilAFileIsLoaded)
{
    KZVResourceHandler handler;
    // A null handle means no file is loaded, and strings then come from the compiled-in table.
    EXPECT_EQ(handler.GetLangResourceHandle(), nullptr);
    EXPECT_EQ(handler.GetLangFile(), L"");
    EXPECT_EQ(handler.LoadStringW(5203), L"m");
    EXPECT_EQ(handler.LoadStringW(5204), L"ft");

    const TempFolder dir;
    WriteFile(dir / "tiny.lng", "1\tone\n");
    handler.SetLangDir(dir.Wide() + L"/");
    ASSERT_EQ(handler.SetLangFile(L"tiny.dll"), 1);
    EXPECT_EQ(handler.LoadStringW(1), L"one");
    // A loaded file replaces the compiled-in strings altogether. A number it lacks is missing,
    // even when the built-in table has it.
    EXPECT_EQ(handler.LoadStringW(5203), L"");
}

TEST(ResourceHandler, SingletonLivesWithTheHandler)
{
    {
        // The constructor registers the handler and the end of the block clears the pointer, so
        // GetSingleton is meant to be called only while a handler exists.
        KZVResourceHandler handler;
        EXPECT_EQ(KZVResourceHandler::pKZVResourceHandler, &handler);
        EXPECT_EQ(&KZVResourceHandler::GetSingleton(), &handler);
    }
    EXPECT_EQ(KZVResourceHandler::pKZVResourceHandler, nullptr);
}

TEST(LanguageFile, ParsesEscapesCommentsAndLineEnds)
{
    std::wstring error;
    // The input mixes a byte order mark, a comment, an empty line, both line ends and a last line
    // without one. Escapes are decoded after the line is cut out, so \n inside a text does not end
    // it.
    const auto module =
        LanguageModule::Parse("\xEF\xBB\xBF# comment\n\n1\ttwo\\nlines\r\n2\ta\\tb\\\\c\n3\t\n65535\tlast", &error);
    ASSERT_TRUE(module) << fw::ToUtf8(error);
    EXPECT_EQ(module->Size(), 4u);
    std::wstring text;
    EXPECT_TRUE(module->FindString(1, text));
    EXPECT_EQ(text, L"two\nlines");
    EXPECT_TRUE(module->FindString(2, text));
    EXPECT_EQ(text, L"a\tb\\c");
    // A number with nothing after the tab is a real, empty string: it is found and counts towards
    // the size of 4.
    EXPECT_TRUE(module->FindString(3, text));
    EXPECT_EQ(text, L"");
    EXPECT_TRUE(module->FindString(65535, text));
    EXPECT_EQ(text, L"last");
}

TEST(LanguageFile, RejectsMalformedFilesWhole)
{
    struct Case {
        std::string bytes;
        const wchar_t* error;
    } cases[] = {
        {"1\tok\n2 no tab\n", L"line 2: no tab"},
        {"\tno number\n", L"line 1: the string number must have"},
        {"123456\ttoo long\n", L"line 1: the string number must have"},
        {"-1\tsign\n", L"line 1: the string number must be decimal"},
        {"65536\ttoo big\n", L"line 1: string number above 65535"},
        {"1\tbad \\x escape\n", L"line 1: unknown escape"},
        {"1\tends in \\\n", L"line 1: unknown escape"},
        {"1\ta\n# c\n1\tb\n", L"line 3: string 1 appears twice"},
        {"1\t\xC3\x28\n", L"the file is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::wstring error;
        EXPECT_FALSE(LanguageModule::Parse(c.bytes, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << fw::ToUtf8(error);
    }
    const TempFolder dir;
    std::wstring error;
    // A folder in place of a file must fail with an explanation, not pass as an empty language.
    EXPECT_FALSE(LanguageModule::Load(dir.Path(), &error));
    EXPECT_FALSE(error.empty());
}

TEST(LanguageFile, MenusWithSubMenusAndPlaceholderTexts)
{
    std::wstring error;
    // Menu blocks may stand between strings, and indentation is for the reader only. The
    // placeholders refer to strings 40012 and 40024 at the very end, so menu texts can be resolved
    // only once the whole file has been read.
    const auto module = LanguageModule::Parse("1\tone\n"
                                              "menu\t102\n"
                                              "  # the file menu\n"
                                              "\tpopup\tID_12\n"
                                              "\t\titem\t57600\t&New\\tCtrl+N\n"
                                              "\t\tseparator\n"
                                              "\t\tpopup\tRecent\n"
                                              "\t\t\titem\t57616\tID_24 First file\n"
                                              "\t\tend\n"
                                              "\tend\n"
                                              "\titem\t7078\tUpdates\n"
                                              "end\n"
                                              "menu\t103\n"
                                              "end\n"
                                              "40012\t&File\n40024\tFile 1\n",
                                              &error);
    ASSERT_TRUE(module) << fw::ToUtf8(error);
    // Strings 1, 40012 and 40024; menu texts are not counted among them.
    EXPECT_EQ(module->Size(), 3u);
    EXPECT_EQ(module->MenuCount(), 2u);

    using Kind = KZVLib::MenuEntry::Kind;
    std::vector<KZVLib::MenuEntry> menu;
    ASSERT_TRUE(module->FindMenu(102, menu));
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].kind, Kind::Popup);
    EXPECT_EQ(menu[0].text, L"&File") << "string 40012, which follows the menu";
    ASSERT_EQ(menu[0].entries.size(), 3u);
    EXPECT_EQ(menu[0].entries[0].kind, Kind::Command);
    EXPECT_EQ(menu[0].entries[0].command, 57600u);
    EXPECT_EQ(menu[0].entries[0].text, L"&New\tCtrl+N");
    EXPECT_EQ(menu[0].entries[1].kind, Kind::Separator);
    ASSERT_EQ(menu[0].entries[2].entries.size(), 1u);
    // ID_24 stands for string 40024, and the words after the number are only a hint that
    // disappears with it.
    EXPECT_EQ(menu[0].entries[2].entries[0].text, L"File 1");
    EXPECT_EQ(menu[1].command, 7078u);
    EXPECT_EQ(menu[1].text, L"Updates");

    ASSERT_TRUE(module->FindMenu(103, menu));
    // An empty menu is found and clears the vector, unlike an unknown menu, which returns false.
    EXPECT_TRUE(menu.empty());
    // One dummy entry is put in so that a failed search that cleared the vector would be noticed.
    menu.resize(1);
    EXPECT_FALSE(module->FindMenu(104, menu));
    EXPECT_EQ(menu.size(), 1u) << "untouched";
    EXPECT_FALSE(KZVLib::BuiltinStrings().FindMenu(102, menu));
}

TEST(LanguageFile, RejectsMalformedMenusWhole)
{
    std::string deep = "menu\t1\n";
    for (int i = 0; i < 17; ++i) deep += "popup\tp\n";
    struct Case {
        std::string bytes;
        const wchar_t* error;
    } cases[] = {
        {"menu\t0\nend\n", L"line 1: the menu number must be 1 to 65535"},
        {"menu\t65536\nend\n", L"line 1: the menu number must be 1 to 65535"},
        {"menu\t1x\nend\n", L"line 1: the menu number must be 1 to 65535"},
        {"menu\t5\nend\nmenu\t5\nend\n", L"line 3: menu 5 appears twice"},
        {"menu\t5\nitem\t1\tok\n", L"line 2: a menu is not closed with end"},
        {"menu\t5\npopup\tp\nend\n", L"line 3: a menu is not closed with end"},
        {"menu\t5\nitem\t0\tzero\nend\n", L"line 2: an item needs a command number"},
        {"menu\t5\nitem\t70000\tbig\nend\n", L"line 2: an item needs a command number"},
        {"menu\t5\nitem\t12 text\nend\n", L"line 2: an item needs a command number"},
        {"menu\t5\nitem\t12\t\nend\n", L"line 2: a menu text must not be empty"},
        {"menu\t5\npopup\t\nend\nend\n", L"line 2: a menu text must not be empty"},
        {"menu\t5\n40012\ttext\nend\n", L"line 2: expected popup, item, separator or end"},
        {"menu\t5\nend\tmore\n", L"line 2: expected popup, item, separator or end"},
        {"menu\t5\nitem\t1\ta \\q\nend\n", L"line 2: unknown escape"},
        {deep, L"line 18: sub-menus nested too deeply"},
        // A placeholder whose string the file lacks, or that no string can have.
        {"menu\t5\nitem\t1\tID_77\nend\n40012\tx\n", L"line 2: the menu text stands for string 40077"},
        {"menu\t5\nitem\t1\tID_99999999999\nend\n", L"line 2: the menu text stands for string"},
        {"menu\t5\nitem\t1\tID_-40001\nend\n", L"line 2: the menu text stands for string -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::wstring error;
        EXPECT_FALSE(LanguageModule::Parse(c.bytes, &error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << fw::ToUtf8(error);
    }
}

TEST(LanguageFile, ShippedFilesLoadAndAgreeWithTheBuiltinStrings)
{
    // These are the files from the source tree, so a slip while editing a translation fails here.
    const std::filesystem::path lang = test_support::SourceDir() / "resources/lang";
    std::wstring error;
    const auto eng = LanguageModule::Load(lang / "eng64.lng", &error);
    ASSERT_TRUE(eng) << fw::ToUtf8(error);
    const auto ger = LanguageModule::Load(lang / "ger64.lng", &error);
    ASSERT_TRUE(ger) << fw::ToUtf8(error);

    // Every string compiled in is the English file's own text, and German has it too.
    for (uint32_t n : {100u, 5203u, 5204u, 5234u, 5236u, 33001u, 33002u, 33003u}) {
        SCOPED_TRACE(n);
        std::wstring builtin, english, german;
        ASSERT_TRUE(KZVLib::BuiltinStrings().FindString(n, builtin));
        ASSERT_TRUE(eng->FindString(n, english));
        EXPECT_EQ(builtin, english);
        EXPECT_TRUE(ger->FindString(n, german));
    }
    std::wstring text;
    ASSERT_TRUE(eng->FindString(33001, text));
    EXPECT_EQ(text, L"Unable to load the Language Resources.\nApplication will terminate");
}

TEST(ResourceHandler, LanguageFileNames)
{
    // The ending is recognised in either case and replaced by a lower-case .lng, while the stem
    // keeps its spelling. A stem that is just a dot or contains a control character gives an empty
    // name.
    EXPECT_EQ(KZVResourceHandler::LanguageFileName(L"eng64.dll"), L"eng64.lng");
    EXPECT_EQ(KZVResourceHandler::LanguageFileName(L"GER64.DLL"), L"GER64.lng");
    EXPECT_EQ(KZVResourceHandler::LanguageFileName(L"..dll"), L"");
    EXPECT_EQ(KZVResourceHandler::LanguageFileName(L"a\nb.dll"), L"");
}

// Stands in for a dialog: it keeps text and children in memory and counts writes, which shows
// whether SetupWindowTexts wrote a text back or left it alone.
class FakeWindow : public KZVLib::TextWindow {
public:
    explicit FakeWindow(std::wstring text) : text(std::move(text)) {}
    std::wstring GetText() const override { return text; }
    void SetText(const std::wstring& t) override
    {
        text = t;
        ++sets;
    }
    // Visits direct children only. Going deeper would be up to the caller, and the test below
    // relies on that difference.
    void ForEachChild(const std::function<void(TextWindow&)>& visit) override
    {
        for (auto& c : children) visit(c);
    }
    // Its own address serves as the handle, so a recorded message owner can be compared with a
    // window directly. The cast is needed because the method is const.
    void* NativeHandle() const override { return const_cast<FakeWindow*>(this); }

    std::wstring text;
    int sets = 0;
    std::vector<FakeWindow> children;
};

TEST_F(ResourceHandlerTest, SetupWindowTextsReplacesTheWindowAndItsDirectChildren)
{
    FakeWindow dialog(L"ID_12");
    // One child per outcome: a placeholder with a string, plain text, empty text, a placeholder
    // without a string, and an inner dialog with a child of its own.
    dialog.children = {FakeWindow(L"ID_24 New 3D Window"), FakeWindow(L"plain"), FakeWindow(L""),
                       FakeWindow(L"ID_77 missing"), FakeWindow(L"ID_12 inner dialog")};
    dialog.children.back().children = {FakeWindow(L"ID_24")};

    handler.SetupWindowTexts(dialog);
    EXPECT_EQ(dialog.text, L"Twelve");
    EXPECT_EQ(dialog.children[0].text, L"New 3D Window");
    EXPECT_EQ(dialog.children[1].text, L"plain");
    EXPECT_EQ(dialog.children[1].sets, 0);
    EXPECT_EQ(dialog.children[2].sets, 0);
    EXPECT_EQ(dialog.children[3].text, L"ID_77 missing");
    // For a missing string ReplaceLanguage hands back the same text with result 0. No write may
    // follow, which the text alone could not show.
    EXPECT_EQ(dialog.children[3].sets, 0);
    EXPECT_EQ(dialog.children[4].text, L"Twelve");
    // The grandchild has a placeholder that could be resolved and must still keep it, since only
    // one level is handled.
    EXPECT_EQ(dialog.children[4].children[0].text, L"ID_24");

    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"ID_77 missing");
    // The text belongs to a child, but the message is owned by the dialog that was passed in.
    EXPECT_EQ(messages.service.shown[0].owner, &dialog);
}

TEST_F(ResourceHandlerTest, ResourceScopesNestAndRestore)
{
    using namespace KZVLib;
    const LanguageModule* outer = nullptr;
    // Declared outside the scopes because they use only the raw pointer from get(); the module has
    // to outlive them.
    auto other = LanguageModule::Parse("1\tx\n");
    SetCurrentResourceModule(outer);
    SetToolkitResourceModule(outer);
    {
        // This guard switches the current module and leaves the toolkit's alone. The XTP guard
        // inside switches both.
        ManageResourceHandle lang; // the language file by default
        EXPECT_EQ(GetCurrentResourceModule(), handler.GetLangResourceHandle());
        EXPECT_EQ(GetToolkitResourceModule(), outer);
        {
            ManageXTPResourceHandle own(other.get());
            EXPECT_EQ(GetCurrentResourceModule(), other.get());
            EXPECT_EQ(GetToolkitResourceModule(), other.get());
        }
        // Leaving the inner scope brings back what the outer one had set, not the state before
        // both. The guards therefore have to end in reverse order, as nested blocks ensure.
        EXPECT_EQ(GetCurrentResourceModule(), handler.GetLangResourceHandle());
        EXPECT_EQ(GetToolkitResourceModule(), outer);
    }
    EXPECT_EQ(GetCurrentResourceModule(), outer);
    EXPECT_EQ(GetToolkitResourceModule(), outer);
}

} // namespace
