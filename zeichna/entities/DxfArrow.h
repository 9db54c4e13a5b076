#pragma once
// One labelled block arrow: a filled shaft and a filled triangular head,
// with an optional text at the tail. Not an entity: set its fields and draw.
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>

class CDC;

namespace Zeichna {

class DrawContext;

class CDxfArrow {
public:
    // Draws through dc; the device context only has its text alignment set
    // and restored around the label.
    void Draw2D(CDC* device, DrawContext& dc) const;

    Tensa::Vector3f m_side{1.0f, 0.0f, 0.0f}; // across the arrow; only its direction counts
    Tensa::Vector3f m_tail;                   // start of the shaft; the label stands here
    Tensa::Vector3f m_tip;                    // point of the head
    uint32_t m_crColor = 0;
    std::wstring m_strText;     // nothing is written when empty
    float m_fWidth = 0.1f;      // of the shaft, drawing units
    float m_fHeadFactor = 2.0f; // head width over shaft width, and factor of the head length
    float m_fTextHeight = 0.3f; // drawing units
};

} // namespace Zeichna
