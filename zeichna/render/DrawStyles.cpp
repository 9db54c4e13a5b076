#include "zeichna/render/DrawStyles.h"

#include "platform/tensa/Angle.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace Zeichna {

namespace {

// A whole number held to the range whose negation is still an int; text sizes
// and angles read from files may be anything, and not a number gives 0.
int32_t ToInt32(double whole)
{
    if (!(whole == whole)) return 0;
    return static_cast<int32_t>(std::clamp(whole, -2147483647.0, 2147483647.0));
}

// Window x and y of a model direction under the linear part of the matrix
// that measures on-screen sizes.
void WindowDirection(const DrawContext& dc, const Tensa::Vector3f& d, float& x, float& y)
{
    const D3DXMATRIX& m = dc.IsSelectMode() ? dc.GetModelToWindowMatrixForRender() : dc.GetModelToWindowMatrix();
    x = d.x * m._11 + d.y * m._21 + d.z * m._31;
    y = d.x * m._12 + d.y * m._22 + d.z * m._32;
}

} // namespace

FontStyle& FontStyle::Height(const DrawContext& dc, float h, const Tensa::Vector3f& dir)
{
    if (dc.HasOrthoProjection()) {
        float x, y;
        WindowDirection(dc, dir, x, y);
        const float length = std::sqrt(x * x + y * y);
        height = -ToInt32(std::max(1.0f, std::floor(length * h + 0.5f)));
    } else {
        height = ToInt32(std::floor(h * 1000.0f + 0.5f));
    }
    hashCode = 0;
    return *this;
}

FontStyle& FontStyle::Angle(const DrawContext& dc, float angle, const Tensa::Vector3f& dir)
{
    if (dc.HasOrthoProjection()) {
        float x, y;
        WindowDirection(dc, dir, x, y);
        angle = Tensa::AdjustAngle(angle - std::atan2(y, x));
    }
    escapement = ToInt32(std::floor(angle * 572.9577951308232 + 0.5));
    orientation = escapement;
    hashCode = 0;
    return *this;
}

FontStyle& FontStyle::SetFaceName(const wchar_t* name)
{
    std::memset(faceName, 0, sizeof(faceName));
    if (name) std::wcsncpy(faceName, name, 31);
    hashCode = 0;
    return *this;
}

uint32_t FontStyle::UpdateHashCode() const
{
    const auto* bytes = reinterpret_cast<const signed char*>(this);
    uint32_t h = 0;
    for (int i = 0; i < 28; ++i) h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(bytes[i]));
    h ^= h >> 16;
    if (faceName[0] != 0) {
        uint32_t g = 0;
        for (const wchar_t* c = faceName; *c && c < faceName + 32; ++c) g = g * 17u + static_cast<uint32_t>(*c) - 32u;
        h = h ^ g ^ (g >> 16);
    }
    if (h == 0) h = 11259375u;
    hashCode = h;
    return h;
}

bool FontStyle::operator==(const FontStyle& o) const
{
    return std::memcmp(this, &o, 28) == 0 && std::wcsncmp(faceName, o.faceName, 32) == 0;
}

} // namespace Zeichna
