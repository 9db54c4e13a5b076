/*
 * Reads a project file into the program's global state so that a failure leaves nothing of it
 * behind. OpenProject first copies what a file can change, then lets ReadProject walk the stream,
 * and puts the copies back when an exception comes out of it. ReadProject follows the fixed order
 * of the stream, since the parts are read one behind the other, and the version word decides which
 * parts exist and how they are laid out. FinishProject then converts what older versions stored
 * differently. A failed check leaves the reader by an exception, so no later step works on damaged
 * data.
 */
#include "program/project/ProjectFile.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/TempFolder.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/collision/ImpactState.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"
#include "program/project/LegacyVehicleRecord.h"
#include "program/project/ProjectDrawing.h"
#include "program/project/ProjectSections.h"
#include "program/project/ProjectSettingsChunks.h"
#include "program/project/ProjectTaggedBlocks.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

// From this version the data behind the header opens with an action code, which the reader steps
// over.
constexpr int32_t kVersionActionCode = 0x13131356;
// Files from this version say whether time histories follow; those between the preamble and this
// version always hold them.
constexpr int32_t kVersionDataSetFlag = 0x13131355;
constexpr int32_t kVersionSteeringSeqs = 0x1313138b;
constexpr int32_t kVersionChunksFoundByHeader = 0x13131412;
// The drawing area and the trailer links are laid out for four slots, whether or not a vehicle
// uses them.
constexpr int kVehicleSlots = 4;

// Does not return, so code behind a failed check may rely on the value checked.
[[noreturn]] void Fail(uint32_t message)
{
    FailProjectOpen(message);
}

// Everything the reader sets outside the vehicle records, as it stood before
// the open (the state the dispatcher's reset made), to be put back when the
// file turns out damaged.
struct ProjectScalars {
    // The initialisers copy the globals at the moment the object is made, so it has to exist
    // before the first read. A further global set by the readers needs a member here and a line in
    // Restore.
    int32_t rurovCar1 = g_RurovCar1, rurovCar2 = g_RurovCar2;
    int16_t curRurov = g_CurRurovNo, lastRurov = g_LastRurovNo, lastCalcRurov = g_LastCalcRurovNo;
    int16_t fwdDlgOpen = g_bRurovFwdDlgOpen;
    double coeffRest = g_CoeffRest, coeffFriction = g_CoeffFriction, planePsi = g_ContactPlanePsi;
    Tensa::Vector3d impactPoint = g_ImpactPoint;
    Tensa::Vector2d planeDir = g_ContactPlaneDir;
    double impulse[3], vel[4][3];
    CViewParams view = g_ViewParams;
    View3DProjectValues view3D = View3DProject().Get();
    std::wstring print[5] = {g_strPrintTitle, g_strPrintComment1, g_strPrintComment2, g_strPrintComment3,
                             g_strPrintComment4};
    std::wstring projectName = g_strProjectFileName;
    int32_t simModel = g_nSimModel, saveInter = g_SaveInter, refreshSteps = g_nRefreshSteps;
    double curTimeStep = g_dCurTimeStep;
    int32_t carChanged[32];
    int32_t dataModified = g_bDataModified;
    int16_t bodyStyle = g_bDefaultBodyStyle;
    int32_t showEllipsoids = g_bShowEllipsoids;
    struct Refresh {
        int16_t when2Save;
        double tIncr, sIncr, impFactor, gridSize, tireMarkLimit;
        int32_t showGrid;
        uint32_t mode;
    };
    // Empty when there were no refresh parameters at construction; Restore then leaves them alone.
    std::optional<Refresh> refresh;
    // The trailer links of the four block slots, which tagged block 7 sets
    // whether a slot is in use or not and the slot reset leaves alone.
    struct Coupling {
        int32_t towing, towed;
        double drawbar, hitchHeight, unused, overhang, hitchLateral, eyeLateral;
    } coupling[kVehicleSlots];

    ProjectScalars()
    {
        for (int i = 0; i < kVehicleSlots; ++i) {
            const CCar& c = g_Cars[i];
            coupling[i] = Coupling{c.m_nTowingVehicle,  c.m_nTowedTrailer,  c.m_dDrawbarLength, c.m_dHitchHeight,
                                   c.m_dCouplingUnused, c.m_dHitchOverhang, c.m_dHitchLateral,  c.m_dEyeLateral};
        }
        std::copy(g_ImpactImpulse, g_ImpactImpulse + 3, impulse);
        // The order of these four pointers must match the table in Restore, or velocities would
        // return to the wrong vehicle or phase.
        const double* v[4] = {g_PreImpactVel1, g_PreImpactVel2, g_PostImpactVel1, g_PostImpactVel2};
        for (int k = 0; k < 4; ++k) std::copy(v[k], v[k] + 3, vel[k]);
        std::copy(g_bCarChanged, g_bCarChanged + 32, carChanged);
        if (const CRefreshParams* r = g_pRefreshParams)
            refresh = Refresh{r->m_nWhen2Save, r->m_dTIncr,         r->m_dSIncr,    r->m_dImpFactor,
                              r->m_dGridSize,  r->m_dTireMarkLimit, r->m_bShowGrid, r->m_RefreshMode};
    }

    void Restore() const
    {
        g_RurovCar1 = rurovCar1;
        g_RurovCar2 = rurovCar2;
        g_CurRurovNo = curRurov;
        g_LastRurovNo = lastRurov;
        g_LastCalcRurovNo = lastCalcRurov;
        g_bRurovFwdDlgOpen = fwdDlgOpen;
        g_CoeffRest = coeffRest;
        g_CoeffFriction = coeffFriction;
        g_ContactPlanePsi = planePsi;
        g_ImpactPoint = impactPoint;
        g_ContactPlaneDir = planeDir;
        std::copy(impulse, impulse + 3, g_ImpactImpulse);
        double* v[4] = {g_PreImpactVel1, g_PreImpactVel2, g_PostImpactVel1, g_PostImpactVel2};
        for (int k = 0; k < 4; ++k) std::copy(vel[k], vel[k] + 3, v[k]);
        g_ViewParams = view;
        View3DProject().Set(view3D);
        g_strPrintTitle = print[0];
        g_strPrintComment1 = print[1];
        g_strPrintComment2 = print[2];
        g_strPrintComment3 = print[3];
        g_strPrintComment4 = print[4];
        g_strProjectFileName = projectName;
        g_nSimModel = simModel;
        g_SaveInter = saveInter;
        g_nRefreshSteps = refreshSteps;
        g_dCurTimeStep = curTimeStep;
        std::copy(carChanged, carChanged + 32, g_bCarChanged);
        g_bDataModified = dataModified;
        g_bDefaultBodyStyle = bodyStyle;
        g_bShowEllipsoids = showEllipsoids;
        for (int i = 0; i < kVehicleSlots; ++i) {
            CCar& c = g_Cars[i];
            const Coupling& k = coupling[i];
            c.m_nTowingVehicle = k.towing;
            c.m_nTowedTrailer = k.towed;
            c.m_dDrawbarLength = k.drawbar;
            c.m_dHitchHeight = k.hitchHeight;
            c.m_dCouplingUnused = k.unused;
            c.m_dHitchOverhang = k.overhang;
            c.m_dHitchLateral = k.hitchLateral;
            c.m_dEyeLateral = k.eyeLateral;
        }
        if (CRefreshParams* r = g_pRefreshParams; r && refresh) {
            r->m_nWhen2Save = refresh->when2Save;
            r->m_dTIncr = refresh->tIncr;
            r->m_dSIncr = refresh->sIncr;
            r->m_dImpFactor = refresh->impFactor;
            r->m_dGridSize = refresh->gridSize;
            r->m_dTireMarkLimit = refresh->tireMarkLimit;
            r->m_bShowGrid = refresh->showGrid;
            r->SetRefreshMode(refresh->mode);
        }
    }
};

// The scene drawing as it stood before the open, written aside. Clearing
// keeps the state word and the head items of the tables, and a file that
// fails after its drawing was read has replaced those tables with its own.
class SceneDrawingCopy {
public:
    SceneDrawingCopy() : m_state(g_DxfDraw.m_nState)
    {
        const std::optional<std::filesystem::path> dir = fw::PrivateTempDir();
        if (!dir) return;
        std::string name = (*dir / "sceneXXXXXX").string();
        // mkstemp creates the file under a name not yet in use and fills in the six X's; the
        // descriptor is closed because the stream opens the file by name.
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return;
        ::close(fd);
        // Stored as soon as the file exists, so the destructor removes it even when the saving
        // fails.
        m_path = name;
        try {
            Zeichna::CBinOutputFile out;
            if (!out.Open(fw::FromUtf8(name), fw::CFile::modeCreate | fw::CFile::modeWrite)) return;
            m_saved = g_DxfDraw.SaveObjects(out, kProVersionCurrent) != 0;
            out.Close();
        } catch (const fw::Exception&) {
            m_saved = false;
        }
    }
    ~SceneDrawingCopy()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    // Two copies of this object would remove the same file, the first while the other still needs
    // it.
    SceneDrawingCopy(const SceneDrawingCopy&) = delete;
    SceneDrawingCopy& operator=(const SceneDrawingCopy&) = delete;

    // Without a copy the drawing is at least emptied.
    void Restore() const
    {
        g_DxfDraw.ClearAll();
        if (m_saved) {
            try {
                Zeichna::CBinInputFile in;
                if (in.Open(fw::FromUtf8(m_path.string()), fw::CFile::modeRead))
                    ReadDrawingObjects(in, g_DxfDraw, false);
            } catch (const fw::Exception&) {
                g_DxfDraw.ClearAll();
            }
        }
        // Set last, so that neither the clearing nor the reading of the copy decides the final
        // state word.
        g_DxfDraw.m_nState = m_state;
    }

private:
    int32_t m_state;
    std::filesystem::path m_path;
    bool m_saved = false;
};

// Every vehicle slot as it stood before the open. The tagged blocks store
// into the first four slots whether they hold a vehicle or not, and the
// vehicles' own reset leaves some of those values alone.
class VehicleSlotsCopy {
public:
    VehicleSlotsCopy() : m_slots(kMaxCars)
    {
        for (int i = 0; i < kMaxCars; ++i) {
            const CCar& c = g_Cars[i];
            Slot& s = m_slots[static_cast<size_t>(i)];
            // Takes only the CarCopiedData base part of the vehicle; the members outside it follow
            // one by one. A further member outside the base has to be added to Slot, here and in
            // Restore.
            s.copied = c;
            s.fileName = c.m_strFileName;
            s.oldSeqCount = c.m_nOldSeqLines;
            std::copy(std::begin(c.m_OldSeqLines), std::end(c.m_OldSeqLines), s.oldSeq);
            std::copy(std::begin(c.m_nEndValues), std::end(c.m_nEndValues), s.endValues);
            s.rollover = c.m_Rollover;
            s.wayOffset = c.m_dWayOffset;
            s.timeOffset = c.m_dTimeOffset;
            std::copy(std::begin(c.m_dDiaMirror), std::end(c.m_dDiaMirror), s.mirror);
            s.offset2 = c.m_dDiaOffset2;
            s.offset4 = c.m_dDiaOffset4;
        }
    }

    void Restore() const
    {
        for (int i = 0; i < kMaxCars; ++i) {
            CCar& c = g_Cars[i];
            const Slot& s = m_slots[static_cast<size_t>(i)];
            static_cast<CarCopiedData&>(c) = s.copied;
            c.m_strFileName = s.fileName;
            c.m_nOldSeqLines = s.oldSeqCount;
            std::copy(std::begin(s.oldSeq), std::end(s.oldSeq), c.m_OldSeqLines);
            std::copy(std::begin(s.endValues), std::end(s.endValues), c.m_nEndValues);
            c.m_Rollover = s.rollover;
            c.m_dWayOffset = s.wayOffset;
            c.m_dTimeOffset = s.timeOffset;
            std::copy(std::begin(s.mirror), std::end(s.mirror), c.m_dDiaMirror);
            c.m_dDiaOffset2 = s.offset2;
            c.m_dDiaOffset4 = s.offset4;
        }
    }

private:
    struct Slot {
        CarCopiedData copied;
        std::wstring fileName;
        int32_t oldSeqCount = 0;
        int32_t oldSeq[std::extent_v<decltype(CCar::m_OldSeqLines)>] = {};
        int32_t endValues[4] = {};
        CRolloverDetector rollover;
        double wayOffset = 0, timeOffset = 0, mirror[4] = {}, offset2 = 0, offset4 = 0;
    };
    std::vector<Slot> m_slots;
};

// Nothing of a file that fails is kept: the vehicles go, every slot is
// emptied and put back as it was, the drawings and the old phase table are
// cleared and the values above are put back.
void ResetAfterFailedOpen(const ProjectScalars& before, const SceneDrawingCopy& scene, const VehicleSlotsCopy& slots)
{
    if (g_pCarList) g_pCarList->RemoveAll();
    for (int i = 0; i < kMaxCars; ++i) {
        // Must come before slots.Restore, whose values this reset would otherwise wipe again.
        g_Cars[i].FreeAll();
        g_Cars[i].InitRurov(i);
    }
    slots.Restore();
    g_nCars = 0;
    scene.Restore();
    ClearOldPhaseTable();
    // Runs last, so none of the resets above can overwrite the values it puts back, the trailer
    // links among them.
    before.Restore();
}

void CheckNotShort(const Zeichna::CBinInputFile& file)
{
    CheckProjectNotShort(file);
}

void SkipByte(Zeichna::CBinInputFile& file)
{
    if (file.GetRemaining() < 1) Fail(kStrProReadFailed);
    file.Seek(1, fw::CFile::current);
}

// The old vehicle block of files below 0x13131339, copied to a file of our
// own that the vehicles convert their histories from at the end.
class OldBlockCopy {
public:
    ~OldBlockCopy()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }
    void Copy(Zeichna::CBinInputFile& file, uint64_t length)
    {
        const std::optional<std::filesystem::path> dir = fw::PrivateTempDir();
        if (!dir) Fail(kStrProReadFailed);
        std::string name = (*dir / "oldblockXXXXXX").string();
        const int fd = ::mkstemp(name.data());
        if (fd < 0) Fail(kStrProReadFailed);
        // Noted before the copying, so a failure there still gets the file removed.
        m_path = name;
        std::vector<char> block(1024);
        uint64_t done = 0;
        bool ok = true;
        while (ok && done < length) {
            // A length of 2500 is copied as 1024, 1024 and 452 bytes; the minimum is at most 1024,
            // so the cast to 32 bits loses nothing.
            const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(block.size(), length - done));
            ok = file.Read(block.data(), n) == n && ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
            done += n;
        }
        ::close(fd);
        if (!ok) Fail(kStrProReadFailed);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

int ActiveCars()
{
    // Bounds the global count, since the result serves as a limit for indexing g_Cars.
    return std::clamp<int>(g_nCars, 0, kMaxCars);
}

void AddCars(int count)
{
    for (int i = 0; i < count; ++i) {
        if (g_pCarList) {
            if (!g_pCarList->AddCar(i == 0)) Fail(kStrProReadFailed);
        } else {
            // Without a vehicle list the count is the next free slot, so it is checked before it
            // is used as an index.
            if (g_nCars < 0 || g_nCars >= kMaxCars) Fail(kStrProReadFailed);
            g_Cars[g_nCars].InitRurov(g_nCars);
            ++g_nCars;
        }
    }
}

void ReadDrawingArea(Zeichna::CBinInputFile& file, int32_t version)
{
    // The drawing reader shows its own message.
    if (ReadDrawingFromProFile(file, g_DxfDraw, version, false) != 0) throw ProjectOpenFailed{};
    for (int i = 0; i < kVehicleSlots; ++i) {
        // Files without stored counts hold exactly one drawing block for each of the four slots.
        int32_t count = 1;
        if (version >= kProVersionBodyDrawingCounts) {
            if (file.GetRemaining() < 4) Fail(kStrProReadFailed);
            count = file.lRead();
            if (count < 0) Fail(kStrProReadFailed);
        }
        if (count == 0) continue;
        // A block stored for a slot without a vehicle still has to be read, or the next one would
        // start at the wrong position; it goes into this throwaway drawing. With two vehicles,
        // slots 0 and 1 keep theirs and slots 2 and 3 use the scratch.
        Zeichna::CDxfDraw scratch;
        Zeichna::CDxfDraw* target = i < ActiveCars() ? g_Cars[i].m_DxfTime.AddDrawing() : &scratch;
        if (ReadDrawingFromProFile(file, *target, version, false) != 0) throw ProjectOpenFailed{};
    }
    CheckNotShort(file);
}

// Brings a project read from an older file up to date.
void FinishProject(int32_t version, bool dataSetsRead, const OldBlockCopy& oldBlock)
{
    const int cars = ActiveCars();
    // Only files without the preamble left an old vehicle block behind; their histories are
    // converted from it now that the vehicles are complete.
    if (version < kProVersionPreamble) {
        fw::CFile copy;
        if (copy.Open(fw::FromUtf8(oldBlock.Path().string()), fw::CFile::modeRead))
            for (int i = 0; i < cars; ++i) g_Cars[i].ConvertOld2New(&copy);
    }
    if (version < kVersionSteeringSeqs)
        for (int i = 0; i < cars; ++i) g_Cars[i].UpdateSteeringSeqs();
    // Engine data that fails its check is replaced by defaults; it does not fail the open.
    for (int i = 0; i < cars; ++i)
        if (!g_Cars[i].m_Engine.Validate()) g_Cars[i].m_Engine.SetDefaults();
    // Links may have been read for slots no vehicle uses as well; they are cleared before
    // RepairTrailerLinks runs.
    for (int i = cars; i < kMaxCars; ++i) g_Cars[i].m_nTowingVehicle = g_Cars[i].m_nTowedTrailer = -1;
    RepairTrailerLinks();
    if (dataSetsRead)
        for (int i = 0; i < cars; ++i) g_Cars[i].MapDataSetPositons();
    for (int i = 0; i < cars; ++i)
        if (g_Cars[i].m_DxfTime.DrawingCount() > 0) g_Cars[i].UpdateCarContactShape(g_Cars[i].m_DxfTime.GetDrawing(0));
    ApplyStoredInterval();
    if (g_nMabaMode & 1) g_bShowEllipsoids = 0;
}

void ReadProject(Zeichna::CBinInputFile& file, OldBlockCopy& oldBlock)
{
    if (file.GetLength() < kProHeaderBytes) Fail(kStrProReadFailed);
    int32_t header[4];
    for (int32_t& w : header) w = file.lRead();
    // Word 0 is the size of the old vehicle block in files without a preamble, word 1 the version,
    // word 2 tells whether a drawing area follows and word 3 where the settings chunks start.
    const int32_t version = header[1];
    // Checked before anything else is read, because the layout of what follows depends on it.
    if (version < kProVersionOldest || version > kProVersionCurrent) Fail(kStrProVersionUnsupported);
    const int slots = LegacyWheelSlots(version);
    const uint64_t length = file.GetLength();

    bool dataSetsRead = false;
    if (version >= kProVersionPreamble) {
        if (version == kProVersionV50r || version == kProVersionV50s) {
            fw::ShowMessage(L"Invalid Project file V50r or V50s", fw::MB_OK | fw::MB_ICONERROR);
            throw ProjectOpenFailed{};
        }
        // The words above take 16 of the 48 header bytes; the rest is skipped.
        file.Seek(kProHeaderBytes, fw::CFile::begin);
        if (version >= kVersionActionCode) file.lRead();
        const int32_t withData = version >= kVersionDataSetFlag ? file.lRead() : 1;
        const int32_t count = file.lRead();
        // A count read past the end must not reach AddCars, so the length is tested first and the
        // range after it.
        CheckNotShort(file);
        if (count < 0 || count > kMaxCars) Fail(kStrProReadFailed);
        AddCars(count);
        if (withData) {
            if (ReadAllDataSets(&file, version, slots) == 0) Fail(kStrProReadFailed);
            dataSetsRead = true;
        }
    } else {
        // The old block includes the header, so its size lies between 48 and the file length. The
        // copy starts at byte 0 and leaves the stream right behind the block: with a size of 5000
        // the next part begins at byte 5000.
        if (header[0] < kProHeaderBytes || uint64_t(header[0]) > length) Fail(kStrProReadFailed);
        file.Seek(0, fw::CFile::begin);
        oldBlock.Copy(file, uint64_t(header[0]));
    }

    if (header[2] != 0 || version >= kProVersionDrawingAlways) ReadDrawingArea(file, version);

    SkipByte(file);
    if (file.GetRemaining() < 2) Fail(kStrProReadFailed);
    file.WRead();

    switch (ReadTaggedBlocks(file, version)) {
    case TaggedBlocksResult::Read: break;
    case TaggedBlocksResult::Incompatible: throw ProjectOpenFailed{};
    case TaggedBlocksResult::Damaged: Fail(kStrProReadFailed);
    }
    for (int i = 0; i < ActiveCars(); ++i) {
        // The status is set back to active by PrepareOpenedVehicles, once the whole file has been
        // read.
        g_Cars[i].Deactivate();
        if (ReadLegacyVehicleRecord(&file, static_cast<int16_t>(i), version, slots) != 0) throw ProjectOpenFailed{};
    }
    CheckNotShort(file);

    // The sections are read from wherever the one before ended, without a seek, so the calls
    // cannot change places.
    ReadProjectSectionsA(file, version, dataSetsRead);
    ReadProjectSectionsB1(file, version);
    ReadProjectSectionsB2(file, version);
    CheckNotShort(file);
    // Header word 3 holds where the chunks start, 0 in files without them.
    // From the release whose file dialog finds the chunks through it, it
    // must point to the end of the body.
    if (version >= kProVersionPreamble && header[3] != 0) {
        // The detour over uint32_t keeps an offset from 2 GiB up positive: the word 0x80000000 is
        // compared as 2147483648, not as a negative number sign-extended to 64 bits.
        if (version >= kVersionChunksFoundByHeader && uint64_t(uint32_t(header[3])) != file.GetPosition())
            Fail(kStrProReadFailed);
        ReadSettingsChunks(&file);
    }

    FinishProject(version, dataSetsRead, oldBlock);
}

} // namespace

int OpenProject(const std::wstring& path)
{
    DXFSetProjectFilename(path);
    // Read in large blocks: a vehicle's stored steps are taken where the
    // buffer holds them.
    Zeichna::CBinInputFile file(16u << 20);
    fw::FileException error;
    // Nothing has been read into the project yet, so a failed open needs no restoring. The message
    // depends on bit 0x4 of the message level.
    if (!file.Open(path, fw::CFile::modeRead, &error)) {
        if (g_nMessageLevel & 0x4) fw::ShowMessage(error.GetErrorMessage(), fw::MB_OK | fw::MB_ICONERROR);
        return 2;
    }
    // Taken between opening the file and the first read, and declared outside the try block so
    // that the copies are alive for the restore. On success they just go out of scope, which also
    // removes the temporary file.
    const ProjectScalars before;
    const SceneDrawingCopy scene;
    const VehicleSlotsCopy slots;
    // Made before the read for the same reason; each entry puts back the state of one group of
    // sections or chunks.
    const std::function<void()> restoreSections[] = {KeepProjectSectionsAState(), KeepProjectSectionsB1State(),
                                                     KeepProjectSectionsB2State(), KeepSettingsChunksState()};
    OldBlockCopy oldBlock;
    try {
        ReadProject(file, oldBlock);
        return 0;
    } catch (const ProjectOpenFailed&) {
    } catch (const std::bad_alloc&) {
        // ProjectOpenFailed gets no box here because its message belongs to the place that raised
        // it; a failed allocation has had none yet.
        ErrorBox(kStrProReadFailed);
    } catch (const fw::Exception&) {
        // Damaged contents reach the stream's own checks: reported as a read failure.
        ErrorBox(kStrProReadFailed);
    } catch (const std::exception&) {
        ErrorBox(kStrProReadFailed);
    }
    // The general reset goes first and the section states after it, so that it cannot undo them.
    ResetAfterFailedOpen(before, scene, slots);
    for (const std::function<void()>& restore : restoreSections) restore();
    return 2;
}
