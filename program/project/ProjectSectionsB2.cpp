/*
 * Saves and loads a run of project sections whose presence and layout depend on the file version.
 * WriteProjectSectionsB2 and ReadProjectSectionsB2 walk the same sequence of version tests, so the
 * order of calls alone fixes a field's place, and a change in one needs its counterpart in the
 * other. Values move directly between the file and globals or the first Cars() entries of g_Cars,
 * so vehicles, wheels and slope polygons must exist before reading. A failed read can leave
 * globals half changed; the function KeepProjectSectionsB2State returned beforehand puts back
 * those it copied.
 */
#include "program/project/ProjectSections.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/StoredPath.h"
#include "program/core/AppHelpers.h"
#include "program/core/AxleLoads.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/RurovList.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectFile.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/entities/DxfTrace.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;

// The versions from which the sections and their later fields are present.
enum : int32_t {
    kRurov3 = 0x13131395,
    kRurov3Pairs = 0x131313a0, // below: six values, a width and a count
    kTrackPoint = 0x1313139e,
    kTravelLimit = 0x1313139f,
    kStiffness = 0x131313ae,
    kImpactPresets = 0x131313b1,
    kTrackTimes = 0x131313b5,
    kImpactPresetsAll = 0x131313ba,
    kCurveColors = 0x131313bc,
    kModeBit25 = 0x131313bd,
    kCameraFlag = 0x131313be,
    kContactMesh = 0x131313c0,
    kOccupant = 0x131313c1,
    kKeptValues = 0x131313c3,
    kKeptValuesAll = 0x131313c4,
    kRurov3Word = 0x131313c6,
    kPathBackwards = 0x131313c9,
    kPathOmega = 0x131313cb,
    kImpactParams = 0x131313cc,
    kTakeCarPos = 0x131313cd,
    kImpactOptions = 0x131313ce,
    kImpactPreCourse = 0x131313cf,
    kSoil = 0x131313d0,
    kSceneArchive = 0x131313d1,
    // Not a plain lower bound like most of its neighbours: the texts drop out again between
    // kTireContact and kWheelInertia, so test for them with HasKinTexts.
    kKinTexts = 0x131313d3,
    kKinTextsAll = 0x131313d4,
    kEarlyFlag = 0x131313d5, // d5 and d6 hold the per-vehicle flag behind the archive
    kEndsAfterSimStop = 0x131313d6,
    kTireContact = 0x131313e0,
    kTirePlacement = 0x131313e1,
    kTireColor = 0x131313e2,
    kTireDirection = 0x131313e3,
    kWheelInertia = 0x131313e4, // also the last version without the kinematics texts
    kVehicleFlag = 0x131313e6,
    kTireMarks = 0x131313e8,
    kEarlySimStop = 0x131313ea,
    kSimStop = 0x131313f0,
    // Shares its value with kSkyTexture: a file of exactly this version holds both the scene
    // archive and the sky texture path.
    kSceneArchiveLast = 0x13131400,
    kSkyTexture = 0x13131400,
    kLoadItems = 0x13131402,
    kRimDiameter1 = 0x13131404,
    kTireOffsets = 0x13131405,
    kInitialDistance = 0x13131406,
    kTireSecondColor = 0x13131407,
    kVehicleColors = 0x1313140a,
    kContactModels = 0x1313140b,
    kWheelColors = 0x1313140c,
    kVehicleRecords = 0x1313140d,
    kRimDiameter2 = 0x1313140e,
    kTireDisplay = 0x1313140f,
    kTireContactScaled = 0x13131420, // below: the analysis is stored a hundredth of its size
};

// Message asking whether to look for a missing photo; %1 the stored name.
constexpr uint32_t kStrPictureMissing = 266;

// The occupant settings as stored: each whole number as 16 bits, each value as a double.
struct OccupantWriter {
    CBinOutputFile& file;
    // The field's type picks the overload and with it the stored width, so turning an int32_t
    // field into a double changes the file layout. Whole numbers must fit into 16 bits to survive
    // the cast.
    void operator()(const int32_t& n) const { file.sWrite(static_cast<int16_t>(n)); }
    void operator()(const double& d) const { file.dWrite(d); }
};

// Limits the global count to 0..kMaxCars, so loops over g_Cars and the per-vehicle tables stay
// inside their bounds. The count is not stored in these sections: reading needs the same number of
// vehicles as writing had, or the sections that follow are read from the wrong place.
int Cars()
{
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

// Visits the vehicles in index order, which is also their order within a section. A section
// therefore holds the full record of vehicle 0, then that of vehicle 1, and so on.
template <class F>
void ForEachCar(F f)
{
    for (int i = 0; i < Cars(); ++i) f(g_Cars[i]);
}

// The kinematics texts live in files from 0x131313d3 on, but not in those of
// 0x131313e0 to 0x131313e4.
bool HasKinTexts(int32_t version)
{
    // For example 0x131313d5 has the texts, 0x131313e2 does not, and 0x131313e6 has them again.
    return version >= kKinTexts && (version < kTireContact || version > kWheelInertia);
}

// Covers only the settings at their later place, behind the tyre marks. Version 0x131313d6 stores
// them too, but directly behind the scene archive, and is handled there by its own test.
bool HasSimStop(int32_t version)
{
    return version >= kSimStop || version == kEarlySimStop;
}

// A 16-bit field read from a file and kept as 32 bits.
int32_t ReadShort(CBinInputFile& file)
{
    return file.sRead();
}

// Callers have no return after it and rely on control not coming back; ReadCount, for one, would
// otherwise go on with the count it has just refused.
void Fail()
{
    FailProjectOpen(kStrProReadFailed);
}

// A count of records of at least minBytes each, refused when the file cannot hold them.
int32_t ReadCount(CBinInputFile& file, uint64_t minBytes, int32_t limit)
{
    RequireProjectBytes(file, 4);
    const int32_t n = file.lRead();
    // The sign is tested before the cast below, where a negative count would turn into a huge
    // unsigned one.
    if (n < 0 || n > limit) Fail();
    // Multiplied in 64 bits, so the product cannot wrap for a 32-bit count. With 36 bytes per
    // record and a count of 10000 the file must still hold 360000 bytes; this stops a damaged
    // count before the caller starts to create records.
    RequireProjectBytes(file, uint64_t(n) * minBytes);
    return n;
}

// ---- Writing ----

void WriteRurov3(CBinOutputFile& file, const CRurov3Data& r, int32_t version)
{
    const CRurov3Test& t = r.test;
    file.lWrite(r.reserved);
    // Writes the full table whatever r.count says, so the point part has a fixed length and the
    // count can follow it. Depth and position alternate point by point.
    for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
        file.dWrite(r.C[k]);
        file.dWrite(r.L[k]);
    }
    file.lWrite(r.count);
    for (const double v : {t.A, t.B, t.b0, t.b1}) file.dWrite(v);
    for (const double v : t.C) file.dWrite(v);
    for (const double v : {t.Cavg, t.Lt, t.G, t.mt, t.vt}) file.dWrite(v);
    file.lWrite(t.pointChoice);
    for (const double v : {r.Ed, r.EBS, r.direction}) file.dWrite(v);
    if (version >= kRurov3Word) file.lWrite(t.testNo);
}

void WritePathBackwards(CBinOutputFile& file, const CKinPathBackwardsParams& p, int32_t version)
{
    // Rows and intervals are interleaved: the values of interval j come straight after row j, and
    // rows from kIntervals on have none. ReadPathBackwards depends on this exact nesting.
    for (int j = 0; j < CKinPathBackwardsParams::kRows; ++j) {
        const CKinPathBackwardsParams::Row& r = p.rows[j];
        for (const double v : {r.x, r.y, r.yaw, r.course, r.speed}) file.dWrite(v);
        file.BWrite(static_cast<uint8_t>(r.active));
        file.dWrite(r.time);
        if (j < CKinPathBackwardsParams::kIntervals) {
            for (const double v : {p.mue[j], p.brakeFactor[j], p.way[j], p.decel[j]}) file.dWrite(v);
            if (version >= kPathOmega) file.dWrite(p.omega[j]);
        }
    }
    if (version >= kTakeCarPos) file.BWrite(static_cast<uint8_t>(p.takeCarPos));
}

void WriteKinTexts(CBinOutputFile& file, const CarKinParams& k, int32_t version)
{
    // Only entries 7 and 8 of the text arrays are stored here. The flags come before and after the
    // strings, and ReadKinTexts repeats that order.
    file.BWrite(static_cast<uint8_t>(k.vstReactionBoundary));
    file.BWrite(static_cast<uint8_t>(k.vstAEntered[7]));
    for (const std::wstring* s : {&k.vstA[7], &k.vstSiE[7], &k.vstTiE[7], &k.vstVPrime[8], &k.vstDv[8], &k.vstV[8]})
        file.WriteString(*s);
    file.BWrite(static_cast<uint8_t>(k.vstDvEntered[8]));
    file.BWrite(static_cast<uint8_t>(k.vstVPrimeEntered[8]));
    if (version >= kKinTextsAll) {
        file.BWrite(static_cast<uint8_t>(k.vstReactionEntered));
        file.BWrite(static_cast<uint8_t>(k.vstThresholdEntered));
        file.WriteString(k.vstReactionTime);
        file.WriteString(k.vstThresholdTime);
    }
}

// Turns the drawing writer's error code into an exception, so the callers need no check of their
// own and nothing is written after a failed drawing.
void WriteDrawing(CBinOutputFile& file, const Zeichna::CDxfDraw& draw, int32_t version)
{
    uint64_t end = 0;
    // The drawing writer has shown its message: the save fails.
    if (WriteDrawingToProFile(file, draw, end, version) != 0) throw std::runtime_error("drawing not stored");
}

// Writes the measurement values, the photo's placement and the analysis drawing. The photo itself
// goes in by name only, which is why ReadTireContact has to look for the file again.
void WriteTireContact(CBinOutputFile& file, int32_t version)
{
    const CTireContactImage& t = g_TireContactParams;
    const C2DBitmap& photo = t.photo;
    // Older releases scale the analysis up by 100 when they read it.
    const double shrink = version < kTireContactScaled ? 0.01 : 1.0;
    file.dWrite(t.speed1);
    file.dWrite(t.speed2);
    file.dWrite(t.wheelDiameter1);
    if (version >= kRimDiameter1) file.dWrite(t.rimDiameter1);
    if (version >= kRimDiameter2) file.dWrite(t.rimDiameter2);
    if (version >= kTireOffsets) {
        file.dWrite(t.radialOffset);
        file.dWrite(t.wheelDiameter2);
    }
    if (version >= kInitialDistance) file.dWrite(t.initialDistance);
    // This array and the grid width go out as floats while their neighbours are doubles; the
    // reader must use the same widths or every later field shifts.
    for (const float v : t.values) file.fWrite(v);
    file.fWrite(t.gridWidth);
    file.lWrite(t.traceCount);
    file.dWrite(t.traceSpacing);
    file.dWrite(t.value);
    file.dWrite(t.phiStart);
    file.dWrite(t.phiEnd);
    file.WriteString(t.imageName);
    if (version >= kTirePlacement) {
        // For versions below kTireContactScaled a scale of 0.5 is stored as 0.005, and
        // ReadTireContact multiplies it by 100 again. Angle and position are stored unscaled.
        file.dWrite(photo.m_dScale * shrink);
        file.dWrite(photo.m_dAngle);
        file.dWrite(photo.m_X);
        file.dWrite(photo.m_Y);
    }
    // shrink is exactly 1.0 or 0.01, so the comparison is exact. An empty drawing has nothing to
    // scale and needs no copy.
    if (shrink == 1.0 || t.drawing.GetNumEntities() == 0) {
        WriteDrawing(file, t.drawing, version);
        return;
    }
    // The scaling is done on a copy, because t.drawing is the live analysis and must keep its size
    // after a save.
    Zeichna::CDxfDraw scaled;
    scaled = t.drawing;
    // ScaleSelected works on the selection, so everything is selected first; the selection is
    // dropped again before the copy is written.
    scaled.SelectAll(0, 0);
    scaled.ScaleSelected(0.01f, 0.01f, 0.01f, Tensa::Vector3f(0, 0, 0));
    scaled.SelectNone();
    WriteDrawing(file, scaled, version);
}

// Separate from WriteTireContact because these fields came with later versions and follow the
// drawing in the file. Three version steps are nested: the trace colour, then the second colour
// with its option, then the tables.
void WriteTireDisplay(CBinOutputFile& file, int32_t version)
{
    const TireContactParams& t = g_TireContactParams;
    file.WriteColor(t.traceColor);
    if (version >= kTireSecondColor) {
        file.WriteColor(t.secondColor);
        file.BWrite(t.bodyTracesOnly);
    }
    if (version >= kTireDisplay) {
        for (const uint32_t c : t.colors) file.WriteColor(c);
        for (const uint8_t o : t.toolOptions) file.BWrite(o);
        for (const double v : t.further) file.dWrite(v);
    }
}

// Ten bytes in a fixed order: flag, double, flag. Used both for the early place behind the scene
// archive and for the later one behind the tyre marks.
void WriteSimStop(CBinOutputFile& file)
{
    file.BWrite(static_cast<uint8_t>(g_bSimStopCriterion));
    file.dWrite(g_dMaxSimTime);
    file.BWrite(static_cast<uint8_t>(g_bSaveEveryStep));
}

// One byte per vehicle. Versions 0x131313d5 and 0x131313d6 store it behind the scene archive,
// versions from kVehicleFlag on behind the wheel inertias; no version takes both paths.
void WriteVehicleFlags(CBinOutputFile& file)
{
    ForEachCar([&](const CCar& car) { file.BWrite(static_cast<uint8_t>(car.m_nValueAfterSaved)); });
}

// ---- Reading ----

void ReadRurov3(CBinInputFile& file, CRurov3Data& r, int32_t version)
{
    CRurov3Test& t = r.test;
    r.reserved = file.lRead();
    if (version < kRurov3Pairs) {
        // The older record kept six crush depths and spread them over a width.
        for (int k = 0; k < 6; ++k) r.C[k] = file.dRead();
        // This value of the old record has no field any more. It is still read so that the width
        // behind it comes from the right place.
        file.dRead();
        const double width = file.dRead();
        r.count = file.lRead();
        // Checked before the count is used, so that a file ending early is reported as short and
        // not judged by a count that was not there.
        CheckProjectNotShort(file);
        // The count is used as the number of valid entries in C and L, so anything outside
        // 0..kMaxPoints is refused.
        if (r.count < 0 || r.count > CRurov3Data::kMaxPoints) Fail();
        for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
            if (k >= 6) r.C[k] = 0.0;
            // The positions follow from the width and the count. With a width of 1.2 and a count
            // of 2 the divisor is 6, so L becomes 0.2, 0.4, 0.6 and so on up to 1.2 at the sixth
            // entry. Entries from the seventh on are cleared, so nothing remains of an earlier
            // project.
            r.L[k] = k < 6 ? (k + 1) * width / std::max(2.0 * r.count + 2.0, 1.0) : 0.0;
        }
    } else {
        for (int k = 0; k < CRurov3Data::kMaxPoints; ++k) {
            r.C[k] = file.dRead();
            r.L[k] = file.dRead();
        }
        r.count = file.lRead();
        CheckProjectNotShort(file);
        if (r.count < 0 || r.count > CRurov3Data::kMaxPoints) Fail();
    }
    for (double* v : {&t.A, &t.B, &t.b0, &t.b1}) *v = file.dRead();
    for (double& v : t.C) v = file.dRead();
    for (double* v : {&t.Cavg, &t.Lt, &t.G, &t.mt, &t.vt}) *v = file.dRead();
    t.pointChoice = file.lRead();
    // Two more values that only the old record has; skipping them keeps Ed, EBS and direction
    // aligned.
    if (version < kRurov3Pairs) {
        file.dRead();
        file.dRead();
    }
    for (double* v : {&r.Ed, &r.EBS, &r.direction}) *v = file.dRead();
    if (version >= kRurov3Word) t.testNo = file.lRead();
}

// Files before the follow point kept only the reference-point bits: the
// point lies on the wheel they name.
void DefaultFollowPoint(CCar& car)
{
    CarTrackParams& t = car.m_TrackParams;
    // The bit for wheel w is 2 shifted left by w; bit 1 names no wheel and leaves the point at the
    // origin.
    const int32_t bits[4] = {2, 4, 8, 16};
    t.x = t.y = 0;
    // Runs from the last wheel down, so the highest-numbered wheel wins when several bits are set:
    // a value of 6 names wheels 0 and 1 and takes the position of wheel 1. The wheel positions and
    // the bits must have been loaded before.
    for (int w = 3; w >= 0; --w)
        if (t.point & bits[w]) {
            t.x = car.m_dWheelX[w];
            t.y = car.m_dWheelY[w];
            return;
        }
}

// Counterpart of WritePathBackwards. Values that the version does not hold, omega and takeCarPos,
// keep what the vehicle already has.
void ReadPathBackwards(CBinInputFile& file, CKinPathBackwardsParams& p, int32_t version)
{
    for (int j = 0; j < CKinPathBackwardsParams::kRows; ++j) {
        CKinPathBackwardsParams::Row& r = p.rows[j];
        for (double* v : {&r.x, &r.y, &r.yaw, &r.course, &r.speed}) *v = file.dRead();
        r.active = file.BRead();
        r.time = file.dRead();
        if (j < CKinPathBackwardsParams::kIntervals) {
            for (double* v : {&p.mue[j], &p.brakeFactor[j], &p.way[j], &p.decel[j]}) *v = file.dRead();
            if (version >= kPathOmega) p.omega[j] = file.dRead();
        }
    }
    if (version >= kTakeCarPos) p.takeCarPos = file.BRead();
}

void ReadKinTexts(CBinInputFile& file, CarKinParams& k, int32_t version)
{
    k.vstReactionBoundary = file.BRead();
    k.vstAEntered[7] = file.BRead();
    for (std::wstring* s : {&k.vstA[7], &k.vstSiE[7], &k.vstTiE[7], &k.vstVPrime[8], &k.vstDv[8], &k.vstV[8]})
        file.ReadString(*s);
    k.vstDvEntered[8] = file.BRead();
    k.vstVPrimeEntered[8] = file.BRead();
    // Files of 0x131313d3 end the record here; the reaction and threshold fields then stay as they
    // were.
    if (version >= kKinTextsAll) {
        k.vstReactionEntered = file.BRead();
        k.vstThresholdEntered = file.BRead();
        file.ReadString(k.vstReactionTime);
        file.ReadString(k.vstThresholdTime);
    }
}

// The photo where it was stored, else the same file name in the program's
// folder, else where the user points when asked; nothing when declined.
void LoadTireContactPhoto(const std::wstring& stored)
{
    // An empty name means no photo was stored, so there is nothing to look for or ask about.
    if (stored.empty()) return;
    CTireContactImage& image = g_TireContactParams;
    std::error_code ec;
    const std::filesystem::path direct = fw::ToLocalPath(stored);
    // The error_code overload reports an unreachable or malformed path as false instead of
    // throwing, and the search goes on.
    if (std::filesystem::is_regular_file(direct, ec)) {
        image.LoadPhoto(direct);
        return;
    }
    const std::filesystem::path programFolder(fw::ToUtf8(KZVLib::CKZVWinApp::GetModulePath()));
    // Only the file name is used here, without the stored folder, so a project moved together with
    // its picture to another computer can still find it in the program folder.
    if (const std::optional<std::filesystem::path> found =
            fw::FindStoredFile(fw::StoredFileName(stored), {programFolder})) {
        image.LoadPhoto(*found);
        return;
    }
    std::wstring question = LoadAppString(kStrPictureMissing);
    // The name is shown even when the language file lacks the text.
    if (const size_t at = question.find(L"%1"); at != std::wstring::npos)
        question.replace(at, 2, stored);
    else
        question += (question.empty() ? L"" : L"\n") + stored;
    if (fw::ShowMessage(question, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES) return;
    // The dialog starts from the stored name and puts the user's choice into the same string.
    // Cancelling leaves the photo as it is.
    std::wstring chosen = stored;
    if (SelectFileDlg(nullptr, chosen, true, -1)) image.LoadPhoto(fw::ToLocalPath(chosen));
}

// Fills g_TireContactParams directly, in the order of WriteTireContact. Fields newer than the
// version are left untouched, and the photo is searched for only after the drawing has been read.
void ReadTireContact(CBinInputFile& file, int32_t version)
{
    CTireContactImage& t = g_TireContactParams;
    C2DBitmap& photo = t.photo;
    t.speed1 = file.dRead();
    t.speed2 = file.dRead();
    t.wheelDiameter1 = file.dRead();
    if (version >= kRimDiameter1) t.rimDiameter1 = file.dRead();
    if (version >= kRimDiameter2) t.rimDiameter2 = file.dRead();
    if (version >= kTireOffsets) {
        t.radialOffset = file.dRead();
        t.wheelDiameter2 = file.dRead();
    }
    if (version >= kInitialDistance) t.initialDistance = file.dRead();
    for (float& v : t.values) v = file.fRead();
    t.gridWidth = file.fRead();
    t.traceCount = file.lRead();
    t.traceSpacing = file.dRead();
    t.value = file.dRead();
    t.phiStart = file.dRead();
    t.phiEnd = file.dRead();
    file.ReadString(t.imageName);
    // The placement is the file's even for a locked picture.
    if (version >= kTirePlacement) {
        photo.m_dScale = file.dRead();
        photo.m_dAngle = file.dRead();
        photo.m_X = file.dRead();
        photo.m_Y = file.dRead();
    }
    // Makes sure the fixed fields were really there before the drawing reader starts on what
    // follows them.
    CheckProjectNotShort(file);
    // The drawing reader shows its own message.
    if (ReadDrawingFromProFile(file, t.drawing, version, false) != 0) throw ProjectOpenFailed{};
    // Undoes the hundredfold reduction: an entity stored 0.02 long becomes 2 long again. The
    // selection is needed because ScaleSelected touches only selected entities, and it is cleared
    // so that the user does not find the analysis selected.
    if (version < kTireContactScaled) {
        t.drawing.SelectAll(0, 0);
        t.drawing.ScaleSelected(100.0f, 100.0f, 100.0f, Tensa::Vector3f(0, 0, 0));
        t.drawing.SelectNone();
        photo.m_dScale *= 100.0;
    }
    // Asked only once the whole section is known to be sound.
    LoadTireContactPhoto(t.imageName);
}

void ReadTireDisplay(CBinInputFile& file, int32_t version)
{
    TireContactParams& t = g_TireContactParams;
    t.traceColor = file.ReadColor();
    if (version >= kTireSecondColor) {
        t.secondColor = file.ReadColor();
        t.bodyTracesOnly = file.BRead();
    }
    if (version >= kTireDisplay) {
        for (uint32_t& c : t.colors) c = file.ReadColor();
        for (uint8_t& o : t.toolOptions) o = file.BRead();
        for (double& v : t.further) v = file.dRead();
    }
}

void ReadSimStop(CBinInputFile& file)
{
    // One byte, eight bytes and one byte. Asking for them together means that a short file fails
    // before any of the three globals changes.
    RequireProjectBytes(file, 10);
    g_bSimStopCriterion = file.BRead();
    const double maxTime = file.dRead();
    // A stored NaN would make every later comparison with the time limit false, so the present
    // limit is kept instead.
    if (!std::isnan(maxTime)) g_dMaxSimTime = maxTime;
    g_bSaveEveryStep = file.BRead();
}

void ReadVehicleFlags(CBinInputFile& file)
{
    // One byte per vehicle, checked for the whole group before the first vehicle is changed.
    RequireProjectBytes(file, uint64_t(Cars()));
    ForEachCar([&](CCar& car) { car.m_nValueAfterSaved = file.BRead(); });
}

// No vehicle has more tyre-mark targets than this.
constexpr int32_t kMaxTireMarks = 100000;

void ReadTireMarks(CBinInputFile& file, CCar& car, int32_t version)
{
    // The size of a record depends on the version, so the mark class itself supplies the minimum
    // used to test the count.
    const int32_t n = ReadCount(file, Zeichna::COptTireMarkInfo::RecordBytes(version), kMaxTireMarks);
    auto& marks = car.GetOptTireMarks();
    // The list is emptied first, so the stored marks replace those of the vehicle instead of
    // adding to them. This happens only after the count has been accepted.
    marks.Clear();
    for (int32_t k = 0; k < n; ++k) {
        // The reference pointer owns the new mark from the start; if reading it fails and the open
        // is abandoned, the mark is released.
        util::ref_ptr<Zeichna::COptTireMarkInfo> mark(new Zeichna::COptTireMarkInfo());
        if (mark->ReadData(file, version) == 0) Fail();
        marks.PushBack(mark);
    }
}

// The load items of a vehicle: at least a value, an empty name and three values each.
constexpr uint64_t kLoadItemMinBytes = 8 + 4 + 3 * 8;
// No vehicle carries more load items than this.
constexpr int32_t kMaxLoadItems = 10000;

void ReadLoadItems(CBinInputFile& file, CCar& car)
{
    const int32_t n = ReadCount(file, kLoadItemMinBytes, kMaxLoadItems);
    std::vector<CLoadObject>& loads = car.m_AxleData.loads;
    // The stored items replace the present ones; a count of zero leaves the vehicle without loads.
    loads.clear();
    for (int32_t k = 0; k < n; ++k) {
        CLoadObject item;
        // The name sits between the mass and the three other values, so records differ in length
        // and can only be read one after another.
        item.mass = file.dRead();
        file.ReadString(item.name);
        item.x = file.dRead();
        item.value2 = file.dRead();
        item.value3 = file.dRead();
        loads.push_back(std::move(item));
    }
}

// The contact models exclude each other and the contact detection.
void KeepContactModelsExclusive()
{
    // Tested first, so rollover contact wins when a file has both flags set: it clears
    // g_bMeshContact and the second block is skipped. With neither flag set, the collision
    // detection settings stay unchanged.
    if (g_bRolloverContact) {
        g_bCollisionDetection = g_bRurovDetectTrailer = 0;
        g_bMeshContact = 0;
    }
    if (g_bMeshContact) {
        g_bCollisionDetection = g_bRurovDetectTrailer = 0;
        g_bRolloverContact = 0;
    }
}

} // namespace

// The order of the blocks is the file format. A new field belongs at a place no older version
// reaches, behind its own version constant, and in ReadProjectSectionsB2 at the same place.
void WriteProjectSectionsB2(CBinOutputFile& file, int32_t version)
{
    if (version >= kRurov3) ForEachCar([&](const CCar& car) { WriteRurov3(file, car.m_Rurov3, version); });
    if (version >= kTrackPoint)
        ForEachCar([&](const CCar& car) {
            file.dWrite(car.m_TrackParams.x);
            file.dWrite(car.m_TrackParams.y);
            if (version >= kTrackTimes) {
                file.dWrite(car.m_TrackParams.tStart);
                file.dWrite(car.m_TrackParams.tEnd);
            }
        });
    if (version >= kTravelLimit) ForEachCar([&](const CCar& car) { file.dWrite(car.m_dTravelLimit); });
    if (version >= kStiffness)
        ForEachCar([&](const CCar& car) {
            const CarStiffnessCurve& s = car.m_StiffnessCurve;
            for (const float v : s.force) file.fWrite(v);
            for (const float v : s.deflection) file.fWrite(v);
            file.lWrite(s.hysteresis);
            file.lWrite(s.testNo);
            file.WriteString(s.make);
            file.WWrite(static_cast<uint16_t>(s.valid));
        });
    // The contact plane pair came first, restitution and friction later. Both pairs are nested in
    // the loop over the vehicles, so newer files hold all three pairs of one vehicle before the
    // next.
    if (version >= kImpactPresets)
        ForEachCar([&](const CCar& car) {
            file.sWrite(static_cast<int16_t>(car.m_bFixedContactPlane));
            file.dWrite(car.m_dContPlaneAngle);
            if (version >= kImpactPresetsAll) {
                file.sWrite(static_cast<int16_t>(car.m_bFixedRestitution));
                file.dWrite(car.m_dRestitution);
                file.sWrite(static_cast<int16_t>(car.m_bFixedFriction));
                file.dWrite(car.m_dContFriction);
            }
        });
    const CRefreshParams* refresh = g_pRefreshParams;
    // Without refresh parameters 200 zero colours are written, so the section keeps its length and
    // the reader needs no special case.
    if (version >= kCurveColors)
        for (int k = 0; k < 200; ++k) file.WriteColor(refresh ? refresh->m_CurveColors[k] : 0);
    // Bit 25 of the refresh mode alone, shifted down to a byte of 0 or 1.
    if (version >= kModeBit25) file.BWrite(refresh ? (refresh->m_RefreshMode >> 25) & 1 : 0);
    if (version >= kCameraFlag) file.BWrite(View3DProject().Get().cameraFlag);
    if (version >= kContactMesh)
        ForEachCar([&](const CCar& car) {
            // A mesh the section cannot hold is written empty, with the mesh's own note.
            std::string note;
            if (car.m_ContactMesh.Write(&file, &note) == 0 && !note.empty())
                fw::ShowMessage(fw::FromUtf8(note), fw::MB_OK | fw::MB_ICONWARNING);
        });
    // ForEachField names the fields in one order for writer and reader alike, so the two cannot
    // drift apart.
    if (version >= kOccupant)
        ForEachCar([&](const CCar& car) { CarMadymoParams::ForEachField(car.m_Occupant, OccupantWriter{file}); });
    if (version >= kKeptValues)
        ForEachCar([&](const CCar& car) {
            file.sWrite(static_cast<int16_t>(car.m_bESP));
            const int kept = version >= kKeptValuesAll ? 4 : 2;
            for (int k = 0; k < kept; ++k) file.dWrite(car.m_dKeptValues[k]);
        });
    if (version >= kPathBackwards)
        ForEachCar([&](const CCar& car) { WritePathBackwards(file, car.m_KinBackwards, version); });
    // One flag for the whole table, then a record per vehicle that grows with the version: four
    // values, five from kImpactOptions, six from kImpactPreCourse.
    if (version >= kImpactParams) {
        const ImpactParamTable& p = g_ImpactParams;
        file.BWrite(static_cast<uint8_t>(p.fromPathBackwards));
        for (int i = 0; i < Cars(); ++i) {
            for (const double v : {p.postCourse[i], p.postYaw[i], p.postYawRate[i], p.postSpeed[i]}) file.dWrite(v);
            if (version >= kImpactOptions) file.dWrite(p.ees[i]);
            if (version >= kImpactPreCourse) file.dWrite(p.preCourse[i]);
        }
    }
    if (version >= kImpactOptions) {
        file.BWrite(static_cast<uint8_t>(g_ImpactParams.mode));
        file.dWrite(g_ImpactParams.coeffRest);
    }
    // Only the soil values are stored, matched to the polygons by index. The polygons themselves
    // must already be loaded in the same order when this is read.
    if (version >= kSoil) {
        const int n = g_SlopePolygons.GetPolygonCount(false);
        file.lWrite(n);
        for (int k = 0; k < n; ++k) {
            const SlopePolygon& p = *g_SlopePolygons.GetPolygon(k, false);
            file.BWrite(static_cast<uint8_t>(p.m_bSoftSoil));
            for (const double v : {p.m_dK, p.m_dN, p.m_dZ0, p.m_dMueMin, p.m_dMueMax, p.m_dFrictionLength})
                file.dWrite(v);
        }
    }
    if (version >= kSceneArchive && version <= kSceneArchiveLast) {
        g_DxfDraw.SaveObjects(file, version);
        if (version == kEarlyFlag || version == kEndsAfterSimStop) WriteVehicleFlags(file);
        // Files of this version end here. The reader stops at the same point and returns false.
        if (version == kEndsAfterSimStop) {
            WriteSimStop(file);
            return;
        }
    }
    if (HasKinTexts(version)) ForEachCar([&](const CCar& car) { WriteKinTexts(file, car.m_KinParams, version); });
    if (version >= kTireContact) WriteTireContact(file, version);
    if (version >= kTireColor) WriteTireDisplay(file, version);
    if (version >= kTireDirection) file.lWrite(g_TireContactParams.traceDirection);
    // The number of wheel values per vehicle comes from the version and not from the vehicle's own
    // wheel count, so the section has the same length for every vehicle.
    if (version >= kWheelInertia) {
        const int slots = LegacyWheelSlots(version);
        ForEachCar([&](const CCar& car) {
            for (int w = 0; w < slots; ++w) file.dWrite(car.m_WheelData[w].inertia);
        });
    }
    if (version >= kVehicleFlag) WriteVehicleFlags(file);
    if (version >= kTireMarks)
        ForEachCar([&](const CCar& car) {
            const auto& marks = car.GetOptTireMarks();
            file.lWrite(static_cast<int32_t>(marks.Size()));
            for (const util::ref_ptr<Zeichna::COptTireMarkInfo>& mark : marks) mark->SaveData(file, version);
        });
    if (HasSimStop(version)) WriteSimStop(file);
    // A missing path is written as an empty string so that the load items behind it stay in place.
    if (version >= kSkyTexture) file.WriteString(g_pSkyTexturePath ? *g_pSkyTexturePath : std::wstring());
    if (version >= kLoadItems)
        ForEachCar([&](const CCar& car) {
            file.lWrite(static_cast<int32_t>(car.m_AxleData.loads.size()));
            for (const CLoadObject& item : car.m_AxleData.loads) {
                file.dWrite(item.mass);
                file.WriteString(item.name);
                file.dWrite(item.x);
                file.dWrite(item.value2);
                file.dWrite(item.value3);
            }
        });
    if (version >= kVehicleColors)
        ForEachCar([&](const CCar& car) {
            for (int k = 0; k < 3; ++k) file.WriteColor(car.m_Colors[k]);
            if (version >= kWheelColors) {
                file.WriteColor(car.m_Colors[3]);
                file.WriteColor(car.m_Colors[4]);
                // One colour per wheel the vehicle really has. No count is stored, so WheelCount()
                // must give the same number on reading.
                for (int w = 0; w < car.WheelCount(); ++w) file.WriteColor(car.m_WheelColors[w]);
            }
        });
    if (version >= kContactModels) {
        file.BWrite(static_cast<uint8_t>(g_bRolloverContact));
        file.BWrite(static_cast<uint8_t>(g_bMeshContact));
    }
    if (version >= kVehicleRecords)
        ForEachCar([&](const CCar& car) { car.WriteToProFile(file, static_cast<uint32_t>(version)); });
}

// Returns true when the run was read to its end and false when the version is one whose file stops
// after the simulation stop settings, so the caller must not read further sections then. Damaged
// or short input leaves through an exception or Fail instead.
bool ReadProjectSectionsB2(CBinInputFile& file, int32_t version)
{
    if (version >= kRurov3) ForEachCar([&](CCar& car) { ReadRurov3(file, car.m_Rurov3, version); });
    CheckProjectNotShort(file);
    if (version >= kTrackPoint) {
        ForEachCar([&](CCar& car) {
            car.m_TrackParams.x = file.dRead();
            car.m_TrackParams.y = file.dRead();
            if (version >= kTrackTimes) {
                car.m_TrackParams.tStart = file.dRead();
                car.m_TrackParams.tEnd = file.dRead();
            }
        });
    } else {
        // Must come after the vehicles' wheel positions are known, since the point is derived from
        // them.
        ForEachCar(DefaultFollowPoint);
    }
    if (version >= kTravelLimit) ForEachCar([&](CCar& car) { car.m_dTravelLimit = file.dRead(); });
    if (version >= kStiffness)
        ForEachCar([&](CCar& car) {
            CarStiffnessCurve& s = car.m_StiffnessCurve;
            for (float& v : s.force) v = file.fRead();
            for (float& v : s.deflection) v = file.fRead();
            s.hysteresis = file.lRead();
            s.testNo = file.lRead();
            file.ReadString(s.make);
            s.valid = file.WRead();
        });
    if (version >= kImpactPresets)
        ForEachCar([&](CCar& car) {
            car.m_bFixedContactPlane = ReadShort(file);
            car.m_dContPlaneAngle = file.dRead();
            if (version >= kImpactPresetsAll) {
                car.m_bFixedRestitution = ReadShort(file);
                car.m_dRestitution = file.dRead();
                car.m_bFixedFriction = ReadShort(file);
                car.m_dContFriction = file.dRead();
            }
        });
    CheckProjectNotShort(file);
    CRefreshParams* refresh = g_pRefreshParams;
    if (version >= kCurveColors) {
        // Three bytes per colour, 600 in all, tested before the first colour is replaced.
        RequireProjectBytes(file, 200 * 3);
        for (int k = 0; k < 200; ++k) {
            const uint32_t c = file.ReadColor();
            // The colour is read even when there is nowhere to put it, otherwise the next section
            // would start in the middle of this one.
            if (refresh) refresh->m_CurveColors[k] = c;
        }
    }
    if (version >= kModeBit25) {
        RequireProjectBytes(file, 1);
        const bool on = file.BRead() != 0;
        constexpr uint32_t kBit25 = 1u << 25;
        // Only bit 25 is changed; the other bits of the present mode are passed on as they are.
        if (refresh) refresh->SetRefreshMode(on ? refresh->m_RefreshMode | kBit25 : refresh->m_RefreshMode & ~kBit25);
    }
    if (version >= kCameraFlag) {
        RequireProjectBytes(file, 1);
        // The set is fetched, changed in one member and handed back whole, so the other 3D view
        // values survive. A stored byte other than 1 counts as 0.
        View3DProjectValues view3D = View3DProject().Get();
        view3D.cameraFlag = file.BRead() == 1 ? 1 : 0;
        View3DProject().Set(view3D);
    }
    if (version >= kContactMesh)
        ForEachCar([&](CCar& car) {
            if (car.m_ContactMesh.Read(&file, version) == 0) Fail();
        });
    if (version >= kOccupant)
        ForEachCar([&](CCar& car) {
            // Mirror of OccupantWriter: 16 bits for a whole number, eight bytes for a double,
            // chosen by the field's type.
            struct Reader {
                CBinInputFile& file;
                void operator()(int32_t& n) const { n = ReadShort(file); }
                void operator()(double& d) const { d = file.dRead(); }
            };
            CarMadymoParams::ForEachField(car.m_Occupant, Reader{file});
        });
    if (version >= kKeptValues)
        ForEachCar([&](CCar& car) {
            car.m_bESP = ReadShort(file);
            // The older version kept two of the four values; the other two then keep their present
            // contents.
            const int kept = version >= kKeptValuesAll ? 4 : 2;
            for (int k = 0; k < kept; ++k) car.m_dKeptValues[k] = file.dRead();
        });
    if (version >= kPathBackwards) ForEachCar([&](CCar& car) { ReadPathBackwards(file, car.m_KinBackwards, version); });
    if (version >= kImpactParams) {
        ImpactParamTable& p = g_ImpactParams;
        p.fromPathBackwards = file.BRead();
        for (int i = 0; i < Cars(); ++i) {
            for (double* v : {&p.postCourse[i], &p.postYaw[i], &p.postYawRate[i], &p.postSpeed[i]}) *v = file.dRead();
            if (version >= kImpactOptions) p.ees[i] = file.dRead();
            if (version >= kImpactPreCourse) p.preCourse[i] = file.dRead();
        }
    }
    if (version >= kImpactOptions) {
        g_ImpactParams.mode = file.BRead();
        g_ImpactParams.coeffRest = file.dRead();
    }
    CheckProjectNotShort(file);
    if (version >= kSoil) {
        const int polygons = g_SlopePolygons.GetPolygonCount(false);
        // A record takes 49 bytes, one flag and six doubles. More records than loaded polygons are
        // refused, because GetPolygon would be asked for an index that does not exist; with fewer,
        // the remaining polygons keep their values.
        const int32_t n = ReadCount(file, 1 + 6 * 8, polygons);
        for (int32_t k = 0; k < n; ++k) {
            SlopePolygon& p = *g_SlopePolygons.GetPolygon(k, false);
            p.m_bSoftSoil = file.BRead();
            for (double* v : {&p.m_dK, &p.m_dN, &p.m_dZ0, &p.m_dMueMin, &p.m_dMueMax, &p.m_dFrictionLength})
                *v = file.dRead();
        }
    }
    if (version >= kSceneArchive && version <= kSceneArchiveLast) {
        // An archive that cannot be read fails the open rather than ending it quietly.
        const size_t before = static_cast<size_t>(g_DxfDraw.GetNumEntities());
        if (!ReadDrawingObjects(file, g_DxfDraw, false)) Fail();
        // The drawing's own trace list has given the traces already: the
        // archive's copies would double them.
        for (size_t k = static_cast<size_t>(g_DxfDraw.GetNumEntities()); k-- > before;)
            if (g_DxfDraw.GetEntities()[k]->GetRuntimeClass() == Zeichna::CDxfTrace::GetThisClass())
                g_DxfDraw.RemoveEntity(k);
        if (version == kEarlyFlag || version == kEndsAfterSimStop) ReadVehicleFlags(file);
        if (version == kEndsAfterSimStop) {
            ReadSimStop(file);
            return false;
        }
    }
    if (HasKinTexts(version)) ForEachCar([&](CCar& car) { ReadKinTexts(file, car.m_KinParams, version); });
    CheckProjectNotShort(file);
    if (version >= kTireContact) ReadTireContact(file, version);
    if (version >= kTireColor) ReadTireDisplay(file, version);
    if (version >= kTireDirection) g_TireContactParams.traceDirection = file.lRead();
    if (version >= kWheelInertia) {
        // Must come from the same function as in the writer, since the number of slots is not in
        // the file.
        const int slots = LegacyWheelSlots(version);
        ForEachCar([&](CCar& car) {
            for (int w = 0; w < slots; ++w) car.m_WheelData[w].inertia = file.dRead();
        });
    }
    CheckProjectNotShort(file);
    if (version >= kVehicleFlag) ReadVehicleFlags(file);
    if (version >= kTireMarks) ForEachCar([&](CCar& car) { ReadTireMarks(file, car, version); });
    if (HasSimStop(version)) ReadSimStop(file);
    if (version >= kSkyTexture) {
        std::wstring sky;
        file.ReadString(sky);
        // The path is read in any case to reach the next section and is dropped when there is no
        // place for it.
        if (g_pSkyTexturePath) *g_pSkyTexturePath = sky;
    }
    CheckProjectNotShort(file);
    if (version >= kLoadItems) ForEachCar([&](CCar& car) { ReadLoadItems(file, car); });
    if (version >= kVehicleColors)
        ForEachCar([&](CCar& car) {
            for (int k = 0; k < 3; ++k) car.m_Colors[k] = file.ReadColor();
            if (version >= kWheelColors) {
                car.m_Colors[3] = file.ReadColor();
                car.m_Colors[4] = file.ReadColor();
                for (int w = 0; w < car.WheelCount(); ++w) car.m_WheelColors[w] = file.ReadColor();
            }
        });
    if (version >= kContactModels) {
        RequireProjectBytes(file, 2);
        g_bRolloverContact = file.BRead();
        g_bMeshContact = file.BRead();
        // Called after both flags are set, because it decides between them and then also switches
        // off the collision detection.
        KeepContactModelsExclusive();
    }
    if (version >= kVehicleRecords)
        ForEachCar([&](CCar& car) {
            // The vehicle's own record reads itself and reports failure with 0; it comes last, as
            // in the writer.
            if (car.ReadFromProFile(file, static_cast<uint32_t>(version)) == 0) Fail();
        });
    CheckProjectNotShort(file);
    return true;
}

// Copies the globals that the reader overwrites and returns a function that puts them back, for
// use when an open fails midway. It must be called before reading starts. Vehicles, slope polygons
// and g_DxfDraw are outside the snapshot.
std::function<void()> KeepProjectSectionsB2State()
{
    // The member initialisers take the copies at the moment the object is created. The optionals
    // stay empty when their global pointer is null, so that state can be told apart from stored
    // values.
    struct Kept {
        ImpactParamTable impact = g_ImpactParams;
        std::optional<std::vector<uint32_t>> curveColors;
        // Copies only the TireContactParams part of the global; image name, photo and drawing are
        // kept in the members below.
        TireContactParams tire = g_TireContactParams;
        std::wstring imageName = g_TireContactParams.imageName;
        std::shared_ptr<C2DBitmap> photo = std::make_shared<C2DBitmap>(g_TireContactParams.photo);
        std::shared_ptr<Zeichna::CDxfDraw> drawing = std::make_shared<Zeichna::CDxfDraw>();
        int32_t simStop = g_bSimStopCriterion, saveEveryStep = g_bSaveEveryStep;
        double maxSimTime = g_dMaxSimTime;
        std::optional<std::wstring> sky;
        int32_t rollover = g_bRolloverContact, mesh = g_bMeshContact;
        // The file does not store these two, but KeepContactModelsExclusive may clear them while
        // reading, so they have to be restored as well.
        int32_t detection = g_bCollisionDetection, detectTrailer = g_bRurovDetectTrailer;
    };
    // Held by shared_ptr because std::function needs a copyable callable; copies of the returned
    // function share one snapshot, which lives as long as the last of them.
    auto kept = std::make_shared<Kept>();
    *kept->drawing = g_TireContactParams.drawing;
    if (g_pRefreshParams)
        kept->curveColors.emplace(std::begin(g_pRefreshParams->m_CurveColors),
                                  std::end(g_pRefreshParams->m_CurveColors));
    if (g_pSkyTexturePath) kept->sky = *g_pSkyTexturePath;
    return [kept] {
        g_ImpactParams = kept->impact;
        // The pointer is tested again, since the parameters may have come or gone between the
        // snapshot and the restore.
        if (g_pRefreshParams && kept->curveColors)
            std::copy(kept->curveColors->begin(), kept->curveColors->end(), g_pRefreshParams->m_CurveColors);
        // The cast limits the assignment to the base part, matching how it was copied; the other
        // parts are put back one by one after it.
        static_cast<TireContactParams&>(g_TireContactParams) = kept->tire;
        g_TireContactParams.imageName = kept->imageName;
        g_TireContactParams.photo = *kept->photo;
        g_TireContactParams.drawing = *kept->drawing;
        g_bSimStopCriterion = kept->simStop;
        g_bSaveEveryStep = kept->saveEveryStep;
        g_dMaxSimTime = kept->maxSimTime;
        if (g_pSkyTexturePath && kept->sky) *g_pSkyTexturePath = *kept->sky;
        g_bRolloverContact = kept->rollover;
        g_bMeshContact = kept->mesh;
        g_bCollisionDetection = kept->detection;
        g_bRurovDetectTrailer = kept->detectTrailer;
    };
}
