/*
 * Turns what is typed for a distance into a number or a point. The caller adds both fields to the
 * input bar, asks with one and reads the same one when the input ends. If ReadValue returns false,
 * its point is the first of two, and AskSecondPoint and ReadSecondPoint carry on from there.
 */
#include "zeichna/tools/CornerInput.h"

#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

namespace Zeichna {

namespace {

constexpr float kRange = 1e6f;
constexpr int kFieldWidth = 15;

void Configure(Tavlin::DDXFloatVector& field, uint32_t style)
{
    field.SetStyle(style);
    field.SetRange(-kRange, kRange);
    field.SetConvFactor(float(g_LibSettings.GetLengthFactor()));
    field.SetFFormat(GetLinearPrecision(), kFieldWidth);
}

} // namespace

CornerInput::CornerInput()
    : m_value(CDrawControlEdit::kControlId, 1, 3, Tavlin::DDXControl::Manual),
      m_point(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    Configure(m_value, ValueStyle);
    Configure(m_point, PointStyle);
}

void CornerInput::Add(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->AddControl(&m_value);
    bar->AddControl(&m_point);
}

void CornerInput::Remove(CDrawControlEdit* bar)
{
    if (!bar) return;
    bar->RemoveControl(&m_point);
    bar->RemoveControl(&m_value);
}

void CornerInput::AskValue(DrawHandler& handler, float value, unsigned prompt)
{
    m_value.SetPoint(1, &value);
    handler.SetInput(&m_value, prompt, false);
}

void CornerInput::AskSecondPoint(DrawHandler& handler, unsigned label, const Tensa::Vector3f& first)
{
    m_point.SetPoint(first);
    // The label has to be set first, since the prompt passed with true is appended to it. Without
    // a bar only the label is left out.
    if (CDrawControlEdit* bar = handler.GetDrawInput()) bar->SetStaticText(label, false);
    handler.SetInput(&m_point, kSecondPointPrompt, true);
}

bool CornerInput::ReadValue(float& value, Tensa::Vector3f& point, const Tensa::Vector3f& base) const
{
    const auto& values = m_value.GetValues();
    // A lone 5 is the distance 5; two values, or a single relative one, are resolved as a point
    // from base.
    if (values.size() == 1 && !m_value.IsRelative()) {
        value = values[0];
        return true;
    }
    // value stays untouched on this path, so callers must go by the result.
    m_value.GetPoint(point, base, base.z);
    return false;
}

Tensa::Vector3f CornerInput::ReadSecondPoint(const Tensa::Vector3f& first) const
{
    Tensa::Vector3f p;
    m_point.GetPoint(p, first, first.z);
    return p;
}

} // namespace Zeichna
