/*
 * Joins an edit field to a spin button for real and integer values. Each step arrives in
 * SpinPosChanging, which changes m_value, validates it through a forced save and writes the text
 * again; the end of the scroll then reaches the owner as the final change. Both controls are
 * shown, enabled and connected as a pair.
 */
#include "tavlin/DDXSpin.h"

#include "tavlin/DDXWindowLink.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>

namespace Tavlin {

namespace {

int ClampToInt(double v)
{
    // Converting a double outside int's range is undefined, so the ends are tested first. The
    // negated comparison also catches NaN, which becomes 0.
    if (!(v >= INT_MIN)) return v != v ? 0 : INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

} // namespace

template <class Base, class T>
int DDXRealSpin<Base, T>::ToSpin(T value) const
{
    // Positions are whole steps, rounded to the nearest: scale 10, factor 1 and value 2.57 give
    // 25.7, plus 0.5 is 26.2, so position 26.
    return ClampToInt(std::floor(double(m_scale) * this->m_factor * value + 0.5));
}

template <class Base, class T>
int DDXRealSpin<Base, T>::Show(int show)
{
    this->GetOwner()->ShowDlgItem(m_spinId, show);
    return Base::Show(show);
}

template <class Base, class T>
int DDXRealSpin<Base, T>::Enable(int enable)
{
    this->GetOwner()->EnableDlgItem(m_spinId, enable);
    return Base::Enable(enable);
}

template <class Base, class T>
void DDXRealSpin<Base, T>::AddNotify()
{
    Base::AddNotify();
    // The control listener hears the end of the scroll, the spin listener each step while it can
    // still be refused.
    this->GetOwner()->GetControlListeners().Connect(m_spinId, this, -1);
    this->GetOwner()->GetSpinButtonListeners().Connect(m_spinId, this, -1);
}

template <class Base, class T>
void DDXRealSpin<Base, T>::RemoveNotify()
{
    // Passes the SpinButtonListener base, the one that was connected as spin listener; the owner
    // must still be set here.
    this->GetOwner()->GetSpinButtonListeners().Disconnect(static_cast<SpinButtonListener*>(this));
    Base::RemoveNotify();
}

template <class Base, class T>
void DDXRealSpin<Base, T>::TransferData(ui::DataExchange* pDX)
{
    // A save reads nothing from the button, since its steps are already in m_value.
    if (!pDX->m_bSaveAndValidate)
        TheDDXWindowLink().SetSpin(pDX, m_spinId, ToSpin(this->m_minimum), ToSpin(this->m_maximum),
                                   ToSpin(this->m_value));
    Base::TransferData(pDX);
}

template <class Base, class T>
void DDXRealSpin<Base, T>::ControlNotify(ControlEvent& event)
{
    if (event.GetType() == ui::SB_ENDSCROLL) {
        // Goes to the owner whatever the policy, with adjusting false to close the run of steps.
        this->GetOwner()->ControlNotify(event, false);
        return;
    }
    Base::ControlNotify(event);
}

template <class Base, class T>
void DDXRealSpin<Base, T>::SpinPosChanging(SpinButtonEvent& event)
{
    // Undoes the scaling of ToSpin: delta 1 with scale 10 and factor 2 changes the value by 0.05.
    const T step = T(event.GetDelta()) / (m_scale * this->m_factor);
    this->m_value = m_reversed ? this->m_value - step : this->m_value + step;
    // Forced, because a step leaves the text unmodified and the range check would be skipped.
    if (this->SaveAndValidate(true))
        this->UpdateData(false);
    else
        event.Stop();
}

template class DDXRealSpin<DDXDouble, double>;
template class DDXRealSpin<DDXFloat, float>;

int DDXIntSpin::Show(int show)
{
    GetOwner()->ShowDlgItem(m_spinId, show);
    return DDXInt::Show(show);
}

int DDXIntSpin::Enable(int enable)
{
    GetOwner()->EnableDlgItem(m_spinId, enable);
    return DDXInt::Enable(enable);
}

void DDXIntSpin::AddNotify()
{
    DDXInt::AddNotify();
    GetOwner()->GetControlListeners().Connect(m_spinId, this, -1);
    GetOwner()->GetSpinButtonListeners().Connect(m_spinId, this, -1);
}

void DDXIntSpin::RemoveNotify()
{
    GetOwner()->GetSpinButtonListeners().Disconnect(static_cast<SpinButtonListener*>(this));
    DDXInt::RemoveNotify();
}

void DDXIntSpin::TransferData(ui::DataExchange* pDX)
{
    // Positions are the integers themselves, without a scale.
    if (!pDX->m_bSaveAndValidate) TheDDXWindowLink().SetSpin(pDX, m_spinId, m_minimum, m_maximum, m_value);
    DDXInt::TransferData(pDX);
}

void DDXIntSpin::ControlNotify(ControlEvent& event)
{
    if (event.GetType() == ui::SB_ENDSCROLL) {
        GetOwner()->ControlNotify(event, false);
        return;
    }
    DDXInt::ControlNotify(event);
}

void DDXIntSpin::SpinPosChanging(SpinButtonEvent& event)
{
    // A step past the end of the 32-bit range stays at the end.
    m_value = static_cast<int>(std::clamp<int64_t>(int64_t(m_value) + event.GetDelta(), INT_MIN, INT_MAX));
    // With Periodic and a range of 0 to 359, a step up from 359 gives 360, which Validate turns
    // into 0.
    if (SaveAndValidate(true))
        UpdateData(false);
    else
        event.Stop();
}

} // namespace Tavlin
