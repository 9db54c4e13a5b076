/*
 * Checks how a call table finds a row, converts arguments, runs the handler and builds the reply,
 * using a small table whose handlers work on plain members. Each test builds its own Fixture,
 * sends JSON requests through Dispatch, mostly by way of Call, and compares the reply or the
 * members that the handlers write. An accepted call answers with a result, plus the out values
 * where the row has out parameters; a refused one answers with an error holding a code and a
 * message. The last test covers adding rows and the table's description of itself.
 */
#include "program/automation/AutoTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using automation::AutoCall;
using automation::AutoParam;
using automation::AutoRow;
using automation::AutoTable;
using automation::AutoType;
using automation::Json;

namespace {

// The handlers capture this, so they keep working on the object they were built in; a Fixture must
// stay where it was constructed while its table is in use.
struct Fixture {
    double dt = 0.06;
    int16_t shortValue = 7;
    double doubleValue = 1.25;
    std::string text = "hello";
    AutoTable table;

    Fixture()
    {
        // One row serves both directions: the first handler answers a read, the second takes the
        // new value as argument 0 and returns an empty Json, which reaches the client as a null
        // result.
        table.Add(AutoRow::Property(
            1, "strTest", AutoType::String, [this](AutoCall&) { return Json(text); },
            [this](AutoCall& c) {
                text = c.String(0);
                return Json();
            }));
        table.Add(AutoRow{37, "GetDT", {}, AutoType::Double, [this](AutoCall&) { return Json(dt); }});
        table.Add(
            AutoRow{40,
                    "GetPIDValues",
                    {{"dP", AutoType::Double, true}, {"dI", AutoType::Double, true}, {"dD", AutoType::Double, true}},
                    AutoType::Void,
                    [](AutoCall& c) {
                        // Index 1 stays unset, so dI shows what the reply holds for an out
                        // parameter that the handler never touches.
                        c.SetOut(0, 0.5);
                        c.SetOut(2, 0.125);
                        return Json();
                    }});
        table.Add(AutoRow{41, "SetShort", {{"iVal", AutoType::Short}}, AutoType::Void, [this](AutoCall& c) {
                              shortValue = c.Short(0);
                              return Json();
                          }});
        table.Add(AutoRow{42, "SetDouble", {{"dVal", AutoType::Double}}, AutoType::Void, [this](AutoCall& c) {
                              doubleValue = c.Double(0);
                              return Json();
                          }});
        // The return type has to be spelled out: a body that only throws would be deduced as void,
        // which does not fit a handler returning Json.
        table.Add(AutoRow{
            43, "Fails", {}, AutoType::Void, [](AutoCall&) -> Json { throw std::runtime_error("no vehicle"); }});
        // The handler never reads f, so an error over its value has to come from the table itself.
        // The cast to int64_t makes both branches signed 64-bit, which keeps 4294967295 and -1
        // distinct.
        table.Add(AutoRow{44,
                          "Flags",
                          {{"b", AutoType::Bool}, {"u", AutoType::ULong}, {"f", AutoType::Float}},
                          AutoType::Long,
                          [](AutoCall& c) { return Json(c.Bool(0) ? int64_t(c.ULong(1)) : -1); }});
        table.AddEnum("GetSetStateIndex", {{"STATE_COG_X", 0}, {"STATE_ACCEL", 7}});
        table.SetIdentity({{"progid", "Colvex.Document"}});
    }
};

Json Call(const AutoTable& t, const char* method, Json params, int id = 7)
{
    return t.Dispatch({{"id", id}, {"method", method}, {"params", std::move(params)}});
}

} // namespace

TEST(AutoTable, NameWithoutCaseOrDispidFindsOneRow)
{
    Fixture f;
    EXPECT_EQ(Call(f.table, "GetDT", Json::array()), (Json{{"id", 7}, {"result", 0.06}}));
    EXPECT_EQ(Call(f.table, "getdt", Json::array())["result"], 0.06);
    // The id comes back with its type unchanged, here a string, and params may be left out for a
    // row without parameters.
    EXPECT_EQ(f.table.Dispatch({{"id", "x"}, {"dispid", 37}}), (Json{{"id", "x"}, {"result", 0.06}}));
}

TEST(AutoTable, OutParametersComeBackByNameAsSentWhereUntouched)
{
    Fixture f;
    // The 9 and the 7 are replaced by 0.5 and 0.125, while the 8.5 sent for dI returns as it came.
    const Json reply = Call(f.table, "GetPIDValues", {9, 8.5, 7});
    EXPECT_TRUE(reply["result"].is_null());
    EXPECT_EQ(reply["out"], (Json{{"dP", 0.5}, {"dI", 8.5}, {"dD", 0.125}}));
}

TEST(AutoTable, PropertyIsReadWithoutAndWrittenWithOneValue)
{
    Fixture f;
    EXPECT_EQ(Call(f.table, "strTest", Json::array())["result"], "hello");
    EXPECT_TRUE(Call(f.table, "STRTEST", {"Grüße"})["result"].is_null());
    EXPECT_EQ(f.text, "Grüße");
    // Two values fit neither a read nor a write, and the number 5 is not turned into text; after
    // both refusals the property still holds its earlier value.
    EXPECT_EQ(Call(f.table, "strTest", {"a", "b"})["error"]["code"], automation::kErrParams);
    EXPECT_EQ(Call(f.table, "strTest", {5})["error"]["code"], automation::kErrParams);
    EXPECT_EQ(f.text, "Grüße");
}

TEST(AutoTable, ArgumentsConvertAsAutomationDoes)
{
    Fixture f;
    // A floating-point argument is accepted for a Short as long as it is whole; -32768 below is
    // the lowest value the type can hold.
    EXPECT_FALSE(Call(f.table, "SetShort", {1.0}).contains("error"));
    EXPECT_EQ(f.shortValue, 1);
    EXPECT_FALSE(Call(f.table, "SetShort", {-32768}).contains("error"));
    EXPECT_EQ(f.shortValue, -32768);
    EXPECT_FALSE(Call(f.table, "SetDouble", {3}).contains("error"));
    EXPECT_EQ(f.doubleValue, 3.0);
    // 4294967295 is 2^32 - 1, the largest 32-bit unsigned value, and must survive arriving as a
    // double. In the next call 0 counts as false, which selects the -1.
    EXPECT_EQ(Call(f.table, "Flags", {true, 4294967295.0, 1.5})["result"], 4294967295LL);
    EXPECT_EQ(Call(f.table, "Flags", {0, 1, 0})["result"], -1);
}

TEST(AutoTable, BadRequestsGetAnErrorAndChangeNothing)
{
    struct Case {
        const char* what;
        Json request;
        int code;
    };
    // A name or id without a row gives kErrUnknown, a request with neither gives kErrRequest.
    // 40000 is above the Short maximum of 32767 and 1e39 above the largest float, about 3.4e38,
    // although a double holds both.
    const Case cases[] = {
        {"unknown name", {{"id", 1}, {"method", "NoSuchMethod"}}, automation::kErrUnknown},
        {"unassigned dispid", {{"id", 1}, {"dispid", 64}}, automation::kErrUnknown},
        {"neither", {{"id", 1}}, automation::kErrRequest},
        {"too few", {{"id", 1}, {"method", "SetShort"}, {"params", Json::array()}}, automation::kErrParams},
        {"too many", {{"id", 1}, {"method", "SetShort"}, {"params", {1, 2}}}, automation::kErrParams},
        {"short out of range", {{"id", 1}, {"method", "SetShort"}, {"params", {40000}}}, automation::kErrParams},
        {"short not whole", {{"id", 1}, {"method", "SetShort"}, {"params", {1.5}}}, automation::kErrParams},
        {"string for double", {{"id", 1}, {"method", "SetDouble"}, {"params", {"2"}}}, automation::kErrParams},
        {"infinite double", {{"id", 1}, {"method", "SetDouble"}, {"params", {Json(HUGE_VAL)}}}, automation::kErrParams},
        {"float out of range", {{"id", 1}, {"method", "Flags"}, {"params", {true, 1, 1e39}}}, automation::kErrParams},
        {"negative unsigned", {{"id", 1}, {"method", "Flags"}, {"params", {true, -1, 0}}}, automation::kErrParams},
        {"params not an array", {{"id", 1}, {"method", "SetShort"}, {"params", 3}}, automation::kErrParams},
        {"handler throws", {{"id", 1}, {"method", "Fails"}}, automation::kErrFailed},
    };
    for (const Case& c : cases) {
        // A new Fixture for each case keeps a value changed by one request from hiding or causing
        // a failure in the next; 7 and 1.25 below are its starting values.
        Fixture f;
        const Json reply = f.table.Dispatch(c.request);
        EXPECT_EQ(reply["id"], 1) << c.what;
        EXPECT_EQ(reply["error"]["code"], c.code) << c.what << ": " << reply.dump();
        EXPECT_FALSE(reply["error"]["message"].get<std::string>().empty()) << c.what;
        EXPECT_EQ(f.shortValue, 7) << c.what;
        EXPECT_EQ(f.doubleValue, 1.25) << c.what;
    }
    Fixture f;
    EXPECT_NE(f.table.Dispatch({{"method", "Fails"}})["error"]["message"].get<std::string>().find("no vehicle"),
              std::string::npos);
}

TEST(AutoTable, RowsAreGivenOnceAndDescribed)
{
    Fixture f;
    // The first row reuses dispid 37 under a new name, the second reuses a name in other case
    // under a new dispid. Either clash alone is enough to throw.
    EXPECT_THROW(f.table.Add(AutoRow{37, "Other", {}, AutoType::Void, nullptr}), std::logic_error);
    EXPECT_THROW(f.table.Add(AutoRow{99, "GETDT", {}, AutoType::Void, nullptr}), std::logic_error);

    const Json d = Call(f.table, "$describe", Json::array())["result"];
    EXPECT_EQ(d["progid"], "Colvex.Document");
    EXPECT_EQ(d["enums"]["GetSetStateIndex"]["STATE_ACCEL"], 7);
    ASSERT_EQ(d["methods"].size(), f.table.Size());
    // Index 2 is the row with dispid 40, the third one added after 1 and 37. The size check above
    // has to stop the test first, because indexing a const array is not range-checked.
    const Json& pid = d["methods"][2];
    EXPECT_EQ(pid["dispid"], 40);
    EXPECT_EQ(pid["params"][1], (Json{{"name", "dI"}, {"type", "double"}, {"out", true}}));
}
