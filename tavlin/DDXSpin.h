#pragma once
// Edit bindings paired with a spin button: each step moves the value, which
// is validated and shown at once; the dialog hears of the final value when
// the spinning ends.
#include "tavlin/DDXEdit.h"

namespace Tavlin {

template <class Base, class T>
class DDXRealSpin : public Base, public SpinButtonListener {
public:
    DDXRealSpin(int editId, int spinId, DDXControl::Policy policy) : Base(editId, policy), m_spinId(spinId) {}

    int GetSpinId() const { return m_spinId; }
    void SetScale(T scale) { m_scale = scale; }
    T GetScale() const { return m_scale; }
    void SetReversed(bool reversed) { m_reversed = reversed; }
    bool IsReversed() const { return m_reversed; }

    // The spin position of a value, clamped to the 32-bit range, and back.
    int ToSpin(T value) const;
    T FromSpin(int position) const { return position / (m_scale * this->m_factor); }

    int Show(int show) override;
    int Enable(int enable) override;
    void AddNotify() override;
    void RemoveNotify() override;
    void TransferData(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;
    void SpinPosChanging(SpinButtonEvent& event) override;

private:
    int m_spinId;
    T m_scale = 1;
    bool m_reversed = false;
};

class DDXDoubleSpin : public DDXRealSpin<DDXDouble, double> {
public:
    using DDXRealSpin::DDXRealSpin;
};

class DDXFloatSpin : public DDXRealSpin<DDXFloat, float> {
public:
    using DDXRealSpin::DDXRealSpin;
};

class DDXIntSpin : public DDXInt, public SpinButtonListener {
public:
    DDXIntSpin(int editId, int spinId, Policy policy) : DDXInt(editId, policy), m_spinId(spinId) {}
    int GetSpinId() const { return m_spinId; }

    int Show(int show) override;
    int Enable(int enable) override;
    void AddNotify() override;
    void RemoveNotify() override;
    void TransferData(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;
    void SpinPosChanging(SpinButtonEvent& event) override;

private:
    int m_spinId;
};

extern template class DDXRealSpin<DDXDouble, double>;
extern template class DDXRealSpin<DDXFloat, float>;

} // namespace Tavlin
