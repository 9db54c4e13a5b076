/*
 * Drives CMarkup as a cursor over an XML document, loaded from a string or a file, and as a
 * writer. FindElem moves forward among the siblings of one level, IntoElem and OutOfElem change
 * the level, and ResetMainPos or ResetPos go back so that a new search can start. The tests also
 * pin what happens on bad input: a refused load leaves an empty document and an error text, and a
 * refused save leaves the file on disk alone.
 */
#include "platform/markup/Markup.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Comment, loose text and processing instruction stand between the elements on purpose: a walk has
// to step over them and report elements only.
constexpr const char* kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- recorded -->
<data>
  <offset off_x="1.5"/>
  text between
  <trajectory id="0"><point ts="a"/><note/><point ts="b"/></trajectory>
  <?skip me?>
  <other id="x"/>
  <trajectory id="1"/>
</data>)";

// The tag names of the elements at the current level, in order.
std::vector<std::wstring> Level(CMarkup& xml, std::wstring_view name = {})
{
    // An empty name matches any element. An element without an id yields an empty value, so the
    // offset element is listed as "offset=".
    std::vector<std::wstring> found;
    // Searches only run forward, so without this reset a second call at the same level would start
    // behind the elements the first call had passed.
    xml.ResetMainPos();
    while (xml.FindElem(name)) found.push_back(xml.GetTagName() + L"=" + xml.GetAttrib(L"id"));
    return found;
}

TEST(Markup, WalksElementsInDocumentOrderOneLevelAtATime)
{
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(kGood)) << xml.GetError();
    EXPECT_TRUE(xml.GetError().empty());
    // Nothing encloses the top level, so there is no element to go out to.
    EXPECT_FALSE(xml.OutOfElem());
    ASSERT_TRUE(xml.FindElem());
    EXPECT_EQ(xml.GetTagName(), L"data");
    // A document has one root element, so a second search at the top level finds no sibling.
    EXPECT_FALSE(xml.FindElem());
    EXPECT_EQ(xml.GetTagName(), L"data"); // a failed search keeps the position

    ASSERT_TRUE(xml.IntoElem());
    // IntoElem stops before the first child, so no element is current until the next FindElem.
    EXPECT_EQ(xml.GetTagName(), L"");
    EXPECT_EQ(Level(xml), (std::vector<std::wstring>{L"offset=", L"trajectory=0", L"other=x", L"trajectory=1"}));
    EXPECT_EQ(Level(xml, L"trajectory"), (std::vector<std::wstring>{L"trajectory=0", L"trajectory=1"}));
    // Names are compared with case, so a capital T matches neither trajectory.
    EXPECT_TRUE(Level(xml, L"Trajectory").empty());

    xml.ResetMainPos();
    ASSERT_TRUE(xml.FindElem(L"offset"));
    EXPECT_EQ(xml.GetAttrib(L"off_x"), L"1.5");
    EXPECT_EQ(xml.GetAttrib(L"off_y"), L"");
    ASSERT_TRUE(xml.FindElem(L"trajectory"));
    ASSERT_TRUE(xml.IntoElem());
    std::vector<std::wstring> stamps;
    while (xml.FindElem(L"point")) stamps.push_back(xml.GetAttrib(L"ts"));
    EXPECT_EQ(stamps, (std::vector<std::wstring>{L"a", L"b"}));
    // Going out lands on the element that was entered. Its id is readable again, and the next
    // search goes on from there to the trajectory with id 1.
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_EQ(xml.GetAttrib(L"id"), L"0");
    ASSERT_TRUE(xml.FindElem(L"trajectory"));
    EXPECT_EQ(xml.GetAttrib(L"id"), L"1");
    // Entering a childless element succeeds; the emptiness shows only in the search that follows.
    EXPECT_TRUE(xml.IntoElem());
    EXPECT_FALSE(xml.FindElem()); // an element without children

    // ResetMainPos would stay inside the childless trajectory. ResetPos leaves all levels, so the
    // root can be found again.
    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem(L"data"));
}

TEST(Markup, LoadsAFileByItsUtf8PathAndDecodesItsText)
{
    const test_support::TempFolder dir;
    // The literal is split because a hex escape takes in as many hex digits as follow: the e after
    // \x9f would otherwise become part of it. Both bytes together are ß in UTF-8, and &#x41;
    // stands for A.
    dir.Write("Straße.xml", "<r name=\"Stra\xc3\x9f"
                            "e &amp; &#x41;&lt;\"/>");
    CMarkup xml;
    ASSERT_TRUE(xml.Load(dir.Wide("Straße.xml"))) << xml.GetError();
    ASSERT_TRUE(xml.FindElem(L"r"));
    EXPECT_EQ(xml.GetAttrib(L"name"), L"Straße & A<");
}

TEST(Markup, NeverReadsADtdOrExpandsItsEntities)
{
    const test_support::TempFolder dir;
    dir.Write("secret.txt", "secret");
    // Entity x names a file that really exists and y holds its text inline, so expanding either
    // one would change the attribute values checked below.
    const std::string doc = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.Path("secret.txt").string() +
                            "\"><!ENTITY y \"expanded\">]><r a=\"&x;\" b=\"&y;\"/>";
    CMarkup xml;
    ASSERT_TRUE(xml.SetDoc(doc)) << xml.GetError();
    ASSERT_TRUE(xml.FindElem());
    EXPECT_EQ(xml.GetAttrib(L"a"), L"&x;");
    EXPECT_EQ(xml.GetAttrib(L"b"), L"&y;");
}

TEST(Markup, RefusesDamagedFilesAndKeepsNothingOfTheDocumentBefore)
{
    const test_support::TempFolder dir;
    // Puts a folder named sub in place for the last case, which tries to load the folder itself.
    dir.Write("sub/x.xml", "<r/>");
    struct Case {
        const char* what;
        const char* bytes; // null: the path names no file
        const char* name;
    } cases[] = {
        {"empty file", "", "a.xml"},
        {"no element", "<?xml version=\"1.0\"?><!-- only -->", "a.xml"},
        {"unclosed element", "<r><trajectory id=\"0\">", "a.xml"},
        {"mismatched end tag", "<r></s>", "a.xml"},
        {"cut inside an attribute", "<r><point ts=\"1 10:0", "a.xml"},
        {"unquoted attribute", "<r a=1/>", "a.xml"},
        {"binary bytes", "\x01\x02<\xff\xfe\x00", "a.xml"},
        {"missing file", nullptr, "none.xml"},
        {"a folder", nullptr, "sub"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes) dir.Write(c.name, c.bytes);
        CMarkup xml;
        // Starts from a good document so that the checks after the failed load can tell a cleared
        // object from one that still holds the old root.
        ASSERT_TRUE(xml.SetDoc("<good/>"));
        EXPECT_FALSE(xml.Load(dir.Wide(c.name)));
        // The error text has to contain the full path, so a message can be traced to its file.
        EXPECT_NE(xml.GetError().find(dir.Wide(c.name)), std::wstring::npos) << xml.GetError();
        EXPECT_FALSE(xml.FindElem());
        EXPECT_FALSE(xml.IntoElem());
        EXPECT_EQ(xml.GetTagName(), L"");
    }
}

TEST(Markup, WritesADocumentThatReadsBack)
{
    test_support::TempFolder folder;
    CMarkup out;
    ASSERT_TRUE(out.AddElem(L"Vehicle"));
    // Elements added from here on become children of Vehicle; without this step they would be
    // added next to the root.
    ASSERT_TRUE(out.IntoElem());
    // The text needs both escaping (<, & and >) and an encoding for ö, so reading it back equal
    // covers both directions.
    out.AddElem(L"Name", L"Zwölf <&>");
    out.AddElem(L"Empty");
    out.AddElem(L"Last", L"3");
    out.OutOfElem();
    const std::wstring path = folder.Wide("v.xml");
    ASSERT_TRUE(out.Save(path));

    CMarkup in;
    ASSERT_TRUE(in.Load(path));
    ASSERT_TRUE(in.FindElem(L"Vehicle"));
    ASSERT_TRUE(in.IntoElem());
    // Level appends the id attribute, and none was written, hence the bare equals signs.
    EXPECT_EQ(Level(in), (std::vector<std::wstring>{L"Name=", L"Empty=", L"Last="}));
    // Level has moved on to the last child, so a forward search for Name needs the reset.
    in.ResetMainPos();
    ASSERT_TRUE(in.FindElem(L"Name"));
    EXPECT_EQ(in.GetData(), L"Zwölf <&>");
    ASSERT_TRUE(in.FindElem(L"Last"));
    EXPECT_EQ(in.GetData(), L"3");
}

TEST(Markup, AFailedSaveLeavesTheOldFile)
{
    test_support::TempFolder folder;
    folder.Write("v.xml", "old");
    CMarkup empty;
    // A document without elements is refused before the existing file is touched.
    EXPECT_FALSE(empty.Save(folder.Wide("v.xml")));
    CMarkup doc;
    doc.AddElem(L"Vehicle");
    // Here the document is valid but its target folder does not exist, and Save does not create
    // it.
    EXPECT_FALSE(doc.Save(folder.Wide("missing/v.xml")));
    EXPECT_EQ(folder.Read("v.xml"), "old");
}

} // namespace
