#pragma once
// The value side of a property-grid item: the entities read their properties
// into it and take them back from it by the item's property id. The dialogs
// derive their grid items from it; tests use it as it is.
#include <cstdint>
#include <string>

namespace Zeichna {

class PropertyItem {
public:
    explicit PropertyItem(int id) : m_nID(id) {}
    virtual ~PropertyItem() = default;

    int GetID() const { return m_nID; }

    virtual uint32_t GetColor() const { return m_crColor; }
    virtual void SetColor(uint32_t color) { m_crColor = color; }
    // Enumerations, image lists and fill styles: the chosen entry.
    virtual int GetIndex() const { return m_nIndex; }
    virtual void SetIndex(int index) { m_nIndex = index; }
    virtual double GetDouble() const { return m_dValue; }
    virtual void SetDouble(double value) { m_dValue = value; }
    virtual bool GetBool() const { return m_bValue; }
    virtual void SetBool(bool value) { m_bValue = value; }
    // Texts shown as they are, such as a font's description.
    virtual std::wstring GetText() const { return m_strText; }
    virtual void SetText(const std::wstring& text) { m_strText = text; }

private:
    int m_nID;
    uint32_t m_crColor = 0;
    int m_nIndex = -1;
    double m_dValue = 0.0;
    bool m_bValue = false;
    std::wstring m_strText;
};

} // namespace Zeichna
