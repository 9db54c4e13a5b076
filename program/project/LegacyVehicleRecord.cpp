/*
 * Stores one vehicle as a binary record and restores it, for a range of file versions. A
 * LegacyRecord stands between the car and the file: FillFromCar and ApplyToCar move the values,
 * and Walk visits the fields in file order. Walk is a template over the IO class, so writing,
 * reading and sizing share one layout. Reading sizes the record, reads it and then applies it, and
 * the car changes only after the whole record has come in and passed its checks. The version sets
 * the group lengths behind tag 4, and the wheel count n sets the arrays before it.
 */
#include "program/project/LegacyVehicleRecord.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/FwException.h"
#include "platform/tensa/Units.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr uint32_t kStrReadFailed = 1117;
constexpr uint16_t kSizeWord = 5208;
constexpr uint32_t kMagic = 0xABBA;
using Tensa::kRadToDeg;
constexpr int kTableLength = 22;

// Version thresholds, ascending and compared with < and >=. A file of the named version or a later
// one has the feature: its colour is applied, or its group is longer.
constexpr int32_t kFrontColour = 0x13131316;
constexpr int32_t kTenWheelSlots = 0x13131396;
constexpr int32_t kFiveAxles = 0x13131397;
constexpr int32_t kTenWheelGroups = 0x13131398;
constexpr int32_t kFortyWheelSlots = 0x131313f6;
constexpr int32_t kTwentyAxles = 0x131313f7;
constexpr int32_t kFortyWheelGroups = 0x131313f9;

// The wheel order of the reordered groups behind tag 4.
constexpr int kStiffnessOrder[10] = {0, 1, 2, 4, 3, 5, 6, 7, 8, 9};
// Both tables map a slot in the file to a wheel index. The first six entries of each are a
// permutation of 0 to 5, so a six-slot version fills exactly wheels 0 to 5. Here slot 1 belongs to
// wheel 2, slot 2 to wheel 4 and slot 3 to wheel 1.
constexpr int kDampingOrder[10] = {0, 2, 4, 1, 3, 5, 6, 7, 8, 9};

using Table = double[kTableLength];

// The record's fields in its own terms; the writer fills it from the vehicle,
// the reader fills it from the file and hands it over only when it is whole.
struct LegacyRecord {
    // FillFromCar does not set the size word, the tags, the magic number, text or tag5Word, so
    // their initialisers are the values written to the file.
    uint16_t sizeWord = kSizeWord;
    uint8_t tags[5] = {1, 2, 3, 4, 5};
    uint32_t magic = kMagic;
    char name[30] = {};
    char boxName[13] = {};
    int16_t suspensionMode = 0;
    uint32_t frontColour = 0;
    char text[10] = "startcar-";
    uint8_t index = 0, wheels = 0, runState = 0, byte2 = 0;
    uint32_t phaseCounter = 0;
    uint16_t type = 0;
    int32_t currentIndex = -1;
    double mass = 0, c[2] = {}, d = 0, e = 0;
    double wheelX[kMaxWheels] = {}, wheelY[kMaxWheels] = {};
    double size[3] = {}, frontOverhang = 0, f = 0;
    double g[kMaxWheels] = {}, stiffness[kMaxWheels] = {}, damping[kMaxWheels] = {};
    double staticLoad[kMaxWheels] = {};
    double motion[9] = {}, h = 0;
    double friction[kMaxWheels] = {};
    Table frictionTable[kMaxWheels] = {};
    double i = 0, j = 0;
    double brakingState[kMaxWheels] = {};
    Table k[kMaxWheels] = {};
    Table lmn[3] = {};
    int16_t o = 0;
    double p = 0, q = 0, r = 0;
    double brakingLevel[kMaxWheels] = {};
    Table s[kMaxWheels] = {};
    uint16_t stateWord = 0;
    double t[7] = {};
    int16_t abs = 0;
    double pos[3] = {};
    double wheelA[kMaxWheels] = {};
    double vel[3] = {}, acc[3] = {}, phi[3] = {}, angular[6] = {};
    double wheelB[kMaxWheels] = {}, wheelC[kMaxWheels] = {}, wheelD[kMaxWheels] = {};
    // Behind tag 4, by wheel; only the wheels the version stores are set.
    double stiffness4[kMaxWheels] = {}, damping4[kMaxWheels] = {}, maxSlip4[10] = {};
    int stiffness4Count = 0, maxSlip4Count = 0;
    double u[4] = {};
    double axles = 0;
    double track[kMaxAxles] = {}, axleDist[kMaxAxles] = {};
    int trackCount = 0, distCount = 0;
    double massBlock[11] = {};
    double startSpeed = 0, startDirection = 0, initial1 = 0, initialAngles[3] = {}, initial2to5[4] = {};
    double absCycleTime = 0;
    uint16_t tag5Word = 2;
};

// How many entries of the version-gated groups a record holds.
struct Gates {
    int stiffness, maxSlip, track, dist;
    // A version before kFiveAxles gives 6 stiffness slots, 6 slip slots, 3 tracks and 2 distances.
    // At kTwentyAxles there are 20 tracks and 20 distances but still 10 stiffness slots, even with
    // n equal to kMaxWheels; those grow to 40 only from kFortyWheelGroups on.
    Gates(int32_t version, int n)
    {
        maxSlip = version < kTenWheelGroups ? 6 : 10;
        // The 30 further slots need both a new enough version and the full wheel count. maxSlip
        // stays at 10 or less, the size of maxSlip4.
        stiffness = maxSlip + (version >= kFortyWheelGroups && n == kMaxWheels ? 30 : 0);
        track = version < kFiveAxles ? 3 : 5;
        dist = version < kFiveAxles ? 2 : 4;
        if (version >= kTwentyAxles) {
            track += 15;
            dist += 16;
        }
    }
};

// Slots from 10 on are in wheel order already: slot 3 gives wheel 4, slot 12 gives wheel 12.
int StiffnessWheel(int slot)
{
    return slot < 10 ? kStiffnessOrder[slot] : slot;
}
int DampingWheel(int slot)
{
    return slot < 10 ? kDampingOrder[slot] : slot;
}

class RecordWriter {
public:
    // The methods take non-const references only because Walk makes the same calls on the reader,
    // which has to fill the fields. The file is held by reference and must outlive the writer.
    explicit RecordWriter(Zeichna::CBinOutputFile& file) : m_file(file) {}
    void U8(uint8_t& v) { m_file.BWrite(v); }
    void U16(uint16_t& v) { m_file.usWrite(v); }
    void I16(int16_t& v) { m_file.sWrite(v); }
    void U32(uint32_t& v) { m_file.DWWrite(v); }
    void I32(int32_t& v) { m_file.lWrite(v); }
    void F64(double& v) { m_file.dWrite(v); }
    void Raw(char* data, uint32_t n) { m_file.Write(data, n); }
    void Zeros(uint32_t bytes)
    {
        static const char zeros[8 * 22] = {};
        while (bytes > 0) {
            // Long runs go out in pieces of at most 176 bytes: 40 doubles are 320 bytes, written
            // as 176 and 144.
            const uint32_t step = std::min<uint32_t>(bytes, sizeof zeros);
            m_file.Write(zeros, step);
            bytes -= step;
        }
    }

private:
    Zeichna::CBinOutputFile& m_file;
};

class RecordReader {
public:
    explicit RecordReader(Zeichna::CBinInputFile& file) : m_file(file) {}
    void U8(uint8_t& v) { v = m_file.BRead(); }
    void U16(uint16_t& v) { v = m_file.usRead(); }
    void I16(int16_t& v) { v = m_file.sRead(); }
    void U32(uint32_t& v) { v = m_file.DWRead(); }
    void I32(int32_t& v) { v = m_file.lRead(); }
    void F64(double& v) { v = m_file.dRead(); }
    void Raw(char* data, uint32_t n) { m_file.Read(data, n); }
    // Steps over the bytes without looking at them. The distance must equal what
    // RecordWriter::Zeros writes for the same call, or every later field is read from the wrong
    // place.
    void Zeros(uint32_t bytes) { m_file.Seek(bytes, fw::CFile::current); }

private:
    Zeichna::CBinInputFile& m_file;
};

// Counts the bytes a record of the version holds.
class RecordSizer {
public:
    // The values are ignored and only widths are added up. Each width must match what the reader
    // consumes for the same call, because ReadLegacyVehicleRecord compares the sum with the bytes
    // left in the file.
    void U8(uint8_t&) { bytes += 1; }
    void U16(uint16_t&) { bytes += 2; }
    void I16(int16_t&) { bytes += 2; }
    void U32(uint32_t&) { bytes += 4; }
    void I32(int32_t&) { bytes += 4; }
    void F64(double&) { bytes += 8; }
    void Raw(char*, uint32_t n) { bytes += n; }
    void Zeros(uint32_t n) { bytes += n; }
    uint64_t bytes = 0;
};

// The one description of the record's layout, for writing, reading and sizing.
template <class IO>
void Walk(IO& io, LegacyRecord& r, int32_t version, int n)
{
    // The order of the calls below is the file format. A field moved, added or resized here
    // changes writing, reading and sizing together, and existing records stay readable only if the
    // change depends on the version.
    const Gates gates(version, n);
    const auto doubles = [&](double* v, int count) {
        for (int w = 0; w < count; ++w) io.F64(v[w]);
    };
    const auto tables = [&](Table* t, int count) {
        for (int w = 0; w < count; ++w) doubles(t[w], kTableLength);
    };
    // The count is in doubles, not bytes: zeros(16) covers 128 bytes.
    const auto zeros = [&](int count) { io.Zeros(static_cast<uint32_t>(8 * count)); };
    // Goes out as 0 in two places. On reading it takes whatever the file holds there, and the
    // value is dropped because no record field stands for it.
    int32_t zero = 0;

    io.U16(r.sizeWord);
    io.U8(r.tags[0]);
    io.U32(r.magic);
    io.Raw(r.name, sizeof r.name);
    io.Raw(r.boxName, sizeof r.boxName);
    io.I16(r.suspensionMode);
    io.U32(r.frontColour);
    io.Raw(r.text, sizeof r.text);

    io.U8(r.tags[1]);
    io.U8(r.index);
    io.U8(r.wheels);
    io.U8(r.runState);
    io.U8(r.byte2);
    io.U32(r.phaseCounter);
    io.U16(r.type);
    io.I32(zero);
    io.I32(r.currentIndex);
    io.I32(zero);
    io.F64(r.mass);
    doubles(r.c, 2);
    io.F64(r.d);
    io.F64(r.e);
    doubles(r.wheelX, n);
    doubles(r.wheelY, n);
    doubles(r.size, 3);
    io.F64(r.frontOverhang);
    io.F64(r.f);
    doubles(r.g, n);
    doubles(r.stiffness, n);
    doubles(r.damping, n);
    zeros(n);
    doubles(r.staticLoad, n);
    doubles(r.motion, 9);
    io.F64(r.h);
    doubles(r.friction, n);
    tables(r.frictionTable, n);
    io.F64(r.i);
    io.F64(r.j);
    doubles(r.brakingState, n);
    tables(r.k, n);
    tables(r.lmn, 3);
    io.I16(r.o);
    io.F64(r.p);
    io.F64(r.q);
    io.F64(r.r);
    doubles(r.brakingLevel, n);
    tables(r.s, n);
    io.U16(r.stateWord);
    doubles(r.t, 7);
    zeros(16);
    io.I16(r.abs);

    io.U8(r.tags[2]);
    doubles(r.pos, 3);
    doubles(r.wheelA, n);
    doubles(r.vel, 3);
    zeros(6);
    doubles(r.acc, 3);
    doubles(r.phi, 3);
    zeros(3);
    doubles(r.angular, 6);
    zeros(n);
    doubles(r.wheelB, n);
    doubles(r.wheelC, n);
    doubles(r.wheelD, n);
    zeros(n);

    io.U8(r.tags[3]);
    // Noted for ApplyToCar, which copies back only the slots this version stores. The loops below
    // run in the file's slot order and place each value at its wheel's index, so the arrays
    // themselves are in wheel order.
    r.stiffness4Count = gates.stiffness;
    r.maxSlip4Count = gates.maxSlip;
    for (int slot = 0; slot < gates.stiffness; ++slot) io.F64(r.stiffness4[StiffnessWheel(slot)]);
    for (int slot = 0; slot < gates.stiffness; ++slot) io.F64(r.damping4[DampingWheel(slot)]);
    for (int slot = 0; slot < gates.maxSlip; ++slot) io.F64(r.maxSlip4[DampingWheel(slot)]);
    doubles(r.u, 4);
    io.F64(r.axles);
    r.trackCount = gates.track;
    r.distCount = gates.dist;
    doubles(r.track, gates.track);
    doubles(r.axleDist, gates.dist);
    doubles(r.massBlock, 11);
    io.F64(r.startSpeed);
    io.F64(r.startDirection);
    io.F64(r.initial1);
    doubles(r.initialAngles, 3);
    doubles(r.initial2to5, 4);
    zeros(5);
    io.F64(r.absCycleTime);
    zeros(7);

    io.U8(r.tags[4]);
    io.U16(r.tag5Word);
    // These are 176 + 176 + 22 + 16 = 390 bytes, given in bytes here and not through the zeros
    // helper, which counts doubles.
    io.Zeros(8 * 22 + 8 * 22 + 22 + 8 * 2);
}

void CopyText(char* out, size_t size, const std::wstring& text)
{
    const std::string bytes = fw::EncodeCodePage(text, fw::GetAnsiCodePage());
    // The target arrays start zeroed and at most size - 1 bytes are copied, so the text stays
    // terminated: the 30-byte name keeps up to 29 bytes.
    std::memcpy(out, bytes.data(), std::min(bytes.size(), size - 1));
}

std::wstring TextOf(const char* bytes, size_t size)
{
    // strnlen stops at the end of the field, so text that fills it without a terminating zero is
    // taken whole and nothing behind it is read.
    return fw::DecodeCodePage(std::string_view(bytes, strnlen(bytes, size)), fw::GetAnsiCodePage());
}

// A whole number stored as a double, taken only inside [lo, hi].
bool DoubleToInt(double v, double lo, double hi, int32_t& out)
{
    // The negated test also refuses NaN, for which both comparisons are false. It has to come
    // before the cast, which is undefined for a value outside the range of int32_t; inside the
    // range a fraction is cut off, 2.9 giving 2.
    if (!(v >= lo && v <= hi)) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Takes the first n wheels, n being the slot count of the version written, so Walk finds a value
// for each per-wheel slot it writes. Fields not set here go out with their initial values.
void FillFromCar(LegacyRecord& r, const CCar& car, int16_t index, int n)
{
    CopyText(r.name, sizeof r.name, car.m_strText[2]);
    CopyText(r.boxName, sizeof r.boxName, car.m_strBoxName);
    r.suspensionMode = car.m_nSuspState;
    r.frontColour = car.m_Colors[0];
    r.index = static_cast<uint8_t>(index);
    r.wheels = car.m_nWheels;
    r.runState = car.m_bDirChanged;
    r.byte2 = car.m_bDataSetFlag;
    r.phaseCounter = static_cast<uint32_t>(car.m_nStepCount);
    r.type = car.m_nType;
    r.currentIndex = car.GetCurrentIndex();
    r.mass = car.m_dMass;
    r.c[0] = car.m_dLoadMass;
    r.c[1] = car.m_dCogHeight;
    r.d = car.m_dInertia[0];
    r.e = car.m_dTravelLimit;
    r.size[0] = car.m_dLength;
    r.size[1] = car.m_dWidth;
    r.size[2] = car.m_dHeight;
    r.frontOverhang = car.m_dFrontOverhang;
    r.f = car.m_dInertia[1];
    const CarSimState& sim = car.m_Sim;
    for (int w = 0; w < n; ++w) {
        r.wheelX[w] = car.m_dWheelX[w];
        r.wheelY[w] = car.m_dWheelY[w];
        r.g[w] = car.m_dWheelDoubles[w];
        // The format holds stiffness and damping twice, in the per-wheel block and behind tag 4.
        // Both get the same value, since ApplyToCar lets the second one win.
        r.stiffness[w] = r.stiffness4[w] = car.m_WheelData[w].stiffness;
        r.damping[w] = r.damping4[w] = car.m_WheelData[w].damping;
        r.staticLoad[w] = car.m_dStaticLoad[w];
        r.friction[w] = sim.mu[w];
        // The record's three table blocks come from wheelTables 2, 0 and 1, in file order.
        // ApplyToCar must use the same pairs.
        std::copy_n(sim.wheelTables[2][w], kTableLength, r.frictionTable[w]);
        r.brakingState[w] = car.m_dAbsHeldForce[w];
        std::copy_n(sim.wheelTables[0][w], kTableLength, r.k[w]);
        r.brakingLevel[w] = sim.level[w];
        std::copy_n(sim.wheelTables[1][w], kTableLength, r.s[w]);
        const CarWheelState& ws = car.m_WheelState[w];
        r.wheelA[w] = ws.travel;
        r.wheelB[w] = ws.fy;
        r.wheelC[w] = ws.fx;
        r.wheelD[w] = ws.fz;
    }
    // All ten are set whatever n is, because the version and not the wheel count decides whether
    // six or ten are written.
    for (int w = 0; w < 10; ++w) r.maxSlip4[w] = car.m_WheelData[w].maxSlipAngle;
    // The order is part of the format. ApplyToCar has a matching list of pointers, here as for
    // massBlock below, and the two must change together.
    const double motion[9] = {car.m_dInitEnergy,   car.m_dDissEnergy,   car.m_dCurEnergy,
                              car.m_dEES,          car.m_dLocalTime,    car.m_dLocalWay,
                              car.m_dRunValues[0], car.m_dRunValues[1], car.m_dRunValues[2]};
    std::copy_n(motion, 9, r.motion);
    r.h = car.m_dRunValues[3];
    r.i = sim.wetK;
    r.j = sim.wetN;
    for (int t = 0; t < 3; ++t) std::copy_n(sim.tyreTables[t], kTableLength, r.lmn[t]);
    r.o = sim.value16;
    r.p = car.m_nTyreValue;
    r.q = car.m_dInertia[2];
    r.r = car.m_dInitSteer;
    r.stateWord = sim.forceFlags;
    std::copy_n(sim.zeroed, 7, r.t);
    r.abs = static_cast<int16_t>(car.m_bABS);

    const DynParams& dyn = car.m_DynParams;
    const Tensa::Vector3d& phi = dyn.GetPhi(); // brings the Euler angles up to date
    for (int k = 0; k < 3; ++k) {
        r.pos[k] = dyn.GetPos()[k];
        r.vel[k] = dyn.GetVel()[k];
        r.acc[k] = dyn.GetAcc()[k];
        r.phi[k] = phi[k];
        r.angular[k] = dyn.GetAVel()[k];
        r.angular[3 + k] = dyn.GetAAcc()[k];
    }

    const CarAxleData& axle = car.m_AxleData;
    r.u[0] = axle.occFront;
    r.u[1] = axle.occRear;
    r.u[2] = axle.roofCargo;
    r.u[3] = axle.trunkCargo;
    r.axles = axle.axles;
    std::copy_n(axle.track, kMaxAxles, r.track);
    std::copy_n(axle.axleDist, kMaxAxles, r.axleDist);
    const double massBlock[11] = {axle.emptyMass,    axle.cogHeight,  axle.cogPos,     axle.loadedCogHeight,
                                  axle.loadedCogPos, axle.inertia[0], axle.inertia[1], axle.inertia[2],
                                  axle.further[0],   axle.further[1], axle.further[2]};
    std::copy_n(massBlock, 11, r.massBlock);
    // The horizontal start velocity is stored as speed and direction in degrees: x = 3 and y = 4
    // give 5 and about 53.13. The z component goes into initial1 unchanged.
    r.startSpeed = std::hypot(axle.startVel.x, axle.startVel.y);
    r.startDirection = std::atan2(axle.startVel.y, axle.startVel.x) * kRadToDeg;
    r.initial1 = axle.startVel.z;
    for (int k = 0; k < 3; ++k) r.initialAngles[k] = axle.startPhi[k] * kRadToDeg;
    r.initial2to5[0] = axle.startPos.x;
    r.initial2to5[1] = axle.startPos.y;
    r.initial2to5[2] = axle.startPos.z;
    r.initial2to5[3] = axle.startAVel.z;
    r.absCycleTime = axle.absCycleTime;
}

// False, changing nothing, when a value cannot stand in the vehicle record.
bool ApplyToCar(const LegacyRecord& r, CCar& car, int32_t version, int n)
{
    // Every check stands before the first assignment, which is what leaves the car untouched on
    // failure. The tyre value and the axle count are doubles in the file and must lie in the
    // integer ranges given here.
    int32_t tyreValue = 0, axles = 0;
    if (r.wheels > kMaxWheels ||
        !DoubleToInt(r.p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), tyreValue) ||
        !DoubleToInt(r.axles, 0, kMaxAxles, axles))
        return false;

    car.m_strText[2] = TextOf(r.name, sizeof r.name);
    car.m_strBoxName = TextOf(r.boxName, sizeof r.boxName);
    car.m_nSuspState = r.suspensionMode;
    // Walk reads the colour field for every version, but from an older one it is not applied and
    // the car keeps the colour it has.
    if (version >= kFrontColour) car.SetFrontColor(r.frontColour);
    car.m_nWheels = r.wheels;
    car.m_bDirChanged = r.runState;
    car.m_bDataSetFlag = r.byte2;
    car.m_nStepCount = static_cast<int32_t>(r.phaseCounter);
    car.m_nType = r.type;
    car.m_nStoredCurrentIndex = r.currentIndex;
    car.m_dMass = r.mass;
    car.m_dLoadMass = r.c[0];
    car.m_dCogHeight = r.c[1];
    car.m_dInertia[0] = r.d;
    car.m_dTravelLimit = r.e;
    car.m_dLength = r.size[0];
    car.m_dWidth = r.size[1];
    car.m_dHeight = r.size[2];
    car.m_dFrontOverhang = r.frontOverhang;
    car.m_dInertia[1] = r.f;
    CarSimState& sim = car.m_Sim;
    // Wheels from n on keep the values the car had, except where the groups behind tag 4 reach
    // further.
    for (int w = 0; w < n; ++w) {
        car.m_dWheelX[w] = r.wheelX[w];
        car.m_dWheelY[w] = r.wheelY[w];
        car.m_dWheelDoubles[w] = r.g[w];
        car.m_WheelData[w].stiffness = r.stiffness[w];
        car.m_WheelData[w].damping = r.damping[w];
        car.m_dStaticLoad[w] = r.staticLoad[w];
        sim.mu[w] = r.friction[w];
        std::copy_n(r.frictionTable[w], kTableLength, sim.wheelTables[2][w]);
        car.m_dAbsHeldForce[w] = r.brakingState[w];
        std::copy_n(r.k[w], kTableLength, sim.wheelTables[0][w]);
        sim.level[w] = r.brakingLevel[w];
        std::copy_n(r.s[w], kTableLength, sim.wheelTables[1][w]);
        CarWheelState& ws = car.m_WheelState[w];
        ws.travel = r.wheelA[w];
        ws.fy = r.wheelB[w];
        ws.fx = r.wheelC[w];
        ws.fz = r.wheelD[w];
    }
    // Runs after the loop above so that the values behind tag 4 replace the earlier ones. It can
    // also reach further: with n = 6 and version kTenWheelGroups, ten wheels get stiffness and
    // damping. One slot means different wheels for the two quantities, but over the whole loop
    // both cover the same wheels.
    for (int slot = 0; slot < r.stiffness4Count; ++slot) {
        car.m_WheelData[StiffnessWheel(slot)].stiffness = r.stiffness4[StiffnessWheel(slot)];
        car.m_WheelData[DampingWheel(slot)].damping = r.damping4[DampingWheel(slot)];
    }
    for (int slot = 0; slot < r.maxSlip4Count; ++slot)
        car.m_WheelData[DampingWheel(slot)].maxSlipAngle = r.maxSlip4[DampingWheel(slot)];

    double* motion[9] = {&car.m_dInitEnergy,   &car.m_dDissEnergy,   &car.m_dCurEnergy,
                         &car.m_dEES,          &car.m_dLocalTime,    &car.m_dLocalWay,
                         &car.m_dRunValues[0], &car.m_dRunValues[1], &car.m_dRunValues[2]};
    // Works through the pointers in the order in which FillFromCar listed the values.
    for (int k = 0; k < 9; ++k) *motion[k] = r.motion[k];
    car.m_dRunValues[3] = r.h;
    sim.wetK = r.i;
    sim.wetN = r.j;
    for (int t = 0; t < 3; ++t) std::copy_n(r.lmn[t], kTableLength, sim.tyreTables[t]);
    sim.value16 = r.o;
    car.m_nTyreValue = tyreValue;
    car.m_dInertia[2] = r.q;
    car.m_dInitSteer = r.r;
    sim.forceFlags = r.stateWord;
    std::copy_n(r.t, 7, sim.zeroed);
    car.m_bABS = r.abs;

    DynParams& dyn = car.m_DynParams;
    dyn.SetPos(r.pos[0], r.pos[1], r.pos[2]);
    dyn.SetVel(r.vel[0], r.vel[1], r.vel[2]);
    dyn.SetAcc(Tensa::Vector3d(r.acc[0], r.acc[1], r.acc[2]));
    dyn.SetPhi(r.phi[0], r.phi[1], r.phi[2]);
    dyn.SetAVel(Tensa::Vector3d(r.angular[0], r.angular[1], r.angular[2]));
    dyn.SetAAcc(Tensa::Vector3d(r.angular[3], r.angular[4], r.angular[5]));

    CarAxleData& axle = car.m_AxleData;
    axle.occFront = r.u[0];
    axle.occRear = r.u[1];
    axle.roofCargo = r.u[2];
    axle.trunkCargo = r.u[3];
    axle.axles = axles;
    // Copies just the counts noted by Walk. Entries behind them keep the car's values, apart from
    // the ones filled up below for older files.
    std::copy_n(r.track, r.trackCount, axle.track);
    std::copy_n(r.axleDist, r.distCount, axle.axleDist);
    // Older files stored three axles: axles 4 and 5 take the third's values.
    if (r.trackCount == 3) axle.track[3] = axle.track[4] = axle.track[2];
    // Two stored distances belong to three axles, and the last is repeated: 2.5 and 1.3 become
    // 2.5, 1.3, 1.3, 1.3.
    if (r.distCount == 2) axle.axleDist[2] = axle.axleDist[3] = axle.axleDist[1];
    double* massBlock[11] = {&axle.emptyMass,    &axle.cogHeight,  &axle.cogPos,     &axle.loadedCogHeight,
                             &axle.loadedCogPos, &axle.inertia[0], &axle.inertia[1], &axle.inertia[2],
                             &axle.further[0],   &axle.further[1], &axle.further[2]};
    for (int k = 0; k < 11; ++k) *massBlock[k] = r.massBlock[k];
    // Turns the stored speed and direction back into components: 5 at about 53.13 degrees gives x
    // = 3 and y = 4 again.
    const double direction = r.startDirection * std::numbers::pi / 180.0;
    axle.startVel.x = std::cos(direction) * r.startSpeed;
    axle.startVel.y = std::sin(direction) * r.startSpeed;
    axle.startVel.z = r.initial1;
    for (int k = 0; k < 3; ++k) axle.startPhi[k] = r.initialAngles[k] / kRadToDeg;
    axle.startPos = Tensa::Vector3d(r.initial2to5[0], r.initial2to5[1], r.initial2to5[2]);
    // Only the z component of the start rotation is in the record; x and y keep the car's values.
    axle.startAVel.z = r.initial2to5[3];
    axle.absCycleTime = r.absCycleTime;
    return true;
}

} // namespace

// A version equal to a threshold already has the larger count: kTenWheelSlots gives 10, the number
// just below it gives 6.
int LegacyWheelSlots(int32_t version)
{
    if (version < kTenWheelSlots) return 6;
    if (version < kFortyWheelSlots) return 10;
    return 40;
}

uint64_t LegacyVehicleRecordBytes(int32_t version, int n)
{
    LegacyRecord record;
    RecordSizer sizer;
    // The clamp keeps Walk inside the per-wheel arrays, whose elements it refers to even when only
    // counting. A wheel takes 82 doubles, or 656 bytes, in the blocks sized by n, so at one
    // version 10 wheels need 2624 bytes more than 6.
    Walk(sizer, record, version, std::clamp(n, 0, kMaxWheels));
    return sizer.bytes;
}

int WriteLegacyVehicleRecord(Zeichna::CBinOutputFile& file, CCar& car, int16_t index, int32_t version)
{
    // The slot count follows from the version and not from the car's own wheel count, so a
    // four-wheeled car still fills 6, 10 or 40 slots.
    const int n = LegacyWheelSlots(version);
    LegacyRecord record;
    FillFromCar(record, car, index, n);
    RecordWriter writer(file);
    Walk(writer, record, version, n);
    return 0;
}

int ReadLegacyVehicleRecord(Zeichna::CBinInputFile& file, CCar& car, int16_t, int32_t version, int n)
{
    // The count comes from the caller and is not compared with the version. Any other count is
    // refused before a byte is read, which leaves the file position where it was.
    if (n != 6 && n != 10 && n != kMaxWheels) {
        ErrorBox(kStrReadFailed);
        return 2;
    }
    LegacyRecord record;
    RecordSizer sizer;
    // Sizing comes first, so a file with too few bytes left is refused without reading any of
    // them. The pass changes nothing in the record but the group counts, which the reading pass
    // sets again to the same values.
    Walk(sizer, record, version, n);
    bool whole = sizer.bytes <= file.GetRemaining();
    if (whole) {
        // The counter is compared with its value before this record, so short reads from earlier
        // parts of the file do not count against it. An exception from the reader has the same
        // effect as a short read.
        const uint64_t shortBefore = file.GetShortReads();
        try {
            RecordReader reader(file);
            Walk(reader, record, version, n);
            whole = file.GetShortReads() == shortBefore;
        } catch (const fw::Exception&) {
            whole = false;
        }
    }
    // The order of the two tests matters: ApplyToCar may run only on a whole record. A failure of
    // either gives one message and the result 2, with the car unchanged.
    if (!whole || !ApplyToCar(record, car, version, n)) {
        ErrorBox(kStrReadFailed);
        return 2;
    }
    return 0;
}

int WriteLegacyVehicleRecord(Zeichna::CBinOutputFile* file, int16_t index, int32_t version)
{
    // A null file means there is nothing to do and counts as success. An index outside the table
    // gives 2 without a message.
    if (!file) return 0;
    if (index < 0 || index >= kCarTableSize) return 2;
    return WriteLegacyVehicleRecord(*file, g_Cars[index], index, version);
}

int ReadLegacyVehicleRecord(Zeichna::CBinInputFile* file, int16_t index, int32_t version, int n)
{
    if (!file) return 0;
    // The index is checked before g_Cars is accessed; the overload called below takes the car
    // itself and makes no use of the index.
    if (index < 0 || index >= kCarTableSize) return 2;
    return ReadLegacyVehicleRecord(*file, g_Cars[index], index, version, n);
}
