#pragma once
// A view onto a vertical plane of the scene: the rectangle of the plane it
// shows and the orientation its owners turn it by.
#include "platform/tensa/Matrix3.h"
#include "zeichna/render/fRect.h"

class CIsoWindow {
public:
    CIsoWindow();
    virtual ~CIsoWindow() = default;

    // Keeps the centre; the half-width and half-height times factor.
    void Zoom(double factor);

    // Metres of the view plane: u across, height up (top above bottom).
    Zeichna::fRect m_ViewRect;
    Tensa::Matrix3d m_Orientation;
};
