#pragma once
// A rectangle of floats. World rectangles have y pointing up: once adjusted,
// left <= right and bottom <= top. One made from a window rectangle keeps the
// window's numbers (there top < bottom).
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

namespace Zeichna {

class fRect {
public:
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;

    fRect() = default;
    fRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
    explicit fRect(const RECT& r) { SetRect(r); }

    void SetRect(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRect(const RECT& r);
    // The rectangle spanned by two corners, y up.
    void SetRect(const Tensa::Vector2f& a, const Tensa::Vector2f& b);

    float CenterX() const { return (left + right) * 0.5f; }
    float CenterY() const { return (top + bottom) * 0.5f; }
    float Width() const { return right - left; }
    float SizeY() const { return top - bottom; }

    // Borders included.
    bool IsInsideRect(const Tensa::Vector3d& p) const;
    void AdjustRect();
    // Keeps the centre.
    void Scale(float f);
    void ScaleLin(float f);
    void Offset(float dx, float dy);
    void Offset(const Tensa::Vector2f& d) { Offset(d.x, d.y); }
    void IncrSize(float d);

    bool operator==(const fRect&) const = default;
};

} // namespace Zeichna
