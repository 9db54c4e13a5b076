#pragma once
// Bindings of edit controls to a double, a float, an int or a string: the
// value shown through a display factor and a number format, parsed back only
// when the user changed the text, checked against a range and rejected,
// clamped or wrapped.
#include "tavlin/DDXControl.h"

#include <cstdint>
#include <string>

class wxTextEntry;
class wxWindow;

namespace Tavlin {

class DDXEdit : public DDXControl {
public:
    enum Style : uint32_t {
        ReadOnly = 0x001,
        Blank = 0x002,
        Required = 0x004,
        Clamp = 0x008,
        Periodic = 0x010,
        MinInDisplayUnits = 0x020,
        MaxInDisplayUnits = 0x040,
        AllowRelative = 0x100,
        AllowPolar = 0x200,
        ComboEdit = 0x400,
    };

    uint32_t GetStyle() const { return m_style; }
    void SetStyle(uint32_t style) { m_style = style; }
    void SetReadOnly(bool on) { m_style = on ? (m_style | ReadOnly) : (m_style & ~uint32_t(ReadOnly)); }
    bool IsError() const { return m_bError; }

    int Show(int show) override;
    void TransferData(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;

    virtual std::wstring Format() = 0;
    virtual void Parse(std::wstring& text) = 0;
    virtual void Validate(ui::DataExchange* pDX) = 0;

    // Saves and checks the field; force checks it although the text is unchanged.
    bool SaveAndValidate(bool force);

    // x brought into [0, period).
    static double AdjustPeriodic(double x, double period);

protected:
    DDXEdit(int id, Policy policy) : DDXControl(id, policy) {}

    wxTextEntry* EditEntry() const { return m_pEdit; }
    wxWindow* EditWindow() const { return m_pEditWindow; }
    // The kill-focus notification of a typed binding: the field is checked
    // when the policy asks for it, and the owner hears of it only when the
    // value changed. Other notifications go the common way.
    template <class V>
    void NotifyOnKillFocus(ControlEvent& event, const V& value);

private:
    bool IsModified() const;
    void SetModified(bool modified);

    uint32_t m_style = 0;
    wxTextEntry* m_pEdit = nullptr;
    wxWindow* m_pEditWindow = nullptr;
    bool m_bError = false;
    bool m_bComboModified = false;
};

// The common part of DDXDouble and DDXFloat.
template <class T>
class DDXReal : public DDXEdit {
public:
    T m_value = 0;

    void SetRange(T minimum, T maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void SetMinimum(T minimum) { m_minimum = minimum; }
    void SetMaximum(T maximum) { m_maximum = maximum; }
    T GetMinimum() const { return m_minimum; }
    T GetMaximum() const { return m_maximum; }
    void SetConvFactor(T factor) { m_factor = factor; }
    T GetConvFactor() const { return m_factor; }

    void SetFormat(int flags, int precision, int maxLength)
    {
        m_flags = flags;
        m_precision = precision;
        m_maxLength = maxLength;
    }
    void SetEFormat(int precision, int maxLength) { SetFormat(5, precision, maxLength); }
    void SetFFormat(int precision, int maxLength) { SetFormat(6, precision, maxLength); }
    void SetGFormat(int precision) { SetFormat(0, precision, 15); }
    int GetFormatFlags() const { return m_flags; }
    int GetPrecision() const { return m_precision; }
    int GetMaxLength() const { return m_maxLength; }

    std::wstring Format() override;
    void Parse(std::wstring& text) override;
    void Validate(ui::DataExchange* pDX) override { ValidateValue(pDX, m_value); }
    void ControlNotify(ControlEvent& event) override;

protected:
    DDXReal(int id, Policy policy) : DDXEdit(id, policy) {}
    void ValidateValue(ui::DataExchange* pDX, T& value);
    // The text of a value in display units, in the binding's format.
    std::wstring FormatDisplay(T displayValue) const;

    T m_minimum = 0;
    T m_maximum = 1;
    T m_factor = 1;
    int m_flags = 0;
    int m_precision = 6;
    int m_maxLength = 15;
};

class DDXDouble : public DDXReal<double> {
public:
    DDXDouble(int id, Policy policy) : DDXReal<double>(id, policy) {}
    static const double EPSILON;
};

class DDXFloat : public DDXReal<float> {
public:
    DDXFloat(int id, Policy policy) : DDXReal<float>(id, policy) {}
    static const float EPSILON;
};

class DDXInt : public DDXEdit {
public:
    DDXInt(int id, Policy policy) : DDXEdit(id, policy) {}
    int m_value = 0;

    void SetRange(int minimum, int maximum)
    {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    void SetMinimum(int minimum) { m_minimum = minimum; }
    void SetMaximum(int maximum) { m_maximum = maximum; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

    std::wstring Format() override;
    void Parse(std::wstring& text) override;
    void Validate(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;

protected:
    int m_minimum = 0;
    int m_maximum = 2147483647;
};

class DDXString : public DDXEdit {
public:
    DDXString(int id, Policy policy) : DDXEdit(id, policy) {}
    std::wstring m_value;

    void SetMaxLength(int length) { m_maxLength = length; }
    int GetMaxLength() const { return m_maxLength; }

    std::wstring Format() override { return m_value; }
    void Parse(std::wstring& text) override;
    void Validate(ui::DataExchange* pDX) override;
    void ControlNotify(ControlEvent& event) override;

private:
    int m_maxLength = 2147483647;
};

extern template class DDXReal<double>;
extern template class DDXReal<float>;

} // namespace Tavlin
