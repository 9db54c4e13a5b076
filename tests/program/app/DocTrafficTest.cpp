/*
 * Checks how recorded traffic is read from an XML file into the position histories of the
 * vehicles, by direct calls and through the automation table. The fixture gives two global
 * vehicles one initial record at -7, and a test then writes a file, lets the document read it and
 * compares the history lists. A trajectory's id selects the vehicle, its points replace that
 * initial record, and times and positions are shifted by the file's offset. Unreadable XML or a
 * number that is not finite leaves the histories alone, whereas trouble with a vehicle's index or
 * initial record stops the reading but keeps the trajectories stored before it.
 */
#include "platform/fw/CodePage.h"
#include "program/app/ColvexDoc.h"
#include "program/app/DocDispatch.h"
#include "tests/program/app/AutomationTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace {

using automation::Json;

// A stored record as the test looks at it.
struct Record {
    double time, x, y, heading, vx, vy;
};

// Follows the linked list from the first record, so the result has the stored order and is empty
// for a vehicle without records.
std::vector<Record> History(const CCar& car)
{
    std::vector<Record> out;
    for (const CDataSet* s = car.GetFirstPos(); s; s = s->next)
        out.push_back({s->time, s->pos.x, s->pos.y, s->phi.z, s->vel.x, s->vel.y});
    return out;
}

class DocTraffic : public AutomationTest {
protected:
    DocTraffic() : doc(*app.Documents().OnFileNew()), table(automation::BuildDocumentTable([this] { return &doc; }))
    {
        // These are globals shared with other tests, so the fixture sets them itself instead of
        // relying on what an earlier test left.
        g_bKeepForwardResults = g_bKeepBackwardResults = 0;
        g_nCars = 2;
        for (int i = 0; i < 2; ++i) {
            // No test file uses the position -7, so finding it in a history later proves that the
            // initial record was not replaced.
            g_Cars[i].GetDynParams().SetPos(-7.0, -7.0, 0.0);
            g_Cars[i].WriteDataSet(0, true);
        }
    }

    // Writes the document and reads it.
    bool Read(const std::string& xml)
    {
        folder.Write("traffic.xml", xml);
        return doc.ReadDynDataTrafficEnv(fw::ToUtf8(folder.Wide("traffic.xml")));
    }

    CColvexDoc& doc;
    automation::AutoTable table;
    test_support::TempFolder folder;
};

TEST_F(DocTraffic, PointsBecomeTheHistoryAtTheirTimeOfDayMovedByTheOffset)
{
    ASSERT_TRUE(Read(R"(<?xml version="1.0"?>
<recording>
  <offset off_x="100" off_y="-50.5" off_time="1 10:00:00.0"/>
  <trajectory id="1">
    <point ts="1 10:00:02.0" x="1" y="2" v="36" PhiZ="0.5"/>
    <point ts="1 10:00:02.5" x="2" y="2" v="72"/>
    <point ts="2 10:00:03.0" x="3" y="2" v="-18" PhiZ="-1.25"/>
  </trajectory>
</recording>)"));
    EXPECT_TRUE(messages.service.shown.empty());
    const CCar& car = g_Cars[1];
    // A vehicle with a recorded trajectory is switched off, and one that the file does not mention
    // stays active.
    EXPECT_EQ(car.GetSimStatus(), CCar::SwitchedOff);
    EXPECT_EQ(g_Cars[0].GetSimStatus(), CCar::Active);
    // ".5" counts milliseconds; the day is not part of the time.
    const std::vector<Record> want = {{2.0, 101.0, -48.5, 0.5, 10.0, 0.0},
                                      {2.005, 102.0, -48.5, 0.5, 20.0, 0.0},
                                      {3.0, 103.0, -48.5, -1.25, -5.0, 0.0}};
    const std::vector<Record> got = History(car);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].time, want[i].time, 1e-9);
        EXPECT_EQ(got[i].x, want[i].x);
        EXPECT_EQ(got[i].y, want[i].y);
        EXPECT_EQ(got[i].heading, want[i].heading);
        EXPECT_DOUBLE_EQ(got[i].vx, want[i].vx);
        EXPECT_EQ(got[i].vy, want[i].vy);
    }
    // The initial record at -7 is gone: the first point has taken its place as the initial
    // position, and the vehicle stands at the last point with that point's time.
    EXPECT_EQ(car.GetInitialPos(), car.GetFirstPos());
    EXPECT_EQ(car.GetCurrentPos(), car.GetLastPos());
    EXPECT_EQ(car.GetLocalTime(), 3.0);
}

TEST_F(DocTraffic, TimeStampsReadLikeTheRunTimesScanner)
{
    struct Case {
        const char* ts;
        double seconds; // after the offset of 10:00:00
    } cases[] = {
        {"1 10:00:02.0", 2.0},       {"1 10:00:02.5", 2.005},
        {"  7  10:00:02.250", 2.25}, {"1 10:0:2.7", 2.007},
        {"1 9:59:59.999", -0.001},   {"1 10:00:02.99999999999", 2.0 + 2147483.647}, // milliseconds clamped to 32 bits
        {"1 10:00:02", -36000.0},                                                   // four fields only: time of day 0
        {"1 100:00:00.0", -36000.0},                                                // hours take two digits at most
        {"10:00:02.0", -36000.0},    {"", -36000.0},
    };
    // A stamp needs day, hours, minutes, seconds and milliseconds. If a field cannot be read, the
    // whole time of day counts as 0, and the offset of 10 hours leaves -36000 s. Digits after the
    // dot are a count of milliseconds, so .7 is 0.007 s and .250 is 0.25 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ts);
        // With a single point in the file there is no earlier time to compare with, so even a
        // negative time is stored.
        ASSERT_TRUE(Read(std::string(R"(<r><offset off_time="1 10:00:00.0"/><trajectory id="0"><point ts=")") + c.ts +
                         R"(" x="1"/></trajectory></r>)"));
        const std::vector<Record> got = History(g_Cars[0]);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_NEAR(got[0].time, c.seconds, 1e-6);
    }
}

TEST_F(DocTraffic, WithoutOffsetNothingIsAddedAndMissingNumbersReadAsZero)
{
    // The empty point has no time stamp and therefore reads as time 0, one second before the point
    // already stored.
    ASSERT_TRUE(Read(R"(<r><trajectory id="0"><point ts="0 00:00:01.0" x="3" y="4"/><point/></trajectory></r>)"));
    const std::vector<Record> got = History(g_Cars[0]);
    ASSERT_EQ(got.size(), 1u); // the second point lies before the first and is not stored
    EXPECT_EQ(got[0].time, 1.0);
    EXPECT_EQ(got[0].x, 3.0);
    EXPECT_EQ(got[0].y, 4.0);
}

// A number that is not finite, in any field, or two finite ones that add up to
// infinity, would put the point at no place: the file is refused with a
// message naming the number, and no history changes. One that does not parse
// at all reads as 0.
TEST_F(DocTraffic, NumbersThatAreNotFiniteRefuseTheFileWithAMessage)
{
    // Trajectory 0 and the first point of trajectory 1 are valid. They come before the value under
    // test, so the checks on both vehicles show that nothing is stored until the whole file has
    // passed.
    const auto file = [](const std::string& offset, const std::string& point) {
        return "<r><offset " + offset + R"( off_time="0 00:00:00.0"/>)" +
               R"(<trajectory id="0"><point ts="0 00:00:01.0" x="1" y="1"/></trajectory><trajectory id="1">)" +
               R"(<point ts="0 00:00:01.0" x="5" y="6" v="9"/><point ts="0 00:00:02.0" )" + point + "/>" +
               "</trajectory></r>";
    };
    const std::string base[] = {R"(off_x="1")", R"(off_y="2")", R"(x="3")", R"(y="4")", R"(v="36")", R"(PhiZ="1")"};
    const std::wstring where[] = {L"offset: off_x",
                                  L"offset: off_y",
                                  L"trajectory 1, point 2: x",
                                  L"trajectory 1, point 2: y",
                                  L"trajectory 1, point 2: v",
                                  L"trajectory 1, point 2: PhiZ"};
    const auto with = [&](size_t field, const std::string& value) {
        std::string offset, point;
        for (size_t k = 0; k < std::size(base); ++k) {
            std::string attribute = base[k];
            // Keeps the text up to and including the opening quote and puts the new value behind
            // it: x="3" with nan becomes x="nan".
            if (k == field) attribute = attribute.substr(0, attribute.find('"') + 1) + value + "\"";
            (k < 2 ? offset : point) += attribute + " ";
        }
        return file(offset, point);
    };
    // An ASSERT inside this lambda leaves only the lambda, so the loops below go on with the next
    // value after a failure.
    const auto refused = [&](const std::string& xml, const std::wstring& named) {
        messages.service.shown.clear();
        EXPECT_FALSE(Read(xml));
        ASSERT_EQ(messages.service.shown.size(), 1u);
        EXPECT_EQ(messages.service.shown[0].text, L"Read SimData failed! " + named + L" is no finite number.");
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(History(g_Cars[i]).size(), 1u);
            EXPECT_EQ(History(g_Cars[i])[0].x, -7.0);
            EXPECT_EQ(g_Cars[i].GetSimStatus(), CCar::Active);
        }
    };
    for (size_t field = 0; field < std::size(base); ++field) {
        // The last two are ordinary digits that overflow the range of a double and so count as
        // infinite too.
        for (const char* v : {"nan", "-nan", "inf", "-inf", "infinity", "1e999", "-1e999"}) {
            SCOPED_TRACE(base[field] + " " + v);
            refused(with(field, v), where[field]);
        }
    }
    SCOPED_TRACE("sums");
    // Each number is finite alone, but 1.7e308 + 1.7e308 exceeds the largest double, about
    // 1.8e308. The message names the point's coordinate and not the offset.
    refused(file(R"(off_x="1.7e308" off_y="0")", R"(x="1.7e308" y="0")"), L"trajectory 1, point 2: x");
    refused(file(R"(off_x="0" off_y="-1.7e308")", R"(x="0" y="-1.7e308")"), L"trajectory 1, point 2: y");

    // What does not parse reads as 0, as before.
    messages.service.shown.clear();
    ASSERT_TRUE(Read(with(2, "zz")));
    EXPECT_TRUE(messages.service.shown.empty());
    const std::vector<Record> got = History(g_Cars[1]);
    ASSERT_EQ(got.size(), 2u);
    // The unreadable x counts as 0 and the offset of 1 is still added, which gives 1.
    EXPECT_EQ(got[1].x, 1.0);
}

TEST_F(DocTraffic, WithoutHeadingsTheDirectionOfTravelGivesHeadingAndVelocity)
{
    // Vehicle 1 gives the file's last heading, which the last record of vehicle 0 keeps.
    ASSERT_TRUE(Read(R"(<r>
  <trajectory id="1"><point ts="0 00:00:00.0" PhiZ="1.0"/></trajectory>
  <trajectory id="0">
    <point ts="0 00:00:00.0" x="0" y="0" v="36"/>
    <point ts="0 00:00:01.0" x="3" y="4" v="36"/>
    <point ts="0 00:00:02.0" x="3" y="4" v="36"/>
    <point ts="0 00:00:03.0" x="3" y="8" v="18"/>
  </trajectory>
</r>)"));
    // Each record looks ahead to the next point. From (0, 0) to (3, 4) in 1 s gives the velocity
    // (3, 4) and the heading atan2(4, 3). Between two equal points the velocity is 0 and the
    // heading stays. The last point has no successor, so it falls back on its own v, 18 / 3.6 = 5
    // m/s along x.
    const double dir = std::atan2(4.0, 3.0);
    const std::vector<Record> want = {{0.0, 0.0, 0.0, dir, 3.0, 4.0},
                                      {1.0, 3.0, 4.0, dir, 0.0, 0.0},
                                      {2.0, 3.0, 4.0, std::numbers::pi / 2, 0.0, 4.0},
                                      {3.0, 3.0, 8.0, 1.0, 5.0, 0.0}};
    const std::vector<Record> got = History(g_Cars[0]);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].time, want[i].time);
        EXPECT_DOUBLE_EQ(got[i].heading, want[i].heading);
        EXPECT_DOUBLE_EQ(got[i].vx, want[i].vx);
        EXPECT_DOUBLE_EQ(got[i].vy, want[i].vy);
    }
    // The movement decides, not the attribute: 5 m/s between the points, although v="36" would be
    // 10 m/s.
    EXPECT_DOUBLE_EQ(std::hypot(got[0].vx, got[0].vy), 5.0);
}

TEST_F(DocTraffic, AStepOfAMillimetreOrLessKeepsTheHeadingBefore)
{
    ASSERT_TRUE(Read(R"(<r><trajectory id="0">
    <point ts="0 00:00:00.0" y="0"/><point ts="0 00:00:00.100" y="0.001"/><point ts="0 00:00:00.200" y="0.0021"/>
    <point ts="0 00:00:00.300" x="-1" y="0.0021"/><point ts="0 00:00:00.400" x="-1" y="0.0021"/>
</trajectory></r>)"));
    // The first step is exactly 1 mm and does not count as a direction, so the heading stays 0,
    // but its velocity is still 0.001 m / 0.1 s = 0.01 m/s. The second step of 1.1 mm is long
    // enough and turns the heading to pi / 2. The third goes along negative x, which is pi, and
    // the last does not move and keeps pi.
    const std::vector<Record> got = History(g_Cars[0]);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].heading, 0.0);
    EXPECT_DOUBLE_EQ(got[0].vy, 0.01);
    EXPECT_DOUBLE_EQ(got[1].heading, std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(got[2].heading, std::numbers::pi);
    EXPECT_DOUBLE_EQ(got[3].heading, std::numbers::pi);
    EXPECT_EQ(got[3].vx, 0.0);
}

TEST_F(DocTraffic, AnIndexOutsideTheTableEndsTheReadingAndEarlierOnesStay)
{
    // With two vehicles the valid ids are 0 and 1. The long one does not fit into 32 bits and must
    // not wrap round to a valid index.
    for (const char* id : {"2", "-1", "99999999999"}) {
        SCOPED_TRACE(id);
        for (int i = 0; i < 2; ++i) {
            // The round before switched vehicle 0 off and gave it a recorded history, so both
            // vehicles start again as active with a single record.
            g_Cars[i].Activate();
            g_Cars[i].WriteDataSet(0, true);
        }
        // The bad id stands between two good trajectories. The call still reports success, but the
        // last trajectory is no longer read.
        ASSERT_TRUE(Read(std::string(R"(<r><trajectory id="0"><point ts="0 00:00:01.0" x="5"/></trajectory>)") +
                         R"(<trajectory id=")" + id + R"("><point x="9"/></trajectory>)" +
                         R"(<trajectory id="1"><point ts="0 00:00:01.0" x="5"/></trajectory></r>)"));
        ASSERT_EQ(History(g_Cars[0]).size(), 1u);
        EXPECT_EQ(History(g_Cars[0])[0].x, 5.0);
        ASSERT_EQ(History(g_Cars[1]).size(), 1u);
        EXPECT_EQ(History(g_Cars[1])[0].x, -7.0);
        EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::Active);
    }
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DocTraffic, AVehicleWithoutInitialDataSetEndsTheReadingWithAMessage)
{
    // The reading needs an initial record to put the points in place of, and without one it cannot
    // continue.
    g_Cars[1].FreeAllDataSets();
    ASSERT_FALSE(Read(R"(<r>
  <trajectory id="0"><point ts="0 00:00:01.0" x="5"/></trajectory>
  <trajectory id="1"><point ts="0 00:00:01.0" x="6"/></trajectory>
  <trajectory id="0"><point ts="0 00:00:01.0" x="7"/></trajectory>
</r>)"));
    ASSERT_EQ(messages.service.shown.size(), 1u);
    EXPECT_EQ(messages.service.shown[0].text, L"Read SimData failed!");
    ASSERT_EQ(History(g_Cars[0]).size(), 1u);
    // The value 5 shows both halves of the rule: the first trajectory stays stored, and the third,
    // which would give 7, is not reached.
    EXPECT_EQ(History(g_Cars[0])[0].x, 5.0);
    EXPECT_TRUE(History(g_Cars[1]).empty());
    // The vehicle ends switched off although it received no point, unlike after a refused number,
    // where the state is kept.
    EXPECT_EQ(g_Cars[1].GetSimStatus(), CCar::SwitchedOff);
}

TEST_F(DocTraffic, ATrajectoryWithoutPointsLeavesTheHistoryAsItWas)
{
    CCar& car = g_Cars[0];
    car.GetDynParams().SetVel(1.0, 2.0, 0.0);
    // The second record needs a later time and another velocity, so that the checks can tell it
    // from the initial one.
    car.m_dLocalTime = 1.0;
    car.WriteDataSet(1, true);
    ASSERT_TRUE(Read(R"(<r><trajectory id="0"/></r>)"));
    const std::vector<Record> got = History(car);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].vx, 0.0);
    EXPECT_EQ(got[1].vx, 1.0);
    EXPECT_EQ(got[1].vy, 2.0);
    // The records stay, but the vehicle is placed back at its initial record and not at the last
    // one.
    EXPECT_EQ(car.GetCurrentPos(), car.GetInitialPos());
}

TEST_F(DocTraffic, AFileThatCannotBeReadChangesNothing)
{
    struct Case {
        const char* what;
        const char* xml; // null: no file
    } cases[] = {
        {"cut short", R"(<r><trajectory id="0"><point ts="0 00:00:01.0" x="5"/></trajectory><trajectory id="1")"},
        {"not XML", "id=0 x=5"},
        {"empty", ""},
        {"no file", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool read = c.xml ? Read(c.xml) : doc.ReadDynDataTrafficEnv(fw::ToUtf8(folder.Wide("none.xml")));
        EXPECT_FALSE(read);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(History(g_Cars[i]).size(), 1u);
            EXPECT_EQ(History(g_Cars[i])[0].x, -7.0);
            EXPECT_EQ(g_Cars[i].GetSimStatus(), CCar::Active);
        }
    }
    // Unreadable files are reported by the return value alone, without a message on screen.
    EXPECT_TRUE(messages.service.shown.empty());
}

TEST_F(DocTraffic, TheAutomationRow)
{
    // The row is looked up by its dispid, so a changed name, result type or parameter list shows
    // up as a difference and not as a missing row.
    const Json d = table.Dispatch({{"id", 1}, {"method", "$describe"}})["result"];
    Json row;
    for (const Json& m : d["methods"])
        if (m["dispid"] == 112) row = m;
    EXPECT_EQ(row["name"], "ReadDynDataTrafficEnv");
    EXPECT_EQ(row["result"], "BOOL");
    EXPECT_EQ(row["params"], Json::array({Json{{"name", "FName"}, {"type", "string"}, {"out", false}}}));

    folder.Write("t.xml", R"(<r><trajectory id="0"><point ts="0 00:00:01.0" x="5"/></trajectory></r>)");
    const std::string path = fw::ToUtf8(folder.Wide("t.xml"));
    EXPECT_EQ(
        table.Dispatch({{"id", 1}, {"method", "ReadDynDataTrafficEnv"}, {"params", Json::array({path})}})["result"],
        true);
    EXPECT_EQ(History(g_Cars[0])[0].x, 5.0);
    // A file that does not exist is a normal result of false and not an error, because the call
    // itself was well formed.
    EXPECT_EQ(table.Dispatch({{"id", 1}, {"dispid", 112}, {"params", Json::array({path + ".none"})}})["result"], false);

    // No argument, a number in place of the name and one argument too many are refused by the
    // table.
    for (const Json& params : {Json::array(), Json::array({5}), Json::array({path, path})}) {
        SCOPED_TRACE(params.dump());
        EXPECT_TRUE(
            table.Dispatch({{"id", 1}, {"method", "ReadDynDataTrafficEnv"}, {"params", params}}).contains("error"));
    }
    // The valid file names only trajectory 0, so vehicle 1 must still hold its initial record
    // after the calls above.
    EXPECT_EQ(History(g_Cars[1])[0].x, -7.0);
}

} // namespace
