/*
 * Checks the template report in two stages: ProcessTemplate turns a template string into output
 * text, and WriteTemplateReport reads a template file, writes the result to the temporary folder
 * and shows it in the window. With the template switch off, WriteTemplateReport shows a given file
 * instead. The fixture supplies two vehicles for the tokens to read and points TMPDIR at its own
 * folder before a report can be written. Switches, paths, text and registers sit in the global
 * g_ValuesWnd, so the destructor puts them back.
 */
#include "program/project/diagrams/ValuesWnd.h"

#include "platform/fw/CodePage.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Two vehicles, Alpha and Beta; the private temporary folder below a folder of the test's own.
class ValuesTemplate : public CarTest {
protected:
    ValuesTemplate()
    {
        // The slots decide which vehicle a token reads: NAME gives Alpha from the first, 2NAME
        // gives Beta from the second.
        for (const wchar_t* name : {L"Alpha", L"Beta"}) {
            CCar& car = g_Cars[g_nCars++];
            MakeCar(car);
            car.m_strName = name;
        }
        const char* old = std::getenv("TMPDIR");
        // Copied before setenv, which may invalidate the pointer that getenv returned. An empty
        // copy later means that the variable is to be removed again.
        if (old) m_oldTmp = old;
        setenv("TMPDIR", m_dir.Path().c_str(), 1);
        m_savedFlags = g_ValuesWnd.GetReportFlags();
        // Without a sink the report goes to the window's own document, which the tests read
        // through Text().
        g_ValuesWnd.SetSink(nullptr);
    }
    ~ValuesTemplate() override
    {
        if (m_oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        g_ValuesWnd.ResetReportFlags(m_savedFlags);
        g_ValuesWnd.m_strFilePath.clear();
        g_ValuesWnd.m_strTemplatePath.clear();
        g_ValuesWnd.Text().Clear();
        // The registers live in the global window and would otherwise keep their last values for
        // the next test.
        for (double& r : g_ValuesWnd.m_dTemp) r = 0;
    }
    std::wstring Process(const std::wstring& templ)
    {
        // Starts filled, so a template with an empty result proves that the output is replaced and
        // not appended to.
        std::wstring out = L"old";
        g_ValuesWnd.ProcessTemplate(templ, out);
        return out;
    }
    std::filesystem::path Output() const
    {
        // The folder name holds the user's number, so users who share a temporary folder do not
        // meet in it. It lies below m_dir because TMPDIR points there.
        return m_dir.Path() / ("colvex-" + std::to_string(getuid())) / "v61values.rtf";
    }

    test_support::TempFolder m_dir;
    std::string m_oldTmp;
    int32_t m_savedFlags = 0;
};

TEST_F(ValuesTemplate, TokensOperatorsRegistersAndBlocks)
{
    // A value waits for the next token, so 2 + 3 prints just 5.00, with the plain text in between
    // kept in place. Operators run strictly from left to right: 2 + 3 * 4 gives 20. A divisor near
    // 0 is replaced by 0.000001 with its sign, so 10 / 0 gives 10000000. In a condition the text
    // between the tokens is dropped, and an unknown comparison such as GT writes neither branch.
    const struct {
        const wchar_t* templ;
        const wchar_t* output;
    } cases[] = {
        {L"{\\rtf1 no tokens}", L"{\\rtf1 no tokens}"},
        {L"", L""},
        {L"<<#2#>> a <<+>> b <<#3#>> c", L" a  b 5.00 c"},
        {L"<<#2#>><<+>><<#3#>><<*>><<#4#>>", L"20.00"},
        {L"<<#10#>><<->><<#4#>>", L"6.00"},
        {L"<<#10#>><</>><<#0#>>", L"10000000.00"},
        {L"<<#10#>><</>><<#-0.0000001#>>", L"-10000000.00"},
        {L"<<#7.5#>><<=>><<TEMP3>>[<<TEMP3>>]", L"[7.50]"},
        {L"<<#7.5#>><<=>><<TEMP10>>[<<TEMP3>>]", L"[0.00]"},
        {L"<<if>>x<<#5#>>y<<#>#>>z<<#3#>>yes<<else>>no<<endif>>!", L"yes!"},
        {L"<<if>>x<<#5#>>y<<#<#>>z<<#3#>>yes<<else>>no<<endif>>!", L"no!"},
        {L"<<if>><<#5#>><<GT>><<#3#>>yes<<else>>no<<endif>>!", L"!"},
        {L"<<if>><<#1#>><<#<#>><<#2#>>A<<NAME>>B<<endif>>C", L"AAlphaB<<Value not found>>C"},
        {L"<<if>><<#1#>><<#>#>><<#2#>>A<<NAME>>B<<endif>>C", L"C"},
        {L"<<IF>>", L"<<Value not found>>"},
        {L"a <<NAME", L"a <<NAME"},
        {L"<<2NAME>> <<+>>", L" Beta"},
        {L"<<if>><<#1#>>rest", L"rest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << fw::ToUtf8(c.templ));
        EXPECT_EQ(Process(c.templ), c.output);
    }
    // The first run leaves 7.5 in the register; the second must not see it.
    Process(L"<<#7.5#>><<=>><<TEMP3>>");
    EXPECT_EQ(Process(L"<<TEMP3>>"), L"0.00") << "every run starts from 0";
}

TEST_F(ValuesTemplate, InsertedValuesAreEscapedForRtf)
{
    g_Cars[0].m_strDriver = L"C:\\tmp {x} \u0141";
    const std::wstring templ = L"{\\rtf1\\ansi Driver: <<DRIVER>>\\par after}";
    EXPECT_EQ(Process(templ), L"{\\rtf1\\ansi Driver: C:\\\\tmp \\{x\\} \\u321?\\par after}");

    m_dir.Write("t.rtf", fw::ToUtf8(L"") + "{\\rtf1\\ansi Driver: <<DRIVER>>\\par after}");
    g_ValuesWnd.m_strTemplatePath = m_dir.Wide("t.rtf");
    g_ValuesWnd.m_bTemplateReport = 1;
    // Sends the same template through files, to show that the written report equals the string
    // result.
    ASSERT_TRUE(g_ValuesWnd.WriteTemplateReport());
    EXPECT_EQ(m_dir.Read(Output().lexically_relative(m_dir.Path()).string()),
              "{\\rtf1\\ansi Driver: C:\\\\tmp \\{x\\} \\u321?\\par after}");
    struct stat st {};
    ASSERT_EQ(stat(Output().parent_path().c_str(), &st), 0);
    // The mask drops the file type bits. 0700 lets the owner alone enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Reading the RTF back undoes the escapes, and \par turns into a line end.
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"Driver: C:\\tmp {x} \u0141\r\nafter");
}

TEST_F(ValuesTemplate, FailuresLeaveOutputAndTextAlone)
{
    m_dir.Write("t.rtf", "{\\rtf1 first}");
    g_ValuesWnd.m_strTemplatePath = m_dir.Wide("t.rtf");
    g_ValuesWnd.m_bTemplateReport = 1;
    // A good report first, so there is a known output file and text that the failures below could
    // damage.
    ASSERT_TRUE(g_ValuesWnd.WriteTemplateReport());
    const std::string before = m_dir.Read(Output().lexically_relative(m_dir.Path()).string());
    // A copy, not a reference, so that a later change to the window's text can be noticed.
    const RichTextDocument shown = g_ValuesWnd.Text();

    g_ValuesWnd.m_strTemplatePath = m_dir.Wide("missing.rtf");
    EXPECT_FALSE(g_ValuesWnd.WriteTemplateReport());
    EXPECT_EQ(g_ValuesWnd.Text(), shown);

    // The output cannot be written: a folder stands where the file belongs.
    g_ValuesWnd.m_strTemplatePath = m_dir.Wide("t.rtf");
    m_dir.Write("t.rtf", "{\\rtf1 second}");
    // The file from the first report has to go first, as a directory cannot be created under a
    // name in use.
    std::filesystem::remove(Output());
    std::filesystem::create_directory(Output());
    EXPECT_FALSE(g_ValuesWnd.WriteTemplateReport());
    EXPECT_EQ(g_ValuesWnd.Text(), shown);
    // Clears the way again, so that the noise below can be written.
    std::filesystem::remove(Output());
    EXPECT_EQ(before, "{\\rtf1 first}");

    // The fixed seed gives the same noise on each run. Values run from 56 to 119, a range that
    // holds <, > and the backslash, so broken tokens and control words turn up among the 65536
    // characters. The run must still end and report success.
    std::mt19937 random(3);
    std::string noise(1 << 16, '\0');
    for (char& c : noise) c = static_cast<char>(random() % 64 + '<' - 4);
    m_dir.Write("t.rtf", noise);
    EXPECT_TRUE(g_ValuesWnd.WriteTemplateReport());
}

TEST_F(ValuesTemplate, OutsideTemplateModeTheFileIsShownByItsExtension)
{
    // The same markup under two extensions. In the .txt file it is shown as typed, and the byte
    // E4, which is not valid UTF-8 by itself, is read as a single-byte character. The mixed case
    // of .Rtf shows that the extension is compared without regard to case.
    m_dir.Write("r.txt", "{\\rtf1 \\b x}\r\n\xE4");
    m_dir.Write("r.Rtf", "{\\rtf1 \\b x}");
    g_ValuesWnd.m_strFilePath = m_dir.Wide("r.txt");
    ASSERT_TRUE(g_ValuesWnd.WriteTemplateReport());
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"{\\rtf1 \\b x}\r\n\u00e4");
    g_ValuesWnd.m_strFilePath = m_dir.Wide("r.Rtf");
    ASSERT_TRUE(g_ValuesWnd.WriteTemplateReport());
    EXPECT_EQ(g_ValuesWnd.Text().PlainText(), L"x");
    EXPECT_TRUE(g_ValuesWnd.Text().Paragraphs()[0].runs[0].format.bold);
}

} // namespace
