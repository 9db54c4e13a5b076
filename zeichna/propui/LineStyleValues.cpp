/*
 * Moves line and fill settings between a drawing and a set of editable values, and paints small
 * pictures of them. Load takes the values from the first selected entity or, failing that, from
 * the tool handler; the Choose and Set calls then change a value and raise its change mark. Apply
 * reads the marks to decide what the selected entities receive, while without a selection it
 * stores the values as the handler's current settings. End shapes, corners and fill share the one
 * word m_nStyle, so a choice has to change its own bits and leave the rest.
 */
#include "zeichna/propui/LineStyleValues.h"

#include "platform/gdi/DC.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfPoint.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/propui/DrawColors.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <vector>

namespace Zeichna {

namespace {

// Collects the references up front, so that Apply changes entities from a list of its own and not
// while the selection iterator is running.
std::vector<util::ref_ptr<Entity>> Selected(const CDxfDraw& draw)
{
    std::vector<util::ref_ptr<Entity>> out;
    for (auto it = draw.GetSelection(); !it.IsDone(); it.Next()) out.emplace_back(it.CurrentItem());
    return out;
}

// Compares the class itself, so an entity of a derived class does not match, unlike with IsKindOf.
bool IsExactly(const Entity& e, const fw::CRuntimeClass* cls)
{
    return e.GetRuntimeClass() == cls;
}

// What the preview paints for a colour that names the layer's or the block's.
uint32_t Shown(uint32_t color, const Layer* layer)
{
    // The mask drops the top byte and leaves the 24 colour bits; without a layer the result is
    // black.
    if (color == COLOR_BYLAYER) return layer ? layer->GetColor() & 0xFFFFFF : 0;
    if (color == COLOR_BYBLOCK) return 0;
    return color & 0xFFFFFF;
}

} // namespace

// Narrows the permissions but never sets one back to 1, and leaves the layer, fill and width marks
// as they are, so it belongs on a freshly made object.
void LineStyleValues::Load(const DrawHandler& handler, const CDxfDraw& draw)
{
    const std::vector<util::ref_ptr<Entity>> selected = Selected(draw);
    bool allObjects = !selected.empty();
    // A single selected entity that is no CDxfObject sends the whole load to the handler's
    // settings, just as an empty selection does.
    for (const auto& e : selected) allObjects = allObjects && e->IsKindOf(CDxfObject::GetThisClass());
    const SymbolTable* linetypes = draw.GetLinetypes();
    m_bFromEntity = allObjects;
    if (allObjects) {
        const auto& first = static_cast<const CDxfObject&>(*selected.front());
        m_pLayer = first.GetLayer();
        m_crLine = first.GetColor();
        m_nStyle = first.GetStyle();
        m_crFill = first.GetFillColor();
        m_nFillStyle = first.GetFillStyle();
        if (IsExactly(first, CDxfLine::GetThisClass())) {
            const auto& line = static_cast<const CDxfLine&>(first);
            m_fLeftWidth = line.GetLeftWidth();
            m_fRightWidth = line.GetRightWidth();
        } else {
            // Any other class loses widths and corners. Circles, solids and points keep the
            // caller's fill permission, and arcs keep the one for line ends.
            m_fLeftWidth = m_fRightWidth = 0;
            m_bWidthsAllowed = 0;
            m_bCornersAllowed = 0;
            const bool fills = IsExactly(first, CDxfCircle::GetThisClass()) ||
                               IsExactly(first, CDxfSolid::GetThisClass()) ||
                               IsExactly(first, CDxfPoint::GetThisClass());
            if (!fills) m_bFillAllowed = 0;
            if (!IsExactly(first, CDxfArc::GetThisClass())) m_bEndsAllowed = 0;
        }
        // Apply takes -1 as no choice, so without a table the linetypes are left alone.
        m_nLinetype = linetypes ? linetypes->GetItemIndex(first.GetLinetype()) : -1;
    } else {
        const SymbolTable* layers = draw.GetLayers();
        m_pLayer = layers ? static_cast<Layer*>(layers->GetActive()) : nullptr;
        m_crLine = handler.GetActColor();
        m_nStyle = handler.GetActStyle();
        m_crFill = handler.GetActFillColor();
        m_nFillStyle = handler.GetActFillStyle();
        m_fLeftWidth = handler.GetActLeftWidth();
        m_fRightWidth = handler.GetActRightWidth();
        m_nLinetype = linetypes ? linetypes->GetActiveIndex() : -1;
    }
    m_bColorChanged = m_bStyleChanged = 0;
}

int LineStyleValues::StartChoice() const
{
    // The arrow bit wins if both are set: 0x28 gives EndArrow.
    if (m_nStyle & kStartArrow) return EndArrow;
    return (m_nStyle & kStartBar) ? EndBar : EndNone;
}

int LineStyleValues::EndChoice() const
{
    if (m_nStyle & kEndArrow) return EndArrow;
    return (m_nStyle & kEndBar) ? EndBar : EndNone;
}

void LineStyleValues::ChooseStart(int choice)
{
    // Both bits are cleared first, so the two shapes exclude each other: 0x28 with EndBar becomes
    // 0x08, and EndNone leaves neither.
    m_nStyle = uint16_t(m_nStyle & ~(kStartArrow | kStartBar));
    if (choice == EndArrow) m_nStyle |= kStartArrow;
    if (choice == EndBar) m_nStyle |= kStartBar;
    m_bStyleChanged = 1;
}

void LineStyleValues::ChooseEnd(int choice)
{
    m_nStyle = uint16_t(m_nStyle & ~(kEndArrow | kEndBar));
    if (choice == EndArrow) m_nStyle |= kEndArrow;
    if (choice == EndBar) m_nStyle |= kEndBar;
    m_bStyleChanged = 1;
}

void LineStyleValues::SetCorners(bool on)
{
    // The mark covers the whole style word: Apply later gives the selected objects all of
    // m_nStyle, not just the corner bit.
    m_nStyle = on ? uint16_t(m_nStyle | kCorners) : uint16_t(m_nStyle & ~kCorners);
    m_bStyleChanged = 1;
}

void LineStyleValues::SetFillOn(bool on)
{
    m_nStyle = on ? uint16_t(m_nStyle | kFill) : uint16_t(m_nStyle & ~kFill);
    m_bStyleChanged = 1;
}

void LineStyleValues::ChooseFillStyle(int button)
{
    // A button outside 1 to 6 is stored as 0, so 7 becomes solid.
    m_nFillStyle = uint16_t(button >= 1 && button <= 6 ? button : 0);
    m_bFillChanged = 1;
}

void LineStyleValues::ChooseLineColor(uint32_t color)
{
    m_crLine = color;
    m_bColorChanged = 1;
}

void LineStyleValues::ChooseFillColor(uint32_t color)
{
    // Colour and fill style share this mark, so Apply writes the loaded fill style along with the
    // new colour.
    m_crFill = color;
    m_bFillChanged = 1;
}

void LineStyleValues::ChooseLayer(Layer* layer)
{
    m_pLayer = layer;
    m_bLayerChanged = 1;
}

void LineStyleValues::Apply(DrawHandler& handler, CDxfDraw& draw) const
{
    SymbolTable* linetypes = draw.GetLinetypes();
    // -1 names no entry: each linetype (or the active one) stays.
    Linetype* linetype = linetypes && m_nLinetype >= 0 && uint64_t(m_nLinetype) < linetypes->GetNumItems()
                             ? static_cast<Linetype*>(linetypes->GetItem(size_t(m_nLinetype)))
                             : nullptr;
    if (draw.HasSelection()) {
        for (const auto& entity : Selected(draw)) {
            // The linetype has no change mark: a valid index is written to each selected entity.
            if (linetype) entity->SetLinetype(linetype);
            if (m_bLayerChanged && m_pLayer) entity->SetLayer(m_pLayer);
            if (m_bColorChanged) entity->SetColor(m_crLine);
            // Entities of other kinds take linetype, layer and colour and stop here, since the
            // style and fill setters are called through CDxfObject.
            auto* object = dynamic_cast<CDxfObject*>(entity.get());
            if (!object) continue;
            if (m_bStyleChanged) object->SetStyle(m_nStyle);
            if (m_bFillChanged) {
                object->SetFillColor(m_crFill);
                object->SetFillStyle(m_nFillStyle);
            }
            if (m_bWidthsChanged && IsExactly(*entity, CDxfLine::GetThisClass())) {
                auto* line = static_cast<CDxfLine*>(object);
                // A width on either side turns the 3D polyline flag off first; two zero widths
                // leave the flag as it is.
                if (m_fLeftWidth != 0 || m_fRightWidth != 0) line->SetPolyline3D(false);
                line->SetLeftWidth(m_fLeftWidth);
                line->SetRightWidth(m_fRightWidth);
            }
        }
        // With a selection, the handler's current settings and the active linetype stay untouched.
        handler.Redraw(true);
        return;
    }
    // The marks are not consulted here: these values become current whether changed or not, and
    // the layer is not among them.
    if (linetype) linetypes->Activate(m_nLinetype);
    handler.SetActColor(m_crLine);
    handler.SetActStyle(m_nStyle);
    handler.SetActFillColor(m_crFill);
    handler.SetActFillStyle(m_nFillStyle);
    handler.SetActLeftWidth(m_fLeftWidth);
    handler.SetActRightWidth(m_fRightWidth);
}

void DrawLineStylePreview(CDC& dc, int32_t w, int32_t h, const LineStyleValues& values)
{
    // These first selections return the objects the caller had in the DC; they are kept for
    // restoring at the end.
    gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::WHITE_BRUSH);
    dc.Rectangle(0, 0, w, h);
    dc.SelectStockObject(gdi::HOLLOW_BRUSH);
    // Drawn before the sample, so a fill can cover part of it: at 80 x 80 this square spans 10,30
    // to 40,70 and the sample rectangle 30,10 to 70,40.
    dc.Rectangle(w / 8, 3 * h / 8, w / 2, 7 * h / 8);
    gdi::HPEN pen = nullptr;
    gdi::HBRUSH brush = nullptr;
    if (values.m_nStyle & LineStyleValues::kFill) {
        brush = MakeLineWidthBrush_(Shown(values.m_crFill, values.m_pLayer), values.m_nFillStyle);
        dc.SelectObject(brush);
        dc.SelectStockObject(gdi::BLACK_PEN);
    } else {
        // Just the two low style bits go to the pen; the end, fill and corner flags are masked
        // off.
        pen = MakePen(&dc, Shown(values.m_crLine, values.m_pLayer), uint16_t(values.m_nStyle & 0x0003));
        dc.SelectObject(pen);
        dc.SelectStockObject(gdi::HOLLOW_BRUSH);
    }
    dc.MoveTo(2 * w / 8, 2 * h / 8);
    dc.LineTo(6 * w / 8, 6 * h / 8);
    dc.Rectangle(3 * w / 8, h / 8, 7 * w / 8, 4 * h / 8);
    // Both old objects go back in before the deletes, because GDI must not delete a pen or brush
    // that is still selected.
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    if (pen) gdi::DeleteObject(pen);
    if (brush) gdi::DeleteObject(brush);
}

// A kind other than 1 or 2 leaves the plain line.
void PaintLineEndSample(CDC& dc, int32_t w, int32_t h, int kind)
{
    dc.FillSolidRect(RECT{0, 0, w, h}, gdi::RGB(255, 255, 255));
    const int32_t x0 = w / 10, x1 = 9 * w / 10, y = h / 2;
    gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::BLACK_BRUSH);
    dc.MoveTo(x0, y);
    dc.LineTo(x1, y);
    if (kind == 1) {
        // The minimums keep a head visible in small controls: w = 30 and h = 12 would give 3 and
        // 1, and are raised to 4 and 2.
        const int32_t length = std::max(4, w / 10), half = std::max(2, h / 8);
        const POINT start[3] = {{x0, y}, {x0 + length, y - half}, {x0 + length, y + half}};
        const POINT end[3] = {{x1, y}, {x1 - length, y - half}, {x1 - length, y + half}};
        dc.Polygon(start, 3);
        dc.Polygon(end, 3);
    } else if (kind == 2) {
        for (int32_t x : {x0, x1}) {
            dc.MoveTo(x, 2 * h / 10);
            dc.LineTo(x, 8 * h / 10);
        }
    }
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

void DrawFillSample(CDC& dc, int32_t w, int32_t h, int style, uint32_t color)
{
    gdi::HBRUSH brush = MakeLineWidthBrush_(color & 0xFFFFFF, uint16_t(style));
    // FillRect leaves out the right and bottom edges, so pixels 1 to w - 1 and 1 to h - 1 are
    // painted and the top row and left column keep what they had.
    dc.FillRect(RECT{1, 1, w, h}, brush);
    gdi::DeleteObject(brush);
}

} // namespace Zeichna
