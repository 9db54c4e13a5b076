// Recorded trajectories of a traffic environment, read into the vehicles' histories.
#include "tests/fuzz/FuzzDriver.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/app/ColvexDoc.h"
#include "program/model/vehicle/Car.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>

// Each case reads a recording over two vehicles that already have a one-entry history. An accepted
// file must leave histories that rise in time and hold finite numbers; a refused one must leave
// the old entry alone.
TEST(Fuzz, TrafficRecordings)
{
    test_support::TempFolder dir;
    // The second seed adds values that are not finite, and 1.7e308, which is finite but so near
    // the limit of a double that adding an offset or scaling it can overflow.
    const std::vector<std::string> valid = {R"(<?xml version="1.0"?>
<recording>
  <offset off_x="10.5" off_y="-3" off_time="1 10:00:00.0"/>
  <trajectory id="0">
    <point ts="1 10:00:00.0" x="0" y="0" v="36"/>
    <point ts="1 10:00:00.500" x="5" y="0.5" v="36"/>
    <point ts="1 10:00:01.0" x="10" y="1" v="35.5"/>
  </trajectory>
  <trajectory id="1">
    <point ts="1 10:00:00.0" x="20" y="0" v="18" PhiZ="3.1"/>
    <point ts="1 10:00:01.0" x="15" y="0" v="18"/>
  </trajectory>
</recording>)",
                                            R"(<?xml version="1.0"?>
<recording>
  <offset off_x="nan" off_y="1e999" off_time="1 10:00:00.0"/>
  <trajectory id="1">
    <point ts="1 10:00:00.0" x="inf" y="-inf" v="nan" PhiZ="1e400"/>
    <point ts="1 10:00:01.0" x="1.7e308" y="0" v="18"/>
  </trajectory>
</recording>)"};
    const auto check = [&](const std::string& bytes) -> std::string {
        test_support::WriteFile(dir.Path("case.xml"), bytes);
        fw::ScopedRecordingMessages messages;
        g_bKeepForwardResults = g_bKeepBackwardResults = 0;
        g_nCars = 2;
        // The vehicles are globals, so each case rebuilds them. The start at -7, -7 is a mark
        // found in neither seed, and the data set written at time 0 is the single entry that a
        // refused file must leave.
        for (int i = 0; i < 2; ++i) {
            g_Cars[i].~CCar();
            new (&g_Cars[i]) CCar();
            g_Cars[i].GetDynParams().SetPos(-7.0, -7.0, 0.0);
            g_Cars[i].WriteDataSet(0, true);
        }
        CColvexDoc doc;
        const bool read = doc.ReadDynDataTrafficEnv(fw::ToUtf8(dir.Wide("case.xml")));
        // Every vehicle has a start: a message comes only with a refused file.
        if (read && !messages.service.shown.empty()) return "a message for a file that was read";
        // A refusal without a message passes too; what is ruled out is a series of messages for
        // one file.
        if (!read && messages.service.shown.size() > 1) return "more than one message for one file";
        for (int i = 0; i < 2; ++i) {
            const CCar& car = g_Cars[i];
            // Both the count and the mark are needed: a replaced history could also have one
            // entry, and an extended one could still begin at -7.
            if (!read && (car.GetDataSetCount() != 1 || car.GetFirstPos()->pos.x != -7.0))
                return "a file refused but a history changed";
            // The negated comparison also fails when a time is nan, and two equal times, such as
            // 0.5 followed by 0.5, count as a fault. A history of one entry has no pair to
            // compare.
            for (const CDataSet* s = car.GetFirstPos(); s && s->next; s = s->next)
                if (!(s->next->time > s->time)) return "a history out of time order";
            // A separate walk over the whole list, because the loop above stops before the last
            // entry.
            for (const CDataSet* s = car.GetFirstPos(); s; s = s->next)
                for (double v : {s->time, s->pos.x, s->pos.y, s->pos.z, s->phi.z, s->vel.x, s->vel.y})
                    if (!std::isfinite(v)) return "a value in the history that is not finite";
        }
        return {};
    };
    fuzz::Run("traffic recordings", valid, check, fuzz::SettingsFor(400));
}
