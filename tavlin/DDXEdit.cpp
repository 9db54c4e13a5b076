/*
 * Moves numbers and strings between edit controls and typed values. On load, TransferData writes
 * the text made by Format; on save it runs Parse on a changed text and then Validate, and a
 * failure marks the field and is thrown on. The modified mark and m_bError together decide whether
 * a save looks at the field at all. Notifications enter through ControlNotify, which saves as the
 * policy asks before the owner hears of the change.
 */
#include "tavlin/DDXEdit.h"

#include "tavlin/NumberFormat.h"
#include "tavlin/DDXWindowLink.h"
#include "tavlin/Throwable.h"

#include <cmath>
#include <optional>

namespace Tavlin {

namespace {

constexpr uint32_t kStrRangeInteger = 61714;
constexpr uint32_t kStrRangeNumber = 61715;
// Texts this long or longer are written without comparing.
constexpr size_t kCompareLimit = 128;

void Record(ui::DataExchange* pDX, int id)
{
    pDX->m_idLastControl = id;
    pDX->m_bEditLastControl = true;
}

} // namespace

// The gap between 1 and the next larger number of the type, used as an absolute tolerance at the
// range ends.
const double DDXDouble::EPSILON = 2.220446049250313e-16;
const float DDXFloat::EPSILON = 1.1920929e-07f;

double DDXEdit::AdjustPeriodic(double x, double period)
{
    // A range of no width has nothing to wrap into: keep its start.
    if (!(period > 0)) return 0;
    // With a period of 360, 370 leaves 10, while -30 keeps its sign in fmod and then becomes 330.
    if (x >= 0 && x < period) return x;
    x = std::fmod(x, period);
    if (x < 0) x += period;
    // A tiny negative remainder can round up to the period itself.
    return x < period ? x : 0;
}

bool DDXEdit::IsModified() const
{
    // When the link has no answer for the window, the flag kept for combo boxes decides.
    if (const std::optional<bool> text = TheDDXWindowLink().TextModified(m_pEditWindow)) return *text;
    return m_bComboModified;
}

void DDXEdit::SetModified(bool modified)
{
    TheDDXWindowLink().SetTextModified(m_pEditWindow, modified);
    m_bComboModified = modified;
}

int DDXEdit::Show(int show)
{
    const int before = DDXControl::Show(show);
    // Loading a hidden field blanks its text, so a field that appears is loaded again.
    if (!before && show) UpdateData(false);
    return before;
}

bool DDXEdit::SaveAndValidate(bool force)
{
    // m_bError makes TransferData go on although the text is unchanged; Parse is then skipped and
    // the stored value itself is validated.
    m_bError = m_bError || force;
    return UpdateData(true);
}

void DDXEdit::TransferData(ui::DataExchange* pDX)
{
    DDXWindowLink& link = TheDDXWindowLink();
    wxWindow* window = link.PrepareEditCtrl(pDX, GetCtrlId());
    if (!m_pEditWindow && window) {
        m_pEditWindow = window;
        m_pEdit = link.TextEntryOf(window);
        // A combo box has no modified mark of its own: the user's edits set ours.
        link.WatchComboEdits(window, [this] { m_bComboModified = true; });
    }
    if (!m_pEdit) return;
    const bool shown = link.IsShown(m_pEditWindow);

    if (!pDX->m_bSaveAndValidate) {
        auto setText = [this, &link](const std::wstring& text) {
            link.SetText(m_pEdit, text);
            SetModified(false);
        };
        if ((m_style & Blank) || !shown) {
            setText(std::wstring());
            // Marked as modified, the empty text goes through Parse at the next save instead of
            // being passed over.
            if (m_style & Required) SetModified(true);
        } else {
            const std::wstring text = Format();
            const std::wstring current = link.GetText(m_pEdit);
            // An unchanged text keeps its caret and causes no change notification.
            if (current.length() < kCompareLimit && current.length() == text.size()) {
                if (current != text) setText(text);
            } else {
                setText(text);
            }
            if ((m_style & Required) && text.empty()) SetModified(true);
        }
        if (!(m_style & ReadOnly)) link.SelectAll(m_pEdit);
        link.SetEditable(m_pEdit, !(m_style & ReadOnly));
        return;
    }

    if ((m_style & ReadOnly) || !shown) return;
    // An untouched text is not parsed back, so a value shown rounded keeps its full precision.
    if (!IsModified() && !m_bError) return;
    auto markError = [this, &link] {
        link.SetFocus(m_pEditWindow);
        m_bError = true;
    };
    try {
        m_bError = false;
        if (IsModified()) {
            std::wstring text = link.GetText(m_pEdit);
            Parse(text);
            // From here only m_bError, set again by markError, makes the next save recheck an
            // unchanged text that failed in Validate.
            SetModified(false);
        }
        Validate(pDX);
    } catch (const ParseException& e) {
        markError();
        const long end = e.GetEndPos() < 0 ? -1 : e.GetEndPos();
        link.SetSelection(m_pEdit, e.GetStartPos(), end);
        // The exchange's failure keeps this selection.
        pDX->m_bEditLastControl = false;
        throw;
    } catch (const fw::Exception&) {
        link.SelectAll(m_pEdit);
        markError();
        throw;
    } catch (const ui::UserException&) {
        link.SelectAll(m_pEdit);
        markError();
        throw;
    }
}

void DDXEdit::ControlNotify(ControlEvent& event)
{
    if (event.GetType() != ui::EN_CHANGE) return;
    // A text that fails is not announced to the owner, and the event stays unconsumed.
    if (GetPolicy() == Immediate && !SaveAndValidate(false)) return;
    GetOwner()->ControlNotify(event, false);
    event.Consume();
}

template <class V>
void DDXEdit::NotifyOnKillFocus(ControlEvent& event, const V& value)
{
    if (event.GetType() != ui::EN_KILLFOCUS) {
        // Qualified, since a virtual call would come back to the typed override and recurse.
        DDXEdit::ControlNotify(event);
        return;
    }
    if (GetPolicy() != OnKillFocus) return;
    // A copy is needed: value refers to the member that the save overwrites.
    const V old = value;
    if (!SaveAndValidate(false)) {
        event.Consume();
        return;
    }
    if (value == old) return;
    GetOwner()->ControlNotify(event, false);
    // Shows the value as the format writes it, in place of what was typed.
    UpdateData(false);
    event.Consume();
}

template <class T>
std::wstring DDXReal<T>::FormatDisplay(T displayValue) const
{
    return NumberFormat::ValueOf(displayValue, m_flags, m_precision, m_maxLength);
}

template <class T>
std::wstring DDXReal<T>::Format()
{
    return FormatDisplay(m_factor * m_value);
}

template <class T>
void DDXReal<T>::Parse(std::wstring& text)
{
    if (text.empty() && !(GetStyle() & Required)) {
        m_value = 0;
        return;
    }
    // Under the Immediate policy each change is parsed, so a sign typed ahead of its digits counts
    // as 0 and not as an error.
    if (text == L"-" || text == L"+") {
        m_value = 0;
        return;
    }
    // A decimal comma is accepted: 1,5 is read as 1.5.
    for (wchar_t& c : text)
        if (c == L',') c = L'.';
    if constexpr (std::is_same_v<T, float>)
        m_value = NumberFormat::ParseFloat(text.c_str()) / m_factor;
    else
        m_value = NumberFormat::ParseDouble(text.c_str()) / m_factor;
}

template <class T>
void DDXReal<T>::ValidateValue(ui::DataExchange* pDX, T& v)
{
    Record(pDX, GetCtrlId());
    // The limits are brought to the units of v: a maximum of 100 in display units with factor 10
    // becomes 10.
    const T lo = (GetStyle() & MinInDisplayUnits) ? m_minimum / m_factor : m_minimum;
    const T hi = (GetStyle() & MaxInDisplayUnits) ? m_maximum / m_factor : m_maximum;
    if (lo <= v && v <= hi) return;
    if (GetStyle() & (Clamp | Periodic)) {
        // Periodic wins over Clamp. In -180 to 180, 190 lies 370 above lo, wraps to 10 and gives
        // -170; 180 itself is in range and stays.
        if (GetStyle() & Periodic)
            v = static_cast<T>(AdjustPeriodic(v - lo, hi - lo) + lo);
        else
            v = v < lo ? lo : hi;
        UpdateData(false);
        return;
    }
    // Dividing by the factor can leave a typed limit slightly outside; up to eps beyond, the value
    // moves onto the limit without an error.
    const T eps = std::is_same_v<T, float> ? T(DDXFloat::EPSILON) : T(DDXDouble::EPSILON);
    // A NaN fails both tests and goes to the message as well.
    if (!(v >= lo - eps) || !(v <= hi + eps))
        RangeException::_Raise(kStrRangeNumber, FormatDisplay(lo * m_factor), FormatDisplay(hi * m_factor));
    v = v < lo ? lo : hi;
}

template <class T>
void DDXReal<T>::ControlNotify(ControlEvent& event)
{
    NotifyOnKillFocus(event, m_value);
}

// The header declares these instantiations extern, and the member bodies exist only here.
template class DDXReal<double>;
template class DDXReal<float>;

std::wstring DDXInt::Format()
{
    return NumberFormat::ValueOf(m_value);
}

void DDXInt::Parse(std::wstring& text)
{
    if ((text.empty() && !(GetStyle() & Required)) || text == L"-" || text == L"+") {
        m_value = 0;
        return;
    }
    m_value = NumberFormat::ParseInt(text.c_str());
}

void DDXInt::Validate(ui::DataExchange* pDX)
{
    Record(pDX, GetCtrlId());
    if (m_minimum <= m_value && m_value <= m_maximum) return;
    // Wraps to the opposite end, not by the remainder: in 0 to 359, both 360 and 365 become 0, and
    // -5 becomes 359.
    if (GetStyle() & Periodic) {
        m_value = m_value < m_minimum ? m_maximum : m_minimum;
        UpdateData(false);
        return;
    }
    if (GetStyle() & Clamp) {
        m_value = m_value < m_minimum ? m_minimum : m_maximum;
        UpdateData(false);
        return;
    }
    RangeException::_Raise(kStrRangeInteger, NumberFormat::ValueOf(m_minimum), NumberFormat::ValueOf(m_maximum));
}

void DDXInt::ControlNotify(ControlEvent& event)
{
    NotifyOnKillFocus(event, m_value);
}

void DDXString::Parse(std::wstring& text)
{
    // TransferData focuses the field and UpdateData returns false without a message.
    if (text.empty() && (GetStyle() & Required)) throw ui::UserException{};
    m_value = text;
}

void DDXString::Validate(ui::DataExchange* pDX)
{
    Record(pDX, GetCtrlId());
    // A text that is too long is cut, not rejected: limit 3 turns abcd into abc. A negative limit
    // means none.
    if (m_maxLength >= 0 && m_value.size() > static_cast<size_t>(m_maxLength)) m_value.resize(m_maxLength);
}

void DDXString::ControlNotify(ControlEvent& event)
{
    NotifyOnKillFocus(event, m_value);
}

} // namespace Tavlin
