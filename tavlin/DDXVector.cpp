/*
 * Keeps the numbers of one edit as they were entered, together with three mode flags, and works
 * out Cartesian coordinates only when GetPoint is called. Parse reads the flags from the marks in
 * the text and stores lengths divided by the factor and angles in radians; Format applies the
 * opposite conversions and writes the marks back. Validate checks the stored numbers one by one,
 * and ControlNotify tells the owner about a loss of focus only when the numbers have changed.
 */
#include "tavlin/DDXVector.h"

#include "tavlin/FormatString.h"
#include "tavlin/NumberFormat.h"
#include "tavlin/Throwable.h"
#include "platform/tensa/Units.h"

#include <cmath>

namespace Tavlin {

namespace {

// Takes one number, for edits whose smallest and largest dimension are equal; the text below takes
// both limits.
constexpr uint32_t kStrFixedCount = 65075;
constexpr uint32_t kStrCountRange = 65076;

// The shared factors in the precision of the vector.
template <class T>
constexpr T RadToDegIn = T(Tensa::kRadToDeg);
template <>
constexpr float RadToDegIn<float> = Tensa::kRadToDegF;
template <class T>
constexpr T DegToRadIn = T(Tensa::kDegToRad);
template <>
constexpr float DegToRadIn<float> = Tensa::kDegToRadF;
template <class T>
constexpr T kPi = T(3.141592653589793);

// Thrown from Parse: a parse failure whose message is the count text.
class CountException : public ParseException {
public:
    CountException(std::wstring message, int position) : ParseException(std::move(message), position, position) {}
};

} // namespace

// A semicolon, because Parse turns commas into decimal points.
template <class Base, class T>
const wchar_t DDXVectorT<Base, T>::SEPARATOR = L';';

// The numbers are taken as absolute Cartesian coordinates, so the modes are cleared; a caller that
// wants a mode has to set it after this call. A count of zero or less leaves no values.
template <class Base, class T>
void DDXVectorT<Base, T>::SetPoint(int count, const T* values)
{
    m_values.assign(values, values + (count > 0 ? count : 0));
    m_relative = m_polar = m_spherical = false;
}

template <class Base, class T>
void DDXVectorT<Base, T>::SetPoint(const Tensa::Vector2<T>& v)
{
    const T values[2] = {v.x, v.y};
    SetPoint(2, values);
}

template <class Base, class T>
void DDXVectorT<Base, T>::SetPoint(const Tensa::Vector3<T>& v)
{
    const T values[3] = {v.x, v.y, v.z};
    SetPoint(3, values);
}

// Too few values give the zero vector, without the base even in relative mode. The separate test
// for empty protects m_values[0] when the minimum dimension is 0. Values {10, pi/2}, relative and
// polar, with base (1, 2) give about (1, 12).
template <class Base, class T>
void DDXVectorT<Base, T>::GetPoint(Tensa::Vector2<T>& out, const Tensa::Vector2<T>& base) const
{
    if (static_cast<int>(m_values.size()) < m_minDimension || m_values.empty()) {
        out = Tensa::Vector2<T>(0, 0);
        return;
    }
    T x = m_values[0];
    T y = m_values.size() > 1 ? m_values[1] : T(0);
    if (m_polar) {
        // Kept because x is overwritten before y is computed from the radius.
        const T r = x;
        x = r * std::cos(y);
        y = r * std::sin(y);
    }
    if (m_relative) {
        x += base.x;
        y += base.y;
    }
    out = Tensa::Vector2<T>(x, y);
}

template <class Base, class T>
void DDXVectorT<Base, T>::GetPoint(Tensa::Vector3<T>& out, const Tensa::Vector3<T>& base, T defaultZ) const
{
    if (static_cast<int>(m_values.size()) < m_minDimension || m_values.empty()) {
        out = Tensa::Vector3<T>(0, 0, 0);
        return;
    }
    T x = m_values[0];
    T y = m_values.size() > 1 ? m_values[1] : T(0);
    T z;
    if (m_values.size() < 3) {
        // In relative mode a missing z means no offset, so the result takes base.z; defaultZ
        // serves absolute input only.
        z = m_relative ? T(0) : defaultZ;
    } else {
        z = m_values[2];
        // The elevation splits r into a radius in the xy plane and a height; the polar step below
        // then turns that radius by the azimuth. With r 2, azimuth 90 and elevation 30 degrees the
        // result is about (0, 1.73, 1).
        if (m_spherical) {
            const T r = m_values[0];
            x = r * std::cos(m_values[2]);
            z = r * std::sin(m_values[2]);
        }
    }
    if (m_polar) {
        const T r = x;
        x = r * std::cos(y);
        y = r * std::sin(y);
    }
    if (m_relative) {
        x += base.x;
        y += base.y;
        z += base.z;
    }
    out = Tensa::Vector3<T>(x, y, z);
}

template <class Base, class T>
std::wstring DDXVectorT<Base, T>::Format()
{
    std::wstring text;
    if (m_values.empty()) return text;
    if (m_relative) text += L'@';
    for (size_t i = 0; i < m_values.size(); ++i) {
        const T shown = IsAngle(i) ? m_values[i] * RadToDegIn<T> : m_values[i] * this->m_factor;
        text += NumberFormat::ValueOf(shown, this->m_flags, this->m_precision, this->m_maxLength);
        if (i + 1 == m_values.size()) break;
        if ((m_polar && i == 0) || (m_spherical && i == 1))
            text += L'<';
        else
            text += SEPARATOR;
    }
    return text;
}

// Overwrites the marks in the text, one character for one, so that the number parser meets only
// numbers and separators and the length stays as typed. "@10<90" becomes " 10;90" with the
// relative and polar flags set, and is stored as 10 divided by the factor and pi/2.
template <class Base, class T>
void DDXVectorT<Base, T>::Parse(std::wstring& text)
{
    for (wchar_t& c : text)
        if (c == L',') c = L'.';
    const uint32_t style = this->GetStyle();
    size_t a = std::wstring::npos;
    if ((style & DDXEdit::AllowRelative) || m_relative) {
        const size_t at = text.find(L'@');
        if (at == 0) {
            text[0] = L' ';
            m_relative = true;
            a = 0;
        } else {
            m_relative = false;
            a = at;
        }
    }
    if ((style & DDXEdit::AllowPolar) || m_polar) {
        m_polar = m_spherical = false;
        const size_t from = a == std::wstring::npos ? 0 : a + 1;
        const size_t s = text.find(SEPARATOR, from);
        const size_t b = text.find(L'<', from);
        // A '<' means polar only when it comes before the first separator. A second one is looked
        // for only when there is no separator, so "5<30;2" is polar with a plain z of 2, while
        // "5<30<20" is spherical.
        if (b != std::wstring::npos && b > 0 && (s == std::wstring::npos || b < s)) {
            text[b] = SEPARATOR;
            m_polar = true;
            if (s == std::wstring::npos) {
                const size_t b2 = text.find(L'<', b + 1);
                if (b2 != std::wstring::npos) {
                    text[b2] = SEPARATOR;
                    m_spherical = true;
                }
            }
        }
    }
    const int capacity = m_maxDimension > 0 ? m_maxDimension : 0;
    std::vector<T> values(static_cast<size_t>(capacity));
    int count;
    if constexpr (std::is_same_v<T, float>)
        count = NumberFormat::ParseFloatVector(text.c_str(), values.data(), capacity, SEPARATOR);
    else
        count = NumberFormat::ParseDoubleVector(text.c_str(), values.data(), capacity, SEPARATOR);
    values.resize(static_cast<size_t>(count));
    // Stored before the count is checked, so the new values are in place even when the exception
    // below is thrown.
    m_values = values;
    if (this->m_factor != T(1) || m_polar) {
        for (size_t i = 0; i < m_values.size(); ++i)
            m_values[i] = IsAngle(i) ? m_values[i] * DegToRadIn<T> : m_values[i] / this->m_factor;
    }
    if (count < m_minDimension) {
        const std::wstring message =
            m_minDimension == m_maxDimension
                ? FormatString1(LoadLanguageString(kStrFixedCount), NumberFormat::ValueOf(m_minDimension))
                : FormatString2(LoadLanguageString(kStrCountRange), NumberFormat::ValueOf(m_minDimension),
                                NumberFormat::ValueOf(m_maxDimension));
        const int end = static_cast<int>(text.size());
        throw CountException(message, end);
    }
}

template <class Base, class T>
void DDXVectorT<Base, T>::Validate(ui::DataExchange* pDX)
{
    for (size_t i = 0; i < m_values.size(); ++i) {
        // The azimuth is checked as a periodic value from -pi to pi instead of against the limits
        // for lengths. Style and range belong to the whole edit, so they are put back on both the
        // normal and the throwing path.
        if (m_polar && i == 1) {
            const uint32_t style = this->GetStyle();
            const T lo = this->m_minimum, hi = this->m_maximum;
            this->SetStyle(DDXEdit::Periodic);
            this->SetRange(-kPi<T>, kPi<T>);
            try {
                this->ValidateValue(pDX, m_values[i]);
            } catch (...) {
                this->SetStyle(style);
                this->SetRange(lo, hi);
                throw;
            }
            this->SetStyle(style);
            this->SetRange(lo, hi);
        } else {
            this->ValidateValue(pDX, m_values[i]);
        }
    }
}

template <class Base, class T>
void DDXVectorT<Base, T>::ControlNotify(ControlEvent& event)
{
    if (event.GetType() != ui::EN_KILLFOCUS) {
        DDXEdit::ControlNotify(event);
        return;
    }
    if (this->GetPolicy() != DDXControl::OnKillFocus) return;
    // Copied first, to be compared with what SaveAndValidate leaves in m_values.
    const std::vector<T> old = m_values;
    if (!this->SaveAndValidate(false)) {
        event.Consume();
        return;
    }
    bool same = old.size() == m_values.size();
    for (size_t i = 0; same && i < old.size(); ++i) same = old[i] == m_values[i];
    // Leaving the field without a change neither notifies the owner nor consumes the event.
    if (same) return;
    this->GetOwner()->ControlNotify(event, false);
    this->UpdateData(false);
    event.Consume();
}

// The member definitions are in this source file, so another pair of Base and T needs its own
// instantiation here.
template class DDXVectorT<DDXDouble, double>;
template class DDXVectorT<DDXFloat, float>;

} // namespace Tavlin
