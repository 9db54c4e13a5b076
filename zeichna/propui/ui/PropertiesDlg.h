#pragma once
// The object-properties dialog's window: the kind box, the grid and the
// Apply, OK and Cancel buttons over the dialog's logic, which holds the
// values; the grid shows the logic's items and hands edits back to it.
#include "kzvlib/ui/KZVDialog.h"
#include "zeichna/propui/PropGridTheme.h"
#include "zeichna/propui/PropertiesDlgModel.h"

#include <map>

class wxComboBox;
class wxPGProperty;
class wxPropertyGridEvent;

namespace KZVLib {
class CKZVPropertyGrid;
}

namespace Zeichna {

class CPropertiesDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int kTemplateId = 129;
    static constexpr int IDC_KINDS = 1178;
    static constexpr int IDC_SETTINGS = 1201;
    static constexpr int kSettingsBitmap = 349;
    static constexpr int IDC_GRID = 10001;
    static constexpr int IDC_APPLY = 3;
    using TempObj = PropertiesDlgModel::TempObj;

    CPropertiesDlg(DrawHandler& handler, wxWindow* parent);
    ~CPropertiesDlg() override;

    int OnInitDialog() override;
    PropertiesDlgModel& Model() { return m_model; }
    KZVLib::CKZVPropertyGrid* GetGrid() const { return m_pGrid; }
    wxComboBox* GetKindBox() const { return m_pKinds; }
    // The grid's property that shows a logic item; null when none.
    wxPGProperty* PropertyOf(int id, uint64_t data = 0) const;

    void OnApply();
    void OnOK() override;
    // The grid's settings dialog; new decimals build the grid anew.
    void OnSettings();
    const CPropertiesDlgTheme& GetTheme() const { return m_theme; }

private:
    void FillKindBox();
    void RebuildGrid();
    // Every shown property takes its item's value again.
    void ShowValues();
    void OnGridChanged(wxPropertyGridEvent& event);
    void OnGridExpanded(wxPropertyGridEvent& event, bool expanded);
    wxPGProperty* MakeProperty(PropGridItem& item);
    // The in-place buttons' dialogs.
    void OnInplaceButton(PropGridItem& item);
    void OnTextureFile(PropGridItem& item);
    void OnTextureCoordinates(PropGridItem& item);
    void OnFont(PropGridItem& item);
    void OnPhasePlan(PropGridItem& item);

    DrawHandler& m_handler;
    PropertiesDlgModel m_model;
    KZVLib::CKZVPropertyGrid* m_pGrid = nullptr;
    wxComboBox* m_pKinds = nullptr;
    std::map<wxPGProperty*, PropGridItem*> m_items;
    CPropertiesDlgTheme m_theme;
};

} // namespace Zeichna
