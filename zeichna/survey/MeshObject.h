#pragma once
// What the three- and four-point survey meshes share: the chain of sub-meshes
// hanging from a parent, the texts and colours, the placement of a root mesh,
// and moving, turning, gripping, snapping and picking through the corners.
// A whole chain moves from its root; corners follow from the measured data.
#include "zeichna/entities/DxfObject.h"
#include "zeichna/survey/MeshData.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace fw {
class CArchive;
}

namespace Zeichna {

class CMeshObject : public CDxfObject {
    FW_DECLARE_DYNAMIC(CMeshObject)

public:
    static constexpr uint32_t kMeshNumberColor = 0xFF0000;
    static constexpr uint32_t kPointNameColor = 0x0000FF;
    static constexpr float kDefaultTextSize = 0.25f;
    // A surveyed network nests a few dozen levels; deeper stored chains are refused.
    static constexpr int kMaxNesting = 1000;

    ~CMeshObject() override;

    // --- The chain ---
    CMeshObject* GetParentMesh() const { return m_pParent; }
    CMeshObject* GetFirstSubMesh() const { return m_pFirstChild; }
    CMeshObject* GetNextSibling() const { return m_pNext; }
    int IsTopMost() const { return m_pParent ? 0 : 1; }
    // Appends this mesh to its parent's list; the parent takes a reference.
    void LinkToParentObject();
    // Leaves the parent's list and drops the parent's reference (which may
    // destroy this mesh).
    void UnlinkFromParentObject();
    int GetNumSubObjects() const;
    CMeshObject* GetSubMeshAt(int index) const;
    // The number of meshes in the tree below and including this one.
    int GetRecNrOfObjects() const;
    // Depth-first pre-order: the mesh at which the counter's old value is index.
    CMeshObject* GetDxfMesh(int index, int* counter);
    // Sub-meshes without a layer or linetype take their parent's, all the way down.
    void PrepareSubObjects();

    // --- Texts and colours ---
    float GetTextSize() const { return m_fTextSize; }
    void SetTextSize(float size);
    void ChangeTextSize(float factor);
    int GetShowDistances() const { return m_bShowDistances; }
    int GetShowMeshNumber() const { return m_bShowMeshNumber; }
    int GetShowPointNames() const { return m_bShowPointNames; }
    void SetShowDistances(int show) { m_bShowDistances = show; }
    void SetShowMeshNumber(int show) { m_bShowMeshNumber = show; }
    void SetShowPointNames(int show) { m_bShowPointNames = show; }
    uint32_t GetLineColor() const { return m_crLine; }
    uint32_t GetMeshNumberColor() const { return m_crMeshNumber; }
    uint32_t GetPointNameColor() const { return m_crPointName; }
    uint32_t GetDistanceColor() const { return m_crDistance; }
    void SetLineColor(uint32_t c) { m_crLine = c; }
    void SetMeshNumberColor(uint32_t c) { m_crMeshNumber = c; }
    void SetPointNameColor(uint32_t c) { m_crPointName = c; }
    void SetDistanceColor(uint32_t c) { m_crDistance = c; }

    // --- Placement ---
    const Tensa::Vector2d& GetOffsetPoint() const { return m_OffsetPoint; }
    double GetRotationAngle() const { return m_dRotation; }
    int32_t GetInsertionPos() const { return m_nInsertionPos; }
    // Store a changed value; the caller recomputes the corners.
    void SetOffsetPoint(const Tensa::Vector2d& p);
    void SetRotationAngle(double angle);
    // Corner i; (0, 0) outside the corners.
    Tensa::Vector2d GetGlobPoint(int i) const;
    int GetNumCorners() const { return m_nCorners; }
    virtual void UpdateMeshPoints() = 0;

    // --- Entity operations ---
    void ConvertToBlockNotify() override;
    void SetLive(bool live) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    Entity* GetTransformRoot(bool onlySelected) override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override;
    void Translate(const Tensa::Vector3f& offset) override;
    void Rotate3D_(double a, double b, double c, const Tensa::Vector3f& centre) override;
    void Rotate_(double angle, const Tensa::Vector2f& centre) override;
    // Scaling and mirroring leave a mesh as it is.
    void Transform3D(const Tensa::AffineTransformation3d&, int) override {}
    void UpdateBounds() const override;
    void InvalidateBounds() override;
    void PropertyChanged(int id, uint64_t index) override;
    Entity* GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    void SetDimTextHeight(float) override {}
    void SetDimArrowLength(float) override {}

protected:
    CMeshObject(int nCorners, int32_t insertionPos);
    CMeshObject(const CMeshObject& other);

    // Text size, show flags and colours from the defaults; links, offset and
    // rotation cleared. The derived constructor then computes the corners.
    void CommonInit(int32_t insertionPos);
    // The sub-mesh takes layer, linetype, text size, show flags and colours.
    void PrepareSubObject(CMeshObject& sub) const;
    // Sets the parent when it differs, leaving an old one.
    void SetParentMesh(CMeshObject* parent);
    CMeshObject* GetRoot();
    static const Tensa::Vector2d* CornersOf(const CMeshObject& mesh) { return mesh.m_Corner; }
    // Derived kinds add every sub-mesh on going live, or only those the parent alone holds.
    virtual bool AddsSubMeshOnLive(const CMeshObject& sub) const = 0;
    // The segments Pick tests, as pairs of points; the count of segments.
    virtual size_t GetPickSegments(Tensa::Vector2d (*segments)[2]) const = 0;
    // The offset and rotation of the invariant from P0 and P1, the sub-meshes
    // after them, then the bounds.
    void FinishUpdate();

    // Drawing helpers. Texts only in normal drawing of the plan view.
    // A colour taken from the layer or block shows as the traversal resolved
    // the entity's colour; the words themselves have no colour of their own.
    uint32_t Shown(uint32_t color) const { return color >= ColorByLayer ? m_crResolved : color; }
    // The pen of the lines; remembers the traversal's colour for Shown.
    void SetLinePen(DrawContext& dc, const TravContext& ctx);
    static bool DrawsTexts(DrawContext& dc);
    void DrawSide(DrawContext& dc, bool texts, const Tensa::Vector2d& a, const Tensa::Vector2d& b) const;
    void DrawLabel(DrawContext& dc, const Tensa::Vector2d& at, const std::wstring& text, uint32_t color) const;
    void DrawMeshNumber(DrawContext& dc, int number) const;
    // The traversal's mesh counter: the context is the traversal's own copy.
    static int32_t& MeshCounter(const TravContext& ctx);
    void DrawSubMeshesIfNotLive(DrawContext& dc, const TravContext& ctx, const TravState& state);

    // Archive helpers: tags common to both kinds. The kinds write the rest.
    void WriteCommonTags(fw::CArchive& ar) const;
    // True when the tag was one of the common ones and was read.
    bool ReadCommonTag(fw::CArchive& ar, uint8_t tag);
    // Guards a read against chains nested too deep or sub-meshes that are
    // not new: an RAII scope per mesh being read.
    class ReadScope {
    public:
        explicit ReadScope(const CMeshObject* mesh);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        bool TooDeep() const { return m_bTooDeep; }

    private:
        bool m_bTooDeep = false;
    };
    // Whether a sub-mesh read from a file may be attached to this mesh: a
    // new mesh, not being read above, in no chain or block yet.
    bool AcceptsReadSubMesh(const CMeshObject* sub) const;

    CMeshObject* m_pParent = nullptr; // not owning
    CMeshObject* m_pFirstChild = nullptr;
    CMeshObject* m_pLastChild = nullptr;
    CMeshObject* m_pNext = nullptr;
    CMeshObject* m_pPrev = nullptr;
    int32_t m_nInsertionPos = 2;
    float m_fTextSize = kDefaultTextSize; // world units
    int32_t m_bShowDistances = 0;
    int32_t m_bShowMeshNumber = 0;
    int32_t m_bShowPointNames = 0;
    uint32_t m_crLine = 0;
    uint32_t m_crMeshNumber = kMeshNumberColor;
    uint32_t m_crPointName = kPointNameColor;
    uint32_t m_crDistance = 0;
    Tensa::Vector2d m_OffsetPoint; // P0 of a root mesh [m]
    double m_dRotation = 0.0;      // P1 = P0 + side 1 (sin r, -cos r) [rad]
    Tensa::Vector2d m_Corner[4];   // output of UpdateMeshPoints [m]
    int m_nCorners;
    // Read from an archive: the drawing's block brings the sub-meshes itself.
    bool m_bSubMeshesInFile = false;
    uint32_t m_crResolved = 0; // the traversal's colour at the last drawing
};

} // namespace Zeichna
