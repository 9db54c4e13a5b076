/*
 * Checks access to recorded vehicle data: the interval query over accident recorder samples, the
 * acceleration at a sensor away from the centre of gravity, and the text list of accelerations
 * written for the vehicles. The query and the sensor formula are compared with analytic or numeric
 * references. For the text, data sets are appended to vehicles in the global table, the recorder
 * position comes through a registered callback, and the output is read back from a file
 * descriptor.
 */
#include "program/model/vehicledata/RecorderAccess.h"

#include "platform/fw/MessageService.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using Recorder = CarTest;

// Samples at t = 0, 0.1, ... with vxint = 10 + t and sx = 10 t + t²/2.
void FillSamples(CCar& car, int count)
{
    // The samples are consistent with one another: sx is the time integral of vxint, so expected
    // differences can be worked out by hand.
    car.m_UdsSamples.Clear();
    for (int i = 0; i < count; ++i) car.m_UdsSamples.PushBack(UdsSample{});
    for (int i = 0; i < count; ++i) {
        const double t = 0.1 * i;
        car.m_UdsSamples[i].t = t;
        car.m_UdsSamples[i].al = 1.0;
        car.m_UdsSamples[i].v = 20.0 + i;
        car.m_UdsSamples[i].vxint = 10.0 + t;
        car.m_UdsSamples[i].sx = 10.0 * t + t * t / 2.0;
        car.m_UdsSamples[i].sy = 100.0 + i;
    }
}

TEST_F(Recorder, IntervalQueryFollowsTheBisection)
{
    CCar& car = g_Cars[0];
    double o[9];
    const auto query = [&](double t, double dt) {
        // Presetting -1 exposes an output the query leaves unwritten, which matters for the
        // all-zero result of a single sample.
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
    EXPECT_NEAR(o[8], 1.0, 1e-12);
    // Beyond the last sample: the last sample's values, and 0.
    EXPECT_EQ(query(0.5, 0.0), 0);
    EXPECT_EQ(o[3], 24.0);
    // These are the sample's own values, not differences: vxint = 10 + 0.4 and sx = 4 + 0.08.
    EXPECT_NEAR(o[4], 10.4, 1e-12);
    EXPECT_NEAR(o[7], 4.08, 1e-12);
    // Before the first sample the search stops at the second.
    EXPECT_EQ(query(-1.0, 0.0), 1);
    EXPECT_EQ(o[3], 21.0);
    // An interval reaching the last sample also gives 0.
    EXPECT_EQ(query(0.1, 0.3), 0);
    // Despite the 0 returned, the outputs are still differences, here 10.4 - 10.1 between the
    // samples at 0.1 and 0.4.
    EXPECT_NEAR(o[4], 0.3, 1e-12);
}

// The rotated point's second time derivative, against central differences of
// Rz(psi) Ry(theta) Rx(phi) p along angles moving with their rates and
// accelerations; gravity comes off z.
TEST(SensorAcceleration, IsTheSecondDerivativeOfTheTurnedPoint)
{
    const double p[3] = {1.3, -0.4, 0.7};
    CDataSet set;
    set.phi = Tensa::Vector3d(0.2, -0.15, 1.1);
    set.avel = Tensa::Vector3d(0.7, -1.2, 2.0);
    set.aacc = Tensa::Vector3d(-3.0, 0.5, 1.5);
    const auto turned = [&](double t, double out[3]) {
        // Each angle is a quadratic in t, so at t = 0 its value, rate and acceleration are exactly
        // those of the data set.
        const double a = set.phi.x + set.avel.x * t + 0.5 * set.aacc.x * t * t;
        const double b = set.phi.y + set.avel.y * t + 0.5 * set.aacc.y * t * t;
        const double c = set.phi.z + set.avel.z * t + 0.5 * set.aacc.z * t * t;
        // Rx(a), then Ry(b), then Rz(c).
        const double x1 = p[0], y1 = std::cos(a) * p[1] - std::sin(a) * p[2],
                     z1 = std::sin(a) * p[1] + std::cos(a) * p[2];
        const double x2 = std::cos(b) * x1 + std::sin(b) * z1, y2 = y1, z2 = -std::sin(b) * x1 + std::cos(b) * z1;
        out[0] = std::cos(c) * x2 - std::sin(c) * y2;
        out[1] = std::sin(c) * x2 + std::cos(c) * y2;
        out[2] = z2;
    };
    // Small enough that the h² error of the difference stays far below the 1e-5 tolerance, yet
    // large enough that rounding, magnified by 1 / h², does too.
    const double h = 1e-4;
    double minus[3], mid[3], plus[3];
    turned(-h, minus);
    turned(0, mid);
    turned(h, plus);
    double a[3];
    CalcSensorAcceleration(p, set, &a[0], &a[1], &a[2]);
    for (int i = 0; i < 3; ++i) {
        const double expected = (plus[i] - 2 * mid[i] + minus[i]) / (h * h) - (i == 2 ? 9.81 : 0.0);
        EXPECT_NEAR(a[i], expected, 1e-5) << i;
    }
}

class RecorderText : public CarTest {
protected:
    // The position source is global state, so the destructor takes it back and later tests do not
    // see this fixture's callback.
    RecorderText() { SetRecorderPositionSource(&Position); }
    ~RecorderText() override { SetRecorderPositionSource(nullptr); }

    // The source is a plain function pointer without context, which is why the position lives in a
    // static member.
    static void Position(double p[3])
    {
        p[0] = s_position[0];
        p[1] = s_position[1];
        p[2] = s_position[2];
    }
    // Only the yaw components are set, so roll and pitch play no part in the written
    // accelerations.
    static void AddSet(CCar& car, double t, double yaw, double yawRate, double yawAcc)
    {
        CDataSet* s = car.CreateDataSet();
        s->time = t;
        s->phi = Tensa::Vector3d(0.0, 0.0, yaw);
        s->avel = Tensa::Vector3d(0.0, 0.0, yawRate);
        s->aacc = Tensa::Vector3d(0.0, 0.0, yawAcc);
        car.AddDataSetAtEnd(s);
    }
    // Writes the list through a descriptor opened and closed here, and returns the file's content;
    // truncation lets a test call it repeatedly.
    std::string Write()
    {
        const auto path = folder / "acc.txt";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0);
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
    // The columns are time, longitudinal and lateral acceleration, and yaw. At 1 m ahead a yaw
    // rate of 2 gives -2² · 1 = -4 lengthwise, and a yaw acceleration of 3 gives 3 across. The -4
    // stays wholly lengthwise at yaw 0.2, so the values are in the vehicle's frame. A point on the
    // yaw axis has neither.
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
        // Drops the previous case's data set; otherwise its line would come out as well.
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
    EXPECT_EQ(Write(), " 0.000   0.000   0.000   0.000\r\n"
                       " 0.100   0.000   0.000   0.000\r\n"
                       " 2.500   0.000   0.000   1.000\r\n");
}

// The numbers are printf's "%6.3f" in the C locale, also where a value lies
// near half a thousandth, is negative zero after rounding, or is huge.
TEST_F(RecorderText, NumbersAreWrittenAsPrintfWritesThem)
{
    g_nCars = 1;
    // The values are deliberately out of order: data sets are listed as appended, not sorted by
    // time.
    const double times[] = {0.0005,  0.0015, 2.9995,   -0.0001, -0.0,   1234.5675,      0.1,
                            12.3456, -7.25,  999.9999, 1e13,    -1e300, 123456789.0004, 0.00049999};
    std::string expected;
    for (double t : times) {
        AddSet(g_Cars[0], t, 0.0, 0.0, 0.0);
        // -1e300 alone prints as 306 characters, and the rest of the line adds 26.
        char line[400];
        std::snprintf(line, sizeof line, "%6.3f   0.000   0.000   0.000\r\n", t);
        expected += line;
    }
    EXPECT_EQ(Write(), expected);
}

TEST_F(RecorderText, AFailedWriteEndsTheVehicleAndTheFileFails)
{
    g_nCars = 2;
    for (int i = 0; i < 3; ++i) {
        AddSet(g_Cars[0], 0.1 * i, 0.0, 0.0, 0.0);
        AddSet(g_Cars[1], 0.1 * i, 0.0, 0.0, 0.0);
    }
    // On Linux /dev/full opens normally but fails each write with no space left, so the error
    // arises in writing and not in opening.
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    fw::ScopedRecordingMessages messages;
    EXPECT_FALSE(WriteCarRecordListText(fd));
    ::close(fd);
    // Once per vehicle.
    EXPECT_EQ(messages.service.shown.size(), 2u);
}

} // namespace
