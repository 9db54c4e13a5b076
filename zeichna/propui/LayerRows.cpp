/*
 * Keeps an editable copy of a layer table as rows, so that edits stay out of the table until
 * Apply. Load fills the rows, the editing methods keep the current and active indices in step with
 * them, and m_pLayer ties a row to its layer or is null for an added one. Row 0 stands for the
 * table's first item and is left out of deletion, renaming and the check of new names. Apply
 * depends on its order: removals, renames, sorting, then insertions.
 */
#include "zeichna/propui/LayerRows.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/SymbolTable.h"

#include <algorithm>
#include <locale.h>
#include <unordered_set>
#include <cwctype>

namespace Zeichna {

namespace {

bool IsLetterOrDigit(wchar_t c)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, 0x41 into 0x61, so one range
    // covers both cases.
    if (c < 0x80) return (c >= L'0' && c <= L'9') || ((c | 0x20) >= L'a' && (c | 0x20) <= L'z');
    // Created once and kept, so the result does not depend on the process locale. If creation
    // fails, no character beyond ASCII counts as a letter or digit.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return unicode && iswalnum_l(static_cast<wint_t>(c), unicode);
}

void TakeValues(Layer& layer, const LayerRow& row)
{
    layer.SetColor(row.m_crColor);
    layer.SetLinetype(row.m_pLinetype);
    layer.SetOff(row.m_bOff);
    layer.SetLocked(row.m_bLocked);
    layer.SetNotPrinted(row.m_bNotPrinted);
}

} // namespace

void LayerRows::Load(const SymbolTable& layers)
{
    const int count = int(layers.GetNumItems());
    m_rows.clear();
    m_rows.reserve(size_t(count));
    // An active index of -1 becomes 0. The inner max keeps the upper bound at 0 for an empty
    // table, as std::clamp needs a lower bound not above the upper.
    m_nActive = std::clamp(layers.GetActiveIndex(), 0, std::max(0, count - 1));
    for (int i = 0; i < count; ++i) {
        auto* layer = static_cast<Layer*>(layers.GetItem(size_t(i)));
        m_rows.push_back({layer, layer->GetName(), layer->GetColor(), layer->GetLinetype(), layer->IsOff(),
                          layer->IsLocked(), layer->IsNotPrinted()});
    }
    m_nCurrent = count > 0 ? m_nActive : -1;
}

void LayerRows::SetCurrent(int row)
{
    m_nCurrent = row >= 0 && size_t(row) < m_rows.size() ? row : -1;
}

const LayerRow* LayerRows::Current() const
{
    return m_nCurrent >= 0 ? &m_rows[size_t(m_nCurrent)] : nullptr;
}

// With row = -1 no row is left out of the comparison.
bool LayerRows::IsNameUniqueExcept(const std::wstring& name, int row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (int(i) != row && CompareNameNoCase(m_rows[i].m_strName, name) == 0) return false;
    return true;
}

// Also false without a current row. The whole row is replaced, m_pLayer included, so the caller's
// row has to carry the current row's layer.
bool LayerRows::StoreRow(const LayerRow& row)
{
    if (m_nCurrent < 0 || m_rows[size_t(m_nCurrent)] == row) return false;
    m_rows[size_t(m_nCurrent)] = row;
    return true;
}

bool LayerRows::ToggleFlag(int row, int column)
{
    if (row < 0 || size_t(row) >= m_rows.size()) return false;
    LayerRow& r = m_rows[size_t(row)];
    switch (column) {
    case kLayerColumnOff: r.m_bOff = !r.m_bOff; return true;
    case kLayerColumnLock: r.m_bLocked = !r.m_bLocked; return true;
    case kLayerColumnPrint: r.m_bNotPrinted = !r.m_bNotPrinted; return true;
    default: return false;
    }
}

bool LayerRows::SetColor(int row, uint32_t color)
{
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)].m_crColor == color) return false;
    m_rows[size_t(row)].m_crColor = color;
    return true;
}

void LayerRows::NewLayer()
{
    LayerRow row;
    // Without a focused row the attributes come from layer "0".
    const int source = m_nCurrent >= 0 ? m_nCurrent : (m_rows.empty() ? -1 : 0);
    if (source >= 0) {
        row = m_rows[size_t(source)];
        // Marks the copy as new; with the pointer left in, Apply would write this row's values to
        // the source's layer.
        row.m_pLayer = nullptr;
        row.m_strName.clear();
    }
    m_rows.push_back(std::move(row));
    m_nCurrent = int(m_rows.size()) - 1;
}

bool LayerRows::CanDelete() const
{
    // The first test covers both "no current row" and row 0.
    if (m_nCurrent <= 0 || m_nCurrent == m_nActive) return false;
    const LayerRow& r = m_rows[size_t(m_nCurrent)];
    return !r.m_pLayer || r.m_pLayer->GetReferenceCount() == 0;
}

bool LayerRows::DeleteLayer()
{
    if (!CanDelete()) return false;
    const int removed = m_nCurrent;
    m_rows.erase(m_rows.begin() + removed);
    // CanDelete has ruled out the active row itself, so a higher index just moves down: removing
    // row 1 turns an active 3 into 2.
    if (m_nActive > removed) --m_nActive;
    // The row that moved up becomes current, or the new last one: removing row 4 of five gives
    // min(4, 3) = 3.
    m_nCurrent = std::min(removed, int(m_rows.size()) - 1);
    return true;
}

int LayerRows::FirstInvalidNewRow(TextProblem& problem) const
{
    for (size_t i = 1; i < m_rows.size(); ++i) {
        if (m_rows[i].m_pLayer) continue;
        problem = CheckLayerName(m_rows[i].m_strName, *this, int(i));
        if (problem) return int(i);
    }
    problem = {};
    return -1;
}

void LayerRows::Apply(SymbolTable& layers) const
{
    std::unordered_set<const Symbol*> kept;
    for (size_t i = 1; i < m_rows.size(); ++i)
        if (m_rows[i].m_pLayer) kept.insert(m_rows[i].m_pLayer.get());
    // Runs downwards so that a removal does not shift the items still to be visited. With four
    // items it visits 3, 2 and 1 and leaves item 0 alone.
    for (size_t i = layers.GetNumItems(); i-- > 1;)
        if (!kept.count(layers.GetItem(i))) layers.RemoveItem(i);

    // Held as a layer and not as an index, since the sort and the insertions below move table
    // indices.
    util::ref_ptr<Layer> active;
    if (m_nActive >= 0 && size_t(m_nActive) < m_rows.size()) active = m_rows[size_t(m_nActive)].m_pLayer;

    // Renames go through names nobody holds, so two layers may swap names.
    std::vector<const LayerRow*> renamed;
    for (size_t i = 1; i < m_rows.size(); ++i)
        if (m_rows[i].m_pLayer && m_rows[i].m_pLayer->GetName() != m_rows[i].m_strName) renamed.push_back(&m_rows[i]);
    // CheckLayerName lets no name with this control character pass. To swap "A" and "B", both
    // first take such a name, then each takes the one the other gave up.
    for (size_t k = 0; k < renamed.size(); ++k) renamed[k]->m_pLayer->SetName(L"\x01" + std::to_wstring(k));
    for (const LayerRow* r : renamed) r->m_pLayer->SetName(r->m_strName);
    // Sorted before the insertions, whose search needs a sorted tail.
    if (!renamed.empty()) layers.Sort(1);

    for (size_t i = 0; i < m_rows.size(); ++i) {
        const LayerRow& row = m_rows[i];
        util::ref_ptr<Layer> layer = row.m_pLayer;
        if (!layer) {
            layer = new Layer(row.m_strName);
            // A refused name: the row reaches no layer.
            if (layers.AddItem(layer.get(), 1) < 0) continue;
            if (int(i) == m_nActive) active = layer;
        }
        TakeValues(*layer, row);
    }
    // When the active row is new and its name was refused, active is null and the table's own
    // active layer stays.
    if (active) layers.Activate(layers.GetItemIndex(active.get()));
}

TextProblem CheckLayerName(const std::wstring& name, const LayerRows& rows)
{
    return CheckLayerName(name, rows, rows.GetCurrent());
}

// The tests run in this order and the first failure is reported. The name "ab c" gives {65085, 2,
// 4}: the space is at index 2, the length is 4.
TextProblem CheckLayerName(const std::wstring& name, const LayerRows& rows, int row)
{
    const int length = int(name.size());
    if (name.empty()) return {65083, 0, 0};
    if (!rows.IsNameUniqueExcept(name, row)) return {65084, 0, length};
    for (int i = 0; i < length; ++i) {
        const wchar_t c = name[size_t(i)];
        if (!IsLetterOrDigit(c) && c != L'$' && c != L'-' && c != L'_') return {65085, i, length};
    }
    return {};
}

} // namespace Zeichna
