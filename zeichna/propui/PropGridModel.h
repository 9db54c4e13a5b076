#pragma once
// The object-properties grid without windows: a tree of items, each with its
// property id, item data (a vector component or a vertex), caption, value
// and the value it showed when last filled or applied. The dialog's logic
// fills and reads this tree; the window grid only shows it.
#include "zeichna/entities/PropertyItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {

enum class PropGridKind {
    Category, // holds items, has no value
    Double,   // shown with its format
    Bool,
    Number, // an integer in the index
    Enum,   // the index chooses a constraint by its data
    Color,
    Linetype, // the index is a linetype table entry
    FillStyle,
    LineEnd, // line start or end style
    Text,
    Plain, // a caption only, such as the head of a colour list
};

struct PropGridConstraint {
    std::wstring text;
    int data = 0;
};

class PropGridItem : public PropertyItem {
public:
    PropGridItem(PropGridKind kind, int id, std::wstring caption, uint64_t data = 0);

    PropGridKind GetKind() const { return m_kind; }
    uint64_t GetItemData() const { return m_nData; }
    const std::wstring& GetCaption() const { return m_strCaption; }
    bool IsCategory() const { return m_kind == PropGridKind::Category; }

    // A printf format that takes one double; any other shows "%g".
    const std::wstring& GetFormat() const { return m_strFormat; }
    void SetFormat(std::wstring format) { m_strFormat = std::move(format); }
    bool IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }

    std::vector<PropGridConstraint>& Constraints() { return m_constraints; }
    const std::vector<PropGridConstraint>& Constraints() const { return m_constraints; }

    // Setting a value makes the item show it again after an empty text.
    void SetColor(uint32_t color) override;
    void SetIndex(int index) override;
    void SetDouble(double value) override;
    void SetBool(bool value) override;
    void SetText(const std::wstring& text) override;

    // Empty where the selected entities differ.
    void SetEmpty();
    bool IsEmpty() const { return m_bEmpty; }
    std::wstring GetValueText() const;
    // Typed text: a number with a point or comma for a double item, a
    // constraint's text for an enum; false, and nothing changed, otherwise.
    bool SetValueText(const std::wstring& text);

    const std::wstring& GetDefaultValue() const { return m_strDefault; }
    void SetDefaultValue(std::wstring text)
    {
        m_strDefault = std::move(text);
        m_bDefaultNumber = false;
    }
    // The current value becomes the default value: the item shows as
    // unchanged until a new value is set.
    void MarkUnchanged();
    // Shown highlighted, and written on Apply: the value differs from the
    // default value. A number typed more finely than its format shows (0.5
    // over a shown "0") is a change though its text is the same.
    bool IsChanged() const;

    PropGridItem* GetParent() const { return m_pParent; }
    const std::vector<std::unique_ptr<PropGridItem>>& Children() const { return m_children; }
    PropGridItem* AddChild(std::unique_ptr<PropGridItem> child);
    PropGridItem* AddChild(PropGridKind kind, int id, std::wstring caption, uint64_t data = 0);
    void RemoveChild(size_t index);
    // This item or the first below it with the id (and data, unless any).
    PropGridItem* Find(int id, uint64_t data, bool anyData = false);

private:
    PropGridKind m_kind;
    uint64_t m_nData;
    std::wstring m_strCaption;
    std::wstring m_strFormat;
    std::wstring m_strDefault;
    bool m_bReadOnly = false;
    bool m_bExpanded = true;
    bool m_bEmpty = false;
    bool m_bDefaultNumber = false; // m_fDefaultNumber is the default value's number
    double m_fDefaultNumber = 0;
    std::vector<PropGridConstraint> m_constraints;
    std::vector<std::unique_ptr<PropGridItem>> m_children;
    PropGridItem* m_pParent = nullptr;
};

class PropGridModel {
public:
    void Clear() { m_categories.clear(); }
    PropGridItem* AddCategory(int id, std::wstring caption);
    const std::vector<std::unique_ptr<PropGridItem>>& Categories() const { return m_categories; }
    PropGridItem* Find(int id, uint64_t data = 0, bool anyData = false) const;

private:
    std::vector<std::unique_ptr<PropGridItem>> m_categories;
};

// One double through a format that takes exactly one double conversion
// ("%g", "%.2lf %%", "%.3f m"); "%g" for any other format.
std::wstring FormatGridDouble(const std::wstring& format, double value);

} // namespace Zeichna
