#pragma once
// A side view that labels every vehicle with its static axle loads, its
// empty and total mass, its loads and the load on its coupling. It keeps a
// view rectangle, grid and scale of its own.
#include "program/windows/planview/SideViewWnd.h"

class CAxleLoadWnd : public CSideViewWnd {
public:
    CAxleLoadWnd();
    ~CAxleLoadWnd() override;

    // The side view, then the arrows: what the print layout draws.
    void Render(CDC* dc, const RECT& area, const Zeichna::fRect& world);
    // The arrows alone, with the view transform of the last drawing.
    void DrawArrows(CDC* dc);

    const wchar_t* PlacementKey() const override { return L"AXLELOAD"; }
};

extern CAxleLoadWnd* g_pAxleLoadWnd;
