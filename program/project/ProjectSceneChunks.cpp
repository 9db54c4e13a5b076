// The settings chunks of the project as a whole: print texts and comments,
// the stored collisions' yaw rates, the build date, the plan view's display
// options and the further entities of the slope polygon list.
#include "program/project/ProjectChunks.h"

#include "platform/fw/Archive.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/RurovList.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicledata/TireContactParams.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfTrace.h"

#include <utility>
#include <vector>

int WritePrintTextChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkPrintText, 1);
    // The comment lines stand in the order 1, 3, 4, 2.
    for (const std::wstring* s : {&g_strPrintTitle, &g_strPrintComment1, &g_strPrintComment3, &g_strPrintComment4,
                                  &g_strPrintComment2, &g_strPrintDate, &g_strProjectComments})
        file->WriteString(*s);
    return 1;
}

int ReadPrintTextChunk(ChunkBody& body)
{
    std::wstring texts[6];
    for (std::wstring& s : texts) s = body.String();
    std::wstring comments = body.Version() >= 1 ? body.String() : std::wstring();
    g_strPrintTitle = std::move(texts[0]);
    g_strPrintComment1 = std::move(texts[1]);
    g_strPrintComment3 = std::move(texts[2]);
    g_strPrintComment4 = std::move(texts[3]);
    g_strPrintComment2 = std::move(texts[4]);
    g_strPrintDate = std::move(texts[5]);
    g_strProjectComments = std::move(comments);
    return 1;
}

int WriteRurovListChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkRurovList, 1);
    const int count = g_RurovList.GetCount();
    file->lWrite(count);
    for (int k = 0; k < count; ++k) {
        // A number the list does not hold gives zero rates.
        CRurovData record;
        g_RurovList.GetRurov(k, &record);
        file->dWrite(record.yawRate1);
        file->dWrite(record.yawRate2);
    }
    file->BWrite(g_bRurovDetectTrailer ? 1 : 0);
    return 1;
}

int ReadRurovListChunk(ChunkBody& body)
{
    const int32_t count = body.I32();
    if (count < 0) throw ChunkBodyShort{};
    body.Require(static_cast<uint64_t>(count), 16);
    std::vector<std::pair<double, double>> rates(static_cast<size_t>(count));
    for (auto& r : rates) {
        r.first = body.F64();
        r.second = body.F64();
    }
    const int32_t trailer = body.Version() >= 1 ? body.Byte() : g_bRurovDetectTrailer;
    // Only collisions the body restored take their rates: the chunk makes no record.
    for (int k = 0; k < count; ++k) {
        CRurovData record;
        if (!g_RurovList.GetRurov(k, &record)) continue;
        record.yawRate1 = rates[static_cast<size_t>(k)].first;
        record.yawRate2 = rates[static_cast<size_t>(k)].second;
        g_RurovList.SetRurov(k, &record, record.origin);
    }
    g_bRurovDetectTrailer = trailer;
    return 1;
}

int WriteBuildDateChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkBuildDate, 0);
    file->WriteString(std::string("Feb 10 2015"));
    return 1;
}

int WriteBitmapLockChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkBitmapLock, 0);
    file->BWrite(static_cast<unsigned char>(g_TireContactParams.photo.m_bMirror ? 1 : 0));
    return 1;
}

int ReadBitmapLockChunk(ChunkBody& body)
{
    // A locked picture keeps its side.
    g_TireContactParams.photo.SetMirror(body.Byte() != 0);
    return 1;
}

int WriteRefreshChunk(Zeichna::CBinOutputFile* file)
{
    // Without the settings object there are no options to store; a reader
    // then keeps its own.
    const CRefreshParams* r = g_pRefreshParams;
    if (!r) return 1;
    ChunkScope chunk(file, kChunkRefresh, 1);
    for (const int32_t v : {r->m_nGridMode, r->m_bDrawSensorPos, r->m_bDrawTimeLabels, r->m_bDrawWheelCross,
                            r->m_bShowRurovDetectShape, r->m_bShowCustomVehPos, r->m_bShowSightLines})
        file->BWrite(static_cast<unsigned char>(v));
    return 1;
}

int ReadRefreshChunk(ChunkBody& body)
{
    CRefreshParams* r = g_pRefreshParams;
    const int32_t grid = body.Byte();
    int32_t flags[6];
    const bool withFlags = body.Version() >= 1;
    if (withFlags)
        for (int32_t& f : flags) f = body.Byte();
    if (!r) return 1;
    r->m_nGridMode = grid;
    if (!withFlags) return 1;
    int32_t* targets[6] = {&r->m_bDrawSensorPos,        &r->m_bDrawTimeLabels,   &r->m_bDrawWheelCross,
                           &r->m_bShowRurovDetectShape, &r->m_bShowCustomVehPos, &r->m_bShowSightLines};
    for (int k = 0; k < 6; ++k) *targets[k] = flags[k];
    return 1;
}

namespace {

enum : uint8_t { kTagEnd = 0, kTagIndex = 1, kTagObject = 2 };

// Polygons and traces are stored by the body; this chunk keeps the rest.
bool StoredInChunk(const Zeichna::Entity* e)
{
    const fw::CRuntimeClass* cls = e->GetRuntimeClass();
    return cls != SlopePolygon::GetThisClass() && cls != Zeichna::CDxfTrace::GetThisClass();
}

} // namespace

int WriteSlopePolygonsChunk(Zeichna::CBinOutputFile* file)
{
    ChunkScope chunk(file, kChunkSlopePolygons, 0);
    fw::CArchive ar(file, fw::CArchive::store | fw::CArchive::bNoFlushOnDelete, 4096);
    const SlopePolygonList& list = g_SlopePolygons;
    const uint64_t count = list.GetNumEntities();
    for (uint64_t i = 0; i < count; ++i) {
        const Zeichna::Entity* e = list.GetEntity(static_cast<size_t>(i));
        if (!e || !StoredInChunk(e)) continue;
        ar << kTagIndex << static_cast<int32_t>(i) << kTagObject;
        ar.WriteObject(e);
    }
    ar << kTagEnd;
    ar.Close();
    return 1;
}

namespace {

// An entity read from the chunk with the names of its layer and linetype: the
// archive's own layer objects go with the archive, the entity takes the
// list's layer and linetype of those names.
struct ReadEntity {
    size_t index;
    util::ref_ptr<Zeichna::Entity> entity;
    std::wstring layer, linetype;
};

} // namespace

int ReadSlopePolygonsChunk(ChunkBody& body)
{
    fw::CMemFile bytes(body.Bytes());
    std::vector<ReadEntity> read;
    {
        fw::CArchive ar(&bytes, fw::CArchive::load | fw::CArchive::bNoFlushOnDelete, 4096);
        ar.RefuseNonFinite(true);
        // Each index must name a place in the list as it grows.
        uint64_t size = g_SlopePolygons.GetNumEntities();
        int64_t index = -1;
        for (;;) {
            uint8_t tag = kTagEnd;
            ar >> tag;
            if (tag == kTagEnd) break;
            if (tag == kTagIndex) {
                int32_t i = 0;
                ar >> i;
                if (i < 0 || static_cast<uint64_t>(i) > size) ar.Fail(fw::ArchiveException::genericException);
                index = i;
            } else if (tag == kTagObject && index >= 0) {
                util::ref_ptr<Zeichna::Entity> e(ar.ReadObjectOf<Zeichna::Entity>());
                if (!e) ar.Fail(fw::ArchiveException::badClass);
                ReadEntity r{static_cast<size_t>(index), e, {}, {}};
                if (const Zeichna::Layer* layer = e->GetLayer()) r.layer = layer->GetName();
                if (const Zeichna::Linetype* linetype = e->GetLinetype()) r.linetype = linetype->GetName();
                e->SetLayer(nullptr);
                e->SetLinetype(nullptr);
                read.push_back(std::move(r));
                ++size;
                index = -1;
            } else {
                // An object without its index cannot be passed over: its
                // length is known only to its class.
                ar.Fail(fw::ArchiveException::genericException);
            }
        }
        ar.Close();
    }
    SlopePolygonList& list = g_SlopePolygons;
    for (ReadEntity& r : read) {
        if (!r.layer.empty()) r.entity->SetLayer(list.GetOrCreateLayer(r.layer));
        if (!r.linetype.empty()) r.entity->SetLinetype(list.GetLinetype(r.linetype));
        list.InsertEntityImpl(r.index, r.entity.get(), false);
    }
    return 1;
}
