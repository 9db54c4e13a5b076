/*
 * These tests load a small user dynamics library through the document and check what crosses the
 * boundary in both directions. The document's methods pass numbers and texts on to the library
 * held in the global g_DynLib, and the library's own reporting functions tell what arrived.
 * Loading has to come first, since those functions are looked up by name in the loaded library.
 * The later tests cover failed loads, missing libraries or functions, and the same methods called
 * through the dispatch table.
 */
#include "platform/fw/CodePage.h"
#include "program/app/ColvexDoc.h"
#include "program/app/DocDispatch.h"
#include "program/model/vehicle/UserDynamics.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/support/SourcePaths.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using automation::Json;

// What the tests' library saw of the last parameter call.
struct LastCall {
    // The lookups happen once, on construction, so the library must already be loaded and must
    // stay loaded while the pointers are used. The tests check the pointers for null before
    // calling them.
    LastCall()
        : param(g_DynLib.Library().Find<uint16_t (*)()>("TestDynLastParam")),
          car(g_DynLib.Library().Find<uint16_t (*)()>("TestDynLastCar")),
          document(g_DynLib.Library().Find<const void* (*)()>("TestDynLastDocument")),
          config(g_DynLib.Library().Find<const char16_t* (*)()>("TestDynLastConfig"))
    {}
    uint16_t (*param)();
    uint16_t (*car)();
    const void* (*document)();
    const char16_t* (*config)();
};

class DocDynLib : public AutomationTest {
protected:
    // The document comes from the application and is only referred to here. It must be set before
    // the table, whose function hands out its address.
    DocDynLib() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; })) {}
    // The library is global and would otherwise still be loaded when the next test starts.
    ~DocDynLib() override { g_DynLib.Free(); }

    Json Call(const char* method, Json params = Json::array())
    {
        return table.Dispatch({{"id", 3}, {"method", method}, {"params", std::move(params)}});
    }

    CColvexDoc& doc;
    automation::AutoTable table;
};

TEST_F(DocDynLib, NumbersReachTheLibraryAsUnsignedWithTheDocumentLast)
{
    ASSERT_TRUE(doc.LoadDynDLL(test_support::UserDynamicsLibrary()));
    EXPECT_TRUE(messages.service.shown.empty());
    const LastCall last;
    ASSERT_TRUE(last.param && last.car && last.document);

    // The parameter number comes first, then the vehicle, then the value.
    EXPECT_TRUE(doc.SetDynDLLParam(3, 1, 2.5));
    EXPECT_EQ(doc.GetDynDLLParam(3, 1), 2.5);
    // Kept per vehicle: the library's answer for a pair it never stored.
    EXPECT_EQ(doc.GetDynDLLParam(3, 2), -1.0);
    EXPECT_EQ(last.document(), &doc);

    // Negative numbers arrive with 65536 added: -1 as 65535 and -32768 as 32768.
    EXPECT_TRUE(doc.SetDynDLLParam(-1, -32768, 4.0));
    EXPECT_EQ(last.param(), 65535);
    EXPECT_EQ(last.car(), 32768);
    EXPECT_EQ(doc.GetDynDLLParam(-1, -32768), 4.0);
}

TEST_F(DocDynLib, TextsCrossAsUtf16)
{
    ASSERT_TRUE(doc.LoadDynDLL(test_support::UserDynamicsLibrary()));
    const LastCall last;
    ASSERT_TRUE(last.config);

    struct Case {
        int16_t param;
        // The second text holds a character of four UTF-8 bytes that takes two UTF-16 units, and
        // the third is longer than the library's buffer.
        std::string text;
    } const cases[] = {{4, "Straße"}, {5, "a\xF0\x9F\x9A\x97 b"}, {6, std::string(300, 'z')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        EXPECT_TRUE(doc.SetDynDLLParamStr(c.param, 0, c.text));
        EXPECT_EQ(last.param(), static_cast<uint16_t>(c.param));
        EXPECT_EQ(last.document(), &doc);
        // The starting text shows that the call replaces the string and does not append to it.
        std::string back = "old";
        EXPECT_TRUE(doc.GetDynDLLParamStr(c.param, 0, back));
        // A text longer than the buffer comes back cut to its 255 units.
        EXPECT_EQ(back, c.text.substr(0, 255));
    }
    // The library fills all 256 units and leaves no terminator.
    std::string full;
    EXPECT_TRUE(doc.GetDynDLLParamStr(9, 0, full));
    // One of the 256 units is given up, so the text always has an end. The letters repeat every
    // 26, which would reveal a shifted or damaged text.
    ASSERT_EQ(full.size(), 255u);
    for (size_t i = 0; i < full.size(); ++i) ASSERT_EQ(full[i], 'a' + static_cast<char>(i % 26)) << i;

    // The library answers the path's length in UTF-16 units; 0 is FALSE.
    EXPECT_TRUE(doc.LoadDynDLLSystemConfig("/etc/Straße.cfg"));
    EXPECT_EQ(std::u16string(last.config()), u"/etc/Straße.cfg");
    EXPECT_FALSE(doc.LoadDynDLLSystemConfig(""));
}

TEST_F(DocDynLib, AFailedLoadLeavesNoLibrary)
{
    test_support::TempFolder folder;
    folder.Write("notalibrary.so", "plain text");
    // The bare file name of a library that does exist: without its folder it must not load.
    const std::string relative = std::filesystem::path(test_support::UserDynamicsLibrary()).filename().string();
    const std::string cases[] = {folder.Path("missing.so").string(), relative, folder.Path("notalibrary.so").string(),
                                 ""};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // A working library is loaded anew for each case, so the checks below show that a failed
        // load also drops the one before it.
        ASSERT_TRUE(doc.LoadDynDLL(test_support::UserDynamicsLibrary()));
        ASSERT_TRUE(doc.SetDynDLLParam(3, 1, 2.5));
        messages.service.shown.clear();

        EXPECT_FALSE(doc.LoadDynDLL(path));
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Failed to load " + fw::FromUtf8(path));
        EXPECT_FALSE(g_DynLib.IsLoaded());
        // With no library the answer is 0.0, neither the stored 2.5 nor the -1.0 that the library
        // gives for an unknown pair.
        EXPECT_EQ(doc.GetDynDLLParam(3, 1), 0.0);
    }
}

TEST_F(DocDynLib, WithoutLibraryOrFunctionEveryRowFails)
{
    // No library, then one that has none of the parameter functions.
    for (const std::string& library : {std::string(), test_support::UserDynamicsEnvLibrary()}) {
        SCOPED_TRACE(library);
        if (!library.empty()) {
            ASSERT_TRUE(doc.LoadDynDLL(library));
        } else {
            ASSERT_FALSE(g_DynLib.IsLoaded());
        }
        EXPECT_EQ(Call("SetDynDLLParam", {3, 1, 2.5})["result"], false);
        EXPECT_EQ(Call("GetDynDLLParam", {3, 1})["result"], 0.0);
        EXPECT_EQ(Call("LoadDynDLLSystemConfig", {"/etc/x.cfg"})["result"], false);
        EXPECT_EQ(Call("SetDynDLLParamStr", {4, 0, "x"})["result"], false);
        // On failure the text parameter comes back as it was sent, not emptied.
        const Json text = Call("GetDynDLLParamStr", {4, 0, "as sent"});
        EXPECT_EQ(text["result"], false);
        EXPECT_EQ(text["out"]["pstrVal"], "as sent");
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DocDynLib, RowsOverTheDispatcher)
{
    const Json d = Call("$describe")["result"];
    struct Row {
        int dispid;
        const char* name;
        Json params;
        const char* result;
    } const rows[] = {
        {84, "LoadDynDLL", Json::array({"FName"}), "BOOL"},
        {96, "SetDynDLLParam", Json::array({"iParam", "iCar", "dVal"}), "BOOL"},
        {98, "GetDynDLLParam", Json::array({"iParam", "iCar"}), "double"},
        {99, "LoadDynDLLSystemConfig", Json::array({"FName"}), "BOOL"},
        {113, "SetDynDLLParamStr", Json::array({"iParam", "iCar", "strVal"}), "BOOL"},
        {114, "GetDynDLLParamStr", Json::array({"iParam", "iCar", "pstrVal"}), "BOOL"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Json found;
        // Methods are found by dispatch number, so a renamed one is reported as a wrong name and
        // not as missing.
        for (const Json& m : d["methods"])
            if (m["dispid"] == r.dispid) found = m;
        ASSERT_FALSE(found.is_null());
        EXPECT_EQ(found["name"], r.name);
        EXPECT_EQ(found["result"], r.result);
        Json names = Json::array();
        for (const Json& p : found["params"]) names.push_back(p["name"]);
        EXPECT_EQ(names, r.params);
        // Only number 114 hands its last parameter back to the caller.
        EXPECT_EQ(found["params"].back()["out"], r.dispid == 114);
    }

    EXPECT_EQ(Call("LoadDynDLL", {test_support::UserDynamicsLibrary()})["result"], true);
    EXPECT_EQ(Call("SetDynDLLParam", {3, 1, 2.5})["result"], true);
    // Number 98 reaches GetDynDLLParam without its name and reads the value that was just set by
    // name.
    EXPECT_EQ(table.Dispatch({{"id", 1}, {"dispid", 98}, {"params", {3, 1}}})["result"], 2.5);
    EXPECT_EQ(Call("SetDynDLLParamStr", {4, 0, "Straße"})["result"], true);
    const Json text = Call("GetDynDLLParamStr", {4, 0, ""});
    EXPECT_EQ(text["result"], true);
    EXPECT_EQ(text["out"]["pstrVal"], "Straße");
    EXPECT_EQ(Call("LoadDynDLLSystemConfig", {"/etc/a.cfg"})["result"], true);

    // Bad arguments are refused before the library is called.
    struct Bad {
        const char* method;
        Json params;
    } const bad[] = {
        {"SetDynDLLParam", {40000, 1, 9.0}}, {"SetDynDLLParam", {3, 1.5, 9.0}}, {"SetDynDLLParam", {3, 1, "9"}},
        {"SetDynDLLParam", {3, 1}},          {"LoadDynDLL", Json::array({5})},  {"SetDynDLLParamStr", {3, 1, 9.0}},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.params.dump());
        EXPECT_TRUE(Call(b.method, b.params).contains("error"));
    }
    // The refused calls carried 9.0, so 2.5 shows that none of them was stored. The refused load
    // has not released the library either.
    EXPECT_EQ(doc.GetDynDLLParam(3, 1), 2.5);
    EXPECT_TRUE(g_DynLib.IsLoaded());
    EXPECT_TRUE(messages.service.shown.empty());
}

} // namespace
