#pragma once
// One line of text placed at a point: height in drawing units, rotation,
// font description and an alignment code that says which point of the text's
// box the position is. The width is estimated from the font and cached.
#include "platform/gdi/Gdi.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/render/DrawContext.h"

#include <string>

namespace Zeichna {

class CDxfText : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfText)

public:
    static constexpr int32_t kChunkId = 14;
    // The record lengths of the older project file.
    static constexpr size_t kProRecordSize = 516;

    enum PropertyId : int {
        PropContents = 2700,
        PropFont = 2701,
        PropAlignment = 2702,
        PropHeight = 2703,
        PropAngle = 2704,
        PropPosition = 2705,
    };
    enum HorizontalAlignment : int { AlignLeft = 0, AlignCenter = 1, AlignRight = 2 };
    enum VerticalAlignment : int { AlignBaseline = 0, AlignBottom = 1, AlignMiddle = 2, AlignTop = 3 };
    enum Justify : int {
        JustifyLeft,
        JustifyCenter,
        JustifyRight,
        JustifyTopLeft,
        JustifyTopCenter,
        JustifyTopRight,
        JustifyMiddleLeft,
        JustifyMiddleCenter,
        JustifyMiddleRight,
        JustifyBottomLeft,
        JustifyBottomCenter,
        JustifyBottomRight,
    };

    CDxfText();
    CDxfText(const Tensa::Vector3f& position, const std::wstring& contents, float height, float angle, int alignment);
    CDxfText(const CDxfText& other);
    CDxfText& operator=(const CDxfText& other);
    ~CDxfText() override = default;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfText(*this); }

    static int ToAlignment(Justify justify);
    static Justify FromAlignment(int alignment);

    const Tensa::Vector3f& GetPosition() const { return m_position; }
    float GetHeight() const { return m_fHeight; }
    float GetAngle() const { return m_fAngle; }
    const gdi::LOGFONTW& GetFont() const { return m_font; }
    const std::wstring& GetContents() const { return m_strContents; }
    int GetAlignment() const { return m_nAlignment; }
    int GetHorizontalAlignment() const { return m_nAlignment & 0x0F; }
    int GetVerticalAlignment() const { return (m_nAlignment >> 4) & 0x0F; }
    // The cached width, estimated first when it is 0.
    float GetWidth() const;

    void SetPosition(const Tensa::Vector3f& position);
    void SetHeight(float height);
    void SetAngle(float angle);
    void SetContents(const std::wstring& contents);
    void SetAlignment(int alignment);
    void SetHorizontalAlignment(HorizontalAlignment h);
    void SetVerticalAlignment(VerticalAlignment v);
    void SetFont(const gdi::LOGFONTW& font);

    // The text's box turned by the angle: bottom-left, bottom-right,
    // top-right, top-left in x and y, in the plane z = position.z.
    void GetOrientedRect(Tensa::Vector2f corners[4]) const;

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    // Queues the text's measure and image in the font Draw2D selects.
    void PrepareDraw2D(DrawContext& dc, const TravContext& ctx) override;
    void Draw3D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    bool GetPickExtent(PickExtent& extent) const override;
    uint32_t ClipBounds(DrawContext& dc) const override;
    // While the text is not measured: a box its bounds are sure to lie in,
    // far cheaper than the layout that measures it; its next change then
    // reports itself as with valid bounds. False when the bounds are known
    // or the text is not one the box can be given for.
    bool GetBoundsReach(Tensa::AxisAlignedBox3f& reach) const;
    // The same for any entity: texts are the one kind whose bounds cost a
    // layout, the others give none.
    static bool BoundsReach(const Entity& entity, Tensa::AxisAlignedBox3f& reach)
    {
        return entity.GetRuntimeClass() == GetThisClass() && static_cast<const CDxfText&>(entity).GetBoundsReach(reach);
    }
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& from, const Tensa::Vector3f& to, const fRect& rect,
                  uint16_t mode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_position); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Scale3D_(float sx, float sy, float sz, const Tensa::Vector3f& centre) override;
    void Rotate3D_(double a, double b, double c, const Tensa::Vector3f& centre) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    int GetParamAtPoint(const Tensa::Vector3f&, double&) const override { return -1; }
    dxfout::EntityObject* DxfOut() const override;
    void UpdateBounds() const override;
    void InvalidateBounds() override;
    void PropertyChanged(int id, uint64_t index) override;

    void Serialize(fw::CArchive& ar) override;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    // Always the 516-byte record of the newest layout.
    int WriteToProFile(CBinOutputFile& file, uint32_t version, const CDxfDraw* draw) const;
    // 0, changing nothing, when the record is cut short or holds a number no
    // colour, group or layer word can take.
    int ReadFromProFile(CBinInputFile& file, uint32_t version);

private:
    void InitFont();
    // The text's font at the context's scale and turn, selected on it.
    void SelectFont(DrawContext& dc) const;
    void UpdateWidth() const;
    void CalcBoundsFromSize() const;
    // The oriented rectangle for a width w.
    void RectCorners(float w, Tensa::Vector2f corners[4]) const;

    Tensa::Vector3f m_position;
    float m_fHeight = 0.5f;
    float m_fAngle = 0.0f; // radians, counter-clockwise from +x
    gdi::LOGFONTW m_font;
    std::wstring m_strContents;
    int32_t m_nAlignment = 0;
    mutable float m_fWidth = 0.0f; // drawing units; 0 while not computed
    // The width the reach was made for (0: none), kept until the bounds are
    // invalidated; handed out while the bounds were not known, it makes
    // changes report themselves as with valid bounds.
    mutable float m_fReachWidth = 0.0f;
    mutable bool m_bBoundsReached = false;
    // The contents measured and drawn at the last repaint; forgotten when
    // the contents or the font change.
    TextMemo m_drawn;
};

// The 92 bytes of a wide logical font as files hold it, and back.
void WriteLogFontW(std::string& out, const gdi::LOGFONTW& font);
gdi::LOGFONTW ReadLogFontW(const unsigned char* bytes);

} // namespace Zeichna
