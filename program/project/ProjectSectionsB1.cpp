/*
 * Writes one stretch of the project file and reads it back: multibody data, diagrams, vehicle
 * records, view settings, pictures, optimiser results and paths. The fields carry no tags here, so
 * writer and reader must visit them in the same order, and a change on one side needs its twin on
 * the other. The reader compares the file's version with the kVersion thresholds and, for a field
 * an older file lacks, sets a default or leaves the present value. Templates taking Out or In hold
 * layouts shared by both directions; layouts that differ have a Write and Read pair. Reading
 * changes the global state as it goes, so a separate function captures program-wide values
 * beforehand and returns a callable that restores them.
 */
#include "program/project/ProjectSections.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/ImpactSequence.h"
#include "program/model/collision/Optimizer.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/kinematics/KinematicsSettings.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/core/RasterImages.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/SideViewBmp.h"
#include "program/model/vehicledata/SideViewValues.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace {

// A vehicle without drawing data stores no picture or model.
std::wstring PictureFileName(const C3DCarModel* picture)
{
    return picture ? picture->m_strFileName : std::wstring();
}

// A missing picture still takes up a string in the file, an empty one, so that the names stay
// matched to the vehicles by position.
std::wstring PictureFileName(const C2DBitmap* picture)
{
    return picture ? picture->m_strFileName : std::wstring();
}

// The first file version holding the named field or block, tested with >=. A file of version
// 0x13131361 therefore has the time step but no coupling values, which begin at 0x13131362.
// Changing one of these numbers shifts every later field when existing files are read.
constexpr int32_t kVersionMultibody = 0x13131359;
constexpr int32_t kVersionDiagrams = 0x1313135a;
constexpr int32_t kVersionKinFirst = 0x1313135e;
constexpr int32_t kVersionShapes = 0x1313135f;
constexpr int32_t kVersionTimeStep = 0x13131361;
constexpr int32_t kVersionCoupling = 0x13131362;
constexpr int32_t kVersionMabaDisp = 0x13131367;
constexpr int32_t kVersionRurovDuration = 0x13131368;
constexpr int32_t kVersionKeptResults = 0x1313136a;
constexpr int32_t kVersionFurtherDrawing = 0x1313136b;
constexpr int32_t kVersionSideRange = 0x1313136c;
constexpr int32_t kVersionSidePictures = 0x1313136d;
constexpr int32_t kVersionSideLength = 0x1313136e;
constexpr int32_t kVersionKeptPair = 0x1313136f;
constexpr int32_t kVersionKinAccStop = 0x13131370;
constexpr int32_t kVersionKinVmax = 0x13131371;
constexpr int32_t kVersionRollover = 0x13131375;
constexpr int32_t kVersionSideValues = 0x13131376;
constexpr int32_t kVersionKinAccFlags = 0x13131377;
constexpr int32_t kVersion3DFile = 0x13131379;
constexpr int32_t kVersionPrintDate = 0x1313137b;
constexpr int32_t kVersionLights = 0x1313137c;
constexpr int32_t kVersionRasterImages = 0x13131380;
constexpr int32_t kVersionModels = 0x13131381;
constexpr int32_t kVersionCarPictures = 0x13131382;
constexpr int32_t kVersionKinCollA = 0x13131383;
constexpr int32_t kVersionProjectText = 0x13131384;
constexpr int32_t kVersionKinPreB = 0x13131385;
constexpr int32_t kVersionKinAccValues = 0x13131386;
constexpr int32_t kVersionKinPreMode = 0x13131387;
constexpr int32_t kVersionKinAccLast = 0x13131388;
constexpr int32_t kVersionSeatOffset = 0x1313138a;
constexpr int32_t kVersionOptimiserResults = 0x1313138d;
constexpr int32_t kVersionKinPed = 0x1313138f;
constexpr int32_t kVersionKinPedResults = 0x13131390;
constexpr int32_t kVersionVstTexts = 0x13131391;
constexpr int32_t kVersionRefreshMode = 0x13131392;
constexpr int32_t kVersionPaths = 0x13131394;
constexpr int32_t kVersionPathMetres = 0x13131395;
constexpr int32_t kVersionShapeHeight8 = 0x131313a2;
constexpr int32_t kVersionVstBoundary = 0x131313a4;
constexpr int32_t kVersionVstAvoid = 0x131313a5;
constexpr int32_t kVersionVstEntered = 0x131313af;
constexpr int32_t kVersionCouplingLimit = 0x131313b0;
constexpr int32_t kVersionLightIntensity = 0x131313b4;
constexpr int32_t kVersionVstEscape = 0x131313b7;
constexpr int32_t kVersionThrowValues = 0x131313b8;
constexpr int32_t kVersionThrowTolerance = 0x131313b9;
constexpr int32_t kVersionVstComment = 0x131313bf;
constexpr int32_t kVersionRasterDisplay = 0x131313c8;
constexpr int32_t kVersionRasterTransparency = 0x131313f3;
constexpr int32_t kVersionRasterMatrix = 0x131313f4;
constexpr int32_t kVersionRasterMirror = 0x131313f5;
constexpr int32_t kVersionLightCamera = 0x13131403;

// The kept-forward-results word carries in its thousands which fields follow.
constexpr int32_t kKeptResultsAll = 4000;
// A colour matrix entry beyond this is taken as damage: the identity replaces the matrix.
constexpr double kColorMatrixLimit = 1000;

// The clamp keeps the vehicle loops inside g_Cars: a count of -1 gives 0, one above kMaxCars gives
// kMaxCars. The vehicle count is not stored in these sections, so g_nCars must already match the
// file when the reading starts.
int Cars()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// The rollover detector's reference deflection, hysteresis and friction.
template <class IO>
void RolloverValues(IO& io, CRolloverDetector& r)
{
    io.F64(r.m_dRefDeflection);
    io.F64(r.m_dHysteresis);
    io.F64(r.m_dFriction);
}

// One description of a section's fields serves the writer and the reader.
struct Out {
    // The methods take non-const references although writing changes nothing, because the
    // templates call the same signatures on In, which assigns through them.
    Zeichna::CBinOutputFile& f;
    // Lets a template set defaults under if constexpr in the reading direction alone, so that
    // saving does not alter the object being saved.
    static constexpr bool reading = false;
    void F64(double& v) { f.dWrite(v); }
    void F64(double* v, int n)
    {
        for (int k = 0; k < n; ++k) f.dWrite(v[k]);
    }
    void F32(float& v) { f.fWrite(v); }
    void I32(int32_t& v) { f.lWrite(v); }
    void I32(int32_t* v, int n)
    {
        for (int k = 0; k < n; ++k) f.lWrite(v[k]);
    }
    // An integer the file keeps in 16 bits.
    void I16(int32_t& v) { f.sWrite(static_cast<int16_t>(v)); }
    void Byte(uint8_t& v) { f.BWrite(v); }
    void Str(std::wstring& s) { f.WriteString(s); }
};

// Mirror of Out: a method here must consume the width its namesake there writes, otherwise the
// fields after it are read from the wrong place.
struct In {
    Zeichna::CBinInputFile& f;
    static constexpr bool reading = true;
    void F64(double& v) { v = f.dRead(); }
    void F64(double* v, int n)
    {
        for (int k = 0; k < n; ++k) v[k] = f.dRead();
    }
    void F32(float& v) { v = f.fRead(); }
    void I32(int32_t& v) { v = f.lRead(); }
    void I32(int32_t* v, int n)
    {
        for (int k = 0; k < n; ++k) v[k] = f.lRead();
    }
    void I16(int32_t& v) { v = f.sRead(); }
    void Byte(uint8_t& v) { v = f.BRead(); }
    void Str(std::wstring& s) { f.ReadString(s); }
};

// The kinematics record's first part: the pre-impact, post-impact and
// collision blocks and the v-s-t table.
template <class IO>
void KinFirstPart(IO& io, CarKinParams& k, int32_t version)
{
    // Ten values and ten flags come first; values 10 to 14 follow the flags, because files below
    // kVersionKinPreB go straight from the flags to the post-impact block. On reading, a field the
    // version lacks is not touched and keeps what the vehicle record held before.
    io.F64(k.preValues, 10);
    io.I32(k.preFlags, 10);
    if (version >= kVersionKinPreB) io.F64(k.preValues + 10, 5);
    io.F64(k.postValues, 5);
    io.I32(k.postFlags, 5);
    if (version >= kVersionKinCollA) {
        // Index 1 comes before index 0 in the file, for the values and for the flags; putting them
        // in ascending order would swap the two on reading.
        io.F64(k.collValues[1]);
        io.F64(k.collValues[0]);
        io.I32(k.collFlags[1]);
        io.I32(k.collFlags[0]);
    }
    // The index list is the file order of the remaining collision values. Together with indices 1
    // and 0 above it covers 0 to 8 once.
    if (version >= kVersionProjectText)
        for (const int c : {7, 8, 2, 3, 5, 6, 4}) io.F64(k.collValues[c]);
    if (version >= kVersionKinPreMode) io.I32(k.preImpactMode);
    if (version >= kVersionVstTexts) {
        // The entered marks sit inside the rows, not behind the table. A row of the first loop has
        // five strings in a file below kVersionVstEntered, and five strings plus four 16-bit
        // integers from that version on.
        const bool entered = version >= kVersionVstEntered;
        for (int i = 0; i < 8; ++i) {
            io.Str(k.vstDt[i]);
            io.Str(k.vstDv[i]);
            io.Str(k.vstDs[i]);
            io.Str(k.vstV[i]);
            io.Str(k.vstVPrime[i]);
            if (entered) {
                // Stored in 16 bits, so values from -32768 to 32767 come back unchanged.
                io.I16(k.vstDsEntered[i]);
                io.I16(k.vstDtEntered[i]);
                io.I16(k.vstVPrimeEntered[i]);
                io.I16(k.vstDvEntered[i]);
            }
        }
        // Seven rows here against eight above, with three strings and, from kVersionVstEntered on,
        // one mark per row.
        for (int i = 0; i < 7; ++i) {
            io.Str(k.vstA[i]);
            io.Str(k.vstSiE[i]);
            io.Str(k.vstTiE[i]);
            if (entered) io.I16(k.vstAEntered[i]);
        }
    }
    if (version >= kVersionVstBoundary) io.I32(k.vstTimeOriginBoundary);
    if (version >= kVersionVstAvoid) {
        io.F64(k.vstAvoidDecel);
        io.F64(k.vstPermittedSpeed);
    }
    if (version >= kVersionVstEscape) io.F64(k.vstEscapeTime);
    if (version >= kVersionVstComment) io.Str(k.vstComment);
    if (version >= kVersionThrowValues) {
        io.I32(k.throwBrakedMode);
        io.F64(k.throwValues, 14);
    }
    if (version >= kVersionThrowTolerance) io.F64(k.throwSpeedTolerances, 2);
}

// The acceleration and stopping block of the kinematics record.
template <class IO>
void KinAccStopPart(IO& io, CarKinParams& k, int32_t version)
{
    // The array is filled in three steps as the version rises: entries 0 to 10, then 11, then 12
    // to 18. The flags follow the same pattern with 0, then 1 to 5, then 6. A file of version
    // kVersionKinAccFlags thus supplies twelve values and six flags, and the rest stay as they
    // were.
    io.F64(k.accStopValues, 11);
    if (version >= kVersionKinVmax) {
        io.F64(k.accStopValues[11]);
        io.I32(k.accStopFlags[0]);
    }
    if (version >= kVersionKinAccFlags) io.I32(k.accStopFlags + 1, 5);
    if (version >= kVersionKinAccValues) io.F64(k.accStopValues + 12, 7);
    if (version >= kVersionKinAccLast) io.I32(k.accStopFlags[6]);
}

// The coupling joint about the articulation angle between the headings,
// then pitch, then roll: the record keeps them about x (roll), y, z.
template <class IO>
void Coupling(IO& io, CCar& car, int32_t version)
{
    for (const int axis : {2, 1, 0}) {
        CarCopiedData::HitchLimit& h = car.m_HitchLimits[axis];
        io.F64(h.neutral);
        io.F64(h.freePlay);
        io.F64(h.stiffness);
        // Reading a file without friction sets it to zero instead of keeping the value of the
        // project open before. For Out the else branch is compiled away.
        if (version >= kVersionRollover)
            io.F64(h.friction);
        else if constexpr (IO::reading)
            h.friction = 0;
    }
    // The fallback 1e30 is the same one ReadProjectSectionsB1 gives to files without a coupling
    // block; keep the two equal.
    if (version >= kVersionCouplingLimit)
        io.F64(car.m_dCouplingStrength);
    else if constexpr (IO::reading)
        car.m_dCouplingStrength = 1e30;
}

template <class IO>
void KinPed(IO& io, KinPedData& p)
{
    // The list fixes the file order of twelve numbers, with permittedSpeed last. It is independent
    // of the order in which KinPedData declares its members.
    for (double* v : {&p.aFactor, &p.am, &p.avoidDecel, &p.sBE, &p.sF1, &p.sF2, &p.sKE, &p.tr, &p.ts, &p.vE, &p.vF,
                      &p.permittedSpeed})
        io.F64(*v);
    // Both are taken as they come; ReadProjectSectionsB1 checks their range before it accepts the
    // record.
    io.I32(p.carIndex);
    io.I32(p.pedIndex);
}

// Takes no version: the eighth height goes out in any case, so the file must carry a version of at
// least kVersionShapeHeight8 for ReadShape to consume it.
void WriteShape(Zeichna::CBinOutputFile& f, const VehShapeParams& s)
{
    f.lWrite(s.type);
    for (const double d : s.dist) f.dWrite(d);
    for (const double h : s.height) f.dWrite(h);
}

// Starts from the vehicle's present shape, so that members not stored here survive. The check for
// a short file comes before SetVehicleShape, which keeps numbers from a truncated file out of the
// vehicle. Files without the eighth height get 0.25 for it.
void ReadShape(Zeichna::CBinInputFile& f, CCar& car, int32_t version)
{
    VehShapeParams s = car.GetVehicleShape();
    s.type = f.lRead();
    for (double& d : s.dist) d = f.dRead();
    for (int k = 0; k < 7; ++k) s.height[k] = f.dRead();
    s.height[7] = version >= kVersionShapeHeight8 ? f.dRead() : 0.25;
    CheckProjectNotShort(f);
    car.SetVehicleShape(s);
}

// The shape an older file's vehicle gets from its length and height.
void SetDefaultShape(CCar& car)
{
    // Scales fixed proportions, 137 parts to the length and 42 to the height, with a few constant
    // sizes between them. A length of 4.11 and a height of 1.26 give the distances 0.05, 0.06,
    // 1.05, 0.6, 0.03, 0.6, 0.66 and the heights 0.35, 0.5, 0.72, 0.81, 0.35, 0.5, 0.81, 0.24. The
    // vehicle's length and height must be set before this runs.
    const double l = car.m_dLength, h = car.m_dHeight;
    VehShapeParams s = car.GetVehicleShape();
    s.type = 0;
    const double dist[7] = {0.05, 2 * l / 137, 35 * l / 137, 20 * l / 137, 0.03, 20 * l / 137, 22 * l / 137};
    const double height[8] = {0.35, 0.5, 24 * h / 42, 27 * h / 42, 0.35, 0.5, 27 * h / 42, 8 * h / 42};
    std::copy(std::begin(dist), std::end(dist), s.dist);
    std::copy(std::begin(height), std::end(height), s.height);
    car.SetVehicleShape(s);
}

// A time step that is not a positive number cannot come from a sound file.
double CheckedTimeStep(double dt)
{
    // The isfinite test is needed beside the comparison, since NaN <= 0 is false and NaN would
    // pass as a positive step.
    if (!std::isfinite(dt) || dt <= 0) FailProjectOpen(kStrProReadFailed);
    return dt;
}

// The side-view picture of a vehicle: the stored file, or, when it has gone,
// its folder and file below the folder of DIRECTORIES/CARBMPPATH.
std::wstring FindSideViewPicture(const std::wstring& stored)
{
    // With the error_code overload, a path that cannot be queried counts as no file instead of
    // throwing out of the open.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(fw::ToLocalPath(stored), ignored)) return stored;
    const std::wstring base = fw::AppProfile().GetString(L"DIRECTORIES", L"CARBMPPATH", L"");
    const fw::StoredPathParts parts = fw::SplitStoredPath(stored);
    // A stored name without a folder part cannot be looked up below the picture folder, so it is
    // returned unchanged, as it is when no folder is configured.
    if (base.empty() || parts.components.size() < 2) return stored;
    const std::wstring& folder = parts.components[parts.components.size() - 2];
    const std::wstring& name = parts.components.back();
    // The replacement never climbs out of the picture folder.
    if (folder == L".." || name == L"..") return stored;
    // Just the last two components are used: a stored path ending in vans/side.bmp is sought as
    // vans/side.bmp below the configured folder, whatever stood before it. If that fails too, the
    // caller gets the stored name back.
    const std::optional<std::filesystem::path> found = fw::ResolveInFolder(fw::ToLocalPath(base), folder + L"/" + name);
    return found ? fw::FromUtf8(found->string()) : stored;
}

void WriteLight(Zeichna::CBinOutputFile& f, const LightSourceParams& l, int32_t version)
{
    // The file holds positions a hundred times larger than memory does: 1.5 is written as 150, and
    // ReadLight divides by 100 again.
    for (const float p : l.position) f.dWrite(static_cast<double>(p) * 100);
    double values[10];
    // The ten numbers pass through GetStoredValues here and SetStoredValues in ReadLight, so those
    // two must agree on their order and scaling.
    l.GetStoredValues(values);
    for (const double v : values) f.dWrite(v);
    f.lWrite(l.enabled);
    if (version >= kVersionLightIntensity) f.fWrite(l.intensity);
    if (version >= kVersionLightCamera) f.BWrite(l.cameraBound);
}

// Intensity and camera binding keep the values already in l when the file is too old to have them;
// the caller passes lights taken from the present 3D view.
void ReadLight(Zeichna::CBinInputFile& f, LightSourceParams& l, int32_t version)
{
    for (float& p : l.position) p = static_cast<float>(f.dRead() / 100);
    double values[10];
    for (double& v : values) v = f.dRead();
    l.SetStoredValues(values);
    l.enabled = f.lRead();
    if (version >= kVersionLightIntensity) l.intensity = f.fRead();
    if (version >= kVersionLightCamera) l.cameraBound = f.BRead();
}

void WriteRasterImage(Zeichna::CBinOutputFile& f, const C2DBitmap& b, int32_t version)
{
    // The name and the four numbers after it are present in every version that stores raster
    // images. They are the minimum size the reader uses to check the image count, so a change here
    // must be carried over to that check.
    f.WriteString(b.m_strFileName);
    f.dWrite(b.m_dScale);
    f.dWrite(b.m_X * 100);
    f.dWrite(b.m_Y * 100);
    f.dWrite(b.m_dAngle);
    // The optional fields follow in ascending order of their versions, so an older file simply
    // ends the record earlier.
    if (version >= kVersionRasterDisplay) f.BWrite(static_cast<unsigned char>(b.m_bDisplay));
    if (version >= kVersionRasterTransparency) f.dWrite(b.m_dTransparency);
    if (version >= kVersionRasterMatrix)
        for (const float v : b.m_ColorMatrix) f.fWrite(v);
    if (version >= kVersionRasterMirror) f.BWrite(b.m_bMirror ? 1 : 0);
}

std::unique_ptr<RasterImage> ReadRasterImage(Zeichna::CBinInputFile& f, int32_t version)
{
    auto b = std::make_unique<RasterImage>();
    f.ReadString(b->m_strFileName);
    b->m_dScale = f.dRead();
    b->m_X = f.dRead() / 100;
    b->m_Y = f.dRead() / 100;
    b->m_dAngle = f.dRead();
    if (version >= kVersionRasterDisplay) b->m_bDisplay = f.BRead();
    if (version >= kVersionRasterTransparency) b->SetTransparency(f.dRead());
    if (version >= kVersionRasterMatrix) {
        // The loop goes on after a bad entry, because the whole matrix must be consumed for the
        // next field to be read from the right place. An entry of 1000 is accepted; a single
        // 1000.5 replaces the complete matrix.
        bool wild = false;
        for (float& v : b->m_ColorMatrix) {
            v = f.fRead();
            // NaN counts as out of range too.
            if (!(std::fabs(v) <= kColorMatrixLimit)) wild = true;
        }
        if (wild) b->ResetColorMatrix();
    }
    if (version >= kVersionRasterMirror) b->SetMirror(f.BRead() != 0);
    CheckProjectNotShort(f);
    return b;
}

// A count of items of at least `bytesEach` bytes that the file still holds.
uint32_t ReadCount(Zeichna::CBinInputFile& f, uint64_t bytesEach)
{
    // The four bytes of the count itself must be there before it is read.
    RequireProjectBytes(f, 4);
    const int32_t n = f.lRead();
    // Tested before the cast: -1 would otherwise turn into a huge unsigned count.
    if (n < 0) FailProjectOpen(kStrProReadFailed);
    // The product is formed in 64 bits and cannot overflow for the small item sizes used here. A
    // count of 1000000 points of 16 bytes demands 16000000 remaining bytes, so a damaged count
    // stops the open before a long loop starts.
    RequireProjectBytes(f, static_cast<uint64_t>(n) * bytesEach);
    return static_cast<uint32_t>(n);
}

// Writes doubles whatever the version, which fits ReadPath for files from kVersionPathMetres on.
void WritePath(Zeichna::CBinOutputFile& f, const TrackPoints& path)
{
    f.lWrite(static_cast<int32_t>(path.GetNumTrackPoints()));
    for (const Tensa::Vector2d& p : path.GetTrackPoints()) {
        f.dWrite(p.x * 100);
        f.dWrite(p.y * 100);
    }
}

void ReadPath(Zeichna::CBinInputFile& f, TrackPoints& path, int32_t version)
{
    const bool metres = version >= kVersionPathMetres;
    // A point is two doubles, 16 bytes, or in older files two 32-bit integers, 8 bytes. Both forms
    // hold hundredths, so the version changes the number type and not the scale: an integer 1234
    // becomes 12.34.
    const uint32_t n = ReadCount(f, metres ? 16 : 8);
    // The old track goes once the count has been accepted, since points are appended below and
    // would otherwise follow the previous ones.
    path.RemoveAllTrackPoints();
    for (uint32_t k = 0; k < n; ++k) {
        Tensa::Vector2d p;
        if (metres) {
            p.x = f.dRead() / 100;
            p.y = f.dRead() / 100;
        } else {
            // Dividing by 100.0 keeps the fraction that an integer division would cut off.
            p.x = f.lRead() / 100.0;
            p.y = f.lRead() / 100.0;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) FailProjectOpen(kStrProReadFailed);
        // Appended as they stand, without a trip through the mirror drawing.
        path.InsertTrackPoint(path.GetNumTrackPoints(), p);
    }
}

void ReadDrawing(Zeichna::CBinInputFile& f, Zeichna::CDxfDraw& draw, int32_t version)
{
    // The drawing reader shows its own message.
    if (ReadDrawingFromProFile(f, draw, version, false) != 0) throw ProjectOpenFailed{};
}

} // namespace

// The version decides which optional fields are written in the helpers, but several blocks here
// ignore it. The eighth shape height is the latest of these, so version must be at least
// kVersionShapeHeight8 for ReadProjectSectionsB1 to follow. A drawing that cannot be stored ends
// the save with an exception and leaves the stream partly written.
void WriteProjectSectionsB1(Zeichna::CBinOutputFile& file, int32_t version)
{
    const int cars = Cars();
    Out out{file};
    g_pMBSystem->WriteToProFile(file, version);
    // The drawing writer has shown why a drawing cannot be stored; the save fails.
    if (g_DiaWindows.WriteToProFile(file, version) != 1) throw std::runtime_error("drawing not storable");
    // A block runs over the vehicles before the next block starts. This lets the reader skip a
    // whole block that an older file lacks.
    for (int i = 0; i < cars; ++i) KinFirstPart(out, g_Cars[i].m_KinParams, version);
    for (int i = 0; i < cars; ++i) WriteShape(file, g_Cars[i].GetVehicleShape());
    file.dWrite(g_dTimeStep);
    file.lWrite(g_nMabaMode);
    for (int i = 0; i < cars; ++i) Coupling(out, g_Cars[i], version);
    file.dWrite(g_dMabaMaxDisp);
    file.dWrite(g_RurovDuration);

    // Bit 0 carries the setting and the thousands tell the reader what follows. As 4000 is even,
    // adding it leaves the bit intact: a set flag gives 4001, from which the reader gets 4001 /
    // 1000 = 4 and 4001 & 1 = 1.
    file.lWrite((g_bKeepForwardResults & 1) + kKeptResultsAll);
    file.lWrite(g_bKeepBackwardResults);
    file.lWrite(g_bShowEllipsoids);
    file.lWrite((g_pMBSystem->m_nFlags & CMBSystem::kFlagDrawingContact) ? 1 : 0);
    for (int i = 0; i < cars; ++i) RolloverValues(out, g_Cars[i].m_Rollover);
    for (int i = 0; i < cars; ++i) out.F64(g_Cars[i].m_Rollover.m_dStoredValues, 3);

    uint64_t end = 0;
    // Stands in for a vehicle without an outline drawing, because the reader expects one drawing
    // per vehicle.
    const Zeichna::CDxfDraw empty;
    for (int i = 0; i < cars; ++i) {
        const CDxfTime& t = g_Cars[i].m_DxfTime;
        if (WriteDrawingToProFile(file, t.GetOutlineDrawing() ? *t.GetOutlineDrawing() : empty, end, version) != 0)
            throw std::runtime_error("drawing not storable");
    }
    SideViewValues side = GetSideViewValues();
    // Range and length are stored a hundredfold, the value after them unscaled; the reader divides
    // just the first two.
    for (const double v : side.range) file.dWrite(v * 100);
    file.dWrite(side.length * 100);
    file.dWrite(side.value);
    for (int i = 0; i < cars; ++i) file.WriteString(PictureFileName(g_Cars[i].m_DxfTime.GetSideViewBmp()));
    for (int i = 0; i < cars; ++i) {
        // Entry 1 goes before entry 0, and the reader assigns them in that order.
        file.dWrite(g_Cars[i].m_dKeptPair[1]);
        file.dWrite(g_Cars[i].m_dKeptPair[0]);
    }
    for (int i = 0; i < cars; ++i) KinAccStopPart(out, g_Cars[i].m_KinParams, version);
    // The same three values were already written with the kept results. Both copies must stay: the
    // reader consumes both, and the later one prevails.
    for (int i = 0; i < cars; ++i) RolloverValues(out, g_Cars[i].m_Rollover);
    out.F64(side.further, 2);
    file.lWrite(side.furtherInt);
    const View3DProjectValues view3D = View3DProject().Get();
    file.WriteString(view3D.photoFile);
    file.WriteString(g_strPrintDate);
    // No count is stored for the lights, so the size of the lights array is part of the file
    // layout.
    for (const LightSourceParams& l : view3D.lights) WriteLight(file, l, version);

    // Without an image list a zero count is still written, as the reader expects a count here from
    // kVersionRasterImages on.
    file.lWrite(g_pRasterImages ? static_cast<int32_t>(g_pRasterImages->GetCount()) : 0);
    if (g_pRasterImages)
        for (const RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) WriteRasterImage(file, *p, version);
    for (int i = 0; i < cars; ++i) file.WriteString(PictureFileName(g_Cars[i].m_DxfTime.Get3DModel()));
    for (int i = 0; i < cars; ++i) file.WriteString(PictureFileName(g_Cars[i].m_DxfTime.GetCarBitmap()));
    file.WriteString(g_strProjectText);
    out.F64(g_pMBSystem->m_SeatOffset, 3);
    file.dWrite(g_pMBSystem->m_dOccupantStartTime);
    file.dWrite(g_pMBSystem->m_dOccupantEndTime);
    g_Optimizer.WriteResults(&file);

    KinPed(out, g_KinPedData);
    out.F64(g_KinPedData.results, 20);
    // Zero holds the place when there are no refresh parameters.
    file.lWrite(g_pRefreshParams ? static_cast<int32_t>(g_pRefreshParams->m_RefreshMode) : 0);
    for (int i = 0; i < cars; ++i) WritePath(file, g_Cars[i].m_Path);
}

// Assigns to the live globals and vehicles while reading, so an open that fails midway leaves old
// and new values mixed. The callable from KeepProjectSectionsB1State must be fetched before this
// runs; it does not cover the fields of g_Cars. The CheckProjectNotShort calls between the blocks
// stop a truncated file before later steps use its values.
void ReadProjectSectionsB1(Zeichna::CBinInputFile& file, int32_t version)
{
    const int cars = Cars();
    In in{file};
    if (version >= kVersionMultibody) g_pMBSystem->ReadFromProFile(file, version);
    if (version >= kVersionDiagrams) g_DiaWindows.ReadFromProFile(file, version);
    if (version >= kVersionKinFirst)
        for (int i = 0; i < cars; ++i) KinFirstPart(in, g_Cars[i].m_KinParams, version);
    CheckProjectNotShort(file);

    for (int i = 0; i < cars; ++i) {
        if (version >= kVersionShapes)
            ReadShape(file, g_Cars[i], version);
        else
            SetDefaultShape(g_Cars[i]);
    }
    if (version >= kVersionTimeStep) {
        g_dTimeStep = CheckedTimeStep(file.dRead());
        g_nMabaMode = file.lRead();
        // In files below kVersionRurovDuration a nonzero mode also gets bit 0: 2 becomes 3, 1
        // stays 1, and 0 stays 0.
        if (version < kVersionRurovDuration && g_nMabaMode != 0) g_nMabaMode |= 1;
    } else {
        g_dTimeStep = 0.005;
        // Files without a stored mode take it from the user's profile, so the same old file can
        // open differently on two machines.
        g_nMabaMode = fw::AppProfile().GetInt(L"MABA", L"MABAVER", 0);
    }
    for (int i = 0; i < cars; ++i) {
        if (version >= kVersionCoupling) {
            Coupling(in, g_Cars[i], version);
        } else {
            // Resets the joints to their defaults, so that limits of a previously open project do
            // not remain on the vehicle.
            for (CarCopiedData::HitchLimit& h : g_Cars[i].m_HitchLimits) h = CarCopiedData::HitchLimit();
            g_Cars[i].m_dCouplingStrength = 1e30;
        }
    }
    g_dMabaMaxDisp = version >= kVersionMabaDisp ? file.dRead() : 0.25;
    g_RurovDuration = version >= kVersionRurovDuration ? file.dRead() : 0.05;
    CheckProjectNotShort(file);

    if (version >= kVersionKeptResults) {
        const int32_t first = file.lRead();
        g_bKeepBackwardResults = file.lRead();
        // The thousands say which fields follow. For 3001 the ellipsoid setting, the rollover
        // values and the three stored values are read, while the contact flag is absent and taken
        // as off. For a plain 1 none of these follow and the ellipsoids are shown.
        const int32_t thousands = first / 1000;
        g_bShowEllipsoids = thousands >= 2 ? file.lRead() : 1;
        // The comparison must stand first: its short circuit keeps lRead from consuming a field
        // that files below 4000 do not have.
        const bool contact = thousands >= 4 && file.lRead() != 0;
        g_pMBSystem->m_nFlags = contact ? g_pMBSystem->m_nFlags | CMBSystem::kFlagDrawingContact
                                        : g_pMBSystem->m_nFlags & ~uint32_t(CMBSystem::kFlagDrawingContact);
        // The order of these tests is the file order, not the order of the thresholds: the
        // rollover values precede the three stored values although they need the higher number.
        if (thousands >= 3)
            for (int i = 0; i < cars; ++i) RolloverValues(in, g_Cars[i].m_Rollover);
        if (thousands >= 1)
            for (int i = 0; i < cars; ++i) in.F64(g_Cars[i].m_Rollover.m_dStoredValues, 3);
        g_bKeepForwardResults = first & 1;
        CheckProjectNotShort(file);
    } else {
        g_bKeepForwardResults = g_bKeepBackwardResults = 0;
        g_bShowEllipsoids = 1;
        g_pMBSystem->m_nFlags &= ~uint32_t(CMBSystem::kFlagDrawingContact);
        for (int i = 0; i < cars; ++i) g_Cars[i].UpdateAccelRealSeqs();
    }
    for (int i = 0; i < cars; ++i) g_Cars[i].m_Rollover.CreateEllipsoids();

    if (version >= kVersionFurtherDrawing)
        for (int i = 0; i < cars; ++i) ReadDrawing(file, g_Cars[i].m_DxfTime.EditOutlineDrawing(), version);
    // Works on a copy that is handed over by SetSideViewValues once the last side-view field is
    // read. Fields missing from an older file keep their present values, except the range, which
    // falls back to its defaults.
    SideViewValues side = GetSideViewValues();
    if (version >= kVersionSideRange) {
        for (double& v : side.range) v = file.dRead() / 100;
        if (version >= kVersionSideLength) {
            side.length = file.dRead() / 100;
            side.value = file.dRead();
        }
    } else {
        const SideViewValues defaults;
        std::copy(std::begin(defaults.range), std::end(defaults.range), side.range);
    }
    if (version >= kVersionSidePictures) {
        for (int i = 0; i < cars; ++i) {
            std::wstring name;
            file.ReadString(name);
            CheckProjectNotShort(file);
            // An empty name means the vehicle had no side-view picture, and nothing is loaded.
            if (!name.empty()) g_Cars[i].m_DxfTime.LoadSideViewBitmap(FindSideViewPicture(name));
        }
    }
    if (version >= kVersionKeptPair)
        for (int i = 0; i < cars; ++i) {
            g_Cars[i].m_dKeptPair[1] = file.dRead();
            g_Cars[i].m_dKeptPair[0] = file.dRead();
        }
    if (version >= kVersionKinAccStop)
        for (int i = 0; i < cars; ++i) KinAccStopPart(in, g_Cars[i].m_KinParams, version);
    if (version >= kVersionRollover)
        for (int i = 0; i < cars; ++i) RolloverValues(in, g_Cars[i].m_Rollover);
    if (version >= kVersionSideValues) {
        in.F64(side.further, 2);
        side.furtherInt = file.lRead();
    }
    SetSideViewValues(side);
    // Edited as a copy and set after the check for a short file, so the 3D view does not receive
    // half-read lights. An older file clears the photo name but leaves the lights as they are.
    View3DProjectValues view3D = View3DProject().Get();
    if (version >= kVersion3DFile)
        file.ReadString(view3D.photoFile);
    else
        view3D.photoFile.clear();
    if (version >= kVersionPrintDate)
        file.ReadString(g_strPrintDate);
    else
        g_strPrintDate.clear();
    if (version >= kVersionLights)
        for (LightSourceParams& l : view3D.lights) ReadLight(file, l, version);
    CheckProjectNotShort(file);
    View3DProject().Set(view3D);

    if (version >= kVersionRasterImages) {
        // The smallest possible record has a string of 4 bytes and four doubles, 36 bytes; 10
        // pictures therefore need at least 360 bytes left in the file.
        const uint32_t count = ReadCount(file, 4 + 4 * 8);
        // A picture half read is dropped with the exception that stops the open.
        for (uint32_t k = 0; k < count; ++k) {
            std::unique_ptr<RasterImage> picture = ReadRasterImage(file, version);
            // Without an image list the picture is read all the same, to move past its bytes, and
            // then discarded.
            if (g_pRasterImages) g_pRasterImages->Append(std::move(picture));
        }
    }
    if (version >= kVersionModels)
        for (int i = 0; i < cars; ++i) {
            std::wstring name;
            file.ReadString(name);
            CheckProjectNotShort(file);
            // Called for an empty name too, unlike the bitmap loaders around it, which are skipped
            // in that case.
            g_Cars[i].m_DxfTime.Load3DModel(g_Cars[i], name);
        }
    if (version >= kVersionCarPictures)
        for (int i = 0; i < cars; ++i) {
            std::wstring name;
            file.ReadString(name);
            CheckProjectNotShort(file);
            if (!name.empty()) g_Cars[i].m_DxfTime.LoadCarBitmap(name);
        }
    if (version >= kVersionProjectText) file.ReadString(g_strProjectText);
    if (version >= kVersionSeatOffset) {
        // Read into locals first, so that a value that is not finite stops the open before the
        // occupant model's settings change.
        double seat[3];
        in.F64(seat, 3);
        // The two initialisers run from left to right, so the start time is read before the end
        // time, as written.
        const double start = file.dRead(), end = file.dRead();
        // The occupant model is placed and run by these.
        for (const double v : {seat[0], seat[1], seat[2], start, end})
            if (!std::isfinite(v)) FailProjectOpen(kStrProReadFailed);
        std::copy(std::begin(seat), std::end(seat), g_pMBSystem->m_SeatOffset);
        g_pMBSystem->m_dOccupantStartTime = start;
        g_pMBSystem->m_dOccupantEndTime = end;
    }
    CheckProjectNotShort(file);
    if (version >= kVersionOptimiserResults) g_Optimizer.ReadResults(&file, version);

    if (version >= kVersionKinPed) {
        // The copy replaces g_KinPedData after the index check has passed, so a bad index does not
        // reach the global.
        KinPedData ped = g_KinPedData;
        KinPed(in, ped);
        CheckProjectNotShort(file);
        // The page indexes the vehicle table with these.
        for (const int32_t index : {ped.carIndex, ped.pedIndex})
            if (index < 0 || index >= kMaxCars) FailProjectOpen(kStrProReadFailed);
        g_KinPedData = ped;
    }
    if (version >= kVersionKinPedResults)
        in.F64(g_KinPedData.results, 20);
    else
        std::fill(std::begin(g_KinPedData.results), std::end(g_KinPedData.results), 0.0);
    if (version >= kVersionRefreshMode) {
        // Read even without refresh parameters, since the paths behind it must be found at the
        // right place.
        const uint32_t mode = file.DWRead();
        CheckProjectNotShort(file);
        if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(mode);
    }
    if (version >= kVersionPaths)
        for (int i = 0; i < cars; ++i) ReadPath(file, g_Cars[i].m_Path, version);
    CheckProjectNotShort(file);
}

// Captures the state at the time of the call and returns a callable that puts it back. It covers
// the program-wide values that ReadProjectSectionsB1 changes; vehicle fields are not included.
std::function<void()> KeepProjectSectionsB1State()
{
    // The member initialisers copy the globals at the moment a Kept is constructed, so make_shared
    // below is the actual point of capture. A new global that the reader changes needs a member
    // here and an assignment in the returned lambda.
    struct Kept {
        double timeStep = g_dTimeStep;
        int32_t mabaMode = g_nMabaMode;
        double mabaMaxDisp = g_dMabaMaxDisp;
        double rurovDuration = g_RurovDuration;
        int32_t keepForward = g_bKeepForwardResults, keepBackward = g_bKeepBackwardResults;
        int32_t showEllipsoids = g_bShowEllipsoids;
        CMBSystem mb = g_pMBSystem->Snapshot();
        std::vector<std::unique_ptr<CDiaWindow>> windows;
        SideViewValues sideView = GetSideViewValues();
        View3DProjectValues view3D = View3DProject().Get();
        std::wstring printDate = g_strPrintDate, projectText = g_strProjectText;
        std::vector<RasterImage> rasterImages;
        KinPedData ped = g_KinPedData;
        std::vector<COptResult> results;
    };
    // std::function requires a copyable callable, and the unique_ptr list makes Kept uncopyable,
    // so the lambda shares ownership of one instance.
    auto kept = std::make_shared<Kept>();
    // Windows are rebuilt member by member, and the two drawings are copied through their pointers
    // so that the kept window shares none with the live one. A member added to CDiaWindow has to
    // be added here as well or it is lost on restoring.
    for (const std::unique_ptr<CDiaWindow>& w : g_DiaWindows.m_Windows) {
        auto copy = std::make_unique<CDiaWindow>();
        copy->m_nCommand = w->m_nCommand;
        copy->m_bImported = w->m_bImported;
        copy->m_bMultibody = w->m_bMultibody;
        copy->m_nType = w->m_nType;
        copy->m_strTitle = w->m_strTitle;
        copy->m_nCurves = w->m_nCurves;
        copy->m_nCFCClass = w->m_nCFCClass;
        copy->m_bAutoX = w->m_bAutoX;
        copy->m_bAutoY = w->m_bAutoY;
        copy->m_Range = w->m_Range;
        copy->m_XCurves = w->m_XCurves;
        copy->m_YCurves = w->m_YCurves;
        copy->m_FilteredCurves = w->m_FilteredCurves;
        *copy->m_TimeDrawing = *w->m_TimeDrawing;
        *copy->m_DistanceDrawing = *w->m_DistanceDrawing;
        kept->windows.push_back(std::move(copy));
    }
    if (g_pRasterImages)
        for (const RasterImage* p = g_pRasterImages->GetHead(); p; p = p->m_pNext) kept->rasterImages.push_back(*p);
    for (const COptResult* r = g_Optimizer.g_OptResults; r; r = r->pNext) kept->results.push_back(*r);
    return [kept] {
        g_dTimeStep = kept->timeStep;
        g_nMabaMode = kept->mabaMode;
        g_dMabaMaxDisp = kept->mabaMaxDisp;
        g_RurovDuration = kept->rurovDuration;
        g_bKeepForwardResults = kept->keepForward;
        g_bKeepBackwardResults = kept->keepBackward;
        g_bShowEllipsoids = kept->showEllipsoids;
        *g_pMBSystem = kept->mb.Snapshot();
        // Moves the windows out of the kept state, so the callable is good for one use: a second
        // call would leave the diagram list empty.
        g_DiaWindows.m_Windows = std::move(kept->windows);
        // Must follow the exchange, because the window objects in the list are now different ones.
        g_DiaWindows.Relink();
        SetSideViewValues(kept->sideView);
        View3DProject().Set(kept->view3D);
        g_strPrintDate = kept->printDate;
        g_strProjectText = kept->projectText;
        if (g_pRasterImages) {
            // Removes the pictures the interrupted read may have appended before the kept ones are
            // put back as fresh copies.
            g_pRasterImages->RemoveAll();
            for (const RasterImage& b : kept->rasterImages) g_pRasterImages->Append(std::make_unique<RasterImage>(b));
        }
        g_KinPedData = kept->ped;
        g_Optimizer.ClearResults();
        // Passes on just the parameters and the error. The pNext pointers copied with the results
        // belong to the old list and are not followed.
        for (const COptResult& r : kept->results) g_Optimizer.AddResult(r.Params, r.dError);
    };
}
