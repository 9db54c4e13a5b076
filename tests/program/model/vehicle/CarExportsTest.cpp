// The vehicle accessors that user dynamics libraries call: found by their
// exported names, as such a library resolves them, and called through them.
#include "tests/program/model/vehicle/HistoryTestSupport.h"

#include <dlfcn.h>

namespace {

template <class F>
F Exported(const char* name)
{
    void* symbol = ::dlsym(RTLD_DEFAULT, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

using CarExports = HistoryTest;

TEST_F(CarExports, VelocitySettersStoreWhatTheyAreGiven)
{
    const auto setVel =
        Exported<void (*)(DynParams*, const Tensa::Vector3d&)>("_ZN9DynParams6SetVelERKN5Tensa7Vector3IdEE");
    const auto setVelXY = Exported<void (*)(DynParams*, double, double)>("_ZN9DynParams8SetVelXYEdd");
    const auto setAVel =
        Exported<void (*)(DynParams*, const Tensa::Vector3d&)>("_ZN9DynParams7SetAVelERKN5Tensa7Vector3IdEE");
    ASSERT_TRUE(setVel && setVelXY && setAVel);

    DynParams dyn;
    setVel(&dyn, Tensa::Vector3d(1.5, -2.0, 0.25));
    EXPECT_EQ(dyn.GetVel(), Tensa::Vector3d(1.5, -2.0, 0.25));
    setVelXY(&dyn, 7.0, 8.0);
    EXPECT_EQ(dyn.GetVel(), Tensa::Vector3d(7.0, 8.0, 0.25)); // z stays
    setAVel(&dyn, Tensa::Vector3d(0.1, 0.2, 0.3));
    EXPECT_EQ(dyn.GetAVel(), Tensa::Vector3d(0.1, 0.2, 0.3));
    EXPECT_EQ(dyn.GetVel(), Tensa::Vector3d(7.0, 8.0, 0.25));
}

TEST_F(CarExports, RecorderFlagAndBackwardReadiness)
{
    const auto isUds = Exported<int (*)(const CCar*)>("_ZNK4CCar8IsUdsCarEv");
    const auto setUds = Exported<void (*)(CCar*, int)>("_ZN4CCar9SetUdsCarEi");
    const auto canSimBk = Exported<bool (*)(const CCar*)>("_ZNK4CCar8CanSimBkEv");
    ASSERT_TRUE(isUds && setUds && canSimBk);

    CCar& car = g_Cars[0];
    EXPECT_EQ(isUds(&car), 0);
    setUds(&car, 1);
    EXPECT_EQ(isUds(&car), 1);
    EXPECT_EQ(car.m_bUdsCar, 1); // the flag the project file keeps
    setUds(&car, 0);
    EXPECT_EQ(isUds(&car), 0);

    // Backward runs start where the initial data set is not earlier than the local time.
    EXPECT_FALSE(canSimBk(&car)); // no data set
    Append(car, 1.0, 0.0);
    struct Case {
        double localTime;
        bool can;
    } cases[] = {{1.0, true}, {0.4, true}, {1.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localTime);
        car.m_dLocalTime = c.localTime;
        EXPECT_EQ(canSimBk(&car), c.can);
    }
}

} // namespace
