/*
 * Writes and reads the run of numbered, sized chunks that ends a project file. Saving walks one
 * fixed table of ids and passes each id to the finite-element link, to the owner's writer or to
 * the copier of kept raw chunks. Opening takes the chunks in whatever order the file has them and
 * hands each body to its reader; bodies without an owner gather in a local list that replaces
 * g_KeptSettingsChunks once the walk is complete. Readers change program state as they go, so a
 * caller that must undo a failed open calls KeepSettingsChunksState first and runs the returned
 * function afterwards.
 */
#include "program/project/ProjectSettingsChunks.h"

#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/RurovList.h"
#include "program/project/diagrams/DiaSettingsChunk.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/model/coupling/FEModelChunkLink.h"
#include "program/project/ProjectChunks.h"
#include "program/project/ProjectFile.h"
#include "program/project/ProjectSections.h"
#include "program/project/View3DProjectLink.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/LoadSecuring.h"
#include "program/model/vehicledata/SightLines.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/GlobTrafficLightDefinition.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <algorithm>
#include <exception>
#include <iterator>

// An id may occur more than once; WriteSettingsChunks then writes all its entries together, in the
// order they were read, at that id's place in the table.
std::vector<KeptSettingsChunk> g_KeptSettingsChunks;

void ClearKeptSettingsChunks()
{
    g_KeptSettingsChunks.clear();
}

namespace {

// In the order the program writes them; 19 (the preview picture) is made
// anew by each save and never read back.
constexpr int32_t kSettingsChunkIds[] = {1,  2,  3,  4,  18, 21, 22, 23, 24, 25, 27, 28,
                                         29, 30, 31, 32, 33, 34, 44, 46, 47, 49, 50};

// A chunk's size counts these 12 bytes, so 12 means an empty body and 40 leaves 28 bytes to read.
constexpr int32_t kHeaderSize = 12;

using Writer = int (*)(Zeichna::CBinOutputFile*);
using Reader = int (*)(ChunkBody&);

struct OwnedChunk {
    int32_t id;
    // Called without a null test, so every row needs one.
    Writer write;
    // Null where the table has nothing to read: the build date's body is dropped, and the traffic
    // lights are read from the file before the table is consulted.
    Reader read;
};

// The chunks whose owners the program has; every other id of the table is
// kept as it came.
const OwnedChunk kOwnedChunks[] = {
    {kChunkBitmapLock, WriteBitmapLockChunk, ReadBitmapLockChunk},
    {kChunkPrintText, WritePrintTextChunk, ReadPrintTextChunk},
    {kChunkCurrentCar, WriteCurrentCarChunk, ReadCurrentCarChunk},
    {kChunkRurovList, WriteRurovListChunk, ReadRurovListChunk},
    {kChunkBuildDate, WriteBuildDateChunk, nullptr},
    {kChunkCarDisplay, WriteCarDisplayChunk, ReadCarDisplayChunk},
    {kChunkRefresh, WriteRefreshChunk, ReadRefreshChunk},
    {kChunk3DView, Write3DViewChunk, Read3DViewChunk},
    {kChunkSimTables, WriteSimTablesChunk, ReadSimTablesChunk},
    {kChunkRasterImages, WriteRasterImagesChunk, ReadRasterImagesChunk},
    {kChunkCustomVehPos, WriteCustomVehPosChunk, ReadCustomVehPosChunk},
    {kChunkMultibody, WriteMultibodyChunk, ReadMultibodyChunk},
    {kChunkSightLines, WriteSightLinesChunk, ReadSightLinesChunk},
    {kChunkLoadSecuring, WriteLoadSecuringChunk, ReadLoadSecuringChunk},
    {kChunkCarTrack, WriteCarTrackChunk, ReadCarTrackChunk},
    {kChunkDiagrams, WriteDiagramsChunk, ReadDiagramsChunk},
    {kChunkEmbeddedPicture, WriteEmbeddedPictures, ReadEmbeddedPictureChunk},
    {kChunkTrafficLights, WriteGlobTrafficLightDefinition, nullptr},
    {kChunkRollover, WriteRolloverChunk, ReadRolloverChunk},
    {kChunkPathFlags, WritePathFlagsChunk, ReadPathFlagsChunk},
    {kChunkSlopePolygons, WriteSlopePolygonsChunk, ReadSlopePolygonsChunk},
};

// Null means that no row exists, and both callers then fall back on the kept raw chunks. kChunkFE
// has no row, so its link has to be tested separately.
const OwnedChunk* FindOwned(int32_t id)
{
    for (const OwnedChunk& c : kOwnedChunks)
        if (c.id == id) return &c;
    return nullptr;
}

// FailProjectOpen must not come back: the callers would carry on with the size or body they have
// just rejected.
[[noreturn]] void Damaged()
{
    FailProjectOpen(kStrProReadFailed);
}

// Written only while a model is loaded; copies and undo snapshots leave its results out.
void WriteFEModelChunk(Zeichna::CBinOutputFile* file, int op)
{
    // The body is built in memory first because the link's result decides whether there is a chunk
    // at all; on a refusal not even a header reaches the file.
    std::vector<uint8_t> body;
    if (!InstalledFEModelChunkLink()->Write(body, op)) return;
    Zeichna::CKZVChunk chunk;
    chunk.InitChunk(kChunkFE, 0, file);
    if (!body.empty()) file->Write(body.data(), static_cast<uint32_t>(body.size()));
    chunk.CloseChunk(file);
}

} // namespace

// A row in kOwnedChunks is not enough for a new chunk: without its id in this table it is never
// written, and on opening its body is passed over.
bool IsSettingsChunkId(int32_t id)
{
    return std::find(std::begin(kSettingsChunkIds), std::end(kSettingsChunkIds), id) != std::end(kSettingsChunkIds);
}

int WriteKeptSettingsChunks(fw::CFile* file, const std::vector<KeptSettingsChunk>& kept)
{
    for (const KeptSettingsChunk& c : kept) {
        Zeichna::CKZVChunk chunk;
        // The version goes back with the body, whose layout depends on it; neither has been
        // converted.
        chunk.InitChunk(c.id, c.version, file);
        // A body is below 2 GiB: the chunk size it came with held it.
        if (!c.body.empty()) file->Write(c.body.data(), static_cast<uint32_t>(c.body.size()));
        chunk.CloseChunk(file);
    }
    return 1;
}

int WriteSettingsChunks(Zeichna::CBinOutputFile* file, int op)
{
    for (const int32_t id : kSettingsChunkIds) {
        // Without an installed link the id drops through to the last branch, which writes back the
        // chunk kept when the project was opened.
        if (id == kChunkFE && InstalledFEModelChunkLink()) {
            WriteFEModelChunk(file, op);
        } else if (const OwnedChunk* owned = FindOwned(id)) {
            owned->write(file);
        } else {
            // An id with no kept entry gives an empty list here and so writes nothing.
            std::vector<KeptSettingsChunk> kept;
            std::copy_if(g_KeptSettingsChunks.begin(), g_KeptSettingsChunks.end(), std::back_inserter(kept),
                         [id](const KeptSettingsChunk& c) { return c.id == id; });
            WriteKeptSettingsChunks(file, kept);
        }
        // The preview has no entry in the id table; its place in the file is fixed here, directly
        // behind the build date.
        if (id == kChunkBuildDate && (op == kProOpSave || op == kProOpSaveAs)) WritePreviewChunk(file);
    }
    return 1;
}

int ReadSettingsChunks(Zeichna::CBinInputFile* file)
{
    // Gathered locally so that a failure halfway leaves the global list untouched.
    std::vector<KeptSettingsChunk> kept;
    const uint64_t length = file->GetLength();
    // The walk ends at the end of the file; anything else that is no whole
    // chunk there is a damaged file.
    while (file->GetRemaining() != 0) {
        Zeichna::CKZVChunk chunk;
        if (file->GetRemaining() < kHeaderSize || !chunk.ReadChunkHeader(file)) Damaged();
        const uint64_t start = chunk.GetStart();
        // The start is compared first because length - start is unsigned and would wrap if the
        // start lay beyond the end. With a length of 1000 and a start of 960, a size of 40 passes
        // and 41 fails. The lower limit keeps the body length computed below from going negative.
        if (chunk.GetSize() < kHeaderSize || start > length || static_cast<uint64_t>(chunk.GetSize()) > length - start)
            Damaged();
        const int32_t id = chunk.GetChunkID();
        // This reader works on the file itself, so it has to run before the body is taken off it.
        if (id == kChunkTrafficLights) {
            if (!ReadGlobTrafficLightDefinition(file, chunk, false)) Damaged();
        } else if (IsSettingsChunkId(id)) {
            // The size has been checked against the file's length, so a damaged header cannot
            // demand more memory than the file is long.
            std::string body(static_cast<size_t>(chunk.GetSize() - kHeaderSize), '\0');
            const auto want = static_cast<uint32_t>(body.size());
            if (want != 0 && file->Read(body.data(), want) != want) Damaged();
            const OwnedChunk* owned = FindOwned(id);
            if (id == kChunkFE && InstalledFEModelChunkLink()) {
                try {
                    // Any standard exception from the link counts as a damaged file, whereas for
                    // the readers in the table only ChunkBodyShort does; other exceptions from
                    // those pass through.
                    InstalledFEModelChunkLink()->Read(body);
                } catch (const std::exception&) {
                    Damaged();
                }
            } else if (!owned) {
                kept.push_back({id, chunk.GetVersion(), std::move(body)});
            } else if (owned->read) {
                ChunkBody fields(body, chunk.GetVersion());
                try {
                    owned->read(fields);
                } catch (const ChunkBodyShort&) {
                    Damaged();
                }
            }
        }
        // For an id outside the table only the header has been consumed so far, and this skips its
        // body.
        chunk.GotoNextChunk(file);
    }
    g_KeptSettingsChunks = std::move(kept);
    return 1;
}

// The values sit in one shared State, so copying the returned function does not copy them.
// Vehicles and yaw rates are matched by index when they go back.
std::function<void()> KeepSettingsChunksState()
{
    struct CarValues {
        int32_t driverModel;
        double pid[3];
        bool closed;
        uint8_t splineMode;
    };
    struct Refresh {
        // Filled and put back purely by position: the initialiser below and the targets array in
        // the returned function must list the fields in the same order.
        int32_t values[7];
    };
    // Members with an initialiser take their copy of the globals when make_shared builds the
    // State; the others are filled in below.
    struct State {
        std::wstring date = g_strPrintDate, comments = g_strProjectComments;
        int32_t detectTrailer = g_bRurovDetectTrailer;
        std::vector<std::pair<double, double>> yawRates;
        std::vector<Zeichna::CTrafficLightUnit> trafficLights = Zeichna::CDxfTrafficLight::GetGlobTrafficLights();
        // Holding references keeps these entities alive, so a new entity cannot turn up at an old
        // address and pass for one of them.
        std::vector<util::ref_ptr<Zeichna::Entity>> slopeEntities;
        std::vector<CarValues> cars;
        bool haveRefresh = false;
        Refresh refresh{};
        int32_t diaXAxis = DiaXAxis();
        int32_t diaSeqLines = g_pRefreshParams ? g_pRefreshParams->m_bDrawSeqLines : 0;
        CSightLineVector sightLines = g_SightLines;
        View3DProjectValues view3D = View3DProject().Get();
        CCustomVehPosList positions = *g_pCustomVehPositions;
        // Copies the object and not just its pointer, so that a change made in place cannot reach
        // the saved values.
        std::shared_ptr<CLoadSecuring> loadSecuring =
            g_pLoadSecuring ? std::make_shared<CLoadSecuring>(*g_pLoadSecuring) : nullptr;
    };
    auto state = std::make_shared<State>();
    for (int k = 0; k < g_RurovList.GetCount(); ++k) {
        CRurovData record;
        g_RurovList.GetRurov(k, &record);
        // Added whatever GetRurov returned, so that entry k always belongs to record k.
        state->yawRates.emplace_back(record.yawRate1, record.yawRate2);
    }
    for (uint64_t i = 0; i < g_SlopePolygons.GetNumEntities(); ++i)
        state->slopeEntities.emplace_back(g_SlopePolygons.GetEntity(static_cast<size_t>(i)));
    for (const CCar& car : g_Cars)
        state->cars.push_back({car.m_nDriverModel,
                               {car.m_PID[1].coeff[0], car.m_PID[1].coeff[1], car.m_PID[1].coeff[2]},
                               car.m_Path.IsClosed(),
                               car.m_Path.GetSplineMode()});
    if (const CRefreshParams* r = g_pRefreshParams) {
        state->haveRefresh = true;
        state->refresh = {{r->m_nGridMode, r->m_bDrawSensorPos, r->m_bDrawTimeLabels, r->m_bDrawWheelCross,
                           r->m_bShowRurovDetectShape, r->m_bShowCustomVehPos, r->m_bShowSightLines}};
    }
    return [state] {
        g_strPrintDate = state->date;
        g_strProjectComments = state->comments;
        g_bRurovDetectTrailer = state->detectTrailer;
        for (size_t k = 0; k < state->yawRates.size(); ++k) {
            CRurovData record;
            if (!g_RurovList.GetRurov(static_cast<int>(k), &record)) continue;
            record.yawRate1 = state->yawRates[k].first;
            record.yawRate2 = state->yawRates[k].second;
            // The record was fetched afresh, so only the two yaw rates go back and its other
            // fields keep their present values.
            g_RurovList.SetRurov(static_cast<int>(k), &record, record.origin);
        }
        Zeichna::CDxfTrafficLight::GetGlobTrafficLights() = state->trafficLights;
        g_SightLines = state->sightLines;
        View3DProject().Set(state->view3D);
        *g_pCustomVehPositions = state->positions;
        // Makes another copy, which leaves the State intact; a null pointer at the start becomes
        // null again.
        g_pLoadSecuring = state->loadSecuring ? std::make_unique<CLoadSecuring>(*state->loadSecuring) : nullptr;
        // Entities the open added to the slope list go again.
        for (uint64_t i = g_SlopePolygons.GetNumEntities(); i-- > 0;) {
            const Zeichna::Entity* e = g_SlopePolygons.GetEntity(static_cast<size_t>(i));
            const bool before = std::any_of(state->slopeEntities.begin(), state->slopeEntities.end(),
                                            [e](const util::ref_ptr<Zeichna::Entity>& p) { return p.get() == e; });
            if (!before) g_SlopePolygons.RemoveEntity(static_cast<size_t>(i));
        }
        for (size_t i = 0; i < state->cars.size() && i < std::size(g_Cars); ++i) {
            CCar& car = g_Cars[i];
            const CarValues& v = state->cars[i];
            car.m_nDriverModel = v.driverModel;
            std::copy(std::begin(v.pid), std::end(v.pid), car.m_PID[1].coeff);
            car.m_Path.SetClosed(v.closed);
            car.m_Path.SetSplineMode(v.splineMode);
        }
        // The parameters must have existed at the time of saving and still exist now; otherwise
        // the zeros in the State would be taken for settings.
        if (CRefreshParams* r = g_pRefreshParams; r && state->haveRefresh) {
            int32_t* targets[7] = {&r->m_nGridMode,       &r->m_bDrawSensorPos,        &r->m_bDrawTimeLabels,
                                   &r->m_bDrawWheelCross, &r->m_bShowRurovDetectShape, &r->m_bShowCustomVehPos,
                                   &r->m_bShowSightLines};
            for (int k = 0; k < 7; ++k) *targets[k] = state->refresh.values[k];
            r->m_bDrawSeqLines = state->diaSeqLines;
        }
        DiaXAxis() = state->diaXAxis;
        // The kept chunks are emptied, not put back as they were.
        ClearKeptSettingsChunks();
    };
}
