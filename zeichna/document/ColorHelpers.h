#pragma once
// Colours, pens and brushes from the packed colour words entities keep and
// from DXF colour indices; false-colour scales; font records between wide and
// 8-bit text. Colours have red in the low byte, then green, then blue.
#include "platform/gdi/DC.h"

#include <cstdint>

using COLORREF = uint32_t;

// Red from the low byte of first, green and blue from the high and low byte
// of second.
COLORREF GetRGB(uint16_t first, uint16_t second);
// The style byte: the high byte of first.
uint16_t GetStyle(uint16_t first, uint16_t second);
// A solid brush of the colour when bit 0x400 of first is set, else the stock
// null brush. The caller deletes what it gets (deleting a stock object does
// nothing).
gdi::HBRUSH MakeBrush(uint16_t first, uint16_t second);
// Hatch 0: solid; 1 to 6: the device hatches 0 to 5.
gdi::HBRUSH MakeLineWidthBrush_(COLORREF colour, uint16_t hatch);
// A pen by the two low bits of style: thin solid, dotted, dash-dot or bold
// (the bold width in millimetres at the device's pixels per millimetre, at
// least 2 pixels); with bit 2 of style white is drawn black. Sets the
// device's background mode.
gdi::HPEN MakePen(CDC* dc, COLORREF colour, uint16_t style);
// The DXF index 0 to 255 whose table colour is nearest, the lowest on ties.
int GetDxfIndex(COLORREF colour);
// The table colour of an index; black for indices outside 0 to 255 (old
// project files may hold 256, by layer).
COLORREF GetColormod(int index);
// Blue, cyan, green, yellow, red over 0 to 1; not limited.
COLORREF GetFalseColor(double x);
// The older scale by hue, x limited to 0 to 1.
COLORREF GetFalseColorOld(double x);
COLORREF HlsToRgb(uint16_t hue, uint16_t lightness, uint16_t saturation);
// Every field copied; the face name converted in the ANSI code page and cut
// to 31 characters. Either pointer null: nothing.
void CopyLogFontW2A(const gdi::LOGFONTW* wide, gdi::LOGFONTA* narrow);
void CopyLogFontA2W(const gdi::LOGFONTA* narrow, gdi::LOGFONTW* wide);

// The three line-end previews of the line-style dialog: each window's client
// area filled white, a horizontal line across the middle from a tenth to
// nine tenths of the width, with filled arrow heads or end bars. The dialog
// hands in its windows' device contexts and client rectangles when it paints.
void PaintLineEndPreviews(CDC* plain, const RECT& plainClient, CDC* arrows, const RECT& arrowsClient, CDC* bars,
                          const RECT& barsClient);
