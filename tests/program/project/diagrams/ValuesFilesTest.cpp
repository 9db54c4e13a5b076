/*
 * Runs the report window's file and template commands against real files in a temporary folder.
 * Commands go to g_ValuesWnd, which asks FileView for a file name, reads or writes the file, and
 * then updates the caption, the profile or the recorded messages that the tests inspect. Command
 * 201 starts a new text, 202 opens, 203 saves, 204 saves under a name it asks for, and 7063
 * switches the template report. The window is global, so the fixture attaches its helpers before
 * each test and detaches them afterwards.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/project/diagrams/RichTextRtf.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The window around the text: the file dialog answers from a queue.
class FileView : public CValuesWnd::RefreshView {
public:
    bool IsVisible() const override { return true; }
    bool IsMinimised() const override { return false; }
    void ShowText(bool) override {}
    void ClearText() override {}
    void SetCaption(const std::wstring& text) override { caption = text; }
    void ApplyTextFont() override {}
    void GetRectangle(int rect[4]) const override { rect[0] = rect[1] = rect[2] = rect[3] = 0; }
    void SavePlacement() override {}
    void RestorePlacement() override {}
    // Takes one answer per call. With answers {"a", ""} the first call succeeds, the second
    // cancels with an emptied path, and a third finds the queue empty and cancels with the path
    // untouched.
    bool AskFileName(std::wstring& path, bool save, const std::wstring& filter, const std::wstring& ext) override
    {
        // Must come before path is overwritten, since it records what the window proposed.
        offered.push_back(path);
        saving.push_back(save);
        filters.push_back(filter + L" " + ext);
        if (answers.empty()) return false;
        path = answers.front();
        answers.erase(answers.begin());
        return !path.empty();
    }
    void TakeEdits() override { ++edits; }

    // A marker text: if it is still there after a command, the caption was not set.
    std::wstring caption = L"old caption";
    std::vector<std::wstring> answers; // an empty answer cancels
    // Entry i of offered, filters and saving belongs to the i-th dialog, cancelled ones included.
    std::vector<std::wstring> offered, filters;
    std::vector<bool> saving;
    int edits = 0;
};

// Text n reads "Sn".
class ValuesFiles : public ::testing::Test {
protected:
    ValuesFiles() : m_profile(m_folder.Path() / "KZV.ini")
    {
        std::string lng;
        // Gives each message text a predictable form, for example the line "1102", a tab, "S1102",
        // so expectations do not depend on a real translation.
        for (int id : {1102, 1115, 1117, 1201, 1209}) lng += std::to_string(id) + "\tS" + std::to_string(id) + "\n";
        m_folder.Write("test.lng", lng);
        m_app.GetResourceHandler().SetLangDir(m_folder.Wide());
        // The result is kept for SetUp because a fatal googletest assertion cannot be used in a
        // constructor.
        m_bLoaded = m_app.GetResourceHandler().SetLangFile(L"test.dll") == 1;
        fw::SetAppProfile(&m_profile);
        g_ValuesWnd.SetRefreshView(&m_view);
        g_ValuesWnd.SetSink(nullptr);
        g_ValuesWnd.Text().Clear();
    }
    // m_view and m_profile are about to be destroyed, so the global pointers to them are cleared
    // first. The file path has to go too, or the first Save of the next test would write without
    // asking.
    ~ValuesFiles() override
    {
        g_ValuesWnd.SetRefreshView(nullptr);
        g_ValuesWnd.ResetReportFlags(0);
        g_ValuesWnd.m_strFilePath.clear();
        g_ValuesWnd.m_strTemplatePath.clear();
        g_ValuesWnd.Text().Clear();
        fw::SetAppProfile(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(m_bLoaded) << "the test language file did not load"; }

    std::wstring Path(const char* name) const { return m_folder.Wide(name); }
    // What the folder holds besides the language file and the profile.
    std::vector<std::string> Others() const
    {
        std::vector<std::string> names;
        // Looks at the top level only and returns folders as well as files. The iterator promises
        // no order, which is harmless while the tests expect at most one name.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "test.lng" && name != "KZV.ini") names.push_back(name);
        }
        return names;
    }

    // Must stay ahead of m_profile, which is built from its path; members are initialised in order
    // of declaration and destroyed in reverse.
    test_support::TempFolder m_folder;
    KZVLib::CKZVWinApp m_app;
    fw::Profile m_profile;
    FileView m_view;
    fw::ScopedRecordingMessages m_messages;
    bool m_bLoaded = false;
};

TEST_F(ValuesFiles, TheExtensionChoosesRtfOrPlainWindowsText)
{
    // ä and € lie outside ASCII, so the plain files show which encoding was used.
    g_ValuesWnd.Text().Append(L"ä €\r\nx", RichCharFormat{});
    const struct {
        const char* name;
        bool rtf;
    } cases[] = {{"rep.rtf", true},  {"REP.RTF", true}, {"rep.Rtf", true},
                 {"rep.txt", false}, {"rep", false},    {"rep.rtf.bak", false}};
    for (const auto& c : cases) {
        // Setting the path directly bypasses the dialog. Each file is read straight after it is
        // written, so names that differ only in case do not disturb each other.
        g_ValuesWnd.m_strFilePath = Path(c.name);
        ASSERT_TRUE(g_ValuesWnd.SaveToFile()) << c.name;
        const std::string bytes = m_folder.Read(c.name);
        if (c.rtf) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u) << c.name;
        } else {
            // In Windows-1252 ä is the byte E4 and € is 80; UTF-8 would need two and three bytes.
            EXPECT_EQ(bytes, "\xE4 \x80\r\nx") << c.name;
        }
    }
}

TEST_F(ValuesFiles, SaveAsksOnceThenNewKeepsTheFile)
{
    // No file and a cancelled dialog: nothing written, nothing said.
    g_ValuesWnd.Text().Append(L"one", RichCharFormat{});
    // The command reports true although the dialog was cancelled, so its result does not say
    // whether anything was saved.
    EXPECT_TRUE(g_ValuesWnd.OnFileCommand(203));
    EXPECT_TRUE(Others().empty());
    EXPECT_EQ(m_view.caption, L"old caption");
    ASSERT_EQ(m_view.offered.size(), 1u);
    EXPECT_EQ(m_view.offered[0], L"*.txt");
    EXPECT_TRUE(m_view.saving[0]);
    EXPECT_EQ(m_view.filters[0], L"S1201| .txt");

    m_view.answers = {Path("a.txt")};
    g_ValuesWnd.OnFileCommand(203);
    EXPECT_EQ(m_folder.Read("a.txt"), "one");
    EXPECT_EQ(m_view.caption, L"S1102 " + Path("a.txt"));
    // The folder of the chosen file is remembered with a trailing slash.
    EXPECT_EQ(m_profile.GetString(L"DIRECTORIES", L"VALUES", L""), m_folder.Wide() + L"/");
    // Two Save commands but one call: the cancelled one ended before the view was asked for its
    // edits.
    EXPECT_EQ(m_view.edits, 1);

    // New empties the text and names no file; Save writes where it wrote before.
    g_ValuesWnd.OnFileCommand(201);
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"");
    EXPECT_EQ(m_view.caption, L"S1102");
    g_ValuesWnd.Text().Append(L"two", RichCharFormat{});
    g_ValuesWnd.OnFileCommand(203);
    EXPECT_EQ(m_folder.Read("a.txt"), "two");
    // Still two dialogs after three saves. A third would have found no answer and left "one" in
    // the file.
    EXPECT_EQ(m_view.offered.size(), 2u);
    EXPECT_TRUE(m_messages.service.shown.empty());
}

TEST_F(ValuesFiles, ASaveThatCannotWriteKeepsTheOldFileAndSaysSo)
{
    g_ValuesWnd.Text().Append(L"new report", RichCharFormat{});
    // A folder that is not there, and a target the new file cannot be renamed over.
    std::filesystem::create_directory(m_folder / "rep.txt");
    // The entry inside keeps the folder from being empty, so no rename can replace it with a file.
    m_folder.Write("rep.txt/old", "old report");
    for (const char* name : {"missing/rep.txt", "rep.txt"}) {
        m_view.caption = L"old caption";
        g_ValuesWnd.m_strFilePath = Path(name);
        EXPECT_FALSE(g_ValuesWnd.SaveToFile()) << name;
        // Drops whatever the direct call may have reported, so the count below covers the command
        // alone.
        m_messages.service.shown.clear();
        g_ValuesWnd.OnFileCommand(203);
        ASSERT_EQ(m_messages.service.shown.size(), 1u) << name;
        EXPECT_EQ(m_messages.service.shown[0].text, L"S1115\n" + Path(name));
        EXPECT_EQ(m_view.caption, L"old caption");
    }
    EXPECT_EQ(m_folder.Read("rep.txt/old"), "old report");
    // No half-written file is left beside it.
    EXPECT_EQ(Others(), std::vector<std::string>{"rep.txt"});
}

TEST_F(ValuesFiles, AReportComesBackFromRtfAsItWasSaved)
{
    const double u = g_ValuesWnd.TabUnit();
    const double pair[] = {13 * u, 18 * u};
    g_ValuesWnd.AppendParagraph(1, pair, L"HEADING\r\n", true);
    g_ValuesWnd.AppendParagraph(2, pair, L"mass\t1.00\t2.00\r\n", false);
    // Braces and the backslash are RTF syntax and need escaping, and Ł has no place in
    // Windows-1252, so it tests characters beyond that code page.
    g_ValuesWnd.Text().Append(L"centred\r\nbullet\r\nä € { } \\ Ł ", RichCharFormat{});
    RichCharFormat marked;
    marked.italic = marked.underline = true;
    g_ValuesWnd.Text().Append(L"word", marked);
    // A copy is changed and handed back. The two paragraphs appended first are 0 and 1, so index 2
    // is "centred" and 3 is "bullet".
    std::vector<RichParagraph> paragraphs = g_ValuesWnd.Text().Paragraphs();
    paragraphs[2].align = ParagraphAlign::Centre;
    paragraphs[3].bullet = true;
    g_ValuesWnd.Text().SetParagraphs(paragraphs);
    // Has to be a copy, because command 201 empties the live document.
    const RichTextDocument saved = g_ValuesWnd.Text();

    // One answer for saving and one for opening; New, which runs between them, asks nothing.
    m_view.answers = {Path("rep.RTF"), Path("rep.RTF")};
    g_ValuesWnd.OnFileCommand(204);
    g_ValuesWnd.OnFileCommand(201);
    g_ValuesWnd.OnFileCommand(202);
    EXPECT_FALSE(m_view.saving[1]);
    const auto& back = g_ValuesWnd.Text().Paragraphs();
    // Stops the test on a different count, since the loop indexes both lists.
    ASSERT_EQ(back.size(), saved.Paragraphs().size());
    for (size_t i = 0; i < back.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].Text(), saved.Paragraphs()[i].Text());
        EXPECT_EQ(back[i].tabs, saved.Paragraphs()[i].tabs);
        EXPECT_EQ(back[i].align, saved.Paragraphs()[i].align);
        EXPECT_EQ(back[i].bullet, saved.Paragraphs()[i].bullet);
        // Covers what the lines above do not name, such as the italic and underlined run. The
        // separate checks come first so that a failure tells which field was lost.
        EXPECT_EQ(back[i], saved.Paragraphs()[i]);
    }
    // After opening, the caption shows the bare file name, whereas after saving it shows the full
    // path.
    EXPECT_EQ(m_view.caption, L"S1102 rep.RTF");
}

TEST_F(ValuesFiles, OpeningWhatCannotBeReadChangesNothing)
{
    // Three kinds of damage: a missing closing brace, groups nested a thousand deep, and a \bin
    // length far beyond the bytes that follow.
    m_folder.Write("cut.rtf", "{\\rtf1 abc");
    m_folder.Write("deep.rtf", "{\\rtf1 x" + std::string(1000, '{') + "y" + std::string(1000, '}') + "}");
    m_folder.Write("bin.rtf", "{\\rtf1 x\\bin999999999 abc}");
    g_ValuesWnd.m_strFilePath = Path("kept.txt");
    g_ValuesWnd.Text().Append(L"shown", RichCharFormat{});
    const RichTextDocument before = g_ValuesWnd.Text();
    for (const char* name : {"cut.rtf", "deep.rtf", "bin.rtf", "missing.txt"}) {
        m_messages.service.shown.clear();
        m_view.answers = {Path(name)};
        g_ValuesWnd.OnFileCommand(202);
        // The text, path and caption must all survive, so the window may take over a new document
        // only once reading has succeeded.
        EXPECT_EQ(g_ValuesWnd.Text(), before) << name;
        EXPECT_EQ(g_ValuesWnd.m_strFilePath, Path("kept.txt")) << name;
        EXPECT_EQ(m_view.caption, L"old caption") << name;
        ASSERT_EQ(m_messages.service.shown.size(), 1u) << name;
        EXPECT_EQ(m_messages.service.shown[0].text, L"S1117\n" + Path(name));
    }
    // A whole file opens; a cancelled dialog changes nothing.
    m_folder.Write("whole.rtf", "{\\rtf1 abc}");
    // The empty second answer cancels the next Open, which must leave the path of the file just
    // loaded.
    m_view.answers = {Path("whole.rtf"), L""};
    g_ValuesWnd.OnFileCommand(202);
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"abc");
    g_ValuesWnd.OnFileCommand(202);
    EXPECT_EQ(g_ValuesWnd.m_strFilePath, Path("whole.rtf"));
}

TEST_F(ValuesFiles, TheTemplateCommandOffersTheFolderAndACancelKeepsTheMode)
{
    m_profile.WriteString(L"DIRECTORIES", L"VALUESTEMPLATE", m_folder.Wide() + L"/");
    g_ValuesWnd.m_bCollisionReport = 1;
    // The queue is empty, so this dialog is cancelled. The template mode still comes on, the
    // collision report goes off, and the proposed path made from the profile folder and ".rtf"
    // stays as the template path.
    g_ValuesWnd.OnReportCommand(7063);
    EXPECT_EQ(g_ValuesWnd.m_bTemplateReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_bCollisionReport, 0);
    ASSERT_EQ(m_view.offered.size(), 1u);
    EXPECT_EQ(m_view.offered[0], m_folder.Wide() + L"/.rtf");
    EXPECT_EQ(m_view.filters[0], L"S1209| .rtf");
    EXPECT_EQ(g_ValuesWnd.m_strTemplatePath, m_folder.Wide() + L"/.rtf");

    // Off without a dialog, on again with one the user confirms.
    m_view.answers = {m_folder.Wide() + L"/sub/t.rtf"};
    // Switching off asks nothing, so the answer queued above is still there for the next call.
    g_ValuesWnd.OnReportCommand(7063);
    EXPECT_EQ(g_ValuesWnd.m_bTemplateReport, 0);
    g_ValuesWnd.OnReportCommand(7063);
    EXPECT_EQ(g_ValuesWnd.m_strTemplatePath, m_folder.Wide() + L"/sub/t.rtf");
    // Neither the folder "sub" nor the file exists, yet the choice is accepted and its folder
    // stored.
    EXPECT_EQ(m_profile.GetString(L"DIRECTORIES", L"VALUESTEMPLATE", L""), m_folder.Wide() + L"/sub/");
    g_ValuesWnd.OnReportCommand(7063);
    // Cancelled again, as the queue is used up; the path confirmed earlier is kept.
    g_ValuesWnd.OnReportCommand(7063);
    EXPECT_EQ(g_ValuesWnd.m_bTemplateReport, 1);
    EXPECT_EQ(g_ValuesWnd.m_strTemplatePath, m_folder.Wide() + L"/sub/t.rtf");
}

} // namespace
