/*
 * Runs the document's real call table against a newly opened document and the program's global
 * state. Requests go through Dispatch, usually by way of Call, and their effects are read back
 * from the reply, from the document, from globals such as g_Cars or from the recorded message
 * boxes. Tests that need certain global values set them before the call. The last test fixes the
 * set of dispatch ids, the enumerations and the identity that clients see, so changing any value
 * it names breaks it.
 */
#include "program/app/DocDispatch.h"

#include "program/app/ColvexDoc.h"
#include "program/model/collision/CollDetector.h"
#include "tests/program/app/AutomationTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <set>
#include <string>

namespace {

using automation::AutoTable;
using automation::Json;

class DocDispatch : public AutomationTest {
protected:
    // The table receives a function that yields the document, not the document itself, and the
    // function reads doc through this. The fixture only refers to the document and does not delete
    // it.
    DocDispatch() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; })) {}

    Json Call(const char* method, Json params = Json::array())
    {
        return table.Dispatch({{"id", 7}, {"method", method}, {"params", std::move(params)}});
    }

    CColvexDoc& doc;
    AutoTable table;
};

TEST_F(DocDispatch, OneAnswerByNameWithoutCaseAndByDispid)
{
    // Comparing whole replies, id included, shows that exact name, lower-case name and dispid all
    // lead to the same row.
    g_SaveInter = 4;
    const Json byName = Call("GetDT");
    EXPECT_EQ(byName, (Json{{"id", 7}, {"result", 0.06}}));
    EXPECT_EQ(Call("getdt"), byName);
    EXPECT_EQ(table.Dispatch({{"id", 7}, {"dispid", 37}}), byName);
}

TEST_F(DocDispatch, OutsComeBackByName)
{
    double* gains = g_Cars[0].m_PID[1].coeff;
    gains[0] = 1.5;
    gains[1] = 0.25;
    gains[2] = 0.125;
    const Json reply = Call("GetPIDValues", {0, 0, 0});
    EXPECT_TRUE(reply["result"].is_null());
    EXPECT_EQ(reply["out"], (Json{{"dP", 1.5}, {"dI", 0.25}, {"dD", 0.125}}));

    // 15 degrees east is the central meridian of its UTM zone, where the easting is 500000 m by
    // definition. The two zeros only fill the places of the out parameters.
    const Json utm = Call("LongLatToUTM", {15.0, 48.0, 0, 0});
    EXPECT_NEAR(utm["out"]["dUTM_X"].get<double>(), 500000.0, 1e-6);
    EXPECT_EQ(utm["out"]["dUTM_Y"], Call("LongLatToUTM_Y", {15.0, 48.0})["result"]);
}

TEST_F(DocDispatch, NoTouchingVehiclesGivesFalseWithTheOutsAsSent)
{
    g_CollDetector.Reset();
    const Json reply = Call("GetCollidedObjects", {3, 4});
    EXPECT_EQ(reply["result"], false);
    EXPECT_EQ(reply["out"], (Json{{"iCar1", 3}, {"iCar2", 4}}));
}

TEST_F(DocDispatch, BadRequestsGetAnErrorAndChangeNothing)
{
    // Car 31 gets known values first. The refused requests carry 9s or other driver models, so
    // even a partly applied one would show in the checks below.
    doc.SetPIDValuesCar(31, 2.0, 3.0, 4.0);
    g_Cars[31].m_nDriverModel = 1;
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"unknown name", R"({"id":1,"method":"SetPIDValuesCarX","params":[31,9,9,9]})"},
        {"unassigned dispid", R"({"id":1,"dispid":64,"params":[]})"},
        {"one argument too few", R"({"id":1,"method":"SetPIDValuesCar","params":[31,9,9]})"},
        {"one argument too many", R"({"id":1,"method":"SetPIDValuesCar","params":[31,9,9,9,9]})"},
        {"short out of range", R"({"id":1,"method":"SetDriverModelCar","params":[31,40000]})"},
        {"fraction for a short", R"({"id":1,"method":"SetDriverModelCar","params":[31,1.5]})"},
        {"string for a double", R"({"id":1,"method":"SetPIDValuesCar","params":[31,"9",9,9]})"},
        // 1e400 as a reader that does not refuse it gives it: infinite.
        {"number beyond double", R"({"id":1,"method":"SetPIDValuesCar","params":[31,"1e400",9,9]})"},
        {"short record", R"({"id":1,"method":"SetParameterArray","params":[1,[1,2,3]]})"},
        {"record with a fraction", R"({"id":1,"method":"SetParameterArray","params":[1,[1,2.5,3,4]]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json request = Json::parse(c.line);
        // The size test must come first: indexing past the end of a non-const array fills it up
        // with nulls, which would change the argument count of the case with empty params.
        if (request["params"].size() > 1 && request["params"][1] == "1e400")
            request["params"][1] = std::numeric_limits<double>::infinity();
        const Json reply = table.Dispatch(request);
        ASSERT_TRUE(reply.contains("error")) << reply.dump();
        EXPECT_FALSE(reply.contains("result"));
        // All cases share one document, so the values set before the loop must still stand after
        // each request. Gains 0 and 2 are read back, the first and last of the three.
        EXPECT_EQ(Call("GetPIDValuesCar", {31, 0})["result"], 2.0);
        EXPECT_EQ(Call("GetPIDValuesCar", {31, 2})["result"], 4.0);
        EXPECT_EQ(g_Cars[31].m_nDriverModel, 1);
        EXPECT_TRUE(messages.service.shown.empty());
    }
}

TEST_F(DocDispatch, BusyFlagSetByTheClientReadsTrue)
{
    EXPECT_EQ(Call("GetBusy")["result"], false);
    EXPECT_TRUE(Call("SetBusy")["result"].is_null());
    EXPECT_EQ(Call("GetBusy")["result"], true);
}

TEST_F(DocDispatch, ParameterRecordsAsValues)
{
    // The first argument is the count, the second the record: three whole numbers and a double,
    // which the message shows with six decimals.
    EXPECT_TRUE(Call("SetParameterArray", {1, {1, 2, 3, 4.5}}).contains("result"));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"1, 2, 3, 4.500000");
    // Without a count nothing is read or shown.
    EXPECT_TRUE(Call("SetParameterArray", {0, "anything"}).contains("result"));
    EXPECT_EQ(messages.service.shown.size(), 1u);

    // The handler overwrites the first three members of the record with 1, 2, 3 and leaves the 9
    // in the fourth; the other arguments return as sent.
    const Json reply = Call("SetParameterArray1", {0, {0, 0, 0, 9}, 5, 6, 0.5});
    EXPECT_EQ(reply["out"], (Json{{"iCar", {1, 2, 3, 9}}, {"iCode1", 5}, {"iCode2", 6}, {"dVal", 0.5}}));
    // A plain 0 in place of the record is accepted too, and the reply then has just the three
    // written members.
    EXPECT_EQ(Call("SetParameterArray1", {0, 0, 0, 0, 0})["out"]["iCar"], (Json{1, 2, 3}));
}

TEST_F(DocDispatch, PropertiesAndRequest)
{
    EXPECT_EQ(Call("strTest")["result"], doc.strTest);
    Call("STRTEST", {"changed"});
    EXPECT_EQ(doc.strTest, "changed");
    // Request finds the SOLUTION entry although asked in lower case, and leaves its value to be
    // read through the property with dispid 2. The read therefore has to follow the request.
    g_ServerCardata.SetValue("SOLUTION", "0.5");
    EXPECT_EQ(Call("Request", {"solution"})["result"], true);
    EXPECT_EQ(table.Dispatch({{"id", 1}, {"dispid", 2}})["result"], "0.5");
}

TEST_F(DocDispatch, FailedRenumberingIsAnErrorReply)
{
    const Json reply = Call("NumRenameAllFiles", {"/nonexistent-folder-of-colvex", ".jpg"});
    ASSERT_TRUE(reply.contains("error"));
    EXPECT_EQ(reply["error"]["code"], automation::kErrFailed);
}

TEST_F(DocDispatch, WithoutADocumentEveryCallIsAnError)
{
    // Building the table works without a document; the null pointer turns into an error reply once
    // a call is dispatched.
    const AutoTable none = automation::BuildDocumentTable([] { return static_cast<CColvexDoc*>(nullptr); });
    EXPECT_TRUE(none.Dispatch({{"id", 1}, {"method", "GetDT"}}).contains("error"));
}

TEST_F(DocDispatch, TheDocumentRowsTheirEnumerationsAndIdentity)
{
    // Every dispatch id up to 120 has its row; 64 is never assigned.
    EXPECT_EQ(table.Size(), 119u);
    for (int id = 1; id <= 120; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(table.Find(id) != nullptr, id != 64);
    }
    EXPECT_TRUE(table.Find(1)->property);
    EXPECT_TRUE(table.Find(2)->property);

    const Json d = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"];
    EXPECT_EQ(d["progid"], "Colvex.Document");
    const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    // The set drops duplicates, so a size of 3 proves that the three ids differ. The pattern wants
    // upper-case hex digits without braces.
    const std::set<std::string> ids{d["interface"]["iid"], d["class"]["clsid"], d["library"]["libid"]};
    EXPECT_EQ(ids.size(), 3u);
    for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, guid)) << id;
    EXPECT_EQ(d["enums"]["ParameterStr"], (Json{{"PROGRAM_VERSION", 1}}));
    EXPECT_EQ(d["enums"]["GetSetStateIndex"]["STATE_ACCEL"], 7);
    EXPECT_EQ(d["enums"]["GetMBDefVal"].size(), 27u);
    EXPECT_EQ(d["enums"]["GetMBDefVal"]["MBDEF_AACC_Z"], 126);
    EXPECT_TRUE(d["enums"].contains("ParameterDouble"));
    EXPECT_TRUE(d["enums"].contains("GetImpactParameterIndex"));
}

} // namespace
