/*
 * Keeps the fill, line-end and dimension state that drawing entities share, and turns it into
 * pens, brushes, property values and stored records. The flags live in one 16-bit style word;
 * setters such as SetFilled rebuild it, compare it and announce a difference through
 * PropertyChanged, while ReadChunk and Serialize write the fields directly. PreDraw resolves
 * colours against the layer and tells the caller whether to fill. Picking collects distance
 * records and measures them against a best distance held in the traversal context. Storage takes
 * three routes: object records, chunks and a tagged archive.
 */
#include "zeichna/entities/DxfObject.h"

#include "platform/fw/Archive.h"
#include "platform/gdi/DC.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/KZVChunk.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/entities/PickRecords.h"
#include "zeichna/entities/PropertyItem.h"
#include "zeichna/render/DrawContext.h"

#include <cmath>
#include <typeinfo>

namespace Zeichna {

FW_IMPLEMENT_DYNAMIC(CDxfObject, Entity)

namespace {

// Red sits in the lowest byte, then green, then blue: Rgb(0x12, 0x34, 0x56) gives 0x563412. Each
// part is masked to 8 bits, so a larger value cannot spill into its neighbour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr uint32_t Red(uint32_t c)
{
    return c & 0xFF;
}
constexpr uint32_t Green(uint32_t c)
{
    return (c >> 8) & 0xFF;
}
constexpr uint32_t Blue(uint32_t c)
{
    return (c >> 16) & 0xFF;
}

constexpr uint16_t kStartBits = CDxfObject::StyleStartA | CDxfObject::StyleStartB;
constexpr uint16_t kEndBits = CDxfObject::StyleEndA | CDxfObject::StyleEndB;

} // namespace

int GetRasterOp(const DrawContext& dc)
{
    return dc.GetDC() ? dc.GetDC()->GetROP2() : kRopCopyPen;
}

void DrawTextOutline(DrawContext& dc, const Tensa::Vector3f& at, const std::wstring& text)
{
    CDC* device = dc.GetDC();
    if (!device) return;
    POINT p{};
    dc.MapPoint(at, p);
    // The text is recorded as a path because GDI text output ignores the raster operation, while
    // stroking and filling a path obeys it. The pen and brush already selected in the device are
    // used.
    device->BeginPath();
    device->TextOutW(p.x, p.y, text);
    device->EndPath();
    device->StrokeAndFillPath();
}

CDxfObject::CDxfObject(const CDxfObject& other)
    : Entity(other), m_nGroupNr(other.m_nGroupNr), m_nLayerNr(other.m_nLayerNr), m_crFill(other.m_crFill),
      m_nStyle(other.m_nStyle), m_nFillStyle(other.m_nFillStyle)
{}

CDxfObject& CDxfObject::operator=(const CDxfObject& other)
{
    if (this == &other) return *this;
    // These three flags describe the target's own state in the drawing, so they survive the
    // assignment; the other flags come from the source.
    constexpr uint32_t own = FlagSelected | FlagLive | FlagHighlighted;
    m_nFlags = (other.m_nFlags & ~own) | (m_nFlags & own);
    m_bounds = other.m_bounds;
    m_nGroupNr = other.m_nGroupNr;
    m_nLayerNr = other.m_nLayerNr;
    m_crColor = other.m_crColor;
    m_crFill = other.m_crFill;
    m_nStyle = other.m_nStyle;
    m_nFillStyle = other.m_nFillStyle;
    SetLayer(other.m_pLayer);
    SetLinetype(other.m_pLinetype);
    return *this;
}

// Only the flag changes: the fill colour and hatch style are kept, so switching the fill on again
// restores the former look. An unchanged word returns early and sends no notification.
void CDxfObject::SetFilled(int filled)
{
    const uint16_t style = filled ? (m_nStyle | StyleFilled) : (m_nStyle & ~StyleFilled);
    if (style == m_nStyle) return;
    m_nStyle = style;
    PropertyChanged(PropFilled, 0);
}

void CDxfObject::SetFillColor(uint32_t color)
{
    if (color == m_crFill) return;
    m_crFill = color;
    PropertyChanged(PropFillColor, 0);
}

void CDxfObject::SetFillStyle(uint16_t style)
{
    if (style == m_nFillStyle) return;
    m_nFillStyle = style;
    PropertyChanged(PropFillStyle, 0);
}

// One number covers both the flag and the style: 0 or less is unfilled, 1 is filled with style 0,
// 4 is filled with style 3. GetFillStyleEx is the inverse. Up to two notifications result, one for
// the flag and one for the style.
void CDxfObject::SetFillStyleEx(int n)
{
    if (n <= 0) {
        SetFilled(0);
        return;
    }
    SetFilled(1);
    SetFillStyle(static_cast<uint16_t>(n - 1));
}

// The A bit alone gives 1, the B bit alone 2, both together 3. The result cannot be had by
// shifting, as A (0x0020) lies above B (0x0008) with an end-style bit between them.
int CDxfObject::GetLineStartStyle() const
{
    const bool a = (m_nStyle & StyleStartA) != 0;
    const bool b = (m_nStyle & StyleStartB) != 0;
    return a && b ? 3 : a ? 1 : b ? 2 : 0;
}

// Values outside 1 to 3 clear both bits and so mean no start style. Style 3 sets 0x0028; the rest
// of the word is preserved.
void CDxfObject::SetLineStartStyle(int style)
{
    uint16_t bits = 0;
    if (style == 1)
        bits = StyleStartA;
    else if (style == 2)
        bits = StyleStartB;
    else if (style == 3)
        bits = kStartBits;
    const uint16_t word = static_cast<uint16_t>((m_nStyle & ~kStartBits) | bits);
    if (word == m_nStyle) return;
    m_nStyle = word;
    PropertyChanged(PropLineStartStyle, 0);
}

int CDxfObject::GetLineEndStyle() const
{
    const bool a = (m_nStyle & StyleEndA) != 0;
    const bool b = (m_nStyle & StyleEndB) != 0;
    return a && b ? 3 : a ? 1 : b ? 2 : 0;
}

// Works like SetLineStartStyle on the end bits 0x0040 and 0x0010, again treating any value outside
// 1 to 3 as none.
void CDxfObject::SetLineEndStyle(int style)
{
    uint16_t bits = 0;
    if (style == 1)
        bits = StyleEndA;
    else if (style == 2)
        bits = StyleEndB;
    else if (style == 3)
        bits = kEndBits;
    const uint16_t word = static_cast<uint16_t>((m_nStyle & ~kEndBits) | bits);
    if (word == m_nStyle) return;
    m_nStyle = word;
    PropertyChanged(PropLineEndStyle, 0);
}

void CDxfObject::SetShowDimension(int show)
{
    const uint16_t word = show ? (m_nStyle | StyleShowDimension) : (m_nStyle & ~StyleShowDimension);
    if (word == m_nStyle) return;
    m_nStyle = word;
    PropertyChanged(PropShowDimension, 0);
}

// Only the value 1 sets the bit; any other mode, 2 included, clears it, unlike SetShowDimension,
// where any nonzero value counts.
void CDxfObject::SetDimArrowLengthMode(int mode)
{
    const uint16_t word = mode == 1 ? (m_nStyle | StyleArrowLengthMode) : (m_nStyle & ~StyleArrowLengthMode);
    if (word == m_nStyle) return;
    m_nStyle = word;
    PropertyChanged(PropDimArrowLengthMode, 0);
}

// Sends no PropertyChanged, so a caller that needs observers to know must tell them itself.
void CDxfObject::SetTransparent(int transparent)
{
    if (transparent)
        m_nStyle |= StyleTransparent;
    else
        m_nStyle &= static_cast<uint16_t>(~StyleTransparent);
}

// Only the low byte of the style word fits beside red: style 0x0104 with red 0x12 packs to 0x0412,
// and the show-dimension bit 0x0100 is lost.
uint16_t CDxfObject::GetColormod1() const
{
    return static_cast<uint16_t>(((m_nStyle & 0xFF) << 8) | Red(m_crColor));
}

uint16_t CDxfObject::GetColormod2() const
{
    return static_cast<uint16_t>((Green(m_crColor) << 8) | Blue(m_crColor));
}

// Unpacks what GetColormod1 and GetColormod2 packed. The whole style word is replaced, so flags
// above 0x00FF end up cleared; set those after this call, not before.
void CDxfObject::SetColormod(uint16_t first, uint16_t second)
{
    SetColor(Rgb(first & 0xFF, second >> 8, second & 0xFF));
    m_nStyle = static_cast<uint16_t>(first >> 8);
}

uint16_t CDxfObject::GetCmFill1() const
{
    return static_cast<uint16_t>((ToOldFillStyle(m_nFillStyle) << 8) | Red(m_crFill));
}

uint16_t CDxfObject::GetCmFill2() const
{
    return static_cast<uint16_t>((Green(m_crFill) << 8) | Blue(m_crFill));
}

// Takes the fill style from the high byte of the first word, where each style has its own bit. The
// filled flag is not touched.
void CDxfObject::SetCmFill(uint16_t first, uint16_t second)
{
    SetFillColor(Rgb(first & 0xFF, second >> 8, second & 0xFF));
    uint16_t style = 0;
    // Bit 0x0200 means style 0 and wins over the others. Otherwise the lowest set bit decides:
    // 0x1000 is 0x0400 shifted by 2, which gives style 3. No bit at all also gives 0.
    if (!(first & 0x0200)) {
        for (uint16_t k = 0; k < 6; ++k) {
            if (first & (0x0400u << k)) {
                style = static_cast<uint16_t>(k + 1);
                break;
            }
        }
    }
    SetFillStyle(style);
}

// Style n becomes the single bit 0x02 << n, so 3 becomes 0x10 and 6 becomes 0x80, which still fits
// a byte. Styles above 6 have no bit and are stored as style 0.
uint16_t CDxfObject::ToOldFillStyle(uint16_t style)
{
    if (style >= 1 && style <= 6) return static_cast<uint16_t>(0x02u << style);
    return 0x02;
}

// The lowest set bit from 0x02 upwards decides, so 0x10 gives 3. Bit 0x01 is ignored, and a word
// without a known bit gives 0.
uint16_t CDxfObject::FromOldFillStyle(uint16_t bits)
{
    for (uint16_t k = 0; k <= 6; ++k)
        if (bits & (0x02u << k)) return k;
    return 0;
}

bool CDxfObject::PreDraw(DrawContext& dc, uint32_t color, uint32_t fillColor, uint8_t alpha) const
{
    PenStyle pen{0, 0, 0};
    BrushStyle brush{1, 0, 0};
    // Under any other raster operation the default pen and brush style 1 stay in place, and the
    // method reports no fill.
    if (GetRasterOp(dc) == kRopCopyPen) {
        const auto resolve = [&](uint32_t c) {
            if (c == ColorByLayer && m_pLayer)
                c = m_pLayer->GetColor();
            else if (c == ColorByBlock)
                c = 0;
            // A transparent object uses the fixed top byte 0x66 and ignores the alpha passed in.
            return (m_nStyle & StyleTransparent) ? (c | 0x66000000u) : (c | (static_cast<uint32_t>(alpha) << 24));
        };
        pen.color = resolve(color);
        // The bold value occupies both line-style bits, so it must be compared whole; a plain bit
        // test would also catch styles 1 and 2.
        if ((m_nStyle & StyleBold) == StyleBold) {
            const double res = dc.GetHorizontalResolution();
            const double size = dc.GetHorizontalSize();
            // Scales the bold width to the device: a resolution of 3000 over a size of 250 gives
            // 12, and a width of 0.3 then gives 3.6, rounded to 4. A size below 1 would make the
            // quotient useless or divide by zero, so the factor falls back to 1. The pen is never
            // thinner than 2.
            const double perMm = std::fabs(size) < 1.0 ? 1.0 : res / size;
            const int32_t width = static_cast<int32_t>(std::floor(perMm * GetBoldWidth() + 0.5));
            pen.width = width < 2 ? 2 : width;
        }
        if (m_nStyle & StyleFilled) {
            brush.style = 2;
            brush.color = resolve(fillColor);
            // Fill style 0 is the plain fill; the others select the hatch one below, so style 3
            // uses hatch 2. The outline can be dropped only with the plain fill.
            if (m_nFillStyle != 0) {
                brush.hatch = m_nFillStyle - 1;
            } else {
                brush.style = 0;
                if ((m_nStyle & StyleNoOutline) || ((m_nStyle & StyleNoOutline3D) && !dc.HasOrthoProjection()))
                    pen.style = 5;
            }
            if ((m_nStyle & StyleNoFill) || (!dc.HasOrthoProjection() && brush.hatch != 0)) {
                brush.style = 1;
                brush.hatch = 0;
            }
        }
    }
    dc.SetPen(pen);
    dc.SetBrush(brush);
    return brush.style != 1;
}

// The record carries its own size and kind, which GetClosestObj checks before it reads the
// distance. The cast is needed because the record holds a non-const entity pointer.
void CDxfObject::AddPickInfo(util::PodVector<char>& picks, float distance) const
{
    PickRecordDistance record{};
    record.size = sizeof(record);
    record.kind = 1;
    record.distance = distance;
    record.entity = const_cast<CDxfObject*>(this);
    AppendPickRecord(picks, record);
}

// Returns this entity only if it lies nearer than the best distance so far, which is then lowered
// in the context. When entities are tried in turn with one context, the last non-null result is
// therefore the closest. The context's pick list is cleared first, so earlier records are lost.
Entity* CDxfObject::GetClosestObj(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    if (!ctx.m_pPicks) return nullptr;
    ctx.m_pPicks->Clear();
    if (!Pick(dc, ctx, state)) return nullptr;
    bool improved = false;
    ForEachPickRecord(*ctx.m_pPicks, [&](const PickRecordHeader& header, const char* bytes) {
        if (header.kind != 1 || header.size < sizeof(PickRecordDistance)) return;
        PickRecordDistance record;
        // The records lie in a plain byte buffer, so one is copied out rather than read through a
        // cast pointer that might be misaligned.
        std::memcpy(&record, bytes, sizeof(record));
        // The strict comparison lets the earlier entity win a tie.
        if (record.distance < ctx.m_fBestDist) {
            ctx.m_fBestDist = record.distance;
            improved = true;
        }
    });
    return improved ? this : nullptr;
}

void CDxfObject::PropertyChanged(int id, uint64_t index)
{
    // Both properties can alter the space the object takes up, so its bounds are dropped before
    // the base class handles the change.
    if ((id == PropShowDimension || id == PropDimTextHeight) && AreBoundsValid()) InvalidateBounds();
    Entity::PropertyChanged(id, index);
}

// Tells whether the other entity has the same value for the property. Fill styles are compared
// through GetFillStyleEx, so two unfilled objects match even if their stored hatch styles differ.
// The other entity must not be null once one of the ids below is asked for.
bool CDxfObject::HasProperty(const Entity* other, int id, uint64_t index) const
{
    switch (id) {
    case PropFillStyle:
    case PropFillColor:
    case PropShowDimension:
    case PropDimTextHeight:
    case PropLineStartStyle:
    case PropLineEndStyle: break;
    // The grid asks this for every selected entity and item: the common ids
    // need no cast.
    default: return Entity::HasProperty(other, id, index);
    }
    // Mostly the same class: that test is far cheaper than the cast.
    const auto* o = typeid(*other) == typeid(*this) ? static_cast<const CDxfObject*>(other)
                                                    : dynamic_cast<const CDxfObject*>(other);
    if (!o) return Entity::HasProperty(other, id, index);
    switch (id) {
    case PropFillStyle: return GetFillStyleEx() == o->GetFillStyleEx();
    case PropFillColor: return m_crFill == o->m_crFill;
    case PropShowDimension: return GetShowDimension() == o->GetShowDimension();
    case PropDimTextHeight: return GetDimTextHeight() == o->GetDimTextHeight();
    case PropLineStartStyle: return GetLineStartStyle() == o->GetLineStartStyle();
    case PropLineEndStyle: return GetLineEndStyle() == o->GetLineEndStyle();
    default: return Entity::HasProperty(other, id, index);
    }
}

void CDxfObject::GetProperty(PropertyItem& item, const CDxfDraw* draw) const
{
    switch (item.GetID()) {
    case PropFillStyle: item.SetIndex(GetFillStyleEx()); break;
    case PropFillColor: item.SetColor(m_crFill); break;
    case PropShowDimension: item.SetBool(GetShowDimension() != 0); break;
    // Lengths are shown multiplied by the length factor, and SetProperty divides by it again: with
    // a factor of 10, a stored 2.5 is shown as 25.
    case PropDimTextHeight: item.SetDouble(GetDimTextHeight() * g_LibSettings.GetLengthFactor()); break;
    case PropLineStartStyle: item.SetIndex(GetLineStartStyle()); break;
    case PropLineEndStyle: item.SetIndex(GetLineEndStyle()); break;
    default: Entity::GetProperty(item, draw); break;
    }
}

void CDxfObject::SetProperty(const PropertyItem& item, CDxfDraw* draw)
{
    switch (item.GetID()) {
    case PropFillStyle: SetFillStyleEx(item.GetIndex()); break;
    case PropFillColor: SetFillColor(item.GetColor()); break;
    case PropShowDimension: SetShowDimension(item.GetBool() ? 1 : 0); break;
    case PropDimTextHeight:
        SetDimTextHeight(static_cast<float>(item.GetDouble() / g_LibSettings.GetLengthFactor()));
        break;
    case PropLineStartStyle: SetLineStartStyle(item.GetIndex()); break;
    case PropLineEndStyle: SetLineEndStyle(item.GetIndex()); break;
    default: Entity::SetProperty(item, draw); break;
    }
}

int CDxfObject::SaveObject(CBinOutputFile& file, const CDxfDraw*, uint32_t version, int) const
{
    // Below version 101 nothing is written. ReadObject applies the same limit, so both must be
    // given the same version or the reader loses its place in the file.
    if (version >= 101) {
        file.lWrite(m_nGroupNr);
        file.lWrite(m_nLayerNr);
    }
    return 1;
}

int CDxfObject::ReadObject(CBinInputFile& file, uint32_t version)
{
    if (version >= 101) {
        m_nGroupNr = static_cast<uint16_t>(file.lRead());
        m_nLayerNr = static_cast<uint16_t>(file.lRead());
    }
    return 1;
}

// The order and widths of the fields must match ReadChunk. The layer goes out as its index in the
// drawing's table, or -1 without a drawing, and the fill style in its one-bit form.
int CDxfObject::SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const
{
    CKZVChunk chunk;
    chunk.InitChunk(kCommonChunkId, 1, &file);
    file.lWrite(m_nGroupNr);
    file.lWrite(draw ? draw->GetLayers()->GetItemIndex(m_pLayer) : -1);
    file.DWWrite(m_crColor);
    file.DWWrite(m_crFill);
    file.usWrite(m_nStyle);
    file.usWrite(ToOldFillStyle(m_nFillStyle));
    chunk.CloseChunk(&file);
    return 1;
}

int CDxfObject::ReadChunk(CBinInputFile& file, const CKZVChunk&)
{
    CKZVChunk nested;
    if (!nested.ReadChunkHeader(&file)) return 0;
    if (nested.GetChunkID() == kCommonChunkId) {
        m_nGroupNr = static_cast<uint16_t>(file.lRead());
        // The index is cut to 16 bits, so a stored -1 becomes 65535. Only the number is set here;
        // the layer pointer stays as it was.
        m_nLayerNr = static_cast<uint16_t>(file.lRead());
        if (nested.GetVersion() >= 1) {
            m_crColor = file.DWRead();
            m_crFill = file.DWRead();
            m_nStyle = file.usRead();
            m_nFillStyle = FromOldFillStyle(file.usRead());
        }
    }
    // Reached for a different chunk id too, so such a chunk is passed over and still counts as
    // success; only an unreadable header returns 0.
    nested.GotoNextChunk(&file);
    return 1;
}

void CDxfObject::Serialize(fw::CArchive& ar)
{
    Entity::Serialize(ar);
    if (ar.IsStoring()) {
        // Zero values are left out, so loading relies on a freshly made object whose fields still
        // hold their defaults. Tag 0 ends the list and must always be written, or the loading loop
        // would run on into the next data.
        if (m_nGroupNr != 0) ar << static_cast<uint8_t>(1) << m_nGroupNr;
        if (m_crFill != 0) ar << static_cast<uint8_t>(3) << m_crFill;
        // A class whose objects start with a word other than 0 always stores it.
        if (m_nStyle != 0 || DefaultStyleWord() != 0) ar << static_cast<uint8_t>(4) << m_nStyle;
        if (m_nFillStyle != 0) ar << static_cast<uint8_t>(6) << m_nFillStyle;
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        uint16_t word = 0;
        switch (tag) {
        case 0: return;
        case 1: ar >> m_nGroupNr; break;
        case 2: ar >> m_nLayerNr; break;
        case 3: ar >> m_crFill; break;
        case 4: ar >> m_nStyle; break;
        // Tag 5 holds the one-bit form of the fill style and tag 6 the plain number. Storing
        // writes only 6, but both are read.
        case 5:
            ar >> word;
            m_nFillStyle = FromOldFillStyle(word);
            break;
        case 6: ar >> m_nFillStyle; break;
        // Tags 7 and 8 carry no data and add one flag each to the style word, so a tag 4 coming
        // after them would overwrite it.
        case 7: m_nStyle |= StyleArrowLengthMode; break;
        case 8: m_nStyle |= StyleDimAnyRop; break;
        // The length of an unknown tag's data cannot be known, so it cannot be skipped.
        default: ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
