#pragma once
// The flat face of the drawing: three or four corners (a triangle repeats
// its third corner), a normal and a texture coordinate per corner, an
// optional tiled texture and edges that can be hidden one by one. Drawn
// filled as a rule, in depth order when the traversal sorts solids.
#include "zeichna/document/TextureEntry.h"
#include "zeichna/entities/DxfObject.h"

#include "platform/gdi/GdiTypes.h"

namespace Zeichna {

class CDxfDraw;

class CDxfSolid : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfSolid)

public:
    static constexpr int32_t kChunkId = 13;

    enum PropertyId : int {
        PropPoints = 2500,
        PropTextureTiling = 2504,
        PropTextureTileX = 2505,
        PropTextureTileY = 2506,
        PropEdgeFlags = 2509,
    };
    // Low byte of the flag word: texture flags; high byte: hidden edges.
    enum : uint16_t { TextureTiling = 0x01 };

    CDxfSolid();
    // Without normals the plane normal is taken, turned over when the DXF
    // import inverts normals. With normals, all four from the array when
    // perCorner is set, else all equal to the first; not normalised.
    CDxfSolid(const Tensa::Vector3f* corners, const Tensa::Vector3f* normals, bool perCorner);
    // The stored texture number is not copied; the texture is shared.
    CDxfSolid(const CDxfSolid& other);
    CDxfSolid& operator=(const CDxfSolid& other);
    ~CDxfSolid() override;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfSolid(*this); }

    // --- Data ---
    const Tensa::Vector3f& GetPoint(int i) const { return m_points[i]; }
    const Tensa::Vector3f* GetPoints() const { return m_points; }
    void GetPoints(Tensa::Vector3f out[4]) const;
    const Tensa::Vector3f& GetNormal(int i) const { return m_normals[i]; }
    const Tensa::Vector3f* GetNormals() const { return m_normals; }
    void GetNormals(Tensa::Vector3f out[4]) const;
    const Tensa::Vector2f& GetTextureCoord(int i) const { return m_texCoords[i]; }
    const Tensa::Vector2f* GetTextureCoords() const { return m_texCoords; }
    void GetTextureCoords(Tensa::Vector2f out[4]) const;
    bool IsTextureTiling() const { return (m_nFlags16 & TextureTiling) != 0; }
    float GetTextureTileX() const { return m_fTileX; }
    float GetTextureTileY() const { return m_fTileY; }
    uint8_t GetEdgeFlags() const { return static_cast<uint8_t>(m_nFlags16 >> 8); }
    uint16_t GetFlagWord() const { return m_nFlags16; }
    CTextureEntry* GetTextureEntry() const { return m_texture.get(); }
    uint16_t GetStoredTextureNumber() const { return m_nTextureNr; }

    void SetPoint(int i, const Tensa::Vector3f& p);
    void SetPoints(const Tensa::Vector3f p[4]);
    void SetTextureTiling(bool on);
    void SetTextureTileX(float x);
    void SetTextureTileY(float y);
    void SetEdgeFlags(uint8_t flags);
    // Normalised; (0, 0, 1) for a vector that cannot be.
    void SetNormal(int i, const Tensa::Vector3f& n);
    void SetNormals(const Tensa::Vector3f n[4]);
    // The plane normal of the corners for all four, turned over when flip is set.
    void CalcNormals(int flip);
    void SetTextureCoord(int i, const Tensa::Vector2f& uv) { m_texCoords[i] = uv; }
    void SetTextureCoords(const Tensa::Vector2f uv[4]);
    // ORs the low byte into the texture flags.
    void SetTextureFlags(uint16_t flags) { m_nFlags16 |= flags & 0xFF; }
    void SetTextureEntry(CTextureEntry* entry) { m_texture = entry; }
    // The texture number FixTextureEntry takes the entry from.
    void SetStoredTextureNumber(uint16_t number) { m_nTextureNr = number; }
    // Entry (stored number - 1) of the list, or none.
    void FixTextureEntry(const CTextureManager& textures);
    // Window corners (rounded) and the sum of the four depths; false when
    // the corners cannot be mapped.
    bool CalcDepth(DrawContext& dc, POINT points[4], float& depth);

    // --- Virtual operations ---
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t mode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_points[0]); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    bool GetPlaneAxis(gp::Ax1&) const override { return false; }
    bool Trim(int, double, bool) override { return false; }
    bool Extend(int, double, bool) override { return false; }
    int GetSegmentCount() const override;
    util::ref_ptr<Geom2d::Curve> GetSegment(int n) const override;
    util::ref_ptr<Geom::Curve> GetSegment3D(int n) const override;
    void GetExtrudeData(util::Vector<util::PodVector<Tensa::Vector3f>>& outlines) const override;
    dxfout::EntityObject* DxfOut() const override;
    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;
    uint32_t GetLocalMenuID() const override { return 0; }

    // --- Storage ---
    void Serialize(fw::CArchive& ar) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    int WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const;
    // 0, changing nothing, when the record is cut short or holds a number no
    // colour, group, layer or texture word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);

private:
    // The visible edges in edge order (3-0, 0-1, 1-2, 2-3) as corner pairs;
    // the number of them.
    int VisibleEdges(int first[4], int second[4]) const;
    uint16_t TextureNumberToStore() const;

    Tensa::Vector3f m_points[4];
    Tensa::Vector3f m_normals[4];
    Tensa::Vector2f m_texCoords[4];
    float m_fTileX = 1.0f;
    float m_fTileY = 1.0f;
    uint16_t m_nTextureNr = 0;
    uint16_t m_nFlags16 = 0;
    util::ref_ptr<CTextureEntry> m_texture;
};

} // namespace Zeichna
