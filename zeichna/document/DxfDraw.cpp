/*
 * Builds, copies and clears a drawing and routes work on its entities to the main block, item 0 of
 * the block table. CommonInit sets up the three tables with their fixed head items, on which the
 * lookups, the clearing and the purging rely. Entities pass through PrepareEntity on their way in,
 * and through Select on their way out one by one, because the selection is a chain of plain
 * pointers. Drawing wraps the flags, colours and grips in a TravContext and lets the main block
 * walk its entities. Tool controllers hang in a doubly linked chain that the drawing does not own,
 * and their viewports listen to the main block.
 */
#include "zeichna/document/DxfDraw.h"

#include "platform/fw/Object.h"
#include "platform/gdi/DC.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/entities/OptTireMarkInfo.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/RoadProps.h"
#include "zeichna/survey/StreetProps.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Zeichna {

namespace {

// Draw2D leaves the grips out only when the entities and the selected ones both exceed this
// number.
constexpr size_t kGripLimit = 100000;
constexpr float kPictureHalfSide = 1000.0f;
constexpr float kPictureMinExtent = 0.001f;

} // namespace

// Compares names first, which settles most calls cheaply, and then the class pointer, so that a
// class which merely shares the registered name gives false.
bool IsExactClass(const Entity* entity, const char* className)
{
    if (!entity || !className) return false;
    const fw::CRuntimeClass* own = entity->GetRuntimeClass();
    // Another name is another class; only a class of the same name is
    // looked up among the registered ones.
    if (!own || !own->m_lpszClassName || std::strcmp(own->m_lpszClassName, className) != 0) return false;
    // The classes registered under the names asked for last: registering
    // only ever adds, so a class found stays the one of its name.
    thread_local std::pair<const char*, const fw::CRuntimeClass*> found[8] = {};
    // The slot to overwrite next. The eight slots are used in turn, and being per thread they need
    // no lock.
    thread_local unsigned next = 0;
    // An equal pointer alone is not enough, as the caller's buffer may hold another name by now,
    // so the text is compared too. An unused slot has a null name and cannot match, which keeps
    // its null class from being read.
    for (const auto& [name, cls] : found)
        if (name == className && std::strcmp(cls->m_lpszClassName, className) == 0) return own == cls;
    const fw::CRuntimeClass* cls = fw::CRuntimeClass::FromName(className);
    // A failed lookup is not remembered, so a class registered later is still found.
    if (cls) found[next++ % 8] = {className, cls};
    return own == cls;
}

// The longer side spans -1000 to 1000 and the other follows the aspect. A world of 200 by 100
// gives left -1000, right 1000, bottom 100 * 1000 / 200 = 500 and top -500. Device y grows
// downwards, hence the negative top.
RECT MetafileDeviceRect(const fRect& world)
{
    RECT device{0, 0, 0, 0};
    const float w = world.right - world.left;
    const float h = world.top - world.bottom;
    // Written as a negated test so that a NaN extent also ends here, before the divisions below.
    if (!(w > kPictureMinExtent && h > kPictureMinExtent)) return device;
    if (std::fabs(w / h) > 1.0f) {
        device.left = -static_cast<int32_t>(kPictureHalfSide);
        device.right = static_cast<int32_t>(kPictureHalfSide);
        device.bottom = static_cast<int32_t>(h * kPictureHalfSide / w);
        device.top = -device.bottom;
    } else {
        device.top = -static_cast<int32_t>(kPictureHalfSide);
        device.bottom = static_cast<int32_t>(kPictureHalfSide);
        device.right = static_cast<int32_t>(w * kPictureHalfSide / h);
        device.left = -device.right;
    }
    return device;
}

// The link is read from the current entity at the time of the call, so that entity must still
// exist and be in the chain. At the end the iterator stays on null.
void CDxfDraw::SelectionIterator::Next()
{
    if (m_pCurrent) m_pCurrent = m_pCurrent->GetNextSelected();
}

CDxfDraw::CDxfDraw()
{
    CommonInit();
}

// Controllers are told first, while the tables still exist, then the selection goes before the
// entities it points to.
CDxfDraw::~CDxfDraw()
{
    for (DrawHandlerLink* h = m_pFirstHandler; h;) {
        // Read before the callback and before the links are cleared, since either would lose the
        // way to the rest of the chain.
        DrawHandlerLink* next = h->m_pNextHandler;
        h->ClearDxfPointer();
        h->m_pNextHandler = h->m_pPrevHandler = nullptr;
        h = next;
    }
    m_pFirstHandler = nullptr;
    ReleaseSelection(true);
    // Entities leave their chains before the layers and linetypes go.
    if (Block* main = GetMainBlock()) main->RemoveAllEntities();
    m_textures.FreeAll();
    m_roadProps.Init();
    m_blocks = nullptr;
    m_layers = nullptr;
    m_linetypes = nullptr;
}

CDxfDraw::CDxfDraw(const CDxfDraw& source, bool selectedOnly)
{
    // CopyEntities needs the tables and the main block to exist, so they are made first.
    CommonInit();
    m_nState = source.m_nState;
    CopyEntities(source, selectedOnly);
    CopyRoadProps(source);
    m_textures.Copy(source.m_textures);
    m_dLinetypeScale = source.m_dLinetypeScale;
    m_dLinetypeScaleNew = source.m_dLinetypeScaleNew;
}

void CDxfDraw::Copy(const CDxfDraw& source, bool selectedOnly)
{
    // Without this test ClearAll would empty the source before anything was copied from it.
    if (this == &source) return;
    // Brings the tables back to their fixed heads, so the copy starts from the same tables as in a
    // new drawing. ClearAll leaves m_nState alone, which is why it is set separately.
    ClearAll();
    m_nState = source.m_nState;
    CopyEntities(source, selectedOnly);
    CopyRoadProps(source);
    m_textures.Copy(source.m_textures);
    m_dLinetypeScale = source.m_dLinetypeScale;
    m_dLinetypeScaleNew = source.m_dLinetypeScaleNew;
}

CDxfDraw& CDxfDraw::operator=(const CDxfDraw& source)
{
    if (this != &source) Copy(source, false);
    return *this;
}

// The order counts: the linetypes and the index of the default one must be in place before
// PrepareLayer runs for layer "0".
void CDxfDraw::CommonInit()
{
    m_blocks = new SymbolTable;
    m_linetypes = new SymbolTable;
    m_layers = new SymbolTable;

    Block* main = new Block(L"ENTITIES");
    m_blocks->AddItem(main, 0);
    main->AddReference();

    // The insert positions must agree with the three indices set below and with kLinetypeHead,
    // because the special linetypes are fetched by index and not by name.
    m_linetypes->InsertItem(0, new Linetype(Linetype::GetByLayerName()));
    m_linetypes->InsertItem(1, new Linetype(Linetype::GetByBlockName()));
    m_linetypes->InsertItem(2, new Linetype(Linetype::GetDefaultName()));
    m_nByLayerLinetype = 0;
    m_nByBlockLinetype = 1;
    m_nDefaultLinetype = 2;
    m_dLinetypeScale = 1.0;
    m_dLinetypeScaleNew = 1.0;

    Layer* zero = new Layer(Layer::GetDefaultName());
    PrepareLayer(zero);
    m_layers->AddItem(zero, 0);

    // Item 0 becomes current in each table, so an entity added without a layer or linetype gets
    // layer "0" and the ByLayer linetype.
    m_blocks->Activate(0);
    m_linetypes->Activate(0);
    m_layers->Activate(0);
    m_pFirstSelected = nullptr;
}

// Empties the drawing but keeps the head items, the attached controllers and m_nState. The main
// block must exist.
void CDxfDraw::ClearAll()
{
    m_textures.FreeAll();
    m_roadProps.Clear();
    // Locked entities are released as well, because all entities are removed next and the
    // selection holds no references.
    ReleaseSelection(true);
    GetMainBlock()->RemoveAllEntities();
    // Blocks go before layers, and layers before linetypes, so that users go before what they
    // refer to.
    m_blocks->RemoveAllItems(kBlockHead);
    m_layers->RemoveAllItems(kLayerHead);
    m_linetypes->RemoveAllItems(kLinetypeHead);
    // The active items may have been among those just removed, so the head item is made current
    // again.
    m_blocks->Activate(0);
    m_linetypes->Activate(0);
    m_layers->Activate(0);
    m_dLinetypeScale = 1.0;
    m_dLinetypeScaleNew = 1.0;
}

// --- Layers ---

Layer* CDxfDraw::GetLayer(size_t index) const
{
    return static_cast<Layer*>(m_layers->GetItem(index));
}

Layer* CDxfDraw::GetLayer(const std::wstring& name) const
{
    const int index = m_layers->FindItemAll(name, kLayerHead);
    return index >= 0 ? GetLayer(static_cast<size_t>(index)) : nullptr;
}

Layer* CDxfDraw::GetCurrentLayer() const
{
    return static_cast<Layer*>(m_layers->GetActive());
}

Layer* CDxfDraw::GetDefaultLayer() const
{
    return m_layers->GetNumItems() ? GetLayer(static_cast<size_t>(0)) : nullptr;
}

// A linetype that is not in this drawing's table, such as one of another drawing, is replaced by
// the default one. The linetypes must therefore be copied or added before the layers that use
// them.
void CDxfDraw::PrepareLayer(Layer* layer)
{
    if (m_linetypes->GetItemIndex(layer->GetLinetype()) < 0) layer->SetLinetype(GetDefaultLinetype());
}

// When the name is taken the passed layer is not added, so callers must go on with the returned
// index and not with their own pointer.
int CDxfDraw::AddLayer(Layer* layer)
{
    const int existing = m_layers->FindItemAll(layer->GetName(), kLayerHead);
    if (existing >= 0) return existing;
    PrepareLayer(layer);
    return m_layers->AddItem(layer, kLayerHead);
}

Layer* CDxfDraw::GetOrCreateLayer(const std::wstring& name)
{
    if (name.empty()) return GetDefaultLayer();
    if (Layer* layer = GetLayer(name)) return layer;
    // The search above has ruled out an existing layer of this name, so AddLayer takes this very
    // object. The table then keeps it alive after the local reference ends.
    util::ref_ptr<Layer> layer(new Layer(name));
    AddLayer(layer.get());
    return layer.get();
}

Layer* CDxfDraw::GetOrCreateLayer(uint16_t number)
{
    if (number == 0) return GetDefaultLayer();
    // Number 5 gives layer "6". The sum is wider than 16 bits, so 65535 gives "65536" and does not
    // wrap to "0".
    return GetOrCreateLayer(std::to_wstring(static_cast<unsigned>(number) + 1));
}

void CDxfDraw::GetLayerInfo(size_t index, LayerInfo& info) const
{
    // An index past the end is no error: it reads as a visible layer without a name.
    if (index < GetNumLayers()) {
        const Layer* layer = GetLayer(index);
        info.bOn = layer->IsOff() ? 0 : 1;
        info.strName = layer->GetName();
    } else {
        info.bOn = 1;
        info.strName.clear();
    }
}

// Entry i stands for the layer whose name is the number i + 1. With entry 1 named "Road" and off,
// layer "2" is renamed to "Road" and switched off; without a layer "2", a new layer "Road" is
// added and switched off. Entry 0 can change an existing layer "1" but creates none.
void CDxfDraw::SetLayerInfos(const util::Vector<LayerInfo>& infos)
{
    bool renamed = false;
    for (size_t i = 0; i < infos.Size(); ++i) {
        const LayerInfo& info = infos[i];
        const std::wstring numeric = std::to_wstring(i + 1);
        // A name equal to the entry's own number counts as no name, so it neither renames nor
        // creates a layer.
        const bool named = !info.strName.empty() && info.strName != numeric;
        // Linear: names changed by earlier entries leave the table unsorted.
        size_t index = 0;
        while (index < GetNumLayers() && CompareNameNoCase(GetLayer(index)->GetName(), numeric) != 0) ++index;
        // Index 0 is the fixed head layer, which must keep its name and visibility.
        if (index < GetNumLayers() && index > 0) {
            Layer* layer = GetLayer(index);
            if (named && layer->SetName(m_layers->GenerateUniqueName(info.strName, kLayerHead))) renamed = true;
            layer->SetOff(info.bOn == 0);
        } else if (named && i > 0) {
            util::ref_ptr<Layer> layer(new Layer(m_layers->GenerateUniqueName(info.strName, kLayerHead)));
            AddLayer(layer.get());
            layer->SetOff(info.bOn == 0);
        }
    }
    // Sorted once at the end, as sorting inside the loop would move the layers at every rename.
    // Later name lookups need the order back.
    if (renamed) m_layers->Sort(kLayerHead);
}

// --- Linetypes ---

Linetype* CDxfDraw::GetLinetype(size_t index) const
{
    return static_cast<Linetype*>(m_linetypes->GetItem(index));
}

Linetype* CDxfDraw::GetLinetype(const std::wstring& name) const
{
    const int index = m_linetypes->FindItemAll(name, kLinetypeHead);
    return index >= 0 ? GetLinetype(static_cast<size_t>(index)) : nullptr;
}

Linetype* CDxfDraw::GetCurrentLinetype() const
{
    return static_cast<Linetype*>(m_linetypes->GetActive());
}

Linetype* CDxfDraw::GetByLayerLinetype() const
{
    // Gives null as long as the table is shorter than its fixed head; the two getters below do the
    // same.
    return m_nByLayerLinetype < GetNumLinetypes() ? GetLinetype(m_nByLayerLinetype) : nullptr;
}

Linetype* CDxfDraw::GetByBlockLinetype() const
{
    return m_nByBlockLinetype < GetNumLinetypes() ? GetLinetype(m_nByBlockLinetype) : nullptr;
}

Linetype* CDxfDraw::GetDefaultLinetype() const
{
    return m_nDefaultLinetype < GetNumLinetypes() ? GetLinetype(m_nDefaultLinetype) : nullptr;
}

// As with AddLayer, a linetype whose name is taken is not added and the index of the existing one
// comes back.
int CDxfDraw::AddLinetype(Linetype* linetype)
{
    const int existing = m_linetypes->FindItemAll(linetype->GetName(), kLinetypeHead);
    if (existing >= 0) return existing;
    return m_linetypes->AddItem(linetype, kLinetypeHead);
}

Linetype* CDxfDraw::GetOrCreateLinetype(const std::wstring& name)
{
    if (name.empty()) return GetDefaultLinetype();
    if (Linetype* linetype = GetLinetype(name)) return linetype;
    util::ref_ptr<Linetype> linetype(new Linetype(name));
    AddLinetype(linetype.get());
    return linetype.get();
}

// --- Blocks ---

Block* CDxfDraw::GetBlock(size_t index) const
{
    return static_cast<Block*>(m_blocks->GetItem(index));
}

Block* CDxfDraw::GetBlock(const std::wstring& name) const
{
    const int index = m_blocks->FindItem(name, kBlockHead);
    return index >= 0 ? GetBlock(static_cast<size_t>(index)) : nullptr;
}

Block* CDxfDraw::GetMainBlock() const
{
    // Null once the destructor has dropped the table. The entity methods below use the result
    // unchecked, so they need a drawing that is fully set up.
    return m_blocks && m_blocks->GetNumItems() ? GetBlock(static_cast<size_t>(0)) : nullptr;
}

int CDxfDraw::AddBlock(Block* block)
{
    // Searches the head too, unlike GetBlock by name, so a second block called "ENTITIES" is not
    // added beside the main block.
    const int existing = m_blocks->FindItemAll(block->GetName(), kBlockHead);
    if (existing >= 0) return existing;
    return m_blocks->AddItem(block, kBlockHead);
}

bool CDxfDraw::HasUnusedSymbols(int flags) const
{
    if ((flags & 0x1) && m_blocks->GetNumUnusedItems(kBlockHead) > 0) return true;
    if ((flags & 0x2) && m_layers->GetNumUnusedItems(kLayerHead) > 0) return true;
    if ((flags & 0x4) && m_linetypes->GetNumUnusedItems(kLinetypeHead) > 0) return true;
    return false;
}

void CDxfDraw::Purge(int flags)
{
    // Blocks first and linetypes last: entities refer to layers and linetypes, and layers to
    // linetypes, so symbols used only by a purged item can go in the same call. The head sizes
    // keep the fixed items out of it.
    if (flags & 0x1) m_blocks->Purge(kBlockHead);
    if (flags & 0x2) m_layers->Purge(kLayerHead);
    if (flags & 0x4) m_linetypes->Purge(kLinetypeHead);
}

// --- Entities ---

bool CDxfDraw::IsEmpty() const
{
    return GetMainBlock()->IsEmpty();
}

// Road properties count as content, so this can give 1 while IsEmpty is true.
int CDxfDraw::HasElements() const
{
    return (!m_roadProps.Empty() || !IsEmpty()) ? 1 : 0;
}

const util::RefVector<Entity>& CDxfDraw::GetEntities() const
{
    return GetMainBlock()->GetEntities();
}

uint64_t CDxfDraw::GetNumEntities() const
{
    return GetMainBlock()->GetNumEntities();
}

Entity* CDxfDraw::GetEntity(size_t index) const
{
    return GetMainBlock()->GetEntity(index);
}

Entity* CDxfDraw::GetLastEntity() const
{
    return GetMainBlock()->GetLastEntity();
}

int64_t CDxfDraw::GetEntityIndex(const Entity* entity) const
{
    return GetMainBlock()->GetEntityIndex(entity);
}

// Fills in only what is missing. A layer or linetype already set is not checked against this
// drawing's tables, so the caller must pass entities whose symbols belong here.
void CDxfDraw::PrepareEntity(Entity* entity)
{
    if (!entity->GetLayer()) entity->SetLayer(GetCurrentLayer());
    if (!entity->GetLinetype()) entity->SetLinetype(GetCurrentLinetype());
}

void CDxfDraw::AddEntityImpl(Entity* entity, bool select)
{
    const util::ref_ptr<Entity> keep(entity);
    PrepareEntity(entity);
    GetMainBlock()->AddEntity(entity);
    if (select) Select(entity, 0);
}

void CDxfDraw::InsertEntityImpl(size_t index, Entity* entity, bool select)
{
    const util::ref_ptr<Entity> keep(entity);
    PrepareEntity(entity);
    GetMainBlock()->InsertEntity(index, entity);
    if (select) Select(entity, 0);
}

void CDxfDraw::ReplaceEntityImpl(size_t index, Entity* entity, bool select)
{
    // Taken before the index test, so that a fresh entity nobody else holds is freed when the
    // index is out of range.
    const util::ref_ptr<Entity> keep(entity);
    Block* main = GetMainBlock();
    if (index >= main->GetNumEntities()) return;
    // The old entity must leave the selection chain before the block lets go of it, or the chain
    // would point to a destroyed object.
    Select(main->GetEntity(index), 1);
    PrepareEntity(entity);
    main->ReplaceEntity(index, entity);
    if (select) Select(entity, 0);
}

void CDxfDraw::RemoveEntity(size_t index)
{
    Block* main = GetMainBlock();
    if (index < main->GetNumEntities()) Select(main->GetEntity(index), 1);
    main->RemoveEntity(index);
}

void CDxfDraw::RemoveEntity(Entity* entity)
{
    // The block may hold the last reference; this one keeps the entity alive until the removal is
    // finished. Afterwards the caller's pointer is valid only if someone else holds a reference.
    const util::ref_ptr<Entity> keep(entity);
    Select(entity, 1);
    GetMainBlock()->RemoveEntity(entity);
}

void CDxfDraw::RemoveLastEntity()
{
    // On an empty drawing the unsigned count minus 1 would wrap to a huge index.
    if (!IsEmpty()) RemoveEntity(static_cast<size_t>(GetNumEntities() - 1));
}

void CDxfDraw::RemoveAllEntities()
{
    SelectNone();
    GetMainBlock()->RemoveAllEntities();
}

// --- Bounds and drawing ---

const Tensa::AxisAlignedBox3f& CDxfDraw::GetBounds() const
{
    return GetMainBlock()->GetBounds();
}

fRect CDxfDraw::GetEnclosingRect(float* minZ, float* maxZ) const
{
    const Tensa::AxisAlignedBox3f& box = GetBounds();
    // An empty box has a minimum above its maximum. It is replaced by a square from -1 to 1, so
    // that callers still get a rectangle with an extent. A single point is a valid box and gives a
    // rectangle of size 0.
    const bool valid =
        box.minimum.x <= box.maximum.x && box.minimum.y <= box.maximum.y && box.minimum.z <= box.maximum.z;
    if (!valid) {
        if (minZ) *minZ = -1.0f;
        if (maxZ) *maxZ = 1.0f;
        return fRect(-1.0f, 1.0f, 1.0f, -1.0f);
    }
    if (minZ) *minZ = box.minimum.z;
    if (maxZ) *maxZ = box.maximum.z;
    return fRect(box.minimum.x, box.maximum.y, box.maximum.x, box.minimum.y);
}

bool CDxfDraw::Redraw(bool dropCaches)
{
    return GetMainBlock()->Redraw(dropCaches);
}

bool CDxfDraw::Update()
{
    return GetMainBlock()->Update();
}

void CDxfDraw::Draw2D(DrawContext& dc, uint32_t flags, const uint32_t* overrideColor, util::PodVector<Grip>* grips)
{
    if (!dc.GetDC()) return;
    if (grips) {
        // Cleared before the limit is tested, so that beyond the limit the caller gets an empty
        // list and not the grips of an earlier drawing. With 150000 entities of which 20 are
        // selected, grips are still collected.
        grips->Clear();
        if (GetNumEntities() > kGripLimit && static_cast<size_t>(GetNumSelectedObjects()) > kGripLimit) grips = nullptr;
    }
    TravContext ctx(this, flags, overrideColor, grips);
    ctx.m_crHighlight = GetHighlightColor();
    GetMainBlock()->Draw2D(dc, ctx, TravState(), false);
    // Has to follow the walk over the main block, which comes first for all entities.
    if (flags & 0x8) dc.DrawSortSolids(1, overrideColor);
}

void CDxfDraw::Draw3D(DrawContext& dc, uint32_t flags)
{
    TravContext ctx(this, flags, nullptr, nullptr);
    GetMainBlock()->Draw3D(dc, ctx, TravState(), false);
}

void CDxfDraw::DrawMetafile(CDC& dc, uint32_t flags)
{
    // In text mode one logical unit is one device pixel, so the rectangle of MetafileDeviceRect
    // applies unscaled.
    dc.SetMapMode(gdi::MM_TEXT);
    const fRect world = GetEnclosingRect();
    DrawContextGDI context;
    context.SetMapping(world, MetafileDeviceRect(world), 1);
    // Draw2D returns at once when the context has no device context, so it must run between
    // BeginDraw and EndDraw.
    context.BeginDraw(&dc);
    Draw2D(context, flags);
    context.EndDraw();
}

// --- Tool controllers ---

void CDxfDraw::RegisterViewports(Block* block, bool add)
{
    // Adds or removes the viewports of every attached controller for one block; the first null
    // viewport ends a controller's list.
    for (DrawHandlerLink* h = m_pFirstHandler; h; h = h->m_pNextHandler)
        for (size_t i = 0; RedrawListener* view = h->GetViewport(i); ++i)
            add ? block->AddRedrawListener(view) : block->RemoveRedrawListener(view);
}

// Puts the controller at the front of the chain. It must not be attached already, because its
// links are overwritten without being unhooked.
void CDxfDraw::AttachDrawHandler(DrawHandlerLink* handler)
{
    if (!handler) return;
    handler->m_pPrevHandler = nullptr;
    handler->m_pNextHandler = m_pFirstHandler;
    if (m_pFirstHandler) m_pFirstHandler->m_pPrevHandler = handler;
    m_pFirstHandler = handler;
    for (size_t i = 0; RedrawListener* view = handler->GetViewport(i); ++i) GetMainBlock()->AddRedrawListener(view);
}

void CDxfDraw::DetachDrawHandler(DrawHandlerLink* handler)
{
    if (!handler) return;
    if (m_pFirstHandler == handler) {
        m_pFirstHandler = handler->m_pNextHandler;
        if (m_pFirstHandler) m_pFirstHandler->m_pPrevHandler = nullptr;
    } else {
        // A controller that is in no chain has null links, so the chain stays as it is.
        if (handler->m_pPrevHandler) handler->m_pPrevHandler->m_pNextHandler = handler->m_pNextHandler;
        if (handler->m_pNextHandler) handler->m_pNextHandler->m_pPrevHandler = handler->m_pPrevHandler;
    }
    handler->m_pNextHandler = handler->m_pPrevHandler = nullptr;
    // The viewports are asked for anew, so the controller must still report those it had when it
    // was attached; a viewport dropped before would stay registered.
    for (size_t i = 0; RedrawListener* view = handler->GetViewport(i); ++i) GetMainBlock()->RemoveRedrawListener(view);
}

// --- Road properties ---

RoadProps* CDxfDraw::FindRoadProps(uint16_t group) const
{
    if (group < kHighGroup) return nullptr;
    auto it = m_roadProps.Find(group);
    return it == m_roadProps.end() ? nullptr : it->value.get();
}

RoadProps* CDxfDraw::AppendToRoadProp(uint16_t key, int16_t kind, const float* values)
{
    util::ref_ptr<RoadProps> props;
    if (kind == RoadProps::KindStreet)
        props = new StreetProps(values);
    else if (kind == RoadProps::KindCross)
        props = new CrossProps(values);
    else
        return nullptr;
    AddRoadPropsImpl(key, props.get());
    // The new object is returned only if it is the one stored. When the group already has
    // properties they stay, the new object is freed and the result is null.
    return FindRoadProps(key) == props.get() ? props.get() : nullptr;
}

void CDxfDraw::AddRoadPropsImpl(uint16_t group, RoadProps* props)
{
    // Frees a fresh object that is not inserted because the group already has properties.
    const util::ref_ptr<RoadProps> keep(props);
    m_roadProps.Rehash(m_roadProps.Size() + 1);
    if (m_roadProps.Find(group) == m_roadProps.end()) m_roadProps.Insert(group, keep);
}

void CDxfDraw::RemoveRoadProps(uint16_t group)
{
    if (group >= kHighGroup && !m_roadProps.Empty()) m_roadProps.Erase(group);
}

void CDxfDraw::RemoveAllRoadProps()
{
    m_roadProps.Clear();
}

void CDxfDraw::EraseRoadPropsOf(uint16_t group)
{
    // Can be called with any group, since RemoveRoadProps ignores numbers below kHighGroup.
    RemoveRoadProps(group);
}

// --- Textures ---

void CDxfDraw::FreeDXTextures()
{
    m_textures.FreeDXTextures();
}

// --- Optimiser targets ---

void CDxfDraw::GetOptTiremarkInfo(int vehicle, util::RefVector<COptTireMarkInfo>& out) const
{
    out.Clear();
    const fw::CRuntimeClass* cls = COptTireMarkInfo::GetThisClass();
    for (const util::ref_ptr<Entity>& entity : GetEntities()) {
        // Comparing the class pointers rejects derived classes and also makes the cast below
        // valid.
        if (!entity || entity->GetRuntimeClass() != cls) continue;
        auto* mark = static_cast<COptTireMarkInfo*>(entity.get());
        // Each result carries its own reference, so it stays valid when the entity is later
        // removed from the drawing.
        if (mark->GetVehicleIndex() == vehicle) out.PushBack(util::ref_ptr<COptTireMarkInfo>(mark));
    }
}

} // namespace Zeichna
