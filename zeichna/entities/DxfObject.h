#pragma once
// The base of every concrete drawing entity: fill (flag, colour, hatch
// style), line start and end styles, dimension display, the older line styles,
// the group number and the layer number of older files; the pen and brush
// set-up for drawing; the closest of several picked entities; the storage
// generations of object records and chunks.
#include "zeichna/entities/Entity.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;
class CKZVChunk;

// The raster operation of a context's device; a context without a device
// (recording, 3D) copies plainly.
int GetRasterOp(const DrawContext& dc);
constexpr int kRopCopyPen = 13;
// Text drawn in feedback: its outline goes through the device's path and is
// stroked and filled under the raster operation, so drawing it twice takes
// it away. Nothing on a context without a device.
void DrawTextOutline(DrawContext& dc, const Tensa::Vector3f& at, const std::wstring& text);

class CDxfObject : public Entity {
    FW_DECLARE_DYNAMIC(CDxfObject)

public:
    enum Style : uint16_t {
        StyleLineMask = 0x0003, // older line styles: 1 dotted, 2 dash-dot, 3 bold
        StyleBold = 0x0003,
        StyleFilled = 0x0004,
        StyleStartB = 0x0008,
        StyleEndB = 0x0010,
        StyleStartA = 0x0020,
        StyleEndA = 0x0040,
        StyleShowDimension = 0x0100,
        StyleNoOutline = 0x0400,
        StyleTransparent = 0x0800,
        StyleNoOutline3D = 0x1000,
        StyleArrowLengthMode = 0x2000,
        StyleDimAnyRop = 0x4000,
        StyleNoFill = 0x8000,
    };

    enum PropertyId : int {
        PropFilled = 2000,
        PropFillStyle = 2001,
        PropFillColor = 2002,
        PropShowDimension = 2003,
        PropDimTextHeight = 2004,
        PropLineStartStyle = 2005,
        PropLineEndStyle = 2006,
        PropDimArrowLengthMode = 2007,
        PropDimArrowLength = 2008,
        PropLeftWidth = 2010,
        PropRightWidth = 2011,
    };

    // Kinds of the records of the object-record generation.
    enum ObjectType : uint16_t {
        TypeMesh4 = 1,
        TypeLimitMethod = 2,
        TypeDXMesh = 3,
        TypeCircle = 4,
        TypeTrace = 5,
        TypePoint = 6,
    };
    static constexpr int32_t kCommonChunkId = 17;

    ~CDxfObject() override = default;

    // --- Virtual operations added to those of Entity ---
    virtual Entity* GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state);
    virtual int SaveObject(CBinOutputFile& file, const CDxfDraw* draw, uint32_t version, int flag) const;
    virtual int ReadObject(CBinInputFile& file, uint32_t version);
    virtual int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const;
    virtual int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk);
    virtual float GetDimTextHeight() const { return 0.0f; }
    virtual void SetDimTextHeight(float) {}
    virtual float GetDimArrowLength() const { return 0.0f; }
    virtual void SetDimArrowLength(float) {}
    virtual uint32_t GetLocalMenuID() const { return 0; }
    virtual void SetGroupNr(uint16_t group) { m_nGroupNr = group; }

    void Serialize(fw::CArchive& ar) override;
    void MoveGrip(int, const Tensa::Vector3f&, const Tensa::Vector3f&, const fRect&, uint16_t) override {}
    bool HasProperty(const Entity* other, int id, uint64_t index) const override;
    void GetProperty(PropertyItem& item, const CDxfDraw* draw) const override;
    void SetProperty(const PropertyItem& item, CDxfDraw* draw) override;
    void PropertyChanged(int id, uint64_t index) override;

    uint16_t GetGroupNr() const { return m_nGroupNr; }
    uint16_t GetLayerNr() const { return m_nLayerNr; }
    uint16_t GetStyle() const { return m_nStyle; }
    void SetStyle(uint16_t style) { m_nStyle = style; }

    bool IsFilled() const { return (m_nStyle & StyleFilled) != 0; }
    void SetFilled(int filled);
    uint32_t GetFillColor() const { return m_crFill; }
    void SetFillColor(uint32_t color);
    uint16_t GetFillStyle() const { return m_nFillStyle; }
    void SetFillStyle(uint16_t style);
    int GetFillStyleEx() const { return IsFilled() ? m_nFillStyle + 1 : 0; }
    void SetFillStyleEx(int n);
    int GetLineStartStyle() const;
    void SetLineStartStyle(int style);
    int GetLineEndStyle() const;
    void SetLineEndStyle(int style);
    int GetShowDimension() const { return (m_nStyle & StyleShowDimension) ? 1 : 0; }
    void SetShowDimension(int show);
    int GetDimArrowLengthMode() const { return (m_nStyle & StyleArrowLengthMode) ? 1 : 0; }
    void SetDimArrowLengthMode(int mode);
    bool IsTransparent() const { return (m_nStyle & StyleTransparent) != 0; }
    void SetTransparent(int transparent);

    // The packed colour words of older records.
    uint16_t GetColormod1() const;
    uint16_t GetColormod2() const;
    uint16_t GetCmFill2() const;

    static uint16_t ToOldFillStyle(uint16_t style);
    static uint16_t FromOldFillStyle(uint16_t bits);

    // Sets the context's pen and brush for this object; true when it is to
    // be filled. Only while the device copies plainly.
    bool PreDraw(DrawContext& dc, uint32_t color, uint32_t fillColor, uint8_t alpha) const;

protected:
    // The style word a new object of the class starts with; the archive must
    // store any other word, or reading it back would give this one.
    virtual uint16_t DefaultStyleWord() const { return 0; }

    CDxfObject() = default;
    CDxfObject(const CDxfObject& other);
    CDxfObject& operator=(const CDxfObject& other);

    void SetColormod(uint16_t first, uint16_t second);
    uint16_t GetCmFill1() const;
    void SetCmFill(uint16_t first, uint16_t second);

    using Entity::AddPickInfo;
    // A kind-1 record with the distance.
    void AddPickInfo(util::PodVector<char>& picks, float distance) const;

    uint16_t m_nGroupNr = 0;
    uint16_t m_nLayerNr = 0;
    uint32_t m_crFill = 0;
    uint16_t m_nStyle = 0;
    uint16_t m_nFillStyle = 0;
};

} // namespace Zeichna
