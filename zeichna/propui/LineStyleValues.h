#pragma once
// The line-style dialog's values without windows: where they come from (the
// first selected entity or the tool handler's current settings), what the
// selection permits, the style-flag and fill choices with their change
// marks, and what OK writes back. Also the dialog's three kinds of picture.
#include "platform/gdi/Gdi.h"

#include <cstdint>

class CDC;

namespace Zeichna {

class CDxfDraw;
class DrawHandler;
class Layer;

struct LineStyleValues {
    enum : uint16_t {
        kStartBar = 0x08,
        kEndBar = 0x10,
        kStartArrow = 0x20,
        kEndArrow = 0x40,
        kFill = 0x04,
        kCorners = 0x200
    };
    enum EndChoice : int { EndNone = 0, EndArrow = 1, EndBar = 2 };

    // Permissions: the caller's for corners and fill, narrowed by the selection.
    int m_bFillAllowed = 1;
    int m_bCornersAllowed = 1;
    int m_bEndsAllowed = 1;
    int m_bWidthsAllowed = 1;
    // Change marks.
    int m_bLayerChanged = 0;
    int m_bFillChanged = 0;
    int m_bWidthsChanged = 0;
    int m_bStyleChanged = 0;
    int m_bColorChanged = 0;

    uint32_t m_crLine = 0;
    uint32_t m_crFill = 0;
    uint16_t m_nStyle = 0;
    uint16_t m_nFillStyle = 0;
    float m_fLeftWidth = 0;  // [m]
    float m_fRightWidth = 0; // [m]
    int m_nLinetype = -1;
    Layer* m_pLayer = nullptr;
    bool m_bFromEntity = false;

    // The sources and permissions as the dialog opens.
    void Load(const DrawHandler& handler, const CDxfDraw& draw);

    int StartChoice() const;
    int EndChoice() const;
    // The fill-style button 0 to 6; a style outside 1 to 6 shows as solid.
    int FillStyleButton() const { return m_nFillStyle >= 1 && m_nFillStyle <= 6 ? m_nFillStyle : 0; }

    void ChooseStart(int choice);
    void ChooseEnd(int choice);
    void SetCorners(bool on);
    void SetFillOn(bool on);
    void ChooseFillStyle(int button);
    void ChooseLineColor(uint32_t color);
    // Marks only the fill: the line colour of the entities stays.
    void ChooseFillColor(uint32_t color);
    void ChooseLayer(Layer* layer);

    // OK: into every selected entity by the change marks, or into the
    // current settings and the active linetype when nothing is selected.
    void Apply(DrawHandler& handler, CDxfDraw& draw) const;
};

// The preview of a w x h control: the outlined frame, an outlined square,
// then a line and a rectangle with the line pen or, with fill on, the fill
// brush and a black pen.
void DrawLineStylePreview(CDC& dc, int32_t w, int32_t h, const LineStyleValues& values);
// One of the three end samples on white: 0 plain, 1 arrow heads, 2 bars.
void PaintLineEndSample(CDC& dc, int32_t w, int32_t h, int kind);
// A fill sample: style 0 solid, 1 to 6 the hatches, in the fill colour.
void DrawFillSample(CDC& dc, int32_t w, int32_t h, int style, uint32_t color);

} // namespace Zeichna
