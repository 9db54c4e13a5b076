#pragma once
// The drawing: a linetype, a layer and a block table whose first block (the
// main block "ENTITIES") holds the entities in drawing order; the current
// layer and linetype, the linetype scales, the road properties of generated
// roads by group number, the textures of solids, the selection and the tool
// controllers attached to it. It also stores itself into the binary stream.
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/Grip.h"
#include "platform/util/HashMap.h"
#include "platform/util/PodVector.h"
#include "platform/util/RefBase.h"
#include "platform/util/RefVector.h"
#include "platform/util/Vector.h"
#include "zeichna/render/fRect.h"

#include "platform/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CDC;

namespace fw {
struct CRuntimeClass;
}

namespace KZVLib {
class TextWindow;
}

namespace gdi {
struct LOGFONTW;
}

namespace Zeichna {

class Block;
class CBinInputFile;
class CBinOutputFile;
class CDxfLine;
class CDxfObject;
class COptTireMarkInfo;
class DrawContext;
class Entity;
class Layer;
class Linetype;
class RedrawListener;
class RoadProps;
class Triangulator;

// Layer visibility as the project file exchanges it.
struct LayerInfo {
    int32_t bOn = 1;
    std::wstring strName;
};

// The side of a tool controller the drawing sees: the drawing chains the
// controllers attached to it, registers their viewports with its main block
// and tells them when it goes away.
class DrawHandlerLink {
public:
    // The controller's viewports in order; null past the last one.
    virtual RedrawListener* GetViewport(size_t index) const = 0;
    // The drawing is being destroyed: the controller forgets it.
    virtual void ClearDxfPointer() = 0;

    DrawHandlerLink* GetNextHandler() const { return m_pNextHandler; }
    DrawHandlerLink* GetPrevHandler() const { return m_pPrevHandler; }

protected:
    ~DrawHandlerLink() = default;

private:
    friend class CDxfDraw;
    DrawHandlerLink* m_pNextHandler = nullptr;
    DrawHandlerLink* m_pPrevHandler = nullptr;
};

class CDxfDraw {
public:
    // Fixed head sizes of the three tables.
    static constexpr size_t kBlockHead = 1;
    static constexpr size_t kLayerHead = 1;
    static constexpr size_t kLinetypeHead = 3;
    // Road objects use group numbers from here on.
    static constexpr uint16_t kHighGroup = 32000;

    enum AppendMode : int { AppendAsBlocks = 0, AppendAsBlockRef = 1, AppendMerge = 2 };

    using RoadPropsMap = util::RefHashMap<uint16_t, RoadProps>;

    // Walks the selection from the most recently selected entity on.
    class SelectionIterator {
    public:
        explicit SelectionIterator(Entity* head) : m_pCurrent(head), m_pHead(head) {}
        void First() { m_pCurrent = m_pHead; }
        void Next();
        bool IsDone() const { return m_pCurrent == nullptr; }
        Entity* CurrentItem() const { return m_pCurrent; }

    private:
        Entity* m_pCurrent;
        Entity* m_pHead;
    };

    // --- Construction, copying, clearing ---
    CDxfDraw();
    CDxfDraw(const CDxfDraw& source, bool selectedOnly);
    ~CDxfDraw();
    CDxfDraw& operator=(const CDxfDraw& source);
    void Copy(const CDxfDraw& source, bool selectedOnly);
    void ClearAll();

    // Set and read by the owner; the project file stores it.
    int32_t m_nState = 0;

    double GetLinetypeScale() const { return m_dLinetypeScale; }
    void SetLinetypeScale(double scale) { m_dLinetypeScale = scale; }
    double GetLinetypeScaleForNewObjects() const { return m_dLinetypeScaleNew; }
    void SetLinetypeScaleForNewObjects(double scale) { m_dLinetypeScaleNew = scale; }

    // --- Layers ---
    SymbolTable* GetLayers() const { return m_layers.get(); }
    uint64_t GetNumLayers() const { return m_layers->GetNumItems(); }
    Layer* GetLayer(size_t index) const;
    // Case-insensitive over the whole table; null when absent.
    Layer* GetLayer(const std::wstring& name) const;
    Layer* GetCurrentLayer() const;
    // Layer "0".
    Layer* GetDefaultLayer() const;
    // The index of the layer of that name, or of the layer added.
    int AddLayer(Layer* layer);
    // An empty name gives layer "0"; a missing layer is created.
    Layer* GetOrCreateLayer(const std::wstring& name);
    // The legacy layer number of older files: 0 is layer "0", n the layer
    // named by the decimal text of n + 1.
    Layer* GetOrCreateLayer(uint16_t number);
    void GetLayerInfo(size_t index, LayerInfo& info) const;
    void SetLayerInfos(const util::Vector<LayerInfo>& infos);

    // --- Linetypes ---
    SymbolTable* GetLinetypes() const { return m_linetypes.get(); }
    uint64_t GetNumLinetypes() const { return m_linetypes->GetNumItems(); }
    Linetype* GetLinetype(size_t index) const;
    Linetype* GetLinetype(const std::wstring& name) const;
    Linetype* GetCurrentLinetype() const;
    Linetype* GetByLayerLinetype() const;
    Linetype* GetByBlockLinetype() const;
    // "Continuous".
    Linetype* GetDefaultLinetype() const;
    int AddLinetype(Linetype* linetype);
    Linetype* GetOrCreateLinetype(const std::wstring& name);

    // --- Blocks ---
    SymbolTable* GetBlocks() const { return m_blocks.get(); }
    uint64_t GetNumBlocks() const { return m_blocks->GetNumItems(); }
    Block* GetBlock(size_t index) const;
    // Behind the main block only: "ENTITIES" is never found by name.
    Block* GetBlock(const std::wstring& name) const;
    Block* GetMainBlock() const;
    int AddBlock(Block* block);

    // Flags: 0x1 blocks, 0x2 layers, 0x4 linetypes.
    bool HasUnusedSymbols(int flags) const;
    void Purge(int flags);

    // --- Entities ---
    bool IsEmpty() const;
    int HasElements() const;
    const util::RefVector<Entity>& GetEntities() const;
    uint64_t GetNumEntities() const;
    Entity* GetEntity(size_t index) const;
    // The main block must not be empty.
    Entity* GetLastEntity() const;
    int64_t GetEntityIndex(const Entity* entity) const;
    void AddEntityImpl(Entity* entity, bool select);
    void InsertEntityImpl(size_t index, Entity* entity, bool select);
    void ReplaceEntityImpl(size_t index, Entity* entity, bool select);
    void RemoveEntity(size_t index);
    void RemoveEntity(Entity* entity);
    void RemoveLastEntity();
    // Empties out and appends, in entity order, every tyre-mark target of the
    // vehicle (exactly of that class, derived kinds are not taken).
    void GetOptTiremarkInfo(int vehicle, util::RefVector<COptTireMarkInfo>& out) const;
    void RemoveAllEntities();

    // --- Bounds and drawing ---
    const Tensa::AxisAlignedBox3f& GetBounds() const;
    fRect GetEnclosingRect(float* minZ = nullptr, float* maxZ = nullptr) const;
    bool Redraw(bool dropCaches);
    bool Update();
    void Draw2D(DrawContext& dc, uint32_t flags, const uint32_t* overrideColor = nullptr,
                util::PodVector<Grip>* grips = nullptr);
    void Draw3D(DrawContext& dc, uint32_t flags);
    // The whole drawing in text mode into the device rectangle of
    // MetafileDeviceRect, as for a picture or a metafile.
    void DrawMetafile(CDC& dc, uint32_t flags);

    // --- Tool controllers ---
    void AttachDrawHandler(DrawHandlerLink* handler);
    void DetachDrawHandler(DrawHandlerLink* handler);
    DrawHandlerLink* GetFirstDrawHandler() const { return m_pFirstHandler; }

    // --- Road properties (group numbers of 32000 and above) ---
    const RoadPropsMap& GetRoadProps() const { return m_roadProps; }
    size_t GetNumRoadProps() const { return m_roadProps.Size(); }
    RoadProps* FindRoadProps(uint16_t group) const;
    // Makes the property object of the record's kind under the group number
    // `key`; null when no kind of that record is known.
    RoadProps* AppendToRoadProp(uint16_t key, int16_t kind, const float* values);
    // Kept with a reference; a group that already has properties keeps them.
    void AddRoadPropsImpl(uint16_t group, RoadProps* props);
    void RemoveRoadProps(uint16_t group);
    void RemoveAllRoadProps();

    // --- Textures ---
    CTextureManager& GetTextures() { return m_textures; }
    const CTextureManager& GetTextures() const { return m_textures; }
    void FreeDXTextures();

    // --- Selection ---
    bool HasSelection() const { return m_pFirstSelected != nullptr; }
    // Every selected entity is of the class or derived from it.
    bool HasSelection(const fw::CRuntimeClass* cls) const;
    bool HasSingleSelection() const;
    SelectionIterator GetSelection() const { return SelectionIterator(m_pFirstSelected); }
    Entity* GetFirstSelected() const { return m_pFirstSelected; }
    int GetNumSelectedObjects() const;
    // Of exactly that class.
    int GetNumSelectedObjects(const fw::CRuntimeClass* cls) const;
    void GetSelEnclosingRect(fRect* rect) const;
    uint16_t IsSelectedHighGroup() const;
    // Mode 0 selects, 1 deselects, others toggle; bit 0x4 spares entities
    // that cannot be picked. True when the entity's state changed.
    bool Select(Entity* entity, int mode);
    bool SelectNone();
    bool SelectAll(size_t start, int mode);
    bool SelectGroup(uint16_t group, int mode);

    void ShiftSelected(const Tensa::Vector2f& from, const Tensa::Vector2f& to, float dz);
    void ShiftSelected(const Tensa::Vector3f& from, const Tensa::Vector3f& to);
    void ScaleSelected(float sx, float sy, float sz, const Tensa::Vector3f& centre);
    void Rotate3DSelected(double ax, double ay, double az, const Tensa::Vector3f& centre);
    void RotateSelected(double angle, const Tensa::Vector2f& centre);

    void DoBack();
    void DoFront();

    // The entity closest to the point among those the device's pick
    // rectangle hits, the first in drawing order on a tie.
    CDxfObject* PickObjects(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly);

    bool DeleteSelectedObjects();
    bool DeleteGroup(uint16_t group);
    bool DeleteAllObjectsOnLayer(Layer* layer);

    // --- Groups ---
    uint16_t GetNextGroupNr() const;
    int GroupNrExist(uint16_t group) const;
    uint16_t GroupSelected(int high, uint16_t group);
    uint16_t GroupNewObjects(size_t start, int high);
    void ChangeSelectedGrpNr(uint16_t group, int unused);
    void UnGroup(uint16_t group);
    void UnGroupSelected();

    // --- Building and editing helpers ---
    int GetLineCount(bool selectedOnly) const;
    int GetTraceCount(bool selectedOnly) const;
    int GetSolidCount(bool selectedOnly) const;
    int GetTextCount(bool selectedOnly) const;
    void RemoveAllArcs();
    void RemoveAllSolids();
    void RemoveAllTexts();
    void ReplaceLineStyleWithLinetype(CDxfObject* object);
    void ReplaceLayerNrWithLayer(CDxfObject* object);
    void SetColor(uint32_t color, uint16_t group, int filled);
    void SetSolidFill(uint16_t group, int filled);
    void ShiftDXFDrawing(float x1, float y1, float x2, float y2, float z1, float z2);
    void RotateDxfGraphic(double ax, double ay, double az);
    void ZoomDrawing(float factor);
    // Polylines segment by segment: style bit 0x80 starts a new one; without
    // it the second point goes onto the last line of the drawing. A null or
    // empty layer name is layer "0".
    void AppendToLine(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t color, uint16_t style,
                      uint16_t group, float bulge, float leftWidth, float rightWidth, uint32_t fillColor,
                      uint16_t fillStyle, const wchar_t* layerName, int fillWithLineColor, int checkClosed);
    // A circle, or an axis-parallel ellipse, with the two points as opposite
    // corners of its box; an arc of angles in radians. Both take the
    // drawing's linetype for an older line style. A null or empty layer
    // name is layer "0".
    void AppendToCircle(float x1, float y1, float z1, float x2, float y2, float z2, uint32_t color, uint16_t style,
                        uint16_t group, const wchar_t* layerName);
    void AppendToArc(float x, float y, float z, float radius, float start, float end, uint32_t color, uint16_t style,
                     uint16_t group, const wchar_t* layerName);
    // A new 3D model of the file, added (selected when asked) even when its
    // model could not be loaded.
    void AddDXMesh(const std::wstring& path, bool select);
    // The n-th line (from 0, drawing order) of exactly the line class; null past the last.
    CDxfLine* GetLineObj(int n, bool selectedOnly) const;
    // Arcs in steps of 0.09 rad and circles in steps of π/32 become
    // polylines; the arcs and circles go.
    void ConvertArcs2Polys();
    void ConvertCircles2Polys();
    // Lines of more than two vertices lose their line-end styles.
    void ClearAllLineEndStyles();
    // The points of the first line on the named layer; the vector stays as
    // it was when there is none.
    void GetPolyArr(const wchar_t* layerName, util::PodVector<Tensa::Vector3f>& points) const;

    // What the drawing reads of arcs and circles to turn them into polylines
    // and to take circles into a hull: the arc and circle classes unless
    // another access is set.
    struct CurveAccess {
        const fw::CRuntimeClass* arcClass = nullptr;
        const fw::CRuntimeClass* circleClass = nullptr;
        // Centre, radius, start and end angle (radians) of an arc.
        void (*getArc)(const Entity& arc, Tensa::Vector3f& centre, float& radius, double& start, double& end) = nullptr;
        // The opposite corners of a circle's bounding rectangle (P1, P2).
        void (*getCircleCorners)(const Entity& circle, Tensa::Vector3f& p1, Tensa::Vector3f& p2) = nullptr;
        // The outline point of a circle at an angle.
        Tensa::Vector3f (*getCircleWorldPoint)(const Entity& circle, double angle) = nullptr;
    };
    static void SetCurveAccess(const CurveAccess& access);
    static const CurveAccess& GetCurveAccess();

    // --- Solids, traces and texts built from numbers ---
    // A null or empty layer name is layer "0". Without normals the plane
    // normal is taken (turned over when the DXF import inverts normals);
    // texture number n > 0 is entry n - 1 of the drawing's textures.
    void AppendToSolid(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                       float x4, float y4, float z4, uint32_t color, uint16_t style, uint16_t group,
                       const Tensa::Vector3f* normals, const wchar_t* layerName, uint16_t textureNr = 0,
                       const Tensa::Vector2f* textureCoords = nullptr, float tileX = 1.0f, float tileY = 1.0f,
                       uint16_t textureFlags = 0);
    void AppendToSolidP3D(const Tensa::Vector3f corners[4], uint32_t color, uint16_t style, uint16_t group,
                          const Tensa::Vector3f* normals, const wchar_t* layerName, uint16_t textureNr = 0,
                          const Tensa::Vector2f* textureCoords = nullptr, float tileX = 1.0f, float tileY = 1.0f,
                          uint16_t textureFlags = 0);
    // The 8-bit text is Windows-1252.
    void AppendToTextA(float x, float y, float z, float height, float angle, const char* text, uint32_t color,
                       uint16_t style, uint16_t group, const gdi::LOGFONTW* font, const wchar_t* layerName);
    void AppendToTextW(float x, float y, float z, float height, float angle, const wchar_t* text, uint32_t color,
                       uint16_t style, uint16_t group, const gdi::LOGFONTW* font, const wchar_t* layerName);
    void AppendToText(float x, float y, float z, float height, float angle, const wchar_t* text, uint32_t color,
                      uint16_t style, uint16_t group, const gdi::LOGFONTW* font, const wchar_t* layerName)
    {
        AppendToTextW(x, y, z, height, angle, text, color, style, group, font, layerName);
    }
    void AppendToTrace(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                       float x4, float y4, float z4, uint32_t color, uint16_t style, uint16_t group,
                       const wchar_t* layerName);
    // Every solid's stored texture number becomes its texture entry.
    void FixSolidTextureEntries();
    // 1 when a solid has a corner above z = 0.001.
    int IsDxfCar3D() const;
    // The corners of the group's first solid and 1; four zero corners and 0
    // when it has none.
    int GetSolidArrayByGrp(uint32_t group, Tensa::Vector3f corners[4]) const;
    // Turns every solid whose face looks towards the drawing's centre over.
    void AdjustNVectOrient();
    // Orients the solids, then smooths their vertex normals within each
    // group; the window, when given, shows the progress.
    void SetupNVectors(KZVLib::TextWindow* window);
    // Of the group's first trace: the midpoint of corners 0 and 2 and the
    // direction from corner 2 to corner 0; 0 when the group has no trace.
    int GetLocation(uint16_t group, Tensa::Vector2f& position, float& angle) const;
    // Where a trace of another road touches the group's road, relative to it.
    int GetJunctionParas(uint16_t group, Tensa::Vector2f& position, float& angle, float& dx, float& dy,
                         float& dz) const;

    // --- Hulls, triangulation, axis lines ---
    // Replaces what layer "255" holds by the convex hull of the selection.
    void CalcConvHullSelected(float yMin, float yMax, uint32_t color);
    // Triangles as closed three-point polylines of one new high group.
    void Triangulate();
    void TriangulateSelected();
    // Every traffic light of the main entity list, derived classes included,
    // recomputes its cycle at its next drawing (after the plans were edited).
    void SetTrafficLightTMinMaxDirty(bool dirty);
    // Removes two-point lines at the drawing's edges: 0x1 vertical, 0x2 horizontal.
    void RemoveSymLines(int flags);

    // --- Storage in the binary stream ---
    int SaveObjects(CBinOutputFile& file, int32_t version) const;
    int ReadObjects(CBinInputFile& file, bool append);
    void SaveSerializedObjects(CBinOutputFile& file, int32_t version) const;
    void ReadSerializedObjects(CBinInputFile& file, int32_t version, bool append);
    // The version word stored for a requested project version.
    static int32_t MapStoredVersion(int32_t version);

    // --- Merging and copying ---
    void AppendDrawing(SymbolTable* blocks, SymbolTable* layers, SymbolTable* linetypes, AppendMode mode,
                       int32_t version);
    void CopyEntities(const CDxfDraw& source, bool selectedOnly);

    // --- Linetype files (".lin") ---
    void ExportLinetypes(const std::wstring& path) const;
    void ImportLinetypes(const std::wstring& path);

private:
    friend struct DxfDrawTestAccess;
    friend struct DxfDrawPickTestAccess;
    friend struct DrawHandlerCommandsTestAccess;

    void CommonInit();
    void PrepareEntity(Entity* entity);
    void PrepareLayer(Layer* layer);
    void CopyRoadProps(const CDxfDraw& source);
    void LinkToSel(Entity* entity);
    void UnlinkFromSel(Entity* entity);
    // Deselects every entity of the list; false spares the locked ones.
    bool ReleaseSelection(bool includingLocked);
    void PreTransformNotifySelected();
    void PostTransformNotifySelected();
    // Erases the road properties of a high group number.
    void EraseRoadPropsOf(uint16_t group);
    // Marks dead, releases the selection and removes the dead entities.
    template <class Pred>
    bool DeleteMarked(Pred doomed, bool testFlags);
    void RegisterViewports(Block* block, bool add);
    // Removes the main-block entities of the given class, last first.
    void RemoveAllOfClass(const char* className);
    void RemoveAllOfClass(const fw::CRuntimeClass* cls);
    int CountOfClass(const char* className, bool selectedOnly) const;
    // Hands the collected points' triangles to the drawing.
    void AddTriangles(Triangulator& points);
    // Adds an entity read from the object or chunk generation.
    void FinishReadEntity(CDxfObject* object, bool fromObjectRecord);
    // PickObjects trying every entity, without the main block's pick index.
    CDxfObject* PickObjectsInOrder(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly);
    template <class It>
    CDxfObject* PickClosest(DrawContext& dc, const Tensa::Vector2f& point, bool selectedOnly, It first, It last);

    util::ref_ptr<SymbolTable> m_linetypes;
    util::ref_ptr<SymbolTable> m_layers;
    util::ref_ptr<SymbolTable> m_blocks;
    uint8_t m_nByLayerLinetype = 0;
    uint8_t m_nByBlockLinetype = 1;
    uint8_t m_nDefaultLinetype = 2;
    double m_dLinetypeScale = 1.0;
    double m_dLinetypeScaleNew = 1.0;
    RoadPropsMap m_roadProps;
    CTextureManager m_textures;
    Entity* m_pFirstSelected = nullptr;
    DrawHandlerLink* m_pFirstHandler = nullptr;
};

// True when the entity's run-time class is exactly the registered class of
// that name (a kind that is not built in gives false).
bool IsExactClass(const Entity* entity, const char* className);

// The device rectangle a picture of the world rectangle is drawn into: the
// same aspect, a longer side of 2000 units, centred at 0; all zero when a
// side is 0.001 or less.
RECT MetafileDeviceRect(const fRect& world);

} // namespace Zeichna
