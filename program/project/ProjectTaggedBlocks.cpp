/*
 * Saves and restores the project as two runs of blocks, each a one-byte tag followed by a body
 * whose layout is mostly fixed, with one 16-bit word between the runs. Every block has a writer
 * that emits tag and body, while its reader starts behind the tag, because ReadTaggedBlocks
 * consumes tags and picks the reader. Values pass directly between the stream and global state:
 * the vehicle table, the impact globals, the refresh parameters and the 3D view link. Writer and
 * reader must agree byte for byte, since no block length is checked. ApplyStoredInterval has to
 * run after the read, as it converts a value that the read parks in g_dCurTimeStep.
 */
#include "program/project/ProjectTaggedBlocks.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarList.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Versions at which the blocks changed.
constexpr int32_t kVersionPlaneCosFirst = 0x131313b0;
// From this version on, the view block holds four display bits as words; before it there were only
// two.
constexpr int32_t kVersionDisplayBits24 = 0x131313bb;
// From this version on, each coupling record is two doubles longer, 52 bytes instead of 36.
constexpr int32_t kVersionCouplingLateral = 0x131313c2;
// From this version on, the scene file name is a string with a length in front; before it the name
// filled a fixed field of 128 bytes.
constexpr int32_t kVersionSceneFileString = 0x131313f2;

// The blocks have room for exactly four vehicles whatever g_nCars says, so this number is part of
// the format: changing it shifts nearly every block.
constexpr int kBlockCars = 4;
constexpr int kOldPathPoints = 40;
constexpr uint16_t kSecondListWord = 0x2370;

using Zeichna::CBinInputFile;
using Zeichna::CBinOutputFile;

// Writes n zero bytes in pieces from one static buffer. The 29202 bytes in the view block, for
// example, go out as seven pieces of 4096 and one of 530.
void WriteZeros(CBinOutputFile& f, size_t n)
{
    // Static, so that the buffer is zeroed once and takes no stack.
    static const char zeros[4096] = {};
    while (n > 0) {
        const size_t k = std::min(n, sizeof zeros);
        f.Write(zeros, static_cast<uint32_t>(k));
        n -= k;
    }
}

// Moves forward by n bytes but never beyond the end of the file.
void Skip(CBinInputFile& f, uint64_t n)
{
    // Past the end the skip stops there; the caller's short-read check fails the open.
    const uint64_t k = std::min(n, f.GetRemaining());
    f.Seek(static_cast<int64_t>(k), fw::CFile::current);
    // A seek that stops at the end leaves no trace, so one byte is read there to make the
    // shortfall show up in GetShortReads.
    if (k < n) (void)f.BRead();
}

} // namespace

// Writes exactly size bytes whatever the length of the text. The size must be at least 1, because
// size - 1 would wrap around for 0.
void WriteRawText(CBinOutputFile& f, const std::wstring& text, size_t size)
{
    std::string bytes = fw::EncodeCodePage(text);
    // The cut is made on the encoded bytes, not on the characters: a field of 13 keeps at most 12
    // bytes.
    bytes.resize(size - 1 < bytes.size() ? size - 1 : bytes.size());
    // Padding with zeros also supplies the terminator, for which the cut has left at least one
    // byte.
    bytes.resize(size, '\0');
    f.Write(bytes.data(), static_cast<uint32_t>(size));
}

// Consumes the whole field even if the text ends early, so the stream stands at the next field.
// The size must not be 0, since the last byte is overwritten.
std::wstring ReadRawText(CBinInputFile& f, size_t size)
{
    std::string bytes(size, '\0');
    f.Read(bytes.data(), static_cast<uint32_t>(size));
    // Forces a terminator, so the search for a zero succeeds even if the field was filled to its
    // last byte.
    bytes.back() = '\0';
    bytes.resize(bytes.find('\0'));
    return fw::DecodeCodePage(bytes);
}

namespace {

// Saturates instead of wrapping: 40000 becomes 32767, and 2.9 becomes 2 because the cast drops the
// fraction.
int16_t ClampI16(double v)
{
    // Only NaN differs from itself. It has to be caught first, since clamp would pass it on and
    // casting it to an integer is undefined.
    if (!(v == v)) return 0;
    return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

float F(double v)
{
    return static_cast<float>(v);
}

CCar& Car(int i)
{
    return g_Cars[i];
}
// The clamp covers a negative or oversized g_nCars. While a file is being read the answer follows
// the current g_nCars, which tag 1 of the second list can still raise.
bool InUse(int i)
{
    return i < std::clamp<int>(g_nCars, 0, kMaxCars);
}

// A stored vehicle index: -1 unless it names a table record.
int32_t CarIndex(int v)
{
    // The bound is the size of the table, not the number of vehicles in use, because a link can be
    // read before its vehicle has been added.
    return v >= 0 && v < kMaxCars ? v : -1;
}

// May be null. Writers then store zeros, and readers still consume the fields but drop the values,
// so the layout stays the same.
CRefreshParams* Refresh()
{
    return g_pRefreshParams;
}

// ---- first list

void WriteDiagramOffsets(CBinOutputFile& f)
{
    // The body is grouped by quantity, not by vehicle: eight groups of four floats, 128 bytes in
    // all.
    f.BWrite(2);
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dDiaMirror[0]));
    // m_dDiaMirror[1] is not saved; a constant 1.0 fills its group, and the reader discards it.
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(1.0f);
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dDiaMirror[2]));
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dDiaMirror[3]));
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dWayOffset));
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dTimeOffset));
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dDiaOffset2));
    for (int i = 0; i < kBlockCars; ++i) f.fWrite(F(Car(i).m_dDiaOffset4));
}

// Fills all four records without asking whether they are in use.
void ReadDiagramOffsets(CBinInputFile& f)
{
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dDiaMirror[0] = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dDiaMirror[2] = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dDiaMirror[3] = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dWayOffset = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dTimeOffset = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dDiaOffset2 = f.fRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_dDiaOffset4 = f.fRead();
}

void WriteImpact(CBinOutputFile& f, int32_t version)
{
    f.BWrite(3);
    f.sWrite(ClampI16(g_RurovCar1));
    f.sWrite(ClampI16(g_RurovCar2));
    f.sWrite(g_CurRurovNo);
    f.fWrite(F(g_CoeffRest));
    f.fWrite(F(g_CoeffFriction));
    f.fWrite(F(g_ImpactPoint.x));
    f.fWrite(F(g_ImpactPoint.y));
    // The two direction components change places with the version. The reader makes the same test,
    // so both must be altered together.
    if (version >= kVersionPlaneCosFirst) {
        f.fWrite(F(g_ContactPlaneDir.x));
        f.fWrite(F(g_ContactPlaneDir.y));
    } else {
        f.fWrite(F(g_ContactPlaneDir.y));
        f.fWrite(F(g_ContactPlaneDir.x));
    }
    // 5168 bytes that carry nothing here; the reader skips the same expression.
    WriteZeros(f, 630 * 8 + 32 * 4);
    f.sWrite(g_LastRurovNo);
    f.sWrite(0);
    f.sWrite(g_bRurovFwdDlgOpen);
    f.sWrite(0);
}

void ReadImpact(CBinInputFile& f, int32_t version)
{
    g_RurovCar1 = CarIndex(f.sRead());
    g_RurovCar2 = CarIndex(f.sRead());
    g_CurRurovNo = f.sRead();
    g_CoeffRest = f.fRead();
    g_CoeffFriction = f.fRead();
    g_ImpactPoint.x = f.fRead();
    g_ImpactPoint.y = f.fRead();
    // Both values are read into locals first, because C++ leaves the evaluation order of function
    // arguments open and two reads inside one call could swap them.
    const double first = f.fRead();
    const double second = f.fRead();
    if (version >= kVersionPlaneCosFirst)
        g_ContactPlaneDir = Tensa::Vector2d(first, second);
    else
        g_ContactPlaneDir = Tensa::Vector2d(second, first);
    Skip(f, 630 * 8 + 32 * 4);
    g_LastRurovNo = f.sRead();
    f.sRead();
    g_bRurovFwdDlgOpen = f.sRead();
    f.sRead();
}

// Only keeps the place of tag 4: 88 zero bytes, which ReadTaggedBlocks skips.
void WriteUnusedFour(CBinOutputFile& f)
{
    f.BWrite(4);
    WriteZeros(f, 22 * 4);
}

void WriteVehicleNames(CBinOutputFile& f)
{
    f.BWrite(5);
    // This and the other header words are constants that the reader passes over, so correcting
    // them would not change how the block is read.
    f.WWrite(268);
    f.WWrite(4);
    for (int i = 0; i < kBlockCars; ++i) WriteRawText(f, Car(i).m_strName, 45);
    f.WWrite(5);
    WriteZeros(f, 20 * 4);
}

void ReadVehicleNames(CBinInputFile& f)
{
    f.WRead();
    f.WRead();
    for (int i = 0; i < kBlockCars; ++i) {
        std::wstring name = ReadRawText(f, 45);
        // The name is consumed for every slot but kept only for a vehicle in use at this point of
        // the read.
        if (InUse(i)) Car(i).m_strName = std::move(name);
    }
    f.WRead();
    Skip(f, 20 * 4);
}

// Like tag 4 a mere placeholder: two words and 20 zero bytes, skipped on reading.
void WriteUnusedSix(CBinOutputFile& f)
{
    f.BWrite(6);
    f.WWrite(24);
    f.WWrite(5);
    WriteZeros(f, 10 * 2);
}

void WriteCoupling(CBinOutputFile& f, int32_t version)
{
    f.BWrite(7);
    // The header words stay the same for both versions although the records differ in length; the
    // version alone tells the reader how much follows.
    f.WWrite(184);
    f.WWrite(4);
    for (int i = 0; i < kBlockCars; ++i) {
        const CCar& c = Car(i);
        f.sWrite(0);
        f.sWrite(ClampI16(c.m_nTowingVehicle));
        f.dWrite(c.m_dDrawbarLength);
        f.dWrite(c.m_dHitchHeight);
        f.dWrite(c.m_dCouplingUnused);
        f.dWrite(c.m_dHitchOverhang);
        if (version >= kVersionCouplingLateral) {
            f.dWrite(c.m_dHitchLateral);
            f.dWrite(c.m_dEyeLateral);
        }
    }
    // The links to the towed trailers come after all four records, not inside them.
    for (int i = 0; i < kBlockCars; ++i) f.sWrite(ClampI16(Car(i).m_nTowedTrailer));
    f.dWrite(Refresh() ? Refresh()->m_dTireMarkLimit : 0.0);
}

void ReadCoupling(CBinInputFile& f, int32_t version)
{
    f.WRead();
    f.WRead();
    for (int i = 0; i < kBlockCars; ++i) {
        CCar& c = Car(i);
        f.sRead();
        // An index outside the table becomes -1, so a damaged link cannot point past g_Cars.
        c.m_nTowingVehicle = CarIndex(f.sRead());
        c.m_dDrawbarLength = f.dRead();
        c.m_dHitchHeight = f.dRead();
        c.m_dCouplingUnused = f.dRead();
        c.m_dHitchOverhang = f.dRead();
        if (version >= kVersionCouplingLateral) {
            c.m_dHitchLateral = f.dRead();
            c.m_dEyeLateral = f.dRead();
        } else {
            // Older files have no lateral offsets. Zeroing them keeps values from the previous
            // project out of the record.
            c.m_dHitchLateral = c.m_dEyeLateral = 0.0;
        }
    }
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_nTowedTrailer = CarIndex(f.sRead());
    const double limit = f.dRead();
    if (Refresh()) Refresh()->m_dTireMarkLimit = limit;
}

void WritePhaseLines(CBinOutputFile& f)
{
    f.BWrite(8);
    f.WWrite(344);
    f.WWrite(4);
    f.WWrite(22);
    f.sWrite(g_LastCalcRurovNo);
    // Background pictures come with the plan view; until then the project has none.
    f.dWrite(0.0);
    f.dWrite(0.0);
    f.dWrite(0.0);
    for (int i = 0; i < kBlockCars; ++i) f.sWrite(ClampI16(Car(i).m_nOldSeqLines));
    // The whole array is written, used or not. The reader takes exactly 22 entries per vehicle, so
    // the array length belongs to the format.
    for (int i = 0; i < kBlockCars; ++i)
        for (const int32_t v : Car(i).m_OldSeqLines) f.sWrite(ClampI16(v));
    WriteZeros(f, 128);
}

// Reads the block to its end before judging it. The vehicles are changed only after all four
// counts have passed; g_LastCalcRurovNo is set before that.
bool ReadPhaseLines(CBinInputFile& f)
{
    // The three header words.
    Skip(f, 6);
    g_LastCalcRurovNo = f.sRead();
    Skip(f, 3 * 8);
    int16_t counts[kBlockCars];
    for (int16_t& n : counts) n = f.sRead();
    int16_t lines[kBlockCars][22];
    for (auto& car : lines)
        for (int16_t& v : car) v = f.sRead();
    Skip(f, 128);
    // A count says how many of the 22 entries are valid, so anything outside 0 to 22 is refused.
    for (const int16_t n : counts)
        if (n < 0 || n > 22) return false;
    for (int i = 0; i < kBlockCars; ++i) {
        Car(i).m_nOldSeqLines = counts[i];
        std::copy(lines[i], lines[i] + 22, Car(i).m_OldSeqLines);
    }
    return true;
}

void WriteDriverData(CBinOutputFile& f)
{
    f.BWrite(9);
    for (const uint16_t w : {960, 4, 6, 5, 2}) f.WWrite(w);
    WriteZeros(f, (48 + 48 + 8) * 8);
    // One group per end value, each with four vehicles; slots not in use get 0.
    for (const int k : {0, 1, 2, 3}) {
        for (int i = 0; i < kBlockCars; ++i) f.sWrite(InUse(i) ? ClampI16(Car(i).m_nEndValues[k]) : int16_t(0));
    }
    WriteZeros(f, 20 * 4);
}

void ReadDriverData(CBinInputFile& f)
{
    // Five header words and 104 doubles, 842 bytes together.
    Skip(f, 5 * 2 + (48 + 48 + 8) * 8);
    for (const int k : {0, 1, 2, 3}) {
        for (int i = 0; i < kBlockCars; ++i) {
            const int16_t v = f.sRead();
            // The value has been read whether or not the slot is in use; otherwise the rest of the
            // group would shift.
            if (InUse(i)) Car(i).m_nEndValues[k] = v;
        }
    }
    Skip(f, 20 * 4);
}

void WriteImpactVectors(CBinOutputFile& f)
{
    f.BWrite(10);
    f.WWrite(368);
    f.WWrite(5);
    f.fWrite(Refresh() ? F(Refresh()->m_dImpFactor) : 0.0f);
    // Only the height is stored here. The x and y of the same point are in block 3, so a complete
    // point needs both blocks.
    f.fWrite(F(g_ImpactPoint.z));
    f.fWrite(F(g_ImpactImpulse[2]));
    f.fWrite(F(g_ContactPlanePsi));
    // The order of the four vectors is the file order and must match the list in
    // ReadImpactVectors. Each array needs at least three elements.
    for (const double* v : {g_PreImpactVel1, g_PreImpactVel2, g_PostImpactVel1, g_PostImpactVel2})
        for (int k = 0; k < 3; ++k) f.fWrite(F(v[k]));
    WriteZeros(f, 75 * 4);
}

void ReadImpactVectors(CBinInputFile& f)
{
    f.WRead();
    f.WRead();
    const double factor = f.fRead();
    if (Refresh()) Refresh()->m_dImpFactor = factor;
    g_ImpactPoint.z = f.fRead();
    g_ImpactImpulse[2] = f.fRead();
    g_ContactPlanePsi = f.fRead();
    for (double* v : {g_PreImpactVel1, g_PreImpactVel2, g_PostImpactVel1, g_PostImpactVel2})
        for (int k = 0; k < 3; ++k) v[k] = f.fRead();
    Skip(f, 75 * 4);
}

// 40 records of 730 bytes, 29200 in all; the writer fills them with zeros and the reader skips
// them.
constexpr size_t kOldWheelBytes = 40 * (80 * 8 + 7 * 8 + 2 + 4 * 8);

void WriteView3D(CBinOutputFile& f, int32_t version)
{
    const View3DProjectValues v = View3DProject().Get();
    f.BWrite(11);
    f.WWrite(31800);
    f.sWrite(1);
    f.sWrite(1);
    for (const float e : v.eye) f.fWrite(e);
    WriteZeros(f, 3 * 4);
    f.fWrite(v.phiX);
    WriteZeros(f, 9 * 4);
    f.fWrite(v.phiY);
    f.fWrite(v.focalLength);
    f.fWrite(0.0f);
    // Light positions are stored a hundredfold and divided again on reading, so 1.5 is stored as
    // 150. The eye position above is not scaled.
    for (const float l : v.lights[0].position) f.fWrite(l * 100.0f);
    // The values are not stored in index order; the reader uses the same sequence 0, 2, 3, 1.
    for (const int k : {0, 2, 3, 1}) f.fWrite(v.viewValues[k]);
    // For older versions the field is left empty, so the scene file name is not saved in them.
    if (version < kVersionSceneFileString)
        WriteZeros(f, 128);
    else
        f.WriteString(v.sceneFile);
    f.sWrite(40);
    WriteZeros(f, kOldWheelBytes + 2);
    // Bits 21 to 24 of the mode are spread over separate 16-bit words.
    const uint32_t mode = Refresh() ? Refresh()->m_RefreshMode : 0;
    f.sWrite((mode >> 21) & 1);
    f.sWrite((mode >> 22) & 1);
    if (version >= kVersionDisplayBits24) {
        f.sWrite((mode >> 23) & 1);
        f.sWrite((mode >> 24) & 1);
    }
    for (int i = 0; i < kBlockCars; ++i) {
        const BrakeForceDist& b = Car(i).m_BrakeDist;
        f.dWrite(b.k1);
        f.dWrite(b.k2);
        f.dWrite(0.0);
        f.dWrite(b.z0);
    }
    WriteZeros(f, 1936);
}

// Starts from the current view values, so settings without a field here survive, and hands them
// back in one Set at the end. If the length of the scene name is bad, it returns before the view
// or a brake distribution has been changed.
bool ReadView3D(CBinInputFile& f, int32_t version)
{
    // PHI_X is stored but not read: chunk 23 carries the camera's angle.
    View3DProjectValues v = View3DProject().Get();
    Skip(f, 2 + 2 + 2);
    for (float& e : v.eye) e = f.fRead();
    Skip(f, 3 * 4);
    f.fRead();
    Skip(f, 9 * 4);
    v.phiY = f.fRead();
    v.focalLength = f.fRead();
    f.fRead();
    for (float& l : v.lights[0].position) l = f.fRead() / 100.0f;
    for (const int k : {0, 2, 3, 1}) v.viewValues[k] = f.fRead();
    if (version < kVersionSceneFileString) {
        v.sceneFile = ReadRawText(f, 128);
    } else {
        if (f.GetRemaining() < 4) return false;
        const int32_t n = f.lRead();
        // The length is checked against the bytes left before the buffer is allocated, so a
        // damaged length cannot demand a huge one. Zero is valid and gives an empty name.
        if (n < 0 || uint64_t(n) > f.GetRemaining()) return false;
        std::string bytes(static_cast<size_t>(n), '\0');
        f.Read(bytes.data(), static_cast<uint32_t>(n));
        v.sceneFile = fw::DecodeCodePage(bytes);
    }
    // The display bits are set whole again by later blocks.
    Skip(f, 2 + kOldWheelBytes + 2 + 4 + (version >= kVersionDisplayBits24 ? 4 : 0));
    for (int i = 0; i < kBlockCars; ++i) {
        BrakeForceDist& b = Car(i).m_BrakeDist;
        b.k1 = f.dRead();
        b.k2 = f.dRead();
        f.dRead();
        b.z0 = f.dRead();
    }
    Skip(f, 1936);
    View3DProject().Set(v);
    return true;
}

void WritePhaseTable(CBinOutputFile& f)
{
    f.BWrite(12);
    f.sWrite(0);
    f.sWrite(10);
    for (int k = 0; k < kOldPhaseBlockEntries; ++k) WriteOldPhaseBlockEntry(f, g_OldPhaseTable[k]);
    for (const short w : {0, 0, 0, 1}) f.sWrite(w);
}

void ReadPhaseTable(CBinInputFile& f)
{
    f.sRead();
    f.sRead();
    for (int k = 0; k < kOldPhaseBlockEntries; ++k) ReadOldPhaseBlockEntry(f, g_OldPhaseTable[k]);
    Skip(f, 4 * 2);
}

// Tag 1 is accepted on reading but not written by WriteTaggedBlocks. It fills the same table as
// block 12, so a block 12 later in the file overwrites the entries they share.
void ReadShortPhaseTable(CBinInputFile& f)
{
    f.sRead();
    f.sRead();
    for (int k = 0; k < kOldPhaseShortEntries; ++k) ReadOldPhaseShortEntry(f, g_OldPhaseTable[k]);
    Skip(f, 4 * 2);
}

// ---- second list

void WriteProjectAndView(CBinOutputFile& f)
{
    f.BWrite(1);
    f.WWrite(static_cast<uint16_t>(std::clamp<int>(g_nCars, 0, kMaxCars)));
    f.WWrite(400);
    WriteRawText(f, g_strProjectFileName, 50);
    WriteZeros(f, 4 * 4 + 2);
    f.sWrite(Refresh() ? ClampI16(Refresh()->m_bShowGrid) : int16_t(0));
    // The centre is stored in hundredths, rounded to the nearest: -1.236 becomes -124. Coordinates
    // beyond about 327 saturate at the 16-bit limit.
    f.sWrite(ClampI16(std::floor(g_ViewParams.centre.x * 100.0 + 0.5)));
    f.sWrite(ClampI16(std::floor(g_ViewParams.centre.y * 100.0 + 0.5)));
    // Only the low 16 bits fit here.
    f.WWrite(Refresh() ? static_cast<uint16_t>(Refresh()->m_RefreshMode & 0xFFFF) : 0);
    f.dWrite(g_ViewParams.zoom);
    f.dWrite(Refresh() ? Refresh()->m_dGridSize : 0.0);
}

// Reads the complete block into locals and applies it only after the check, since it can create
// vehicles.
bool ReadProjectAndView(CBinInputFile& f)
{
    const uint16_t count = f.WRead();
    f.WRead();
    const std::wstring name = ReadRawText(f, 50);
    Skip(f, 4 * 4 + 2);
    const int16_t grid = f.sRead();
    const int16_t cx = f.sRead();
    const int16_t cy = f.sRead();
    const uint16_t mode = f.WRead();
    const double zoom = f.dRead();
    const double gridSize = f.dRead();
    // A truncated block would otherwise be applied as zeros, and a count above kMaxCars would run
    // past the table.
    if (count > kMaxCars || f.GetShortReads() != 0) return false;
    if (g_pCarList) {
        // Vehicles are only added, never removed, so a list that is already longer than the count
        // stays as it is.
        while (g_pCarList->GetCount() < count)
            if (!g_pCarList->AddCar(false)) return false;
        g_pCarList->SetCurrentCar(count > 0 ? 0 : -1);
    } else if (g_nCars < count) {
        // Without a vehicle list (tests of the format alone) the table is used directly.
        for (int i = std::max<int>(g_nCars, 0); i < count; ++i) g_Cars[i].InitRurov(i);
        g_nCars = static_cast<int16_t>(count);
    }
    g_strProjectFileName = name;
    g_ViewParams.centre = Tensa::Vector2f(float(cx / 100.0), float(cy / 100.0));
    // Written this way round, the test also turns a NaN into the minimum of 0.001.
    g_ViewParams.zoom = zoom > 0.001 ? zoom : 0.001;
    if (CRefreshParams* r = Refresh()) {
        r->m_bShowGrid = grid;
        r->SetRefreshMode(mode);
        r->m_dGridSize = gridSize;
    }
    return true;
}

void WriteOldVehicleData(CBinOutputFile& f)
{
    f.BWrite(3);
    for (int i = 0; i < kBlockCars; ++i) f.dWrite(Car(i).m_Sim.wetK);
    for (int i = 0; i < kBlockCars; ++i) f.dWrite(Car(i).m_Sim.wetN);
    // 5676 bytes without content; the reader skips the same expression.
    WriteZeros(f, 7 * 22 * 4 * 8 + 22 * 5 * 2 + 3 * 44 * 4);
}

void ReadOldVehicleData(CBinInputFile& f)
{
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_Sim.wetK = f.dRead();
    for (int i = 0; i < kBlockCars; ++i) Car(i).m_Sim.wetN = f.dRead();
    Skip(f, 7 * 22 * 4 * 8 + 22 * 5 * 2 + 3 * 44 * 4);
}

void WriteSimControl(CBinOutputFile& f)
{
    f.BWrite(5);
    f.sWrite(ClampI16(g_nSimModel));
    f.sWrite(Refresh() ? Refresh()->m_nWhen2Save : int16_t(0));
    // The storage interval in seconds: 3 refresh steps and a g_SaveInter of 4 give 3 * 0.005 * 4 =
    // 0.06.
    f.fWrite(F(g_nRefreshSteps * 0.005 * g_SaveInter));
    f.fWrite(Refresh() ? F(Refresh()->m_dTIncr) : 0.0f);
    f.fWrite(Refresh() ? F(Refresh()->m_dSIncr) : 0.0f);
}

void ReadSimControl(CBinInputFile& f)
{
    g_nSimModel = f.sRead();
    const int16_t when = f.sRead();
    // Until ApplyStoredInterval has run, this global holds an interval and must not be used as a
    // step size.
    g_dCurTimeStep = f.fRead();
    const double t = f.fRead();
    const double s = f.fRead();
    if (CRefreshParams* r = Refresh()) {
        r->m_nWhen2Save = when;
        r->m_dTIncr = t;
        r->m_dSIncr = s;
    }
}

void WriteFirstVehicles(CBinOutputFile& f)
{
    f.BWrite(6);
    for (int i = 0; i < kBlockCars; ++i) f.lWrite(InUse(i) ? Car(i).GetInitialIndex() : 0);
    WriteZeros(f, (4 + 4 + 4 + 10) * 4);
    // At most ten characters of the name survive, although the field has 13 bytes.
    for (int i = 0; i < kBlockCars; ++i) WriteRawText(f, Car(i).m_strFileName.substr(0, 10), 13);
    for (int i = 0; i < kBlockCars; ++i) f.sWrite(ClampI16(g_bCarChanged[i]));
    f.sWrite(ClampI16(g_bDataModified));
    f.sWrite(g_bDefaultBodyStyle);
}

void ReadFirstVehicles(CBinInputFile& f)
{
    for (int i = 0; i < kBlockCars; ++i) {
        const int32_t index = f.lRead();
        // The index is only remembered here; the writer asks GetInitialIndex for it instead of
        // saving this field.
        if (InUse(i)) Car(i).m_nStoredInitialIndex = index;
    }
    Skip(f, (4 + 4 + 4 + 10) * 4);
    for (int i = 0; i < kBlockCars; ++i) {
        std::wstring name = ReadRawText(f, 13);
        if (InUse(i)) Car(i).m_strFileName = std::move(name);
    }
    // The change flags are restored for all four slots, in use or not.
    for (int i = 0; i < kBlockCars; ++i) g_bCarChanged[i] = f.sRead();
    g_bDataModified = f.sRead();
    g_bDefaultBodyStyle = f.sRead();
}

// Fixes the order of the texts for writer and reader alike: comment 2 comes last, behind 3 and 4.
// k must lie between 0 and 4.
std::wstring* PrintTexts(int k)
{
    std::wstring* texts[5] = {&g_strPrintTitle, &g_strPrintComment1, &g_strPrintComment3, &g_strPrintComment4,
                              &g_strPrintComment2};
    return texts[k];
}

void WritePrintTexts(CBinOutputFile& f)
{
    f.BWrite(7);
    for (int k = 0; k < 5; ++k) WriteRawText(f, *PrintTexts(k), 80);
}

void ReadPrintTexts(CBinInputFile& f)
{
    for (int k = 0; k < 5; ++k) *PrintTexts(k) = ReadRawText(f, 80);
}

constexpr int kPointBits[5] = {1, 2, 4, 8, 16};

// Stores no path points: coordinates and counts are 2568 zero bytes. Only the reference point
// flags are real, one row per bit with a word for each vehicle.
void WriteOldPaths(CBinOutputFile& f)
{
    f.BWrite(8);
    WriteZeros(f, kBlockCars * kOldPathPoints * 16 + kBlockCars * 2);
    for (const int bit : kPointBits)
        for (int i = 0; i < kBlockCars; ++i) f.WWrite((Car(i).m_TrackParams.point & bit) ? 1 : 0);
}

// Reads all 40 point slots of each vehicle, then counts and flags, and changes vehicles only once
// every count is known to fit.
bool ReadOldPaths(CBinInputFile& f)
{
    std::vector<Tensa::Vector2d> points[kBlockCars];
    for (auto& car : points) {
        car.resize(kOldPathPoints);
        for (Tensa::Vector2d& p : car) {
            // Coordinates are stored a hundredfold.
            p.x = f.dRead() / 100.0;
            p.y = f.dRead() / 100.0;
        }
    }
    uint16_t counts[kBlockCars];
    for (uint16_t& n : counts) n = f.WRead();
    uint16_t bits[5][kBlockCars];
    for (auto& row : bits)
        for (uint16_t& b : row) b = f.WRead();
    for (const uint16_t n : counts)
        if (n > kOldPathPoints) return false;
    for (int i = 0; i < kBlockCars; ++i) {
        if (!InUse(i)) continue;
        CCar& c = Car(i);
        // Existing points are dropped even if the count is 0, so an empty stored path clears the
        // vehicle's path.
        c.RemoveAllTrackPoints();
        for (int k = 0; k < counts[i]; ++k) c.AddTrackPoint(points[i][static_cast<size_t>(k)]);
        // The flags are added to the centre of gravity: rows 0 and 2 set, for example, add 1 and
        // 4.
        int point = CarTrackParams::CentreOfGravity;
        for (int b = 0; b < 5; ++b)
            if (bits[b][i]) point |= kPointBits[b];
        c.m_TrackParams.point = point;
    }
    return true;
}

} // namespace

// The tags must rise within each list, because the reader goes through the expected tags once and
// never back. The second list leaves out 2 and 4, which the reader refuses.
void WriteTaggedBlocks(CBinOutputFile& f, int32_t version)
{
    WriteDiagramOffsets(f);
    WriteImpact(f, version);
    WriteUnusedFour(f);
    WriteVehicleNames(f);
    WriteUnusedSix(f);
    WriteCoupling(f, version);
    WritePhaseLines(f);
    WriteDriverData(f);
    WriteImpactVectors(f);
    WriteView3D(f, version);
    WritePhaseTable(f);
    f.WWrite(kSecondListWord);
    WriteProjectAndView(f);
    WriteOldVehicleData(f);
    WriteSimControl(f);
    WriteFirstVehicles(f);
    WritePrintTexts(f);
    WriteOldPaths(f);
}

TaggedBlocksResult ReadTaggedBlocks(CBinInputFile& f, int32_t version)
{
    using R = TaggedBlocksResult;
    // Every block is read whole before the next tag; a file that ends inside
    // one reads zeros there and is refused by the caller's short-read check.
    int tag = f.BRead();
    if (tag == 1) {
        ReadShortPhaseTable(f);
        tag = f.BRead();
    }
    for (int expected = 2; expected <= 12; ++expected) {
        // A block that is absent is passed over without consuming anything. If 5 follows 2, the
        // passes for 3 and 4 do nothing and the pass for 5 finds the tag still waiting.
        if (tag != expected) continue;
        switch (expected) {
        case 2: ReadDiagramOffsets(f); break;
        case 3: ReadImpact(f, version); break;
        case 4: Skip(f, 22 * 4); break;
        case 5: ReadVehicleNames(f); break;
        case 6: Skip(f, 2 + 2 + 10 * 2); break;
        case 7: ReadCoupling(f, version); break;
        case 8:
            if (!ReadPhaseLines(f)) return R::Damaged;
            break;
        case 9: ReadDriverData(f); break;
        case 10: ReadImpactVectors(f); break;
        case 11:
            if (!ReadView3D(f, version)) return R::Damaged;
            break;
        case 12: ReadPhaseTable(f); break;
        }
        tag = f.BRead();
    }
    if (f.GetShortReads() != 0) return R::Damaged;
    // The byte just read as a tag is already the first half of the separator word. It is given
    // back and the word is read whole; its value is not compared. Neither byte of 0x2370 equals a
    // tag from 1 to 12, so the separator cannot pass for a block.
    f.Seek(-1, fw::CFile::current);
    f.WRead();

    // The second list may end with the file.
    const auto nextTag = [&f] { return f.GetRemaining() > 0 ? int(f.BRead()) : -1; };
    tag = nextTag();
    static constexpr int kSecondTags[] = {1, 3, 5, 6, 7, 8};
    for (const int expected : kSecondTags) {
        // Tested on every pass before the comparison, so such a tag is caught instead of being
        // taken for the end of the list.
        if (tag == 2 || tag == 4) {
            fw::ShowMessage(L"Incompatible project file format", fw::MB_OK | fw::MB_ICONERROR);
            return R::Incompatible;
        }
        if (tag != expected) continue;
        switch (expected) {
        case 1:
            if (!ReadProjectAndView(f)) return R::Damaged;
            break;
        case 3: ReadOldVehicleData(f); break;
        case 5: ReadSimControl(f); break;
        case 6: ReadFirstVehicles(f); break;
        case 7: ReadPrintTexts(f); break;
        case 8:
            if (!ReadOldPaths(f)) return R::Damaged;
            break;
        }
        tag = nextTag();
    }
    if (f.GetShortReads() != 0) return R::Damaged;
    // A byte that is no expected tag belongs to whatever follows and is given back. At the end of
    // the file the tag is -1, nothing was read, and nothing is returned.
    if (tag >= 0) f.Seek(-1, fw::CFile::current);
    return R::Read;
}

void ApplyStoredInterval()
{
    const double interval = g_dCurTimeStep;
    if (interval > 0.0 && interval < 0.017)
        g_SaveInter = 1;
    else if (interval > 0.0 && interval < 0.061)
        g_SaveInter = 4;
    else
        g_SaveInter = 20;
    g_dCurTimeStep = g_dTimeStep;
    // The limits above assume three refresh steps, so the count is set to match.
    g_nRefreshSteps = 3;
}
