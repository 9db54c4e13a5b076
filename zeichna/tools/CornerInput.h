#pragma once
// What the fillet and chamfer tools share: a distance (a radius, a chamfer
// length) typed as one number or measured between two points, with its two
// input fields.
#include "platform/tensa/Vector3.h"
#include "tavlin/DDXVector.h"

namespace Zeichna {

class CDrawControlEdit;
class DrawHandler;

class CornerInput {
public:
    enum Style : uint32_t {
        ValueStyle = 0x360, // one number or a point, in display units
        PointStyle = 0x366, // a point, relative and polar input allowed
    };
    // The second point's prompt, appended to the label of the distance.
    static constexpr unsigned kSecondPointPrompt = 5412;

    CornerInput();

    void Add(CDrawControlEdit* bar);
    void Remove(CDrawControlEdit* bar);

    // Proposes a value and makes the value field current.
    void AskValue(DrawHandler& handler, float value, unsigned prompt);
    // Makes the point field current for the second point, under the label.
    void AskSecondPoint(DrawHandler& handler, unsigned label, const Tensa::Vector3f& first);

    // The value field's entry: true with the number when one was typed,
    // false with the point (relative to base) for two or three.
    bool ReadValue(float& value, Tensa::Vector3f& point, const Tensa::Vector3f& base) const;
    // The point field's entry, relative to the first point.
    Tensa::Vector3f ReadSecondPoint(const Tensa::Vector3f& first) const;

    Tavlin::DDXFloatVector& ValueField() { return m_value; }
    Tavlin::DDXFloatVector& PointField() { return m_point; }

private:
    Tavlin::DDXFloatVector m_value;
    Tavlin::DDXFloatVector m_point;
};

// A typed distance counts as 0 when it is not above 0.
inline float PositiveOrZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}

} // namespace Zeichna
