/*
 * Saves and loads a long run of binary sections that follow one another in a fixed order, with
 * nothing at the top level to mark where one begins. Each writer therefore has a reader that must
 * consume exactly the same bytes for the same version, and ReadProjectSectionsA calls a reader
 * only if the file's version holds its section. Vehicle sections run over the current vehicle
 * count, which has to be set beforehand. Later sections lean on earlier ones: phase results and
 * ends need the phases, styles and groups need the polygons. Damage ends the read with an
 * exception, and the function from KeepProjectSectionsAState then puts the globals back.
 */
#include "program/project/ProjectSections.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/ProgramState.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/collision/RurovList.h"
#include "program/model/collision/WizardPages.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/model/manoeuvres/PhaseConversion.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectTaggedBlocks.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;

// The version word from which each section is present.
constexpr int32_t kVersionDefaultFriction = 0x1313131c;
constexpr int32_t kVersionExtraIds = 0x1313131d;
constexpr int32_t kVersionExtraRecords = 0x1313131e;
constexpr int32_t kVersionExtraBodies = 0x1313131f;
constexpr int32_t kVersionVideo = 0x13131320;
constexpr int32_t kVersionBodyDrawings = 0x13131322;
constexpr int32_t kVersionPathFollowing = 0x13131323;
constexpr int32_t kVersionWind = 0x13131324;
constexpr int32_t kVersionRecorder = 0x13131327;
constexpr int32_t kVersionTargets = 0x13131328;
constexpr int32_t kVersionPhases = 0x13131329;
constexpr int32_t kVersionPhaseResults = 0x1313132a;
constexpr int32_t kVersionPhaseLines = 0x1313132b;
constexpr int32_t kVersionTargetFlags = 0x1313132c;
constexpr int32_t kVersionFrictionPolygons = 0x1313132d;
constexpr int32_t kVersionPhaseEnds = 0x1313132e;
constexpr int32_t kVersionValuesWindow = 0x1313132f;
constexpr int32_t kVersionEngine = 0x13131330;
constexpr int32_t kVersionTyreRadii = 0x13131331;
constexpr int32_t kVersionSlopePolygons = 0x13131332;
constexpr int32_t kVersionPolygonStyles = 0x13131333;
constexpr int32_t kVersionOptimiser = 0x13131334;
constexpr int32_t kVersionPolygonGroups = 0x13131335;
constexpr int32_t kVersionCollisions = 0x13131336;
constexpr int32_t kVersionWheelsLateral = 0x13131337;
constexpr int32_t kVersionWheelsLongitudinal = 0x13131338;
// The old road objects exist only from this version up to kVersionOldRoadsLast. Later files do not
// hold them, so the test for them needs both ends.
constexpr int32_t kVersionOldRoadsFirst = 0x1313133c;
constexpr int32_t kVersionOldRoadsSecond = 0x1313133d;
constexpr int32_t kVersionTyreWidths = 0x1313133e;
constexpr int32_t kVersionPermittedSpeed = 0x13131340;
constexpr int32_t kVersionTexts = 0x13131341;
constexpr int32_t kVersionWizard = 0x13131342;
constexpr int32_t kVersionPlaceholders = 0x13131343;
constexpr int32_t kVersionSlopeTraces = 0x13131344;
constexpr int32_t kVersionRoads = 0x13131345;
constexpr int32_t kVersionSteeringTable = 0x13131353;

// Changes inside the sections.
constexpr int32_t kVersionOldRoadsLast = 0x13131344;
// From here on each polygon group is followed by a second word, so an item of that section takes 8
// bytes instead of 4.
constexpr int32_t kVersionGroupSpare = 0x13131348;
constexpr int32_t kVersionEngineRpm = 0x1313134a;
constexpr int32_t kVersionCollisionTime = 0x1313134c;
// The target positions grow in steps: 1 from this version, then 2, 5 and 10 from the three later
// target versions. TargetCount turns a version into that number.
constexpr int32_t kVersionTarget1 = 0x1313134d;
constexpr int32_t kVersionDualSpacing = 0x13131350;
constexpr int32_t kVersionWheelNine = 0x13131352;
constexpr int32_t kVersionEngineGears = 0x13131363;
constexpr int32_t kVersionSeparationSpeed = 0x13131366;
constexpr int32_t kVersionEes = 0x13131372;
constexpr int32_t kVersionDeformationEnergy = 0x13131373;
constexpr int32_t kVersionFortyPhaseValues = 0x1313139a;
constexpr int32_t kVersionFiveRadii = 0x13131399;
constexpr int32_t kVersionMaxSteerAngle = 0x1313139c;
constexpr int32_t kVersionFollowValues = 0x1313139d;
constexpr int32_t kVersionTarget2 = 0x131313a9;
constexpr int32_t kVersionCouplingLateral = 0x131313c5;
constexpr int32_t kVersionTargets5 = 0x131313c7;
constexpr int32_t kVersionImpactPointVel = 0x131313d2;
constexpr int32_t kVersionTargets10 = 0x131313e7;
constexpr int32_t kVersionSteeringAxles45 = 0x131313f1;
// The steps for the weights are not those for the targets. A file of version 0x131313c8, for
// example, holds 5 intermediate positions but weights for 2 of them.
constexpr int32_t kVersionWeights1 = 0x1313134e;
constexpr int32_t kVersionBrakeLag = 0x13131357;
constexpr int32_t kVersionOptimiserVary = 0x13131358;
constexpr int32_t kVersionWeights2 = 0x131313aa;
constexpr int32_t kVersionWeights5 = 0x131313ca;

constexpr int kBlockCars = 4;
constexpr int kOldPathPoints = 40;
constexpr int kOldLines = 22;
// Apart from the curve, the fields ReadOldEngineRecord reads take 148 bytes. The remaining 336
// bytes are the curve, so it must have 42 doubles for the record to end where this size says.
constexpr int kEngineOldRecordBytes = 484;
constexpr int kTextMaxBytes = 128;
constexpr int kDrawingNameBytes = 40;
constexpr int kOldDescriptionEntries = 10;
// Body drawing numbers above this are taken for damage.
constexpr int kMaxBodyDrawingNumber = 1000;
constexpr int kPlaceholderDrawings = 36;
// Stands in the third place of a vehicle's wind record, where older files have a coefficient. The
// value has an exact double representation, so ReadWind can compare it with ==.
constexpr double kWindMarker = -100000.0;
// 50 degrees, the steering limit for files that store none.
constexpr double kOldMaxSteerAngle = 0.8726646259971648; // [rad]
constexpr int kPointBits[5] = {1, 2, 4, 8, 16};

// Being noreturn, it can close a failed check without a return behind it. The exception leaves the
// values read so far in place; putting them back is the task of the kept state.
[[noreturn]] void Damaged()
{
    FailProjectOpen(kStrProReadFailed);
}

// Called before a run of reads with the run's total size, so that a file cut short fails before
// half a record has been taken over.
void Need(const CBinInputFile& f, uint64_t bytes)
{
    RequireProjectBytes(f, bytes);
}

// A count of items of at least bytesEach bytes that must fit into the rest of
// the file and stay at most max.
int32_t ReadCount(CBinInputFile& f, uint64_t bytesEach, int32_t max)
{
    Need(f, 4);
    const int32_t n = f.lRead();
    // Dividing the remaining bytes avoids the overflow a product could have. With 100 bytes left
    // and 24 per item, a count of 4 passes and 5 fails. A bytesEach of 0 leaves just the range
    // test, for items whose size is not known in advance.
    if (n < 0 || n > max || (bytesEach != 0 && uint64_t(n) > f.GetRemaining() / bytesEach)) Damaged();
    return n;
}

// A whole number the file stores as a double.
int32_t IntFromDouble(double v)
{
    // The condition is written as a negation so that NaN, for which both comparisons are false, is
    // refused too. A fraction is cut towards zero: 2.9 becomes 2. Without the test, converting a
    // value outside the range would be undefined.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) Damaged();
    return static_cast<int32_t>(v);
}

void Skip(CBinInputFile& f, uint64_t bytes)
{
    // The check comes before the seek, so that a skip past the end is reported as damage here and
    // not by some later read.
    Need(f, bytes);
    f.Seek(static_cast<int64_t>(bytes), fw::CFile::current);
}

void WriteZeros(CBinOutputFile& f, size_t n)
{
    // Writes in blocks of at most 1024 bytes from one shared buffer: 2500 bytes go out as 1024,
    // 1024 and 452. Used for fields that keep their place in the layout but carry no value any
    // more.
    static const char zeros[1024] = {};
    while (n > 0) {
        const size_t k = std::min(n, sizeof zeros);
        f.Write(zeros, static_cast<uint32_t>(k));
        n -= k;
    }
}

int16_t ClampI16(int32_t v)
{
    // Values outside 16 bits stop at the nearest end instead of wrapping: 40000 is stored as
    // 32767, not as a negative number.
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

// The bound of the vehicle loops here. The clamp keeps them inside the table, and the global count
// must not change between sections, because the vehicle sections do not store their own count.
int Cars()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// A stored trailer link: -1 unless it names a table record.
int32_t CarLink(int v)
{
    return v >= 0 && v < kMaxCars ? v : -1;
}

void WriteDrawing(CBinOutputFile& f, const Zeichna::CDxfDraw& draw, int32_t version)
{
    // The position is an output the call demands and is not used here. Any result but 0 becomes an
    // exception, so that no section is appended behind an incomplete drawing.
    uint64_t end = 0;
    // The drawing writer has shown its message.
    if (WriteDrawingToProFile(f, draw, end, version) != 0) throw std::runtime_error("drawing not stored");
}

void ReadDrawing(CBinInputFile& f, Zeichna::CDxfDraw& draw, int32_t version)
{
    // The drawing reader has shown its message.
    if (ReadDrawingFromProFile(f, draw, version, false) != 0) throw ProjectOpenFailed{};
}

void ReadScratchDrawing(CBinInputFile& f, int32_t version)
{
    // A drawing's length is not known without reading it, so one that is not wanted is read into a
    // local object to bring the file position behind it.
    Zeichna::CDxfDraw scratch;
    ReadDrawing(f, scratch, version);
}

// ---- A1 to A6: the default friction and the vehicles beyond the four blocks

void WriteExtraIds(CBinOutputFile& f)
{
    // A record takes 31 bytes: four words, a text field of 13 and a 16-bit flag. The name is cut
    // to 10 characters, well inside its field.
    for (int i = kBlockCars; i < Cars(); ++i) {
        const CCar& c = g_Cars[i];
        f.lWrite(c.GetInitialIndex());
        for (int k = 0; k < 3; ++k) f.lWrite(0);
        WriteRawText(f, c.m_strFileName.substr(0, 10), 13);
        f.sWrite(ClampI16(g_bCarChanged[i]));
    }
}

void ReadExtraIds(CBinInputFile& f)
{
    for (int i = kBlockCars; i < Cars(); ++i) {
        Need(f, 31);
        CCar& c = g_Cars[i];
        // The index is just noted here; it is not resolved to a data set in this function.
        c.m_nStoredInitialIndex = f.lRead();
        // Two further stored data-set indices (always 0) and a spare word.
        for (int k = 0; k < 3; ++k) f.lRead();
        c.m_strFileName = ReadRawText(f, 13);
        g_bCarChanged[i] = f.sRead();
    }
}

int OldEngineRatioCount()
{
    // Gears beyond ratio 0 in the oldest engine record and in the engine section before
    // kVersionEngineGears. Both readers give the gears above it the ratio 1.0.
    return 6;
}

void WriteExtraRecords(CBinOutputFile& f, int32_t version)
{
    // Every field keeps its place, since the reader checks and consumes a record of a size
    // computed in advance. The wheel part depends on the version through the slot count, and the
    // lateral coupling values are the one optional part.
    const int slots = LegacyWheelSlots(version);
    for (int i = kBlockCars; i < Cars(); ++i) {
        const CCar& c = g_Cars[i];
        for (const double v : {c.m_dDiaMirror[0], c.m_dDiaMirror[1], c.m_dDiaMirror[2], c.m_dDiaMirror[3],
                               c.m_dWayOffset, c.m_dTimeOffset, c.m_dDiaOffset2, c.m_dDiaOffset4})
            f.dWrite(v);
        WriteRawText(f, c.m_strName, 45);
        f.sWrite(0);
        f.sWrite(ClampI16(c.m_nTowingVehicle));
        for (const double v : {c.m_dDrawbarLength, c.m_dHitchHeight, c.m_dCouplingUnused, c.m_dHitchOverhang})
            f.dWrite(v);
        if (version >= kVersionCouplingLateral) {
            f.dWrite(c.m_dHitchLateral);
            f.dWrite(c.m_dEyeLateral);
        }
        f.sWrite(ClampI16(c.m_nTowedTrailer));
        f.sWrite(ClampI16(c.m_nOldSeqLines));
        for (const int32_t v : c.m_OldSeqLines) f.sWrite(ClampI16(v));
        // The place of four doubles per wheel slot and two more. The reader seeks over the same
        // number of bytes, so both must use the slot count of the same version.
        WriteZeros(f, (size_t(slots) * 4 + 2) * 8);
        // Whole numbers go out as doubles here; the reader brings them back through IntFromDouble,
        // which refuses values that do not fit.
        for (const int32_t v : c.m_nEndValues) f.dWrite(v);
        WriteZeros(f, 5 * 4);
        f.dWrite(c.m_BrakeDist.k1);
        f.dWrite(c.m_BrakeDist.k2);
        f.dWrite(0.0);
        f.dWrite(c.m_BrakeDist.z0);
        // The old engine record and the old path are read as such from older files only.
        WriteZeros(f, kEngineOldRecordBytes + kOldPathPoints * 16 + 4);
        // Each of the five bits gets a 32-bit word of its own, in the order of kPointBits. The
        // reader treats any nonzero word as a set bit.
        for (const int bit : kPointBits) f.lWrite((c.m_TrackParams.point & bit) ? 1 : 0);
    }
}

// The drive train as the oldest files packed it.
void ReadOldEngineRecord(CBinInputFile& f, CCar& c)
{
    // Takes exactly kEngineOldRecordBytes, which the caller has already checked. Unlike the later
    // engine section it stores the whole numbers as 32-bit words and has no efficiency, which
    // therefore keeps its value.
    CarEngineData& e = c.m_Engine;
    e.power = f.dRead();
    e.maxSpeed = f.dRead();
    e.torqueScale = f.dRead();
    e.ratedRpm = f.lRead();
    e.shiftUpRpm = f.lRead();
    e.maxRpm = f.lRead();
    e.ratio[0] = f.dRead();
    // The record has ratios for gears 1 to 6; gears above that get 1.0 without a read.
    for (int g = 1; g < kEngineRatios; ++g) e.ratio[g] = g <= OldEngineRatioCount() ? f.dRead() : 1.0;
    for (double& v : e.curve) v = f.dRead();
    e.engineType = f.lRead();
    e.gearCount = f.lRead();
    e.gear = f.lRead();
    // One radius in millimetres serves all wheels: 300 becomes 0.3. Files with the section for
    // tyre radii replace it later with a value per axle.
    c.SetAllTireRadius(f.dRead() / 1000.0);
    e.reserved = f.dRead();
    e.shifting = f.lRead();
    e.shiftStart = f.dRead();
    e.airK = f.dRead();
    e.frontShare = f.dRead();
}

void ReadExtraRecords(CBinInputFile& f, int32_t version)
{
    const int slots = LegacyWheelSlots(version);
    const bool lateral = version >= kVersionCouplingLateral;
    // The sum follows the reads below and has to change with them. It comes to 1441 bytes plus 32
    // per wheel slot, and 16 more with the lateral values: with 6 slots and no lateral values
    // 1633.
    const uint64_t bytes = 8 * 8 + 45 + 2 + 2 + 4 * 8 + (lateral ? 16 : 0) + 2 + 2 + kOldLines * 2 +
                           (uint64_t(slots) * 4 + 2) * 8 + 4 * 8 + 5 * 4 + 4 * 8 + kEngineOldRecordBytes +
                           kOldPathPoints * 16 + 4 + 5 * 4;
    for (int i = kBlockCars; i < Cars(); ++i) {
        Need(f, bytes);
        CCar& c = g_Cars[i];
        for (double* v : {&c.m_dDiaMirror[0], &c.m_dDiaMirror[1], &c.m_dDiaMirror[2], &c.m_dDiaMirror[3],
                          &c.m_dWayOffset, &c.m_dTimeOffset, &c.m_dDiaOffset2, &c.m_dDiaOffset4})
            *v = f.dRead();
        // The time axis is never mirrored.
        c.m_dDiaMirror[1] = 1.0;
        c.m_strName = ReadRawText(f, 45);
        f.sRead();
        c.m_nTowingVehicle = CarLink(f.sRead());
        c.m_dDrawbarLength = f.dRead();
        c.m_dHitchHeight = f.dRead();
        c.m_dCouplingUnused = f.dRead();
        c.m_dHitchOverhang = f.dRead();
        c.m_dHitchLateral = lateral ? f.dRead() : 0.0;
        c.m_dEyeLateral = lateral ? f.dRead() : 0.0;
        c.m_nTowedTrailer = CarLink(f.sRead());
        const int16_t lines = f.sRead();
        // The count is tested for its range, yet all 22 entries are read whatever it says, because
        // the file holds the full array.
        if (lines < 0 || lines > kOldLines) Damaged();
        c.m_nOldSeqLines = lines;
        for (int32_t& v : c.m_OldSeqLines) v = f.sRead();
        f.Seek(static_cast<int64_t>((uint64_t(slots) * 4 + 2) * 8), fw::CFile::current);
        for (int32_t& v : c.m_nEndValues) v = IntFromDouble(f.dRead());
        for (int k = 0; k < 5; ++k) f.lRead();
        if (version < kVersionCollisions) {
            // The collision times of these files mean nothing.
            for (int no = 0; no < 5; ++no) {
                CRurovData r;
                if (g_RurovList.GetRurov(no, &r)) {
                    r.time = 0.0;
                    g_RurovList.SetRurov(no, &r, r.origin);
                }
            }
        }
        c.m_BrakeDist.k1 = f.dRead();
        c.m_BrakeDist.k2 = f.dRead();
        f.dRead();
        c.m_BrakeDist.z0 = f.dRead();
        ReadOldEngineRecord(f, c);
        // The 40 places precede the number of points in use, so all are read into a buffer first
        // and the valid ones are added once the count is known. Coordinates are stored in
        // hundredths of the unit in memory.
        std::vector<Tensa::Vector2d> path(kOldPathPoints);
        for (Tensa::Vector2d& p : path) {
            p.x = f.dRead() / 100.0;
            p.y = f.dRead() / 100.0;
        }
        const int32_t points = f.lRead();
        if (points < 0 || points > kOldPathPoints) Damaged();
        // The old path replaces the vehicle's points; without this the new ones would be appended
        // to those it already has.
        c.RemoveAllTrackPoints();
        for (int k = 0; k < points; ++k) c.AddTrackPoint(path[size_t(k)]);
        int32_t point = CarTrackParams::CentreOfGravity;
        for (const int bit : kPointBits)
            if (f.lRead() != 0) point |= bit;
        c.m_TrackParams.point = point;
    }
}

void WriteExtraBodies(CBinOutputFile& f, int32_t version)
{
    // Two layouts: newer versions write the number of drawings and then drawing 0 if there is one,
    // older ones write a drawing for every vehicle, an empty one if need be. Further drawings
    // follow in the section of WriteBodyDrawings.
    const Zeichna::CDxfDraw empty;
    for (int i = kBlockCars; i < Cars(); ++i) {
        const CDxfTime& bodies = g_Cars[i].m_DxfTime;
        const int count = bodies.DrawingCount();
        if (version >= kProVersionBodyDrawingCounts) {
            f.lWrite(count);
            if (count != 0) WriteDrawing(f, *bodies.FindDrawing(0), version);
        } else {
            WriteDrawing(f, count != 0 ? *bodies.FindDrawing(0) : empty, version);
        }
    }
}

void ReadExtraBodies(CBinInputFile& f, int32_t version)
{
    for (int i = kBlockCars; i < Cars(); ++i) {
        // In the older layout the drawing must be read to get past it, but it is dropped.
        if (version < kProVersionBodyDrawingCounts) {
            ReadScratchDrawing(f, version);
            continue;
        }
        // The count says whether a drawing follows, not how many: just drawing 0 stands here. With
        // 0 bytes per item ReadCount refuses negative numbers alone, as the count may exceed what
        // this section stores.
        if (ReadCount(f, 0, INT32_MAX) != 0) ReadDrawing(f, *g_Cars[i].m_DxfTime.AddDrawing(), version);
    }
}

void WriteVideoAndOldPhases(CBinOutputFile& f)
{
    f.lWrite(g_AnimWidth);
    f.lWrite(g_AnimHeight);
    f.lWrite(g_AnimFps);
    const View3DProjectValues view3D = View3DProject().Get();
    // Two modes share one word, the lower byte for relMode and the next for targetMode: 2 and 3
    // give 2 + 3 * 256 = 770.
    f.lWrite((view3D.relMode & 0xFF) | (view3D.targetMode & 0xFF) << 8);
    for (int k = kOldPhaseBlockEntries; k < kOldPhaseRecords; ++k) WriteOldPhaseExtendedEntry(f, g_OldPhaseTable[k]);
}

void ReadVideoAndOldPhases(CBinInputFile& f, int32_t version)
{
    if (version >= kVersionVideo) {
        // Covers four words and every old phase record behind those of the block, so that the loop
        // below needs no check of its own.
        Need(f, 16 + uint64_t(kOldPhaseRecords - kOldPhaseBlockEntries) * kOldPhaseExtendedBytes);
        g_AnimWidth = f.lRead();
        g_AnimHeight = f.lRead();
        g_AnimFps = f.lRead();
        const int32_t modes = f.lRead();
        // The current values are fetched first and two of them changed, so that Set hands the
        // others back as they were.
        View3DProjectValues view3D = View3DProject().Get();
        view3D.relMode = modes & 0xFF;
        view3D.targetMode = (modes >> 8) & 0xFF;
        View3DProject().Set(view3D);
        for (int k = kOldPhaseBlockEntries; k < kOldPhaseRecords; ++k) ReadOldPhaseExtendedEntry(f, g_OldPhaseTable[k]);
    } else {
        // A file without the section must not leave records of an earlier project in the table,
        // which ReadPhases may convert afterwards. That is why this function is called for every
        // version.
        for (int k = kOldPhaseBlockEntries; k < kOldPhaseRecords; ++k) g_OldPhaseTable[k] = OldPhaseRecord();
    }
    if (version < kVersionWheelNine)
        for (OldPhaseRecord& r : g_OldPhaseTable)
            if (r.type == SeqType::Acceleration || r.type == SeqType::DriveTrain) r.values[9] = 0.0;
}

// The body drawings a reader of the version gets back: drawing 0 whenever the
// vehicle has drawings, and up to the last numbered one that holds entities.
int StoredBodyCount(const CDxfTime& bodies, int32_t version)
{
    // With six drawings of which 2 and 3 hold entities, the result is 4: places 0 to 3, even if 0
    // and 1 are empty. A vehicle with nothing but empty drawings gives 1.
    if (bodies.DrawingCount() == 0) return 0;
    // The bound is one past the highest number allowed: old files have places 0 to 9, newer ones 0
    // to 1000.
    const int last = version < kProVersionBodyDrawingCounts
                         ? std::min(bodies.DrawingCount(), kOldDescriptionEntries)
                         : std::min(bodies.DrawingCount(), kMaxBodyDrawingNumber + 1);
    int count = 1;
    for (int k = 1; k < last; ++k)
        if (!bodies.FindDrawing(k)->IsEmpty()) count = k + 1;
    return count;
}

void WriteBodyDrawings(CBinOutputFile& f, int32_t version)
{
    for (int i = 0; i < Cars(); ++i) {
        const CDxfTime& bodies = g_Cars[i].m_DxfTime;
        const int count = StoredBodyCount(bodies, version);
        std::vector<int> numbers;
        // Drawing 0 is left out here. The others are stored with their number, so empty ones in
        // between cost nothing.
        for (int k = 1; k < count; ++k)
            if (!bodies.FindDrawing(k)->IsEmpty()) numbers.push_back(k);
        f.lWrite(static_cast<int32_t>(numbers.size()));
        for (const int k : numbers) {
            f.lWrite(k);
            WriteDrawing(f, *bodies.FindDrawing(k), version);
        }
    }
    for (int i = 0; i < Cars(); ++i) {
        const CDxfTime& bodies = g_Cars[i].m_DxfTime;
        // The newer layout does not store this number. The reader uses its own drawing count after
        // loading the numbered drawings, so StoredBodyCount has to predict that count exactly;
        // otherwise every later section would be read from the wrong place.
        const int entries =
            version < kProVersionBodyDrawingCounts ? kOldDescriptionEntries : StoredBodyCount(bodies, version);
        for (int k = 0; k < entries; ++k) {
            f.dWrite(bodies.GetDrawingTime(k));
            WriteRawText(f, bodies.GetDrawingName(k), kDrawingNameBytes);
            // The mode belongs to the vehicle as a whole and is repeated in each of its entries.
            f.lWrite(bodies.GetDrawMode());
        }
    }
}

void ReadBodyDrawings(CBinInputFile& f, int32_t version)
{
    const bool old = version < kProVersionBodyDrawingCounts;
    for (int i = 0; i < Cars(); ++i) {
        // An item has at least its number and some drawing data, so 8 bytes each is a lower limit
        // that catches absurd counts early.
        const int32_t n = ReadCount(f, 8, INT32_MAX);
        for (int32_t k = 0; k < n; ++k) {
            Need(f, 4);
            const int32_t number = f.lRead();
            // Old files have descriptions for numbers 0 to 9 only. A drawing outside 1 to 9 is
            // read past and ignored, whereas the newer layout takes a bad number for damage.
            if (old && (number < 1 || number >= kOldDescriptionEntries)) {
                ReadScratchDrawing(f, version);
                continue;
            }
            if (number < 1 || number > kMaxBodyDrawingNumber) Damaged();
            Zeichna::CDxfDraw* draw = g_Cars[i].m_DxfTime.GetDrawing(number);
            // The stored drawing replaces what this number held; it is not added to it.
            draw->ClearAll();
            ReadDrawing(f, *draw, version);
        }
    }
    constexpr uint64_t kEntryBytes = 8 + kDrawingNameBytes + 4;
    for (int i = 0; i < Cars(); ++i) {
        CDxfTime& bodies = g_Cars[i].m_DxfTime;
        // Must be taken after all numbered drawings are in, since they determine how many places
        // the vehicle has. An entry is 52 bytes, so the ten of an old file take 520.
        const int entries = old ? kOldDescriptionEntries : bodies.DrawingCount();
        Need(f, kEntryBytes * uint64_t(entries));
        for (int k = 0; k < entries; ++k) {
            const double t = f.dRead();
            std::wstring name = ReadRawText(f, kDrawingNameBytes);
            const int32_t mode = f.lRead();
            // The entry has been read in full by now, so passing over it keeps the file position
            // right.
            if (k >= bodies.DrawingCount()) continue;
            bodies.SetDrawingTime(k, t);
            bodies.SetDrawingName(k, name);
            bodies.SetDrawMode(mode);
        }
        // Waits until the entries are read: removing a drawing earlier would change the number of
        // entries expected above.
        if (bodies.DrawingCount() == 1) bodies.RemoveEmptyDrawings();
    }
}

// ---- A7 to A14: path following, wind, recorder, targets, phases

void WritePathFollowing(CBinOutputFile& f)
{
    // The values of vehicle 0 stand for all vehicles, and the reader hands them to the whole
    // table. The driver model is a whole number stored as a double.
    const CCar& c = g_Cars[0];
    f.dWrite(c.m_dLookAhead);
    f.dWrite(c.m_dMaxSteerRate);
    f.dWrite(c.m_dMaxSteerAngle);
    f.dWrite(c.m_nDriverModel);
    for (const double v : c.m_PID[1].coeff) f.dWrite(v);
}

void ReadPathFollowing(CBinInputFile& f, int32_t version)
{
    const bool angle = version >= kVersionMaxSteerAngle;
    const bool follow = version >= kVersionFollowValues;
    // The record grew at its end: 16 bytes at first, 24 with the steering angle and 56 with the
    // driver model and its three coefficients.
    Need(f, 16 + (angle ? 8 : 0) + (follow ? 32 : 0));
    const double lookAhead = f.dRead();
    const double factor = f.dRead();
    const double maxAngle = angle ? f.dRead() : kOldMaxSteerAngle;
    int32_t mode = 0;
    double values[3] = {};
    if (follow) {
        mode = IntFromDouble(f.dRead());
        for (double& v : values) v = f.dRead();
    }
    // Goes through the entire table, not just the vehicles in use. Files without the driver model
    // leave that and the coefficients as they are.
    for (CCar& c : g_Cars) {
        c.m_dLookAhead = lookAhead;
        c.m_dMaxSteerRate = factor;
        c.m_dMaxSteerAngle = maxAngle;
        if (follow) {
            c.m_nDriverModel = mode;
            std::copy(values, values + 3, c.m_PID[1].coeff);
        }
    }
}

// The wind coefficients in their stored order behind values 1 and 2 and the marker.
void WriteWind(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        const CarWindParams& w = g_Cars[i].GetWindParams();
        for (const double v : {w.cf, w.cs, kWindMarker, w.cr, w.cl, w.klx, w.kfy, w.ksx, w.kry, w.kfz, w.ksz, w.krz})
            f.dWrite(v);
    }
    f.dWrite(g_dWindTStart);
    f.dWrite(g_dWindTEnd);
    f.WriteVector(g_vWindVel);
    f.lWrite(g_bAirDrag);
}

void ReadWind(CBinInputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        // Nine doubles are the shorter record of older files. Three are consumed before the marker
        // can be recognised; a marked record has nine more behind them, twelve in all.
        Need(f, 9 * 8);
        // A fresh object supplies the defaults for the coefficients an older record lacks, and the
        // vehicle receives it once it is complete.
        CarWindParams w;
        w.cf = f.dRead();
        w.cs = f.dRead();
        const double third = f.dRead();
        if (third == kWindMarker) {
            Need(f, 9 * 8);
            w.cr = f.dRead();
            w.cl = f.dRead();
            w.klx = f.dRead();
        } else {
            // Files from before the marker hold neither value 4 nor value 8.
            w.cr = third;
        }
        for (double* v : {&w.kfy, &w.ksx, &w.kry, &w.kfz, &w.ksz, &w.krz}) *v = f.dRead();
        g_Cars[i].SetWindParams(w);
    }
    // Two times, a vector of three doubles and one word: 44 bytes, stored once behind the
    // vehicles.
    Need(f, 5 * 8 + 4);
    g_dWindTStart = f.dRead();
    g_dWindTEnd = f.dRead();
    g_vWindVel = f.ReadVector();
    g_bAirDrag = f.lRead();
}

void WriteRecorder(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i) f.lWrite(g_Cars[i].m_bUdsCar ? 1 : 0);
}

void ReadRecorder(CBinInputFile& f)
{
    Need(f, 4 * uint64_t(Cars()));
    // Any word but 1 counts as no recorder, so the member stays 0 or 1.
    for (int i = 0; i < Cars(); ++i) g_Cars[i].m_bUdsCar = f.lRead() == 1 ? 1 : 0;
}

// Intermediate target positions of the version: 1, 2, 5 or 10.
int TargetCount(int32_t version)
{
    // Tested from the newest step down, so the first match is the largest number the version
    // holds. Version 0x131313b0 gives 2; 0 means that the file has just the rest position.
    if (version >= kVersionTargets10) return 10;
    if (version >= kVersionTargets5) return 5;
    if (version >= kVersionTarget2) return 2;
    return version >= kVersionTarget1 ? 1 : 0;
}

// Target k of the file's order: the rest position, then intermediate position k - 1.
int TargetKind(int k)
{
    return k == 0 ? kTargetRest : kTargetIntermediate;
}
int TargetIndex(int k)
{
    // Place 0 is the rest position with index 0, and place 3, for example, is intermediate
    // position 2. Writers and readers share this mapping, so positions and flags stay in the same
    // order.
    return k == 0 ? 0 : k - 1;
}

void WriteTargets(CBinOutputFile& f, int32_t version)
{
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k <= TargetCount(version); ++k) {
            Tensa::Vector3d pos, phi;
            g_Cars[i].GetTargetPos(pos, phi, TargetKind(k), TargetIndex(k));
            f.WriteVector(pos);
            f.WriteVector(phi);
        }
}

void ReadTargets(CBinInputFile& f, int32_t version)
{
    // One more than the intermediate positions, for the rest position. Each place takes two
    // vectors, 48 bytes, so a file with ten intermediate positions has 528 bytes per vehicle.
    const int n = TargetCount(version) + 1;
    Need(f, uint64_t(Cars()) * n * 48);
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k < n; ++k) {
            const Tensa::Vector3d pos = f.ReadVector();
            const Tensa::Vector3d phi = f.ReadVector();
            g_Cars[i].SetTargetPos(pos, phi, TargetKind(k), TargetIndex(k));
        }
}

void WriteTargetFlags(CBinOutputFile& f, int32_t version)
{
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k <= TargetCount(version); ++k)
            f.lWrite(g_Cars[i].IsTargetPosValid(TargetKind(k), TargetIndex(k)));
}

void ReadTargetFlags(CBinInputFile& f, int32_t version)
{
    const int n = TargetCount(version) + 1;
    Need(f, uint64_t(Cars()) * n * 4);
    // Runs over all positions in memory, not just those of the file. The ones the version does not
    // store are marked invalid, so no flag of an earlier state survives.
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k <= kCarInterTargets; ++k)
            g_Cars[i].ValidateTargetPos(k < n ? f.lRead() : 0, TargetKind(k), TargetIndex(k));
}

void ReadPhases(CBinInputFile& f, int32_t version)
{
    // All lists are emptied before either source fills them, so phases of the state before the
    // read do not mix with the new ones.
    for (int i = 0; i < Cars(); ++i) g_Cars[i].FreeAllSeqs();
    if (version < kVersionPhases) {
        // A version without phase lists gets its phases from the old table, which
        // ReadVideoAndOldPhases has prepared just before.
        ConvertOldSeqTable();
    } else {
        for (int i = 0; i < Cars(); ++i)
            if (!g_Cars[i].ReadSequences(f, static_cast<uint32_t>(version))) Damaged();
        // Value 9 has no meaning for these two kinds of phase in such files. The converted table
        // needs no second pass, as ReadVideoAndOldPhases has already cleared it there.
        if (version < kVersionWheelNine)
            for (int i = 0; i < Cars(); ++i)
                for (SeqList* n = g_Cars[i].GetSeqs(); n; n = n->next)
                    if (n->seq.type == SeqType::Acceleration || n->seq.type == SeqType::DriveTrain)
                        n->seq.values[9] = 0.0;
    }
    // Applies to both sources and comes after value 9 has been cleared, since that index belongs
    // to the numbering of the old files.
    if (version < kVersionFortyPhaseValues) ShiftOldSeqValues();
    for (int i = 0; i < Cars(); ++i) {
        // The pointer to the active phase is set once the lists are final; set before, it would
        // refer to a list that is still being built.
        g_Cars[i].InitActSeqPtr();
        g_Cars[i].SetSeqDuration(0);
    }
}

// The count of a per-phase block: at most the vehicle's phases.
void CheckPhaseCount(CBinInputFile& f, const CCar& c)
{
    // Looks at the count and steps back over it, so that the block's own reader still finds it. A
    // block for more phases than the vehicle has would otherwise address phases that do not exist.
    Need(f, 4);
    const int32_t n = f.lRead();
    if (n < 0 || n > c.GetNrOfSequences()) Damaged();
    f.Seek(-4, fw::CFile::current);
}

void WritePhaseEnds(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        const CCar& c = g_Cars[i];
        f.lWrite(c.GetNrOfSequences());
        for (const SeqList* n = c.GetSeqs(); n; n = n->next)
            for (const double v : {n->seq.limitWay, n->seq.limitTime, n->seq.rampTime}) f.dWrite(v);
    }
}

void ReadPhaseEnds(CBinInputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        CCar& c = g_Cars[i];
        CheckPhaseCount(f, c);
        // A phase has three doubles here, 24 bytes. CheckPhaseCount has already compared the
        // number with the vehicle's phases; this call adds the comparison with the bytes left.
        const int32_t n = ReadCount(f, 24, INT32_MAX);
        for (int k = 0; k < n; ++k) {
            // The phase is copied out, three values are changed and the whole is stored back, so
            // its other values remain as ReadPhases set them.
            CNewSeq50 p;
            c.GetSequence(k, &p);
            p.limitWay = f.dRead();
            p.limitTime = f.dRead();
            p.rampTime = f.dRead();
            c.SetSequence(k, p);
        }
    }
}

// ---- A15 to A23: polygons, values window, engine, tyre radii, optimiser

void WritePolygons(CBinOutputFile& f, const SlopePolygonList& list)
{
    const int count = list.GetPolygonCount(false);
    f.lWrite(count);
    for (int k = 0; k < count; ++k) {
        const SlopePolygon& p = *list.GetPolygon(k, false);
        const int n = p.GetNumPoints();
        // The number of points stands before the plane's values, and exactly that many pairs must
        // follow in either branch below.
        f.lWrite(n);
        f.dWrite(p.m_dMue);
        f.dWrite(p.GetSlopeAngleX());
        f.dWrite(p.GetSlopeAngleY());
        f.WriteVector(p.GetPlaneNormal());
        // The plane's constant is a length and is stored times 100 like the points. The normal has
        // no unit and goes out unchanged.
        f.dWrite(p.GetPlaneD() * 100.0);
        const std::vector<Tensa::Vector2d>& outline = p.GetOutline();
        // The outline is preferred because it holds doubles; world points have float precision. It
        // is used only if it has a pair for every point announced above.
        if (static_cast<int>(outline.size()) == n) {
            for (const Tensa::Vector2d& v : outline) {
                f.dWrite(v.x * 100.0);
                f.dWrite(v.y * 100.0);
            }
        } else {
            util::PodVector<Tensa::Vector3f> world;
            p.GetWorldPoints(world);
            for (const Tensa::Vector3f& v : world) {
                f.dWrite(double(v.x) * 100.0);
                f.dWrite(double(v.y) * 100.0);
            }
        }
    }
}

void ReadPolygons(CBinInputFile& f, SlopePolygonList& list)
{
    // The point count and seven doubles: friction, two angles, three components of the normal and
    // the plane's constant, 60 bytes.
    constexpr uint64_t kHeadBytes = 4 + 7 * 8;
    const int32_t count = ReadCount(f, kHeadBytes, INT32_MAX);
    for (int32_t k = 0; k < count; ++k) {
        Need(f, kHeadBytes);
        const int32_t n = f.lRead();
        const double mu = f.dRead();
        double ax = f.dRead();
        double ay = f.dRead();
        Tensa::Vector3d normal = f.ReadVector();
        double d = f.dRead() / 100.0;
        // The rest of the file must have 16 bytes per point. The test precedes the allocation, so
        // a damaged count cannot ask for a huge vector.
        if (n < 0 || uint64_t(n) > f.GetRemaining() / 16) Damaged();
        std::vector<Tensa::Vector2d> points(static_cast<size_t>(n));
        for (Tensa::Vector2d& v : points) {
            v.x = f.dRead() / 100.0;
            v.y = f.dRead() / 100.0;
        }
        // Some outlines repeat their first point at the end. The repetition is dropped: a square
        // stored with 5 points is added with 4.
        if (points.size() > 1 && points.back() == points.front()) points.pop_back();
        // Turning the normal round turns the plane's constant with it, so the plane stays where it was.
        if (normal.z < 0.0) {
            normal = -normal;
            d = -d;
        }
        // After the turn above z is not negative, so this catches planes that stand upright or
        // nearly so. They become level, and the angles are cleared to agree with the new normal.
        if (normal.z <= SlopePolygon::kMinNormalZ) {
            normal = Tensa::Vector3d(0, 0, 1);
            ax = ay = 0.0;
        }
        SlopePolygon* polygon = list.AddPolygon(mu, ax, ay, normal, d);
        for (const Tensa::Vector2d& v : points) polygon->AddPoint(v.x, v.y);
    }
}

void WriteValuesWindow(CBinOutputFile& f)
{
    f.lWrite(g_ValuesWnd.GetReportFlags());
    // A spare word that the reader passes over; the section is 8 bytes long.
    f.lWrite(0);
}

void ReadValuesWindow(CBinInputFile& f)
{
    Need(f, 8);
    g_ValuesWnd.SetReportFlags(f.lRead());
    f.lRead();
}

void WriteEngine(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        const CCar& c = g_Cars[i];
        const CarEngineData& e = c.m_Engine;
        // Whole numbers of this section are stored as doubles, except for the two speeds at its
        // end, which a later version appended as 32-bit words.
        for (const double v : {e.power, e.maxSpeed, e.torqueScale, double(e.maxRpm)}) f.dWrite(v);
        for (const double v : e.ratio) f.dWrite(v);
        for (const double v : e.curve) f.dWrite(v);
        for (const double v : {double(e.engineType), double(e.gearCount), double(e.gear), c.m_dTireRadius[0] * 1000.0,
                               e.reserved, double(e.shifting), e.shiftStart, e.airK, e.frontShare, e.efficiency})
            f.dWrite(v);
        f.lWrite(e.ratedRpm);
        f.lWrite(e.shiftUpRpm);
    }
}

void ReadEngine(CBinInputFile& f, int32_t version)
{
    const int gears = version >= kVersionEngineGears ? kEngineRatios - 1 : OldEngineRatioCount();
    const bool rpm = version >= kVersionEngineRpm;
    // The 5 are the four leading values and ratio 0; the 10 are the values behind the curve, from
    // the engine type to the efficiency. The two appended words add 8 bytes. A value added to the
    // loop below must be counted here as well.
    const uint64_t bytes = 8 * uint64_t(5 + gears + kEngineCurvePoints + 10) + (rpm ? 8 : 0);
    for (int i = 0; i < Cars(); ++i) {
        Need(f, bytes);
        CCar& c = g_Cars[i];
        CarEngineData& e = c.m_Engine;
        e.power = f.dRead();
        e.maxSpeed = f.dRead();
        e.torqueScale = f.dRead();
        e.maxRpm = IntFromDouble(f.dRead());
        e.ratio[0] = f.dRead();
        for (int g = 1; g < kEngineRatios; ++g) e.ratio[g] = g <= gears ? f.dRead() : 1.0;
        for (double& v : e.curve) v = f.dRead();
        e.engineType = IntFromDouble(f.dRead());
        e.gearCount = IntFromDouble(f.dRead());
        e.gear = IntFromDouble(f.dRead());
        // Puts one radius on all wheels. ReadTyreRadii has to run after this function, or its
        // values per axle would be overwritten.
        c.SetAllTireRadius(f.dRead() / 1000.0);
        e.reserved = f.dRead();
        e.shifting = IntFromDouble(f.dRead());
        e.shiftStart = f.dRead();
        e.airK = f.dRead();
        e.frontShare = f.dRead();
        e.efficiency = f.dRead();
        // Without the two words the speeds keep what the vehicle records loaded before have given
        // them.
        if (rpm) {
            e.ratedRpm = f.lRead();
            e.shiftUpRpm = f.lRead();
        }
    }
}

void WriteTyreRadii(CBinOutputFile& f, int32_t version)
{
    // Two wheel slots make an axle, and each axle has one radius, stored in millimetres.
    const int axles = LegacyWheelSlots(version) / 2;
    for (int i = 0; i < Cars(); ++i)
        for (int a = 0; a < axles; ++a) f.dWrite(g_Cars[i].m_dTireRadius[a] * 1000.0);
}

void ReadTyreRadii(CBinInputFile& f, int32_t version)
{
    const int axles = version < kVersionFiveRadii ? 3 : LegacyWheelSlots(version) / 2;
    Need(f, uint64_t(Cars()) * axles * 8);
    for (int i = 0; i < Cars(); ++i) {
        double* r = g_Cars[i].m_dTireRadius;
        for (int a = 0; a < axles; ++a) r[a] = f.dRead() / 1000.0;
        // With three axles in the file the fourth and fifth take the third's radius: 300, 310 and
        // 320 become 0.30, 0.31, 0.32, 0.32 and 0.32.
        if (axles == 3) r[3] = r[4] = r[2];
    }
}

void WritePolygonStyles(CBinOutputFile& f, const SlopePolygonList& list)
{
    const int count = list.GetPolygonCount(false);
    f.lWrite(count);
    for (int k = 0; k < count; ++k) {
        const SlopePolygon& p = *list.GetPolygon(k, false);
        // Each word carries two values: the lower half is a colour part that also holds the style,
        // the upper half the spline mode in the first word and the fill style in the second.
        f.DWWrite(p.GetColormod1() | uint32_t(p.GetSplineMode()) << 16);
        f.DWWrite(p.GetColormod2() | uint32_t(p.GetFillStyle()) << 16);
    }
}

void ReadPolygonStyles(CBinInputFile& f, SlopePolygonList& list)
{
    const int32_t count = ReadCount(f, 8, INT32_MAX);
    for (int32_t k = 0; k < count; ++k) {
        const uint32_t first = f.DWRead();
        const uint32_t second = f.DWRead();
        // Both words are consumed before this lookup, so an entry without a polygon is passed over
        // and the next one still starts in the right place.
        SlopePolygon* p = list.GetPolygon(k, false);
        if (!p) continue;
        // Red is the lowest byte of the first word, green the second byte of the second word and
        // blue its lowest byte. From 0x00010340 and 0x00052080 come the colour 0x802040, style
        // offset 3, spline mode 1 and fill style 5.
        const uint32_t rgb = (first & 0xFF) | (second & 0xFF00) | (second & 0xFF) << 16;
        p->SetColor(rgb);
        p->SetFillColor(rgb);
        p->SetStyle(static_cast<uint16_t>(((first >> 8) & 0xFF) + SlopePolygon::kStyleFilledPolygon));
        p->SetFillStyle(static_cast<uint16_t>(second >> 16));
        p->SetSplineMode(static_cast<uint8_t>(first >> 16));
    }
}

// Intermediate positions whose weights the version stores.
int WeightedTargets(int32_t version)
{
    // Kept apart from TargetCount because the weights of 2 and 5 positions came into the file some
    // versions after the positions themselves. Writer and reader both take the number from here.
    if (version >= kVersionTargets10) return 10;
    if (version >= kVersionWeights5) return 5;
    if (version >= kVersionWeights2) return 2;
    return version >= kVersionWeights1 ? 1 : 0;
}

void WriteOptimiserSettings(CBinOutputFile& f, int32_t version)
{
    const COptimizer& o = g_Optimizer;
    for (const int v :
         {o.m_bVarySpeeds, o.m_bVaryImpactXY, o.m_bVaryImpactZ, o.m_nMethod, o.m_bVaryPositions, o.m_bVaryRestitution})
        f.lWrite(v);
    // A vehicle's part has no fixed length: the number of weight pairs depends on the version, and
    // the reader works out the same number.
    for (int i = 0; i < Cars(); ++i) {
        f.dWrite(o.m_dRestDistWeight[i]);
        f.dWrite(o.m_dRestAngleWeight[i]);
        for (int k = 0; k < WeightedTargets(version); ++k) {
            f.dWrite(o.m_dInterDistWeight[i][k]);
            f.dWrite(o.m_dInterAngleWeight[i][k]);
        }
        for (const double v : {o.m_dEESWeight[i], o.m_dEESTarget[i], o.m_dVMin[i], o.m_dVMax[i]}) f.dWrite(v);
        f.WriteVector(o.m_StartPos[i]);
    }
    for (const int32_t v : {g_nLastSimRunKind, g_bAutoSecondaryCollisions, g_EndSim, g_bCollisionDetection, g_bClipCol,
                            g_bSecCollAsPrimary, g_bSecCollUseK})
        f.lWrite(v);
    for (const double v : {g_dPenetrationDepth, g_TMax, g_dRurovIntegrStep, g_SecCollK, g_SecCollVSep}) f.dWrite(v);
    f.lWrite(g_LinBrakeLag);
}

void ReadOptimiserSettings(CBinInputFile& f, int32_t version)
{
    COptimizer& o = g_Optimizer;
    const bool later = version >= kVersionOptimiserVary;
    const int weighted = WeightedTargets(version);
    Need(f, 16 + (later ? 8 : 0));
    for (int* v : {&o.m_bVarySpeeds, &o.m_bVaryImpactXY, &o.m_bVaryImpactZ, &o.m_nMethod}) *v = f.lRead();
    o.m_bVaryPositions = later ? f.lRead() : 0;
    o.m_bVaryRestitution = later ? f.lRead() : 0;
    // The file has no place for this switch, so it is turned off and not left over from the
    // project before.
    o.m_bVaryFriction = 0;
    // Counted in doubles per vehicle: two rest weights, a pair per weighted position, two EES
    // values in later files, and five for the speed limits and the start position. With ten
    // positions in a later file that is 29 doubles, 232 bytes.
    Need(f, uint64_t(Cars()) * 8 * (2 + 2 * uint64_t(weighted) + (later ? 2 : 0) + 5));
    for (int i = 0; i < Cars(); ++i) {
        o.m_dRestDistWeight[i] = f.dRead();
        o.m_dRestAngleWeight[i] = f.dRead();
        // kOptInterTargets must not be less than the number of positions the file stores, or the
        // rest of the weights would stay unread. In a file with one position, place 0 is read,
        // place 1 is set to 0 and higher places keep their values.
        for (int k = 0; k < kOptInterTargets; ++k) {
            if (k < weighted) {
                o.m_dInterDistWeight[i][k] = f.dRead();
                o.m_dInterAngleWeight[i][k] = f.dRead();
            } else if (k < 2) {
                // Positions 0 and 1 have weights in every file that knows them; older ones weigh them 0.
                o.m_dInterDistWeight[i][k] = o.m_dInterAngleWeight[i][k] = 0.0;
            }
        }
        o.m_dEESWeight[i] = later ? f.dRead() : 0.0;
        o.m_dEESTarget[i] = later ? f.dRead() : 0.0;
        o.m_dVMin[i] = f.dRead();
        o.m_dVMax[i] = f.dRead();
        o.m_StartPos[i] = f.ReadVector();
    }
    const bool lag = version >= kVersionBrakeLag;
    // Seven words and five doubles, 68 bytes, with one more word for the brake lag, which is 0 for
    // files that lack it.
    Need(f, 7 * 4 + 5 * 8 + (lag ? 4 : 0));
    for (int32_t* v : {&g_nLastSimRunKind, &g_bAutoSecondaryCollisions, &g_EndSim, &g_bCollisionDetection, &g_bClipCol,
                       &g_bSecCollAsPrimary, &g_bSecCollUseK})
        *v = f.lRead();
    for (double* v : {&g_dPenetrationDepth, &g_TMax, &g_dRurovIntegrStep, &g_SecCollK, &g_SecCollVSep}) *v = f.dRead();
    g_LinBrakeLag = lag ? f.lRead() : 0;
}

// The optimiser's values that the sections set, kept for an open that fails.
struct OptimiserSettingsCopy {
    // The six switches and the method, in the order Vary gives them.
    int vary[7];
    // The first index picks one of two related arrays: distance or angle for the weights, weight
    // or target for the EES, lowest or highest for the speed.
    double rest[2][kOptCars], inter[2][kOptCars][kOptInterTargets], ees[2][kOptCars], speed[2][kOptCars];
    Tensa::Vector3d start[kOptCars];

    // Lets the seven separate members be handled in one loop; k runs from 0 to 6.
    static int* Vary(COptimizer& o, int k)
    {
        int* v[7] = {&o.m_bVarySpeeds,    &o.m_bVaryImpactXY,    &o.m_bVaryImpactZ, &o.m_nMethod,
                     &o.m_bVaryPositions, &o.m_bVaryRestitution, &o.m_bVaryFriction};
        return v[k];
    }
    // Names every pair of live value and copy once, and the caller's function decides the
    // direction. A member added here is thus both kept and restored.
    template <class Copy>
    static void Each(COptimizer& o, OptimiserSettingsCopy& c, Copy copy)
    {
        for (int k = 0; k < 7; ++k) copy(*Vary(o, k), c.vary[k]);
        for (int i = 0; i < kOptCars; ++i) {
            copy(o.m_dRestDistWeight[i], c.rest[0][i]);
            copy(o.m_dRestAngleWeight[i], c.rest[1][i]);
            for (int k = 0; k < kOptInterTargets; ++k) {
                copy(o.m_dInterDistWeight[i][k], c.inter[0][i][k]);
                copy(o.m_dInterAngleWeight[i][k], c.inter[1][i][k]);
            }
            copy(o.m_dEESWeight[i], c.ees[0][i]);
            copy(o.m_dEESTarget[i], c.ees[1][i]);
            copy(o.m_dVMin[i], c.speed[0][i]);
            copy(o.m_dVMax[i], c.speed[1][i]);
            copy(o.m_StartPos[i], c.start[i]);
        }
    }
    OptimiserSettingsCopy()
    {
        // The copy is made on construction, so the object has to exist before the optimiser
        // section is read.
        Each(g_Optimizer, *this, [](auto& live, auto& kept) { kept = live; });
    }
    void Restore() const
    {
        // Each wants a copy it may change, since saving uses it too. In this direction it is
        // merely read, so removing the const alters nothing.
        Each(g_Optimizer, const_cast<OptimiserSettingsCopy&>(*this), [](auto& live, auto& kept) { live = kept; });
    }
};

void WritePolygonGroups(CBinOutputFile& f)
{
    const int count = g_SlopePolygons.GetPolygonCount(false);
    f.lWrite(count);
    for (int k = 0; k < count; ++k) {
        f.lWrite(g_SlopePolygons.GetPolygon(k, false)->GetGroupNr());
        // The spare word of the newer layout is written for every version, so the writer fits
        // versions from kVersionGroupSpare on.
        f.lWrite(0);
    }
}

void ReadPolygonGroups(CBinInputFile& f, int32_t version)
{
    const bool spare = version >= kVersionGroupSpare;
    const int32_t count = ReadCount(f, spare ? 8 : 4, INT32_MAX);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t group = f.lRead();
        if (spare) f.lRead();
        // A group for a polygon that does not exist is read and ignored. Numbers are cut to their
        // lower 16 bits.
        if (SlopePolygon* p = g_SlopePolygons.GetPolygon(k, false))
            p->SetGroupNr(static_cast<uint16_t>(group & 0xFFFF));
    }
    // Newer files end the section here. Reading on would take the start of the next section for a
    // number of roads.
    if (version > kVersionOldRoadsLast) return;
    // 32000 bytes of points, 48 of further doubles and 16 of words: 32064 per road. ReadCount has
    // compared the number with the bytes left, so the product used for the skip cannot overflow.
    constexpr uint64_t kOldRoadBytes = 1000 * 4 * 8 + 6 * 8 + 4 * 4;
    const int32_t roads = ReadCount(f, kOldRoadBytes, INT32_MAX);
    if (roads == 0) return;
    fw::ShowMessage(L"Die Speicherung von 3D Straßenobjekten wurde\rgeändert, die Daten werden ignoriert!", fw::MB_OK);
    Skip(f, kOldRoadBytes * uint64_t(roads));
}

// ---- A24 to A35: collisions, wheels, texts, traces, roads, axle steering

// The vehicle a stored collision names, -1 for none.
int32_t CollisionCar(int32_t v)
{
    // Stricter than CarLink: the number must name a vehicle in use, not just a place in the table,
    // because its history is looked up next.
    return v >= 0 && v < Cars() ? v : -1;
}

// Pointers have no meaning in a file, so a collision stores the place of its data set in the
// vehicle's history. The serial number, noted together with the pointer, shows whether the record
// is still the same one.
int32_t DataSetIndex(int32_t car, const CDataSet* set, uint64_t serial)
{
    // A record the history has discarded and handed out again is not the one stored.
    if (CollisionCar(car) < 0 || !set || set->serial.Get() != serial) return -1;
    return g_Cars[car].GetIndexFromDataSet(set);
}

void WriteCollisions(CBinOutputFile& f, int32_t version)
{
    // The records follow from a walk through the list, so its count has to equal the number of its
    // links.
    f.lWrite(g_RurovList.GetCount());
    for (const CRurovData* r = g_RurovList.GetFirst(); r; r = r->next) {
        f.lWrite(r->no);
        f.lWrite(r->car1);
        f.lWrite(r->car2);
        f.lWrite(r->reserved);
        f.lWrite(DataSetIndex(r->car1, r->dataSet1, r->dataSetSerial1));
        f.lWrite(DataSetIndex(r->car2, r->dataSet2, r->dataSetSerial2));
        // One word per vehicle that carries no value now; the reader passes over as many. The
        // length of a collision record therefore depends on the vehicle count.
        WriteZeros(f, 4 * size_t(Cars()));
        for (const double v :
             {r->contactPlaneDir[0], r->contactPlaneDir[1], r->contactPlanePsi, r->impactPoint[0], r->impactPoint[1],
              r->impactPoint[2], r->coeffRest, r->coeffFriction, r->separationSpeed})
            f.dWrite(v);
        for (const double* v : {r->impulse, r->preVel1, r->preVel2, r->postVel1, r->postVel2})
            for (int k = 0; k < 3; ++k) f.dWrite(v[k]);
        for (const double v : {r->deltaV1, r->deltaV2, r->eesInput1, r->eesInput2}) f.dWrite(v);
        if (version >= kVersionEes) {
            f.dWrite(r->ees1);
            f.dWrite(r->ees2);
        }
        if (version >= kVersionDeformationEnergy) f.dWrite(r->deformationEnergy);
        if (version >= kVersionImpactPointVel) {
            for (int k = 0; k < 3; ++k) f.dWrite(r->impactPointVel1[k]);
            for (int k = 0; k < 3; ++k) f.dWrite(r->impactPointVel2[k]);
        }
        f.dWrite(r->deformation1);
        f.dWrite(r->deformation2);
        if (version >= kVersionCollisionTime) f.dWrite(r->time);
    }
}

void ReadCollisions(CBinInputFile& f, int32_t version)
{
    const bool ees = version >= kVersionEes;
    const bool energy = version >= kVersionDeformationEnergy;
    const bool pointVel = version >= kVersionImpactPointVel;
    const bool time = version >= kVersionCollisionTime;
    // Six words, one word per vehicle, then the doubles; 19 stands for five vectors and four
    // single values. With all optional parts there are 40 doubles, so two vehicles give 24 + 8 +
    // 320 = 352 bytes.
    const uint64_t bytes =
        6 * 4 + 4 * uint64_t(Cars()) +
        8 * uint64_t(9 + 19 + (ees ? 2 : 0) + (energy ? 1 : 0) + (pointVel ? 6 : 0) + 2 + (time ? 1 : 0));
    const int32_t count = ReadCount(f, bytes, INT32_MAX);
    for (int32_t k = 0; k < count; ++k) {
        CRurovData r;
        r.no = f.lRead();
        r.car1 = CollisionCar(f.lRead());
        r.car2 = CollisionCar(f.lRead());
        r.reserved = f.lRead();
        const int32_t set1 = f.lRead();
        const int32_t set2 = f.lRead();
        f.Seek(4 * int64_t(Cars()), fw::CFile::current);
        for (double* v : {&r.contactPlaneDir[0], &r.contactPlaneDir[1], &r.contactPlanePsi, &r.impactPoint[0],
                          &r.impactPoint[1], &r.impactPoint[2], &r.coeffRest, &r.coeffFriction, &r.separationSpeed})
            *v = f.dRead();
        // Older files have this double too, so it is read with the others, but its content is
        // replaced by -1.
        if (version < kVersionSeparationSpeed) r.separationSpeed = -1.0;
        for (double* v : {r.impulse, r.preVel1, r.preVel2, r.postVel1, r.postVel2})
            for (int j = 0; j < 3; ++j) v[j] = f.dRead();
        for (double* v : {&r.deltaV1, &r.deltaV2, &r.eesInput1, &r.eesInput2}) *v = f.dRead();
        if (ees) {
            r.ees1 = f.dRead();
            r.ees2 = f.dRead();
        }
        if (energy) r.deformationEnergy = f.dRead();
        if (pointVel) {
            for (double& v : r.impactPointVel1) v = f.dRead();
            for (double& v : r.impactPointVel2) v = f.dRead();
        }
        r.deformation1 = f.dRead();
        r.deformation2 = f.dRead();
        if (time) r.time = f.dRead();
        // The histories must be loaded by now, since the index is looked up in them. A collision
        // without a vehicle keeps the data set of a fresh record.
        if (r.car1 >= 0) r.dataSet1 = g_Cars[r.car1].GetDataSetFromIndex(set1);
        if (r.car2 >= 0) r.dataSet2 = g_Cars[r.car2].GetDataSetFromIndex(set2);
        // Serial numbers are not stored. They are taken anew from the records just found, so that
        // DataSetIndex recognises them at the next save.
        r.dataSetSerial1 = r.dataSet1 ? r.dataSet1->serial.Get() : 0;
        r.dataSetSerial2 = r.dataSet2 ? r.dataSet2->serial.Get() : 0;
        g_RurovList.SetRurov(r.no, &r, 0);
    }
}

// The five tyre values of one direction of a wheel.
void TyreValues(CarWheelData& w, bool lateral, double* (&out)[5])
{
    // Hands out pointers so that one list fixes the order for writing and reading, and the two
    // directions differ only in the members named here.
    if (lateral) {
        double* v[5] = {&w.fyMax, &w.fySlip, &w.fy0p, &w.syMax, &w.sySlip};
        std::copy(v, v + 5, out);
    } else {
        double* v[5] = {&w.fxMax, &w.fxSlip, &w.fx0p, &w.sxMax, &w.sxSlip};
        std::copy(v, v + 5, out);
    }
}

void WriteWheels(CBinOutputFile& f, int32_t version, bool lateral)
{
    const int slots = LegacyWheelSlots(version);
    for (int i = 0; i < Cars(); ++i) {
        CCar& c = g_Cars[i];
        // The tyre model and its value belong to the vehicle and not to a direction, so they
        // travel once, with the lateral pass.
        if (lateral) {
            f.lWrite(c.m_nTyreModel);
            f.lWrite(c.m_nTyreValue);
        }
        for (int w = 0; w < slots; ++w) {
            double* v[5];
            TyreValues(c.m_WheelData[w], lateral, v);
            for (const double* p : v) f.dWrite(*p);
        }
    }
}

void ReadWheels(CBinInputFile& f, int32_t version, bool lateral)
{
    const int slots = LegacyWheelSlots(version);
    // Five doubles make 40 bytes per wheel; the lateral pass has 8 more per vehicle.
    Need(f, uint64_t(Cars()) * ((lateral ? 8 : 0) + uint64_t(slots) * 40));
    for (int i = 0; i < Cars(); ++i) {
        CCar& c = g_Cars[i];
        if (lateral) {
            c.m_nTyreModel = f.lRead();
            c.m_nTyreValue = f.lRead();
        }
        for (int w = 0; w < slots; ++w) {
            double* v[5];
            TyreValues(c.m_WheelData[w], lateral, v);
            for (double* p : v) *p = f.dRead();
        }
    }
}

void SkipOldRoadObjects(CBinInputFile& f, int32_t version)
{
    // Objects of the first kind take 16000 bytes each, those of the second 8012. Nothing is kept
    // from either; the counts serve to find the end.
    const int32_t first = ReadCount(f, 1000 * 2 * 8, INT32_MAX);
    Skip(f, uint64_t(first) * 1000 * 2 * 8);
    // The second kind came one version after the first, so files of exactly kVersionOldRoadsFirst
    // have no second count.
    if (version < kVersionOldRoadsSecond) return;
    const int32_t second = ReadCount(f, 1000 * 8 + 3 * 4, INT32_MAX);
    Skip(f, uint64_t(second) * (1000 * 8 + 3 * 4));
}

void WriteTyreWidths(CBinOutputFile& f, int32_t version)
{
    const int slots = LegacyWheelSlots(version);
    for (int i = 0; i < Cars(); ++i)
        for (int w = 0; w < slots; ++w) {
            const CarWheelData& d = g_Cars[i].m_WheelData[w];
            f.dWrite(d.tireWidth);
            f.dWrite(d.twinSpacing);
            f.lWrite(d.twinTires);
        }
}

void ReadTyreWidths(CBinInputFile& f, int32_t version)
{
    const int slots = LegacyWheelSlots(version);
    const bool spacing = version >= kVersionDualSpacing;
    // A wheel takes 20 bytes with the spacing of twin tyres and 12 without it; in the latter case
    // 0.3 is assumed.
    Need(f, uint64_t(Cars()) * slots * (12 + (spacing ? 8 : 0)));
    for (int i = 0; i < Cars(); ++i)
        for (int w = 0; w < slots; ++w) {
            CarWheelData& d = g_Cars[i].m_WheelData[w];
            d.tireWidth = f.dRead();
            d.twinSpacing = spacing ? f.dRead() : 0.3;
            d.twinTires = f.lRead();
        }
}

void WritePermittedSpeed(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i) {
        f.dWrite(g_Cars[i].m_dPermissibleSpeed);
        f.lWrite(g_Cars[i].m_bCopyBaseValues);
    }
}

void ReadPermittedSpeed(CBinInputFile& f)
{
    // A double and a word per vehicle.
    Need(f, uint64_t(Cars()) * 12);
    for (int i = 0; i < Cars(); ++i) {
        g_Cars[i].m_dPermissibleSpeed = f.dRead();
        g_Cars[i].m_bCopyBaseValues = f.lRead();
    }
}

// The fourth and fifth name strings.
std::wstring* VehicleText(CCar& c, int k)
{
    return &c.m_strText[k];
}

void WriteTexts(CBinOutputFile& f)
{
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k < 2; ++k) {
            std::string bytes = fw::EncodeCodePage(*VehicleText(g_Cars[i], k));
            // The limit applies to the encoded bytes, not to characters. The reader treats a
            // longer text as damage, so the writer has to cut to the same constant.
            bytes.resize(std::min<size_t>(bytes.size(), kTextMaxBytes));
            f.lWrite(static_cast<int32_t>(bytes.size()));
            f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
}

void ReadTexts(CBinInputFile& f)
{
    for (int i = 0; i < Cars(); ++i)
        for (int k = 0; k < 2; ++k) {
            // The length is checked against the limit and the bytes left before the buffer is
            // made.
            const int32_t n = ReadCount(f, 1, kTextMaxBytes);
            std::string bytes(static_cast<size_t>(n), '\0');
            f.Read(bytes.data(), static_cast<uint32_t>(n));
            *VehicleText(g_Cars[i], k) = fw::DecodeCodePage(bytes);
        }
}

void WriteWizard(CBinOutputFile& f)
{
    f.lWrite(g_nWizardPages);
}

void ReadWizard(CBinInputFile& f)
{
    Need(f, 4);
    g_nWizardPages = f.lRead();
}

void WritePlaceholders(CBinOutputFile& f, int32_t version)
{
    const Zeichna::CDxfDraw empty;
    // The layout demands 36 drawings at this point, and empty ones keep their places. The reader
    // discards whatever it finds there.
    for (int k = 0; k < kPlaceholderDrawings; ++k) WriteDrawing(f, empty, version);
}

void ReadPlaceholders(CBinInputFile& f, int32_t version)
{
    for (int k = 0; k < kPlaceholderDrawings; ++k) ReadScratchDrawing(f, version);
}

int TraceCount()
{
    Tensa::Vector3f corners[4];
    uint16_t group = 0;
    // Counts by asking for one trace after the other until there is none; the corners and the
    // group fetched on the way are not used.
    int n = 0;
    while (g_SlopePolygons.GetTrace(n, corners, group)) ++n;
    return n;
}

void WriteTraces(CBinOutputFile& f)
{
    const int count = TraceCount();
    f.lWrite(count);
    for (int k = 0; k < count; ++k) {
        Tensa::Vector3f corners[4];
        uint16_t group = 0;
        g_SlopePolygons.GetTrace(k, corners, group);
        // A trace is its group and twelve coordinates, 100 bytes. A coordinate of 1.25 is written
        // as 125.0.
        f.lWrite(group);
        for (const Tensa::Vector3f& p : corners)
            for (const float v : {p.x, p.y, p.z}) f.dWrite(double(v) * 100.0);
    }
}

void ReadTraces(CBinInputFile& f)
{
    const int32_t count = ReadCount(f, 4 + 12 * 8, INT32_MAX);
    for (int32_t k = 0; k < count; ++k) {
        const int32_t group = f.lRead();
        Tensa::Vector3f corners[4];
        for (Tensa::Vector3f& p : corners) {
            // Each coordinate has its own declarator, which fixes the order of the three reads. As
            // arguments of one call they could be evaluated in any order.
            const double x = f.dRead(), y = f.dRead(), z = f.dRead();
            p = Tensa::Vector3f(float(x / 100.0), float(y / 100.0), float(z / 100.0));
        }
        g_SlopePolygons.AddTrace(corners, static_cast<uint16_t>(group & 0xFFFF));
    }
}

void WriteRoads(CBinOutputFile& f, int32_t version)
{
    // Without a road list a count of 0 still has to be written, so that the reader finds the
    // section it expects.
    if (g_pRoadList)
        g_pRoadList->WriteRecords(f, version);
    else
        f.lWrite(0);
}

void ReadRoads(CBinInputFile& f, int32_t version)
{
    // A maximum of 0 lets only an empty section pass when there is no list to take the roads,
    // since the length of a road is not known here.
    if (g_pRoadList) {
        if (!g_pRoadList->ReadRecords(f, version)) Damaged();
    } else if (ReadCount(f, 0, 0) != 0) {
        Damaged();
    }
}

void WriteSteeringTable(CBinOutputFile& f, int32_t version)
{
    for (int i = 0; i < Cars(); ++i) {
        const CCar& c = g_Cars[i];
        // Two values per axle in each curve and one knee. The first three axles come before the
        // word for the steered axles and the last two behind it, so older files are a prefix of
        // the newer record.
        for (int k = 0; k < 6; ++k) f.dWrite(c.m_dSteerCurveA[k]);
        for (int k = 0; k < 6; ++k) f.dWrite(c.m_dSteerCurveB[k]);
        for (int a = 0; a < 3; ++a) f.dWrite(c.m_dSteerKnee[a]);
        f.lWrite(c.m_bSteeredAxles);
        if (version < kVersionSteeringAxles45) continue;
        for (int k = 6; k < 10; ++k) f.dWrite(c.m_dSteerCurveA[k]);
        for (int k = 6; k < 10; ++k) f.dWrite(c.m_dSteerCurveB[k]);
        for (int a = 3; a < 5; ++a) f.dWrite(c.m_dSteerKnee[a]);
    }
}

void ReadSteeringTable(CBinInputFile& f, int32_t version)
{
    const bool five = version >= kVersionSteeringAxles45;
    // 15 doubles and a word are 124 bytes per vehicle; the two further axles add 80.
    Need(f, uint64_t(Cars()) * (15 * 8 + 4 + (five ? 10 * 8 : 0)));
    for (int i = 0; i < Cars(); ++i) {
        CCar& c = g_Cars[i];
        for (int k = 0; k < 6; ++k) c.m_dSteerCurveA[k] = f.dRead();
        for (int k = 0; k < 6; ++k) c.m_dSteerCurveB[k] = f.dRead();
        for (int a = 0; a < 3; ++a) c.m_dSteerKnee[a] = f.dRead();
        c.m_bSteeredAxles = f.lRead();
        if (five) {
            for (int k = 6; k < 10; ++k) c.m_dSteerCurveA[k] = f.dRead();
            for (int k = 6; k < 10; ++k) c.m_dSteerCurveB[k] = f.dRead();
            for (int a = 3; a < 5; ++a) c.m_dSteerKnee[a] = f.dRead();
        } else {
            // Axles 4 and 5 copy the third. For a = 3, places 6 and 7 take the values of 4 and 5;
            // for a = 4, places 8 and 9 do.
            for (int a = 3; a < 5; ++a) {
                c.m_dSteerCurveA[2 * a] = c.m_dSteerCurveA[4];
                c.m_dSteerCurveA[2 * a + 1] = c.m_dSteerCurveA[5];
                c.m_dSteerCurveB[2 * a] = c.m_dSteerCurveB[4];
                c.m_dSteerCurveB[2 * a + 1] = c.m_dSteerCurveB[5];
                c.m_dSteerKnee[a] = c.m_dSteerKnee[2];
            }
        }
    }
}

// ---- the state an open that fails puts back

struct PolygonListState {
    // The references keep the entities alive after the list has let go of them. They are shared
    // and not copied, so what comes back is the list's membership and order.
    std::vector<util::ref_ptr<Zeichna::Entity>> entities;

    explicit PolygonListState(const SlopePolygonList& list)
    {
        for (const auto& e : list.GetEntities()) entities.emplace_back(e.get());
    }
    void Restore(SlopePolygonList& list) const
    {
        // The list is emptied first, which removes what the failed read added. The old entities
        // then return in their order, and the bounds are invalidated because they were computed
        // for other contents.
        list.RemoveAll();
        for (const auto& e : entities) list.AddEntityImpl(e.get(), false);
        list.InvalidatePolygonBounds();
    }
};

// The initialisers take the current globals as the object is made, so it must be created before
// the first section is read. Values of the vehicles are not part of it. A global that a reader
// here newly sets needs a member and a line in Restore.
struct SectionsAState {
    double defMue = g_dDefMue;
    int32_t anim[3] = {g_AnimWidth, g_AnimHeight, g_AnimFps};
    int32_t cameraModes[2] = {View3DProject().Get().relMode, View3DProject().Get().targetMode};
    double windStart = g_dWindTStart, windEnd = g_dWindTEnd;
    Tensa::Vector3d windVel = g_vWindVel;
    int32_t airDrag = g_bAirDrag;
    int32_t valuesWindow = g_ValuesWnd.GetReportFlags();
    int32_t wizard = g_nWizardPages;
    int32_t runKind = g_nLastSimRunKind, autoSecondary = g_bAutoSecondaryCollisions, endSim = g_EndSim;
    int32_t detection = g_bCollisionDetection, clip = g_bClipCol, secAsPrimary = g_bSecCollAsPrimary;
    int32_t secUseK = g_bSecCollUseK, brakeLag = g_LinBrakeLag;
    double penetration = g_dPenetrationDepth, tMax = g_TMax, integrStep = g_dRurovIntegrStep;
    double secK = g_SecCollK, secVSep = g_SecCollVSep;
    OptimiserSettingsCopy optimizer;
    std::vector<CRurovData> collisions;
    PolygonListState slope{g_SlopePolygons};
    PolygonListState friction{g_FrictionPolygons};

    SectionsAState()
    {
        // The records are copied by value, because the list's own are removed before they are put
        // back.
        for (const CRurovData* r = g_RurovList.GetFirst(); r; r = r->next) collisions.push_back(*r);
    }

    void Restore() const
    {
        g_dDefMue = defMue;
        g_AnimWidth = anim[0];
        g_AnimHeight = anim[1];
        g_AnimFps = anim[2];
        // Two of the view's values belong to this group. The others are fetched and handed back
        // unchanged.
        View3DProjectValues view3D = View3DProject().Get();
        view3D.relMode = cameraModes[0];
        view3D.targetMode = cameraModes[1];
        View3DProject().Set(view3D);
        g_dWindTStart = windStart;
        g_dWindTEnd = windEnd;
        g_vWindVel = windVel;
        g_bAirDrag = airDrag;
        g_ValuesWnd.ResetReportFlags(valuesWindow);
        g_nWizardPages = wizard;
        g_nLastSimRunKind = runKind;
        g_bAutoSecondaryCollisions = autoSecondary;
        g_EndSim = endSim;
        g_bCollisionDetection = detection;
        g_bClipCol = clip;
        g_bSecCollAsPrimary = secAsPrimary;
        g_bSecCollUseK = secUseK;
        g_LinBrakeLag = brakeLag;
        g_dPenetrationDepth = penetration;
        g_TMax = tMax;
        g_dRurovIntegrStep = integrStep;
        g_SecCollK = secK;
        g_SecCollVSep = secVSep;
        optimizer.Restore();
        // Collisions of the failed read go first, as they could have numbers the old state did not
        // use. Each copy then returns under its own number and origin.
        g_RurovList.RemoveAll();
        for (const CRurovData& r : collisions) g_RurovList.SetRurov(r.no, &r, r.origin);
        if (g_pRoadList) g_pRoadList->ForgetStreamRoads();
        slope.Restore(g_SlopePolygons);
        friction.Restore(g_FrictionPolygons);
    }
};

} // namespace

// Sections are written without asking whether the version holds them, and the path following part
// has its full length in every case. The version must therefore be at least kVersionFollowValues;
// for a lower one the reader would expect fewer bytes. The old road objects are not written, since
// such versions lie beyond their range.
void WriteProjectSectionsA(CBinOutputFile& f, int32_t version)
{
    f.dWrite(g_dDefMue);
    WriteExtraIds(f);
    WriteExtraRecords(f, version);
    WriteExtraBodies(f, version);
    WriteVideoAndOldPhases(f);
    WriteBodyDrawings(f, version);
    WritePathFollowing(f);
    WriteWind(f);
    WriteRecorder(f);
    WriteTargets(f, version);
    // Phases, results and lines are three sections, each running over all vehicles, and not one
    // block per vehicle. The loops cannot be merged without changing the file.
    for (int i = 0; i < Cars(); ++i) g_Cars[i].WriteSequences(f, static_cast<uint32_t>(version));
    for (int i = 0; i < Cars(); ++i) g_Cars[i].WriteSeqResults(f);
    for (int i = 0; i < Cars(); ++i) g_Cars[i].SaveSeqLines(f);
    WriteTargetFlags(f, version);
    WritePolygons(f, g_FrictionPolygons);
    WritePhaseEnds(f);
    WriteValuesWindow(f);
    WriteEngine(f);
    WriteTyreRadii(f, version);
    WritePolygons(f, g_SlopePolygons);
    WritePolygonStyles(f, g_SlopePolygons);
    WritePolygonStyles(f, g_FrictionPolygons);
    WriteOptimiserSettings(f, version);
    WritePolygonGroups(f);
    WriteCollisions(f, version);
    WriteWheels(f, version, true);
    WriteWheels(f, version, false);
    WriteTyreWidths(f, version);
    WritePermittedSpeed(f);
    WriteTexts(f);
    WriteWizard(f);
    WritePlaceholders(f, version);
    WriteTraces(f);
    WriteRoads(f, version);
    WriteSteeringTable(f, version);
}

void ReadProjectSectionsA(CBinInputFile& f, int32_t version, bool withHistories)
{
    // True if the file is at least as new as the given version. A section that is absent leaves
    // its globals alone unless its reader is called regardless, as for the old phases and the
    // phase lists.
    const auto from = [version](int32_t first) { return version >= first; };
    if (from(kVersionDefaultFriction)) {
        Need(f, 8);
        g_dDefMue = f.dRead();
    }
    if (from(kVersionExtraIds)) ReadExtraIds(f);
    if (from(kVersionExtraRecords)) ReadExtraRecords(f, version);
    if (from(kVersionExtraBodies)) ReadExtraBodies(f, version);
    ReadVideoAndOldPhases(f, version);
    if (from(kVersionBodyDrawings)) ReadBodyDrawings(f, version);
    if (from(kVersionPathFollowing)) ReadPathFollowing(f, version);
    if (from(kVersionWind)) {
        // Reset first, so that the stored coefficients start from the default definition for each
        // vehicle.
        for (int i = 0; i < Cars(); ++i) g_Cars[i].ResetWindForceDef();
        ReadWind(f);
    }
    if (from(kVersionRecorder)) ReadRecorder(f);
    if (from(kVersionTargets)) ReadTargets(f, version);
    ReadPhases(f, version);
    if (from(kVersionPhaseResults))
        for (int i = 0; i < Cars(); ++i) {
            // The results are matched to phases already loaded, so their number is tested against
            // those before the vehicle reads them.
            CheckPhaseCount(f, g_Cars[i]);
            if (!g_Cars[i].ReadSeqResults(f)) Damaged();
        }
    if (from(kVersionPhaseLines))
        for (int i = 0; i < Cars(); ++i)
            if (!g_Cars[i].ReadSeqLines(f, static_cast<uint32_t>(version), withHistories)) Damaged();
    if (from(kVersionTargetFlags)) ReadTargetFlags(f, version);
    if (from(kVersionFrictionPolygons)) ReadPolygons(f, g_FrictionPolygons);
    if (from(kVersionPhaseEnds)) ReadPhaseEnds(f);
    if (from(kVersionValuesWindow)) ReadValuesWindow(f);
    if (from(kVersionEngine)) ReadEngine(f, version);
    if (from(kVersionTyreRadii)) ReadTyreRadii(f, version);
    if (from(kVersionSlopePolygons)) {
        ReadPolygons(f, g_SlopePolygons);
        // Both lists are updated here because the friction polygons, read several sections
        // earlier, are complete too. The styles and groups that follow address polygons by their
        // place in these lists.
        g_SlopePolygons.UpdateBounds();
        g_FrictionPolygons.UpdateBounds();
    }
    if (from(kVersionPolygonStyles)) {
        ReadPolygonStyles(f, g_SlopePolygons);
        ReadPolygonStyles(f, g_FrictionPolygons);
    }
    if (from(kVersionOptimiser)) ReadOptimiserSettings(f, version);
    if (from(kVersionPolygonGroups)) ReadPolygonGroups(f, version);
    if (from(kVersionCollisions)) ReadCollisions(f, version);
    if (from(kVersionWheelsLateral)) ReadWheels(f, version, true);
    if (from(kVersionWheelsLongitudinal)) ReadWheels(f, version, false);
    // Must stand between the wheels and the tyre widths, where those versions have the objects.
    // Leaving it out would shift every section behind it.
    if (from(kVersionOldRoadsFirst) && version <= kVersionOldRoadsLast) SkipOldRoadObjects(f, version);
    if (from(kVersionTyreWidths)) ReadTyreWidths(f, version);
    if (from(kVersionPermittedSpeed)) ReadPermittedSpeed(f);
    if (from(kVersionTexts)) ReadTexts(f);
    if (from(kVersionWizard)) ReadWizard(f);
    if (from(kVersionPlaceholders)) ReadPlaceholders(f, version);
    if (from(kVersionSlopeTraces)) ReadTraces(f);
    if (from(kVersionRoads)) ReadRoads(f, version);
    if (from(kVersionSteeringTable)) ReadSteeringTable(f, version);
    // A last test at the end of the group, so that a file which ran short is not accepted.
    CheckProjectNotShort(f);
}

std::function<void()> KeepProjectSectionsAState()
{
    // The snapshot is taken now, not when the returned function runs. std::function needs
    // something it can copy, so copies share one state; it is released with the last of them if
    // the open succeeds.
    auto state = std::make_shared<const SectionsAState>();
    return [state] { state->Restore(); };
}
