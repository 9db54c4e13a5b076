#include "zeichna/document/DxfDraw.h"

#include "platform/fw/Archive.h"
#include "platform/fw/FwException.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DXMeshObject.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/survey/MeshObject.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Zeichna {

namespace {

constexpr int32_t kOldestSmall = 100;
constexpr int32_t kNewestSmall = 111;
constexpr int32_t kFirstObjectWord = 0x13131409;
constexpr int32_t kFirstChunkVersion = 0x13131421;
constexpr int32_t kFirstArchiveVersion = 0x13131431;
constexpr int32_t kFirstTaggedVersion = 0x13131432;
constexpr int32_t kFirstNamedLayers = 0x13131440;
constexpr int32_t kNewestVersion = 0x13131442;

constexpr uint32_t kArchiveBuffer = 65536;

constexpr uint8_t kTagEnd = 0;
constexpr uint8_t kTagLinetypeScale = 1;
constexpr uint8_t kTagLinetypeScaleNew = 2;

// The classes of the object generation by type word (1 to 6).
constexpr const char* kObjectClasses[] = {
    "CMesh4Object", "CLimitMethodObject", "CDXMeshObject", "CDxfCircle", "CDxfTrace", "CDxfPoint",
};

struct ChunkClass {
    int32_t id;
    const char* name;
};

constexpr ChunkClass kChunkClasses[] = {
    {5, "CMesh4Object"}, {6, "CLimitMethodObject"}, {7, "CDXMeshObject"},     {8, "CDxfCircle"},
    {9, "CDxfTrace"},    {10, "CDxfPoint"},         {11, "CDxfLine"},         {12, "CDxfArc"},
    {13, "CDxfSolid"},   {14, "CDxfText"},          {20, "COptTireMarkInfo"},
};

bool IsAcceptedVersion(int32_t v)
{
    return (v >= kOldestSmall && v <= kNewestSmall) || (v >= kFirstObjectWord && v <= kNewestVersion);
}

bool IsObjectClass(const Entity* entity)
{
    for (const char* name : kObjectClasses)
        if (IsExactClass(entity, name)) return true;
    return false;
}

// A new entity of a built-in class; null when the kind is not built in or is
// no drawing object.
util::ref_ptr<CDxfObject> CreateObjectOfClass(const fw::CRuntimeClass* cls)
{
    if (!cls) return nullptr;
    // The class tree says whether it is a drawing object: a cast through the
    // type tree for every one of a million sections is dear.
    if (!cls->IsDerivedFrom(CDxfObject::GetThisClass())) return nullptr;
    fw::CObject* created = cls->CreateObject();
    if (!created) return nullptr;
    return util::ref_ptr<CDxfObject>(static_cast<CDxfObject*>(created));
}

void ShowUnknownObject()
{
    fw::ShowMessage(L"Unknown DXF Object found", fw::MB_OK);
}

// Undoes what a failed read added: the entities behind the count taken
// before, and the layers created for them.
class ReadRollback {
public:
    explicit ReadRollback(CDxfDraw& draw) : m_draw(draw), m_nEntities(draw.GetNumEntities())
    {
        for (uint64_t i = 0; i < draw.GetNumLayers(); ++i) m_layers.push_back(draw.GetLayer(i));
    }
    void Undo()
    {
        while (m_draw.GetNumEntities() > m_nEntities) m_draw.RemoveLastEntity();
        SymbolTable* layers = m_draw.GetLayers();
        for (size_t i = layers->GetNumItems(); i-- > CDxfDraw::kLayerHead;) {
            const Symbol* layer = layers->GetItem(i);
            if (std::find(m_layers.begin(), m_layers.end(), layer) == m_layers.end()) layers->RemoveItem(i);
        }
    }

private:
    CDxfDraw& m_draw;
    uint64_t m_nEntities;
    std::vector<const Symbol*> m_layers;
};

// Every item of a table read is of the table's kind.
void CheckItems(const fw::CArchive& ar, const SymbolTable* table, const fw::CRuntimeClass* cls)
{
    for (const auto& item : table->GetItems())
        if (!item || !item->IsKindOf(cls)) ar.Fail(fw::ArchiveException::badClass);
}

// A layer or entity may link to a linetype or layer that its table does not
// hold; the archive alone holds such an object and lets it go when it
// closes. Like a layer appended with a linetype the drawing lacks, it takes
// the table's "Continuous" instead; an entity on such a layer goes to the
// table's first layer.
void RepairLinks(const fw::CArchive& ar, const SymbolTable* linetypes, const SymbolTable* layers,
                 const SymbolTable* blocks)
{
    std::unordered_set<const Symbol*> held;
    for (const SymbolTable* table : {linetypes, layers})
        for (const auto& item : table->GetItems()) held.insert(item.get());
    // An entity can only link to a layer or linetype the archive read: when
    // the tables hold all of them, no entity needs a look.
    bool strays = false;
    ar.ForEachHeldObject([&](const fw::CObject* obj) {
        const fw::CRuntimeClass* cls = obj->GetRuntimeClass();
        if ((cls->IsDerivedFrom(Layer::GetThisClass()) || cls->IsDerivedFrom(Linetype::GetThisClass())) &&
            !held.count(static_cast<const Symbol*>(obj)))
            strays = true;
    });
    // Most entities share a few layers and linetypes: the last one of each
    // kind found in the tables is asked first.
    const Symbol* lastLayer = nullptr;
    const Symbol* lastLinetype = nullptr;
    const auto fitsAs = [&](const Symbol* item, const Symbol*& last) {
        if (!item || item == last) return true;
        if (!held.count(item)) return false;
        last = item;
        return true;
    };
    const auto fits = [&](const Symbol* item) { return !item || held.count(item) != 0; };
    const size_t head = std::min<size_t>(CDxfDraw::kLinetypeHead, linetypes->GetNumItems());
    const int standard = linetypes->FindItemAll(Linetype::GetDefaultName(), head);
    auto* continuous =
        standard >= 0 ? static_cast<Linetype*>(linetypes->GetItem(static_cast<size_t>(standard))) : nullptr;
    auto* firstLayer = layers->GetNumItems() ? static_cast<Layer*>(layers->GetItem(0)) : nullptr;
    for (const auto& item : layers->GetItems()) {
        auto* layer = static_cast<Layer*>(item.get());
        if (!fits(layer->GetLinetype())) layer->SetLinetype(continuous);
    }
    if (!strays) return;
    for (const auto& item : blocks->GetItems()) {
        for (const auto& entity : static_cast<const Block*>(item.get())->GetEntities()) {
            if (!fitsAs(entity->GetLayer(), lastLayer)) entity->SetLayer(firstLayer);
            if (!fitsAs(entity->GetLinetype(), lastLinetype)) entity->SetLinetype(continuous);
        }
    }
}

} // namespace

int32_t CDxfDraw::MapStoredVersion(int32_t a)
{
    if (a >= kFirstObjectWord) return a;
    if (a >= 0x13131400) return 111;
    if (a >= 0x131313F2) return 110;
    if (a >= 0x131313D2) return 107;
    if (a == 0x131313D1) return 103;
    return 111;
}

int CDxfDraw::SaveObjects(CBinOutputFile& file, int32_t version) const
{
    // A version beyond the newest would be refused by ReadObjects: it is
    // stored as the newest.
    const int32_t a = version > kNewestVersion ? kNewestVersion : version;
    const int32_t word = MapStoredVersion(a);
    file.lWrite(word);
    const uint64_t countPos = file.GetPosition();
    file.lWrite(static_cast<int32_t>(GetNumEntities()));

    if (a >= kFirstArchiveVersion) {
        SaveSerializedObjects(file, a);
        return 1;
    }
    int32_t stored = 0;
    for (const auto& ref : GetEntities()) {
        if (!ref->IsKindOf(CDxfObject::GetThisClass())) continue;
        const auto* object = static_cast<const CDxfObject*>(ref.get());
        // A sub-mesh is stored inside its root's record; on its own it would come back twice.
        if (const auto* mesh = dynamic_cast<const CMeshObject*>(object); mesh && !mesh->IsTopMost()) continue;
        if (a < kFirstChunkVersion) {
            if (!IsObjectClass(object)) continue;
            object->SaveObject(file, this, static_cast<uint32_t>(word), 1);
        } else {
            object->SaveChunk(file, this);
        }
        ++stored;
    }
    // The count says how many records or sections follow.
    file.Seek(static_cast<int64_t>(countPos), fw::CFile::begin);
    file.lWrite(stored);
    file.Seek(0, fw::CFile::end);
    return 1;
}

void CDxfDraw::SaveSerializedObjects(CBinOutputFile& file, int32_t version) const
{
    // Large pieces: a drawing of a million entities goes to the file in
    // hundreds of writes, not tens of thousands.
    fw::CArchive ar(&file, fw::CArchive::store | fw::CArchive::bNoFlushOnDelete, kArchiveBuffer);
    ar.WriteObject(m_linetypes.get());
    ar.WriteObject(m_layers.get());
    ar.WriteObject(m_blocks.get());
    if (version >= kFirstTaggedVersion) {
        if (m_dLinetypeScale != 1.0) ar << kTagLinetypeScale << m_dLinetypeScale;
        if (m_dLinetypeScaleNew != 1.0) ar << kTagLinetypeScaleNew << m_dLinetypeScaleNew;
        ar << kTagEnd;
    }
    ar.Close();
}

void CDxfDraw::FinishReadEntity(CDxfObject* object, bool fromObjectRecord)
{
    const fw::CRuntimeClass* cls = object->GetRuntimeClass();
    const bool circle = cls == CDxfCircle::GetThisClass();
    if (fromObjectRecord && circle) ReplaceLineStyleWithLinetype(object);
    object->SetLayer(GetOrCreateLayer(object->GetLayerNr()));
    if (!fromObjectRecord && (circle || cls == CDxfLine::GetThisClass() || cls == CDxfArc::GetThisClass()))
        ReplaceLineStyleWithLinetype(object);
    PrepareEntity(object);
    GetMainBlock()->AddEntity(object);
    // Asked by class, not by a cast: a failed cast compares type names and
    // would cost more than the rest of reading a line.
    if (object->IsKindOf(CMeshObject::GetThisClass())) static_cast<CMeshObject*>(object)->PrepareSubObjects();
}

int CDxfDraw::ReadObjects(CBinInputFile& file, bool append)
{
    const uint64_t shortBefore = file.GetShortReads();
    const uint64_t nonFiniteBefore = file.GetNonFiniteReads();
    const int32_t word = file.lRead();
    if (file.GetShortReads() != shortBefore || !IsAcceptedVersion(word)) {
        fw::ShowMessage(L"** Error in CDxfDraw::ReadObjects: wrong file version\n", fw::MB_OK);
        return 0;
    }
    const int32_t count = file.lRead();
    const bool countCut = file.GetShortReads() != shortBefore;

    if (word < kFirstChunkVersion) {
        // Records carry no size: after an unknown type word or a record cut
        // short nothing can be trusted, so reading stops there.
        if (countCut) {
            ShowUnknownObject();
            return 0;
        }
        for (int32_t i = 0; i < count; ++i) {
            const uint16_t type = file.usRead();
            util::ref_ptr<CDxfObject> object;
            if (file.GetShortReads() == shortBefore && type >= 1 && type <= 6)
                object = CreateObjectOfClass(fw::CRuntimeClass::FromName(kObjectClasses[type - 1]));
            if (!object) {
                ShowUnknownObject();
                return 0;
            }
            object->ReadObject(file, static_cast<uint32_t>(word));
            if (file.GetShortReads() != shortBefore || file.GetNonFiniteReads() != nonFiniteBefore) {
                ShowUnknownObject();
                return 0;
            }
            FinishReadEntity(object.get(), true);
        }
        return 1;
    }

    if (word < kFirstArchiveVersion) {
        if (countCut) return 1;
        ReadRollback rollback(*this);
        // The classes are looked up by name once, not for every section.
        const fw::CRuntimeClass* classes[std::size(kChunkClasses)];
        for (size_t k = 0; k < std::size(kChunkClasses); ++k)
            classes[k] = fw::CRuntimeClass::FromName(kChunkClasses[k].name);
        // A section takes 12 bytes at least: a damaged count reserves no more
        // than the file can hold.
        Block* main = GetMainBlock();
        main->ReserveEntities(main->GetNumEntities() +
                              std::min<uint64_t>(std::max(count, 0), file.GetRemaining() / 12));
        try {
            for (int32_t i = 0; i < count; ++i) {
                CKZVChunk chunk;
                if (!chunk.ReadChunkHeader(&file)) break;
                // A section shorter than its header or reaching past the end
                // is damaged: nothing of it is read.
                if (chunk.GetSize() < 12 ||
                    chunk.GetStart() + static_cast<uint64_t>(chunk.GetSize()) > file.GetLength())
                    throw fw::FileException(fw::FileException::badSeek, -1, file.GetFName());
                const fw::CRuntimeClass* cls = nullptr;
                for (size_t k = 0; k < std::size(kChunkClasses); ++k)
                    if (kChunkClasses[k].id == chunk.GetChunkID()) cls = classes[k];
                if (util::ref_ptr<CDxfObject> object = CreateObjectOfClass(cls)) {
                    const int ok = object->ReadChunk(file, chunk);
                    // Geometry that is not finite neither draws, picks nor stores.
                    if (file.GetNonFiniteReads() != nonFiniteBefore)
                        throw fw::FileException(fw::FileException::genericException, -1, file.GetFName());
                    if (ok || object->GetRuntimeClass() != CDXMeshObject::GetThisClass())
                        FinishReadEntity(object.get(), false);
                }
                chunk.GotoNextChunk(&file);
            }
        } catch (...) {
            rollback.Undo();
            throw;
        }
        FixSolidTextureEntries();
        return 1;
    }

    if (countCut) throw fw::ArchiveException(fw::ArchiveException::endOfFile, file.GetFName());
    ReadSerializedObjects(file, word, append);
    return 1;
}

void CDxfDraw::ReadSerializedObjects(CBinInputFile& file, int32_t version, bool append)
{
    // Declared before the archive, so that on a failure the archive lets go
    // of what it made first: entities and layers then leave their chains
    // while the layers and linetypes they are linked to still exist.
    util::ref_ptr<SymbolTable> linetypes;
    util::ref_ptr<SymbolTable> layers;
    util::ref_ptr<SymbolTable> blocks;
    fw::CArchive ar(&file, fw::CArchive::load | fw::CArchive::bNoFlushOnDelete, kArchiveBuffer);
    ar.RefuseNonFinite(true);
    linetypes = ar.ReadObjectOf<SymbolTable>();
    layers = ar.ReadObjectOf<SymbolTable>();
    blocks = ar.ReadObjectOf<SymbolTable>();
    if (!linetypes || !layers || !blocks) ar.Fail(fw::ArchiveException::badClass);
    CheckItems(ar, linetypes.get(), Linetype::GetThisClass());
    CheckItems(ar, layers.get(), Layer::GetThisClass());
    CheckItems(ar, blocks.get(), Block::GetThisClass());
    RepairLinks(ar, linetypes.get(), layers.get(), blocks.get());

    // The values are read before anything changes, so that a damaged tail
    // leaves the drawing as it was.
    double scale = m_dLinetypeScale;
    double scaleNew = m_dLinetypeScaleNew;
    if (version > kFirstArchiveVersion) {
        for (;;) {
            uint8_t tag = kTagEnd;
            ar >> tag;
            if (tag == kTagEnd) break;
            if (tag == kTagLinetypeScale)
                ar >> scale;
            else if (tag == kTagLinetypeScaleNew)
                ar >> scaleNew;
            else
                ar.Fail(fw::ArchiveException::genericException);
        }
    }

    if (!append) {
        const int byLayer = linetypes->FindItemAll(Linetype::GetByLayerName(), kLinetypeHead);
        const int byBlock = linetypes->FindItemAll(Linetype::GetByBlockName(), kLinetypeHead);
        const int standard = linetypes->FindItemAll(Linetype::GetDefaultName(), kLinetypeHead);
        // A drawing needs its standard linetypes, a layer and its main block.
        if (byLayer < 0 || byBlock < 0 || standard < 0 || byLayer > 0xFF || byBlock > 0xFF || standard > 0xFF ||
            layers->GetNumItems() == 0 || blocks->GetNumItems() == 0)
            ar.Fail(fw::ArchiveException::genericException);
    }
    // Only block references close loops: without them no entity needs a look.
    const bool mayLoop = ar.HasReadClassOf(BlockRef::GetThisClass());
    // The same for meshes: most drawings hold none.
    const bool hasMeshes = ar.HasReadClassOf(CMeshObject::GetThisClass());
    ar.Close();
    if (const size_t dropped = mayLoop ? RemoveBlockCycles(*blocks) : 0)
        fw::ShowMessage(L"The drawing holds blocks that contain themselves: " + std::to_wstring(dropped) +
                            L" block reference(s) closing such a loop were left out.",
                        fw::MB_OK | fw::MB_ICONWARNING);

    // Sub-meshes stored without a layer or linetype take their parent's.
    for (size_t i = 0; hasMeshes && i < blocks->GetNumItems(); ++i)
        for (const auto& ref : static_cast<Block*>(blocks->GetItem(i))->GetEntities())
            if (auto* mesh = dynamic_cast<CMeshObject*>(ref.get())) mesh->PrepareSubObjects();

    if (append) {
        AppendDrawing(blocks.get(), layers.get(), linetypes.get(), AppendMerge, version);
    } else {
        ReleaseSelection(true);
        RegisterViewports(GetMainBlock(), false);
        const util::ref_ptr<SymbolTable> oldLinetypes = m_linetypes;
        const util::ref_ptr<SymbolTable> oldLayers = m_layers;
        const util::ref_ptr<SymbolTable> oldBlocks = m_blocks;
        m_linetypes = linetypes;
        m_layers = layers;
        m_blocks = blocks;
        m_nByLayerLinetype = static_cast<uint8_t>(linetypes->FindItemAll(Linetype::GetByLayerName(), kLinetypeHead));
        m_nByBlockLinetype = static_cast<uint8_t>(linetypes->FindItemAll(Linetype::GetByBlockName(), kLinetypeHead));
        m_nDefaultLinetype = static_cast<uint8_t>(linetypes->FindItemAll(Linetype::GetDefaultName(), kLinetypeHead));
        Block* main = GetMainBlock();
        if (version < kFirstNamedLayers) {
            for (const auto& ref : main->GetEntities())
                if (auto* object = dynamic_cast<CDxfObject*>(ref.get()))
                    object->SetLayer(GetOrCreateLayer(object->GetLayerNr()));
        }
        main->AddReference();
        RegisterViewports(main, true);
        // The old drawing's entities leave their chains before its tables go.
        if (oldBlocks && oldBlocks->GetNumItems()) static_cast<Block*>(oldBlocks->GetItem(0))->RemoveAllEntities();
    }
    m_dLinetypeScale = scale;
    m_dLinetypeScaleNew = scaleNew;
}

} // namespace Zeichna
