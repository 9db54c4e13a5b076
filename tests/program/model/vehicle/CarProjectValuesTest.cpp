/*
 * Checks that a vehicle's steering ratio, driver model and controller coefficients survive a
 * project file, depending on the version passed in. One car writes to a file in a temporary folder
 * and another reads it back, so equal values can only have come through the file. Version
 * 0x1313140d is the first that carries them.
 */
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <unistd.h>

namespace {

class CarProjectValues : public CarTest {
protected:
    std::wstring File(const char* name) const { return (dir / name).wstring(); }

    // Must stay declared before dir, whose initialiser calls folder.Path().
    test_support::TempFolder folder;
    std::filesystem::path dir = folder.Path();
};

TEST_F(CarProjectValues, RoundTripFromTheirVersionOn)
{
    CCar& car = g_Cars[0];
    car.m_dSteeringRatio = 17.5;
    car.m_nDriverModel = 2;
    car.m_PID[1].coeff[0] = 0.3;
    car.m_PID[1].coeff[2] = 0.7;
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(File("new.bin")));
        EXPECT_EQ(car.WriteToProFile(out, 0x1313140d), 1);
        out.Close();
        Zeichna::CBinOutputFile old;
        ASSERT_TRUE(old.Open(File("old.bin")));
        EXPECT_EQ(car.WriteToProFile(old, 0x1313140c), 1);
        // Below the first version the call still reports success but writes nothing.
        EXPECT_EQ(old.GetPosition(), 0u);
        old.Close();
    }
    // 36 bytes fit one double, one 4-byte integer and three doubles: 8 + 4 + 24.
    EXPECT_EQ(std::filesystem::file_size(dir / "new.bin"), 36u);

    CCar& other = g_Cars[1];
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(File("new.bin")));
    EXPECT_EQ(other.ReadFromProFile(in, 0x13131420), 1);
    EXPECT_DOUBLE_EQ(other.m_dSteeringRatio, 17.5);
    EXPECT_EQ(other.m_nDriverModel, 2);
    EXPECT_DOUBLE_EQ(other.m_PID[1].coeff[2], 0.7);

    // An older project keeps the defaults.
    CCar& fresh = g_Cars[2];
    Zeichna::CBinInputFile again;
    ASSERT_TRUE(again.Open(File("new.bin")));
    EXPECT_EQ(fresh.ReadFromProFile(again, 0x1313140c), 1);
    EXPECT_DOUBLE_EQ(fresh.m_dSteeringRatio, 20.0);
}

TEST_F(CarProjectValues, ShortFileChangesNothing)
{
    {
        Zeichna::CBinOutputFile out;
        ASSERT_TRUE(out.Open(File("short.bin")));
        out.dWrite(5.0);
        out.lWrite(2);
        out.Close();
    }
    CCar& car = g_Cars[0];
    Zeichna::CBinInputFile in;
    ASSERT_TRUE(in.Open(File("short.bin")));
    // The file ends after the first two values, yet neither 5.0 nor 2 may show up in the car: a
    // failed read returns 0 and leaves the defaults.
    EXPECT_EQ(car.ReadFromProFile(in, 0x1313140d), 0);
    EXPECT_DOUBLE_EQ(car.m_dSteeringRatio, 20.0);
    EXPECT_EQ(car.m_nDriverModel, 0);
}

} // namespace
