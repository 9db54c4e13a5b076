/*
 * Tests two ways of reading a car's recorded motion: a query for the change over a time interval,
 * and a text listing of accelerations at the recorder's position. The first fills the recorder
 * with samples from simple formulas, so expected differences can be worked out by hand. The second
 * adds data sets to the cars, lets the writer fill a file through a descriptor and compares the
 * text. The mounting position comes from a function registered globally, which the fixture removes
 * again.
 */
#include "program/vehicledata/RecorderAccess.h"

#include "platform/fw/MessageService.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/DataSet.h"
#include "tests/program/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace {

using Recorder = CarTest;

// Samples at t = 0, 0.1, ... with vxint = 10 + t and sx = 10 t + t²/2.
void FillSamples(CCar& car, int count)
{
    car.m_Recorder.Allocate(count);
    for (int i = 0; i < count; ++i) {
        const double t = 0.1 * i;
        car.m_Recorder.SetField(i, kUdsT, t);
        car.m_Recorder.SetField(i, kUdsAl, 1.0);
        car.m_Recorder.SetField(i, kUdsV, 20.0 + i);
        car.m_Recorder.SetField(i, kUdsVxInt, 10.0 + t);
        // This is the integral of vxint, so speed and distance agree: at t = 0.2 the speed is 10.2
        // and the distance 2.02.
        car.m_Recorder.SetField(i, kUdsSx, 10.0 * t + t * t / 2.0);
        car.m_Recorder.SetField(i, kUdsSy, 100.0 + i);
    }
}

TEST_F(Recorder, IntervalQueryFollowsTheBisection)
{
    CCar& car = g_Cars[0];
    double o[9];
    const auto query = [&](double t, double dt) {
        // Filling with -1 first exposes any output the query leaves untouched, since 0 is a valid
        // result.
        for (double& v : o) v = -1.0;
        return car.UdsGetData(t, dt, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8]);
    };

    FillSamples(car, 1);
    EXPECT_EQ(query(0.0, 0.0), 0);
    for (double v : o) EXPECT_EQ(v, 0.0);

    FillSamples(car, 5);
    // Samples 0.2 and 0.3 (v of the second): Δvxint 0.1, Δsx − vxint(0.2)·0.1 = 0.005.
    EXPECT_EQ(query(0.15, 0.1), 1);
    EXPECT_EQ(o[0], 1.0);
    EXPECT_EQ(o[3], 23.0);
    EXPECT_NEAR(o[4], 0.1, 1e-12);
    EXPECT_NEAR(o[7], 0.005, 1e-12);
    // sy grows by 1 per sample, so this is 103 - 102.
    EXPECT_NEAR(o[8], 1.0, 1e-12);
    // Beyond the last sample: the last sample's values, and 0.
    EXPECT_EQ(query(0.5, 0.0), 0);
    EXPECT_EQ(o[3], 24.0);
    // These are the recorded values themselves, not differences: 10 + 0.4 and 4 + 0.16 / 2.
    EXPECT_NEAR(o[4], 10.4, 1e-12);
    EXPECT_NEAR(o[7], 4.08, 1e-12);
    // Before the first sample the search stops at the second.
    EXPECT_EQ(query(-1.0, 0.0), 1);
    EXPECT_EQ(o[3], 21.0);
    // An interval reaching the last sample also gives 0.
    EXPECT_EQ(query(0.1, 0.3), 0);
    // The differences are still filled in, here 10.4 - 10.1, so a result of 0 does not mean that
    // there are no data.
    EXPECT_NEAR(o[4], 0.3, 1e-12);
}

class RecorderText : public CarTest {
protected:
    RecorderText() { SetRecorderPositionSource(&Position); }
    ~RecorderText() override { SetRecorderPositionSource(nullptr); }

    // The source is a plain function pointer without a context argument, hence the static function
    // and the static position it reads.
    static void Position(double p[3])
    {
        p[0] = s_position[0];
        p[1] = s_position[1];
        p[2] = s_position[2];
    }
    static void AddSet(CCar& car, double t, double yaw, double yawRate, double yawAcc)
    {
        CDataSet* s = car.CreateDataSet();
        s->time = t;
        s->phi = Tensa::Vector3d(0.0, 0.0, yaw);
        s->avel = Tensa::Vector3d(0.0, 0.0, yawRate);
        s->aacc = Tensa::Vector3d(0.0, 0.0, yawAcc);
        car.AddDataSetAtEnd(s);
    }
    std::string Write()
    {
        const auto path = folder / "acc.txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
        // The writer leaves the descriptor open, and it is closed here before the file is read
        // back.
        EXPECT_TRUE(WriteCarRecordListText(fd));
        ::close(fd);
        return test_support::ReadFile(path);
    }

    static inline double s_position[3] = {};
    test_support::TempFolder folder;
};

TEST_F(RecorderText, AccelerationsAtTheRecorderPosition)
{
    struct Case {
        const char* name;
        double position[3];
        double yaw, yawRate, yawAcc;
        const char* line;
    };
    // A line holds time, longitudinal and lateral acceleration, and yaw angle. One metre ahead, a
    // yaw rate of 2 gives -1 · 2² = -4 lengthways and a yaw acceleration of 3 gives 3 · 1 = 3
    // sideways. The yaw of 0.2 does not turn these values, as they are in the car's own axes, and
    // height has no influence.
    const Case cases[] = {
        {"turning at a constant rate", {1, 0, 0}, 0.2, 2.0, 0.0, " 0.100  -4.000   0.000   0.200\r\n"},
        {"yaw acceleration", {1, 0, 0}, 0.0, 0.0, 3.0, " 0.100   0.000   3.000   0.000\r\n"},
        {"at the centre of gravity", {0, 0, 0}, 0.2, 2.0, 3.0, " 0.100   0.000   0.000   0.200\r\n"},
        {"above the centre of gravity", {0, 0, 1}, 0.0, 2.0, 3.0, " 0.100   0.000   0.000   0.000\r\n"},
    };
    g_nCars = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::copy(c.position, c.position + 3, s_position);
        // Without this the sets of earlier cases would be written as additional lines.
        g_Cars[0].FreeAllDataSets();
        AddSet(g_Cars[0], 0.1, c.yaw, c.yawRate, c.yawAcc);
        EXPECT_EQ(Write(), c.line);
    }
}

TEST_F(RecorderText, EveryVehicleInTableOrder)
{
    g_nCars = 2;
    AddSet(g_Cars[0], 0.0, 0.0, 0.0, 0.0);
    AddSet(g_Cars[0], 0.1, 0.0, 0.0, 0.0);
    AddSet(g_Cars[1], 2.5, 1.0, 0.0, 0.0);
    // The vehicles follow each other without heading or separator, each with its own times. All
    // rates are zero, so the position left by another test does not matter.
    EXPECT_EQ(Write(), " 0.000   0.000   0.000   0.000\r\n"
                       " 0.100   0.000   0.000   0.000\r\n"
                       " 2.500   0.000   0.000   1.000\r\n");
}

TEST_F(RecorderText, AFailedWriteEndsTheVehicleAndTheFileFails)
{
    g_nCars = 2;
    for (int i = 0; i < 3; ++i) {
        AddSet(g_Cars[0], 0.1 * i, 0.0, 0.0, 0.0);
        AddSet(g_Cars[1], 0.1 * i, 0.0, 0.0, 0.0);
    }
    // On Linux this device opens normally but fails each write as if the disk were full. With
    // three sets per car, reporting each line would show six messages; two prove that a car stops
    // at its first failure and the next one is still tried.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    fw::ScopedRecordingMessages messages;
    EXPECT_FALSE(WriteCarRecordListText(fd));
    ::close(fd);
    // Once per vehicle.
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

} // namespace
