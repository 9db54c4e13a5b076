// The per-vehicle settings chunks: current vehicle, display and model extras,
// time tables, path-following reference and path flags. A count in a chunk
// above the vehicles the body restored is a damaged file.
#include "program/project/ProjectChunks.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>

namespace {

// Goes up with each group appended to the chunk. A new group needs a higher number here and its
// own version test at the end of ReadCarDisplayChunk.
constexpr int32_t kCarDisplayVersion = 8;

// Keeps loops over g_Cars inside the table even if g_nCars is out of range.
int ActiveCars()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// A vehicle count from a chunk: at most the vehicles in use.
int CheckedCount(int32_t count)
{
    // The count is used directly as a limit for indexing g_Cars, so a bad one ends the chunk with
    // an exception instead of being cut down.
    if (count < 0 || count > ActiveCars()) throw ChunkBodyShort{};
    return count;
}

// Capped at the size of the wheel arrays. Chunks store wheel data without a count of their own, so
// the vehicle must have its wheels restored before such a chunk is read, or the fields shift.
int WheelCount(const CCar& car)
{
    return std::min<int>(car.m_nWheels, kMaxWheels);
}

// Rows of a time table as the chunk stores them; `input` is the row's own
// value (steering-wheel angle or deceleration).
template <class Row>
void WriteRows(Zeichna::CBinOutputFile* file, const std::vector<Row>& rows, double Row::*input)
{
    // A row takes 20 bytes plus 8 for each value, so one with three values takes 44. The member
    // pointer lets steering and braking rows share this code.
    file->lWrite(static_cast<int32_t>(rows.size()));
    for (const Row& row : rows) {
        file->dWrite(row.*input);
        file->dWrite(row.m_dTime);
        file->lWrite(static_cast<int32_t>(row.m_Values.size()));
        for (const double v : row.m_Values) file->dWrite(v);
    }
}

// Counterpart of WriteRows. Both counts are checked against the bytes left before memory is
// reserved for them, so a damaged count cannot cause a huge allocation.
template <class Row>
std::vector<Row> ReadRows(ChunkBody& body, double Row::*input)
{
    const int32_t count = body.I32();
    // A row holds at least its input, time and value count.
    if (count < 0) throw ChunkBodyShort{};
    body.Require(static_cast<uint64_t>(count), 20);
    std::vector<Row> rows(static_cast<size_t>(count));
    for (Row& row : rows) {
        row.*input = body.F64();
        row.m_dTime = body.F64();
        const int32_t values = body.I32();
        if (values < 0) throw ChunkBodyShort{};
        // Each value is a double of 8 bytes.
        body.Require(static_cast<uint64_t>(values), 8);
        row.m_Values.resize(static_cast<size_t>(values));
        for (double& v : row.m_Values) v = body.F64();
    }
    return rows;
}

} // namespace

int WriteCurrentCarChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkCurrentCar, 0);
    // Without a vehicle list 0 is stored, which the reader accepts if its list has a vehicle.
    file->lWrite(g_pCarList ? g_pCarList->GetCurrentIndex() : 0);
    return 1;
}

int ReadCurrentCarChunk(ChunkBody& body)
{
    const int32_t index = body.I32();
    // An index that names no vehicle of the list leaves the choice as it is.
    if (g_pCarList && index >= 0 && index < g_pCarList->GetCount()) g_pCarList->SetCurrentCar(index);
    return 1;
}

// Each group runs over all vehicles before the next begins, in the order in which the reader's
// version tests expect them. Adding a field inside an existing group would make older chunks
// unreadable.
int WriteCarDisplayChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkCarDisplay, kCarDisplayVersion);
    const int n = ActiveCars();
    file->sWrite(static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) {
        const CCar& car = g_Cars[i];
        file->WriteColor(car.m_TargetLabelColor);
        file->WriteColor(car.m_RestTargetLabelColor);
        file->BWrite(static_cast<unsigned char>(car.m_bFixedContSlopeAngle));
        file->BWrite(static_cast<unsigned char>(car.m_bFixedPOIHeight));
        file->dWrite(car.m_dContSlopeAngle);
        file->dWrite(car.m_dPOIHeight);
    }
    for (int i = 0; i < n; ++i)
        for (const int32_t w : g_Cars[i].m_nValuesAfterTexts) file->lWrite(w);
    for (int i = 0; i < n; ++i)
        for (int w = 0; w < WheelCount(g_Cars[i]); ++w) file->BWrite(g_Cars[i].GetShowTireMarks(w) ? 1 : 0);
    for (int i = 0; i < n; ++i) file->lWrite(g_Cars[i].m_nRurov3Source);
    for (int i = 0; i < n; ++i) {
        const CCar& car = g_Cars[i];
        file->BWrite(static_cast<unsigned char>(car.m_bAntiRoll));
        // One stiffness for each pair of wheels; an odd wheel is ignored, so 5 wheels give 2
        // values.
        for (int a = 0; a < WheelCount(car) / 2; ++a) file->dWrite(car.m_dRollStiffness[a]);
    }
    for (int i = 0; i < n; ++i) {
        const CCar& car = g_Cars[i];
        file->BWrite(car.m_bUserModelBox);
        for (const float v : car.m_ModelBoxMax) file->fWrite(v);
        for (const float v : car.m_ModelBoxMin) file->fWrite(v);
    }
    for (int i = 0; i < n; ++i) {
        const CCar& car = g_Cars[i];
        file->BWrite(static_cast<unsigned char>(car.m_nDriverModel));
        file->dWrite(car.m_dLookAhead);
        file->dWrite(car.m_dMaxSteerAngle);
        file->dWrite(car.m_dMaxSteerRate);
        // Only the second controller's coefficients are stored; the reader fills the same one.
        for (const double c : car.m_PID[1].coeff) file->dWrite(c);
    }
    for (int i = 0; i < n; ++i) file->dWrite(g_Cars[i].m_dInitSteer);
    return 1;
}

// Reads as many groups as the chunk's version holds. Settings from later groups keep the values
// they have.
int ReadCarDisplayChunk(ChunkBody& body)
{
    const int version = body.Version();
    const int n = CheckedCount(body.I16());
    for (int i = 0; i < n; ++i) {
        CCar& car = g_Cars[i];
        car.m_TargetLabelColor = body.Color();
        car.m_RestTargetLabelColor = body.Color();
        // Version 0 holds just the two colours, but for every vehicle, so the loop has to go on to
        // the next one.
        if (version < 1) continue;
        car.m_bFixedContSlopeAngle = body.Byte();
        car.m_bFixedPOIHeight = body.Byte();
        car.m_dContSlopeAngle = body.F64();
        car.m_dPOIHeight = body.F64();
    }
    if (version >= 2)
        for (int i = 0; i < n; ++i)
            for (int32_t& w : g_Cars[i].m_nValuesAfterTexts) w = body.I32();
    // The later groups cover the vehicles the body restored.
    const int cars = ActiveCars();
    if (version >= 3)
        for (int i = 0; i < cars; ++i)
            for (int w = 0; w < WheelCount(g_Cars[i]); ++w) g_Cars[i].SetShowTireMarks(w, body.Byte() != 0);
    if (version >= 4)
        for (int i = 0; i < cars; ++i) g_Cars[i].m_nRurov3Source = body.I32();
    if (version >= 5)
        for (int i = 0; i < cars; ++i) {
            CCar& car = g_Cars[i];
            car.m_bAntiRoll = body.Byte();
            for (int a = 0; a < WheelCount(car) / 2; ++a) car.m_dRollStiffness[a] = body.F64();
        }
    if (version >= 6)
        for (int i = 0; i < cars; ++i) {
            CCar& car = g_Cars[i];
            // Any non-zero byte counts as set and is stored as 1.
            car.m_bUserModelBox = body.Byte() != 0 ? 1 : 0;
            for (float& v : car.m_ModelBoxMax) v = body.F32();
            for (float& v : car.m_ModelBoxMin) v = body.F32();
        }
    if (version >= 7)
        for (int i = 0; i < cars; ++i) {
            CCar& car = g_Cars[i];
            car.m_nDriverModel = body.Byte();
            car.m_dLookAhead = body.F64();
            car.m_dMaxSteerAngle = body.F64();
            car.m_dMaxSteerRate = body.F64();
            for (double& c : car.m_PID[1].coeff) c = body.F64();
        }
    if (version >= 8)
        for (int i = 0; i < cars; ++i) g_Cars[i].m_dInitSteer = body.F64();
    return 1;
}

// For each vehicle the steering table comes first, then the braking table; nothing but this order
// tells them apart.
int WriteSimTablesChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkSimTables, 0);
    const int n = ActiveCars();
    file->sWrite(static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) {
        const CSimTableData& tables = g_Cars[i].m_SimTables;
        WriteRows(file, tables.m_Steering, &CSimSteeringData::m_dSteeringWheelAngle);
        WriteRows(file, tables.m_Braking, &CSimBrakingData::m_dAcceleration);
    }
    return 1;
}

int ReadSimTablesChunk(ChunkBody& body)
{
    const int n = CheckedCount(body.I16());
    for (int i = 0; i < n; ++i) {
        // Both tables are built in a local and moved in together, so an exception between them
        // leaves this vehicle's tables as they were. Vehicles earlier in the loop already have
        // their new ones.
        CSimTableData tables;
        tables.m_Steering = ReadRows(body, &CSimSteeringData::m_dSteeringWheelAngle);
        tables.m_Braking = ReadRows(body, &CSimBrakingData::m_dAcceleration);
        g_Cars[i].m_SimTables = std::move(tables);
    }
    return 1;
}

int WriteCarTrackChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkCarTrack, 1);
    const int n = ActiveCars();
    file->sWrite(static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) {
        file->BWrite(g_Cars[i].m_TrackParams.endAtCollision ? 1 : 0);
        file->lWrite(g_Cars[i].m_TrackParams.point);
    }
    return 1;
}

// Reads the same two fields whatever the chunk's version.
int ReadCarTrackChunk(ChunkBody& body)
{
    const int n = CheckedCount(body.I16());
    for (int i = 0; i < n; ++i) {
        g_Cars[i].m_TrackParams.endAtCollision = body.Byte() != 0;
        // Goes through SetPoint instead of assigning the number, unlike the writer, which takes
        // the field directly.
        g_Cars[i].m_TrackParams.SetPoint(body.I32());
    }
    return 1;
}

namespace {

// Lets the rollover detector read from a chunk without knowing ChunkBody: every call is passed on
// to the body, so the detector advances the chunk's own position.
class ChunkRolloverRecord final : public CRolloverDetector::RecordSource {
public:
    explicit ChunkRolloverRecord(ChunkBody& body) : m_body(body) {}
    uint64_t Remaining() const override { return m_body.Remaining(); }
    int32_t Version() const override { return m_body.Version(); }
    uint8_t Byte() override { return m_body.Byte(); }
    int32_t Int() override { return m_body.I32(); }
    // Ellipsoids stand and touch by every real of the record.
    double Real() override { return m_body.FiniteF64(); }
    uint32_t Color() override { return m_body.Color(); }

private:
    // Held by reference and not owned; the body must outlive this object.
    ChunkBody& m_body;
};

} // namespace

// Stores only the count here; each detector writes its own record, whose length is not recorded in
// this function.
int WriteRolloverChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkRollover, 1);
    const int n = ActiveCars();
    file->sWrite(static_cast<int16_t>(n));
    for (int i = 0; i < n; ++i) g_Cars[i].m_Rollover.Write(*file);
    return 1;
}

int ReadRolloverChunk(ChunkBody& body)
{
    const int n = CheckedCount(body.I16());
    // One source serves all vehicles, since each record starts where the one before ended.
    ChunkRolloverRecord record(body);
    // A result of 0 means the record could not be read. The start of the next one is then unknown,
    // so the whole chunk is given up.
    for (int i = 0; i < n; ++i)
        if (g_Cars[i].m_Rollover.Read(record) == 0) throw ChunkBodyShort{};
    return 1;
}

namespace {

// The vehicles of the list in list order; the table's vehicles in use
// without a list.
std::vector<CCar*> ListedCars()
{
    // The pointers are borrowed from the list or the table and hold only as long as neither
    // changes.
    std::vector<CCar*> cars;
    if (g_pCarList) {
        for (int i = 0; i < g_pCarList->GetCount(); ++i) cars.push_back(g_pCarList->GetCar(i));
    } else {
        for (int i = 0; i < ActiveCars(); ++i) cars.push_back(&g_Cars[i]);
    }
    return cars;
}

} // namespace

// Writes two bytes per vehicle and no count. The flags are matched by position alone, so the
// reader needs the same vehicles in the same order.
int WritePathFlagsChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkPathFlags, 1);
    for (const CCar* car : ListedCars()) {
        file->BWrite(car->m_Path.IsClosed() ? 1 : 0);
        file->BWrite(car->m_Path.GetSplineMode());
    }
    return 1;
}

int ReadPathFlagsChunk(ChunkBody& body)
{
    const std::vector<CCar*> cars = ListedCars();
    // Checked for all vehicles at once, before the first is changed: three vehicles need 6 bytes.
    body.Require(cars.size(), 2);
    for (CCar* car : cars) {
        car->m_Path.SetClosed(body.Byte() != 0);
        car->m_Path.SetSplineMode(body.Byte());
    }
    return 1;
}
