#pragma once
// What the object-properties dialog does without its window: counts the
// selection by kind, fills the kind box, builds the grid's categories, keeps
// one proxy per edited entity, shows values, takes changed values and writes
// them back on Apply. The window shows the kind box and the grid and hands
// their events here.
#include "platform/gdi/Gdi.h"
#include "platform/tensa/TensaFwd.h"
#include "platform/util/RefBase.h"
#include "zeichna/propui/PropGridModel.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {

class CDxfDraw;
class DrawHandler;
class Entity;

// Kind codes of the kind box and of the proxies.
enum PropKind : int32_t {
    PropKindNone = -1,
    PropKindAll = 0,
    PropKindLine = 1,
    PropKindPolyline = 2,
    PropKindArc = 3,
    PropKindEllipticArc = 4,
    PropKindCircle = 5,
    PropKindEllipse = 6,
    PropKindSolid = 7,
    PropKindText = 8,
    PropKindTrace = 9,
    PropKindPoint = 10,
    PropKindSpline = 11,
    PropKindPolygonMesh = 12,
    PropKindPolyfaceMesh = 13,
    PropKindTrafficLight = 14,
    PropKindModel = 15,
    PropKindTireMark = 16,
    PropKindBlockRef = 17,
    PropKindPointCloud = 18,
    PropKindOther = 19,
};

// Category ids; each one's expanded state lives as long as the library.
constexpr int kCategoryGeneral = 100000;
constexpr int kCategoryGeometry = 100001;
constexpr int kCategoryLineEnds = 100002;
constexpr int kCategoryWidths = 100003;
constexpr int kCategoryPoints = 100004;
constexpr int kCategoryTexture = 100005;
constexpr int kCategoryPolylineOptions = 100006;
constexpr int kCategoryTyreMark = 100007;
constexpr int kCategoryTrafficLight = 100008;
constexpr int kCategoryText = 100009;
constexpr int kCategoryMesh = 100010;
constexpr int kCategoryMeshDisplay = 100011;
constexpr int kCategorySplineOptions = 100012;
constexpr int kCategoryBlockArray = 100013;
constexpr int kCategoryCount = 14;
constexpr int kSplineControlPoint = 3200;
constexpr int kVertexIndexItem = 100014;
constexpr int kSplineFitIndex = 100015;
constexpr int kSplineControlCount = 100016;
constexpr int kSplineFitCount = 100017;
constexpr int kModelColorsItem = 200000;

// Bits of the restricting mask a host sets around its call.
constexpr int32_t kMaskNoGeneral = 0x2;
constexpr int32_t kMaskNoWidths = 0x80;

struct KindEntry {
    std::wstring text;
    int32_t data = 0;
};

class PropertiesDlgModel {
public:
    // One proxy per edited entity: a copy of the values the grid edits,
    // written to the entity by Apply. What it does not hold itself passes
    // through to the entity's own property operations.
    class TempObj : public util::RefBase {
    public:
        explicit TempObj(Entity* entity);

        // Proxies are never copied.
        util::RefBase* Clone(const util::CopyOp&) const override { return nullptr; }
        virtual int32_t GetProxyKind() const { return PropKindOther; }
        virtual void AddMarkerPoints(std::vector<Tensa::Vector3f>&) const {}
        virtual bool IsEqual(const TempObj& other, int id, uint64_t data) const;
        // In display units.
        virtual void GetValue(PropGridItem& item, const CDxfDraw* draw) const;
        virtual void SetValue(const PropGridItem& item, CDxfDraw* draw);
        virtual bool Validate(PropGridItem& item) const;
        // Low byte 1 when the item's category must be refilled.
        virtual int OnValueChanged(PropGridItem& item);
        virtual void Apply();
        virtual float GetArrowLength() const { return 0.0f; }
        virtual void SetArrowLength(float) {}

        Entity* GetEntity() const { return m_pEntity; }
        int32_t m_nArrowLengthMode = 0;
        float m_fTotalWidth = 0.0f;
        float m_fLeftWidth = 0.0f;
        float m_fRightWidth = 0.0f;

    protected:
        ~TempObj() override = default;
        Entity* m_pEntity;
    };
    class TempLineBase;
    class TempLine;
    class TempPLine;
    class TempCircle;
    class TempArc;
    class TempEllipse;
    class TempECircle;
    class TempEArc;
    class TempPoint;
    class TempSolid;
    class TempTrace;
    class TempText;
    class TempSpline;
    class TempPMeshBase;
    class TempPolygonMesh;
    class TempPolyfaceMesh;
    class TempBlockRef;
    class TempDXMeshObject;
    class TempOptTireMarkInfo;
    class TempTrafficLight;
    class TempPCloud;
    class ShowVertex;

    explicit PropertiesDlgModel(DrawHandler& handler);
    ~PropertiesDlgModel();

    // Counts, fills the kind box, chooses its first entry and builds the grid.
    void CountSelection();
    // The kind box entry chosen (by position in Kinds()).
    void OnKindChanged(size_t entry);
    void BuildGrid();
    void RebuildProxies();
    void FillItem(PropGridItem& item);
    // Codes 3 (value changed), 5 (in-place button, id 100) and 7 (expanded
    // state changed); always 0.
    int OnGridNotify(int code, PropGridItem& item);
    void ApplyItem(PropGridItem& item);
    void ApplyAll();

    // A value outside [min, max] after division by factor shows the range
    // message with the bounds in the item's own format.
    static bool CheckDoubleRange(const PropGridItem& item, double factor, double min, double max);
    static bool CheckIntRange(const PropGridItem& item, int min, int max);

    const PropGridModel& Grid() const { return m_grid; }
    PropGridModel& Grid() { return m_grid; }
    const std::vector<KindEntry>& Kinds() const { return m_kinds; }
    int32_t GetFilter() const { return m_nFilter; }
    int32_t GetSelectionCount() const { return m_nSelCount; }
    int32_t GetKindCount() const { return m_nKindCount; }
    int32_t GetCount(int32_t kind) const { return m_counts[size_t(kind)]; }
    const std::vector<util::ref_ptr<TempObj>>& Proxies() const { return m_proxies; }
    // A proxy asked for the vertex marker.
    bool WantsVertexMarker() const { return m_bWantsMarker; }
    ShowVertex* GetVertexMarker() const { return m_pMarker.get(); }

    // The width and point copies used while nothing is selected.
    float m_fTotalWidth = 0.0f;
    float m_fLeftWidth = 0.0f;
    float m_fRightWidth = 0.0f;
    float m_fArrowLength = 0.0f;
    int32_t m_nArrowLengthMode = 0;
    float m_fPointSize = 0.0f;
    int32_t m_nPointSizeMode = 0;

    // In-place buttons (texture, font, phase plan) are served by the window,
    // which runs the dialogs between the steps below.
    std::function<void(PropGridItem&)> m_onInplaceButton;

    // A texture file chosen for item 2503: its folder is remembered, the
    // colour and fill colour turn white; the texture comes with Apply.
    void TextureFileChosen(PropGridItem& item, const std::wstring& path);
    // The texture editor's start: false, and no editor, unless every solid
    // has a texture of one file name. Corners the solids share, else the
    // unit square.
    bool TextureCoordinatesStart(std::wstring& file, float u[4], float v[4]) const;
    void TextureCoordinatesChosen(PropGridItem& item, const float u[4], const float v[4]);
    // The font the font dialog opens on, with the fields the texts do not
    // share (kFontFace, kFontStyle, kFontScript) left unchosen.
    enum : uint32_t { kFontFace = 0x80000, kFontStyle = 0x100000, kFontScript = 0x800000 };
    gdi::LOGFONTW FontStart(uint32_t& differing) const;
    // Copied into every text, or the current font with none; the parts in
    // `kept` (left unchosen) stay each text's own.
    void FontChosen(PropGridItem& item, const gdi::LOGFONTW& font, uint32_t kept = 0);
    // The settings dialog's decimals: the length and angle formats are made
    // anew and the grid is built again.
    void PrecisionChosen(int linear, int angular);
    // The phase-plan editor's start: false, and no editor, when the lights'
    // offsets differ.
    bool PhasePlanStart(float& offset, int32_t& plan) const;
    // The editor has written the plans: every light follows the new cycle at
    // once, even when the dialog is then cancelled.
    void PhasePlanChosen(PropGridItem& item, float offset, int32_t plan);

    static bool& Expanded(int category);

private:
    void AddKindEntry(int32_t code, unsigned string, int32_t count);
    bool Every(int32_t kind) const { return m_nSelCount > 0 && m_counts[size_t(kind)] == m_nSelCount; }
    bool EveryCurve() const;
    bool TakesProxy(const TempObj& proxy) const;
    void CollectLeaves(PropGridItem& item, std::vector<PropGridItem*>& leaves);
    void FillLeaves(const std::vector<PropGridItem*>& leaves);
    PropGridItem* AddCategory(int id, unsigned caption);
    void AddGeneralCategory();
    void AddWidthCategory();
    void AddLineEndCategory();
    void AddLineCategories();
    void AddCircleCategory();
    void AddArcCategory();
    void AddEllipseItems(PropGridItem& category);
    void AddPointCategories();
    void AddSolidCategories();
    void AddTraceCategory();
    void AddTextCategories();
    void AddSplineCategories();
    void AddPolygonMeshCategories();
    void AddPolyfaceMeshCategories();
    void AddMeshVertexCategory();
    void AddMeshDisplayCategory();
    void AddBlockRefCategories();
    void AddModelCategory();
    void AddTyreMarkCategories();
    void AddTrafficLightCategories();
    void AddPointCloudCategory();
    // Index choices "1" to "n" with data 0 to n - 1.
    PropGridItem* AddIndexItem(PropGridItem& category, int id, unsigned caption, int count);
    // A caption item over components 0 to count - 1 of one vector.
    PropGridItem* AddVectorItem(PropGridItem& category, int id, unsigned caption, int count,
                                const std::wstring& format);
    void FillFromCopies(PropGridItem& item);
    void ApplyToCopies(const PropGridItem& item);
    CDxfDraw* Draw() const;

    DrawHandler& m_handler;
    PropGridModel m_grid;
    std::vector<KindEntry> m_kinds;
    std::vector<util::ref_ptr<TempObj>> m_proxies;
    int32_t m_nFilter = PropKindNone;
    int32_t m_nSelCount = 0;
    int32_t m_nKindCount = 0;
    // Kinds 0-19, then the line family, all arcs and all circles.
    static constexpr size_t kLineFamily = 20, kAllArcs = 21, kAllCircles = 22;
    std::array<int32_t, 23> m_counts{};
    bool m_bWantsMarker = false;
    std::unique_ptr<ShowVertex> m_pMarker;

public:
    int32_t m_nCommonVertexCount = -1;
    int32_t m_nCommonFitCount = -1;
};

// The kind of one entity by the kind table; a polyline can also count as a
// polygon and polyface mesh (the extra kinds go to `more`).
int32_t ClassifyEntity(Entity* entity, std::vector<int32_t>* more = nullptr);

} // namespace Zeichna
