#pragma once
// Stand-in for a vehicle's accident-data-recorder values until the recorder
// subsystem builds them. The rows are the recorder's samples in the order of
// its sixteen fields (UdsColumn), ascending in time; the named accessors are
// what the vehicle reads of them.
#include <cstdint>
#include <cstring>
#include <memory>

// The fields of one sample, in their column order.
enum UdsColumn : int {
    kUdsT = 0,
    kUdsAl,
    kUdsAq,
    kUdsPhi,
    kUdsV,
    kUdsField1,
    kUdsField2,
    kUdsStatus,
    kUdsVxInt,
    kUdsVyInt,
    kUdsSv,
    kUdsSx,
    kUdsSy,
    kUdsWayX,
    kUdsWayY,
    kUdsPsi,
    kUdsColumnCount
};

// The vehicle's own recorder values among values[]: the time of the
// simulation at which the samples start [s], the offsets subtracted from the
// recorded longitudinal and lateral acceleration, and the factor of the
// recorded velocity.
enum UdsValue : int { kUdsStartTime = 0, kUdsAlCorrection, kUdsAqCorrection, kUdsVCorrection };

struct CarRecorderData {
    int32_t flag = 0;
    double values[6] = {};
    uint8_t channels[24];
    std::unique_ptr<double[]> rows;
    int32_t rowCount = 0;
    int32_t columnCount = 0;
    double after[3] = {};

    CarRecorderData() { Reset(); }
    void Reset()
    {
        flag = 0;
        for (double& v : values) v = 0.0;
        std::memset(channels, 0xFF, sizeof channels);
        for (double& v : after) v = 0.0;
    }
    void Free()
    {
        rows.reset();
        rowCount = columnCount = 0;
    }
    // Room for count samples of every field, all 0.
    void Allocate(int32_t count)
    {
        rows.reset(count > 0 ? new double[static_cast<size_t>(count) * kUdsColumnCount]() : nullptr);
        rowCount = count > 0 ? count : 0;
        columnCount = kUdsColumnCount;
    }

    int32_t SampleCount() const { return rows ? rowCount : 0; }
    // A field of sample i; 0 for a column the rows do not hold.
    double Field(int32_t i, UdsColumn c) const
    {
        return c < columnCount ? rows[static_cast<size_t>(i) * columnCount + c] : 0.0;
    }
    void SetField(int32_t i, UdsColumn c, double v)
    {
        if (c < columnCount) rows[static_cast<size_t>(i) * columnCount + c] = v;
    }
    double Time(int32_t i) const { return Field(i, kUdsT); }
    double Al(int32_t i) const { return Field(i, kUdsAl); }
    double Aq(int32_t i) const { return Field(i, kUdsAq); }
    double Phi(int32_t i) const { return Field(i, kUdsPhi); }
    double V(int32_t i) const { return Field(i, kUdsV); }
    double VxInt(int32_t i) const { return Field(i, kUdsVxInt); }
    double VyInt(int32_t i) const { return Field(i, kUdsVyInt); }
    double Sv(int32_t i) const { return Field(i, kUdsSv); }
    double Sx(int32_t i) const { return Field(i, kUdsSx); }
    double Sy(int32_t i) const { return Field(i, kUdsSy); }
};
