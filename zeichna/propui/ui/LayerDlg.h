#pragma once
// The layer dialog: every layer of a drawing with its states, colour,
// linetype and use count; the current layer; new, renamed and deleted
// layers. The drawing's table changes only on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/propui/LayerRows.h"
#include "zeichna/propui/ui/OwnerDrawnList.h"

#include <wx/weakref.h>

namespace Zeichna {

class CDxfDraw;
class CXTPDrawColorPicker;
class CXTPDrawColorPopup;
class ColorChoiceEvent;

class CLayerList : public OwnerDrawnList {
public:
    static constexpr int kId = 1572;
    explicit CLayerList(wxWindow* parent);

    void Load(const SymbolTable& layers);
    void NewLayer();
    void DeleteLayer();
    bool CanDelete() const { return m_rows.CanDelete(); }
    bool IsNameUnique(const std::wstring& name) const { return m_rows.IsNameUnique(name); }
    bool IsLoaded() const { return m_bLoaded; }
    CXTPDrawColorPopup* GetColorPopup() const { return m_popup.get(); }

    LayerRows m_rows;
    // A row's values changed in the list itself (icons, colour).
    std::function<void()> m_onRowChanged;

protected:
    void CurrentRowChanged(int oldRow, int newRow) override;

private:
    void DrawCell(CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) const;
    void OnLeftUpCell(int row, int column);
    void OnColorChoice(ColorChoiceEvent& event);

    bool m_bLoaded = false;
    wxWeakRef<CXTPDrawColorPopup> m_popup;
};

class CLayerDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 1561;
    enum : int {
        IDC_CURRENTNAME = 1571,
        IDC_NAME = 1573,
        IDC_COLOR = 1574,
        IDC_LINETYPE = 1575,
        IDC_OFF = 1576,
        IDC_LOCKED = 1577,
        IDC_NOPRINT = 1578,
        IDC_CURRENT = 1579,
        IDC_NEW = 1580,
        IDC_DELETE = 1581
    };

    class DDXName : public Tavlin::DDXString {
    public:
        explicit DDXName(CLayerDlg& dialog) : DDXString(IDC_NAME, OnKillFocus), m_dialog(dialog) {}
        void Validate(ui::DataExchange* pDX) override;

    private:
        CLayerDlg& m_dialog;
    };

    CLayerDlg(CDxfDraw* draw, wxWindow* parent);

    int OnInitDialog() override;
    void OnOK() override;
    void PreTranslateData(ui::DataExchange* pDX) override;
    void PostTranslateData(ui::DataExchange* pDX) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    CLayerList* GetList() const { return m_pList; }
    const LayerRow& GetWorkingRow() const { return m_working; }

private:
    void OnRowChanged();
    void StoreWorkingRow();
    bool OnEndLabelEdit(int row, const std::wstring* text);
    bool CheckNewRows();
    Linetype* LinetypeAt(int comboIndex) const;

    CDxfDraw* m_pDraw;
    CLayerList* m_pList = nullptr;
    CXTPDrawColorPicker* m_pColor = nullptr;
    LayerRow m_working;
    DDXName m_ddxName{*this};
    Tavlin::DDXCBIndex m_ddxLinetype{IDC_LINETYPE, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_ddxOff{IDC_OFF, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_ddxLocked{IDC_LOCKED, Tavlin::DDXControl::Immediate};
    Tavlin::DDXCheck m_ddxNoPrint{IDC_NOPRINT, Tavlin::DDXControl::Immediate};
};

} // namespace Zeichna

// Runs the layer dialog for a drawing; on OK the table and the drawing's
// entities take the changes. 1 on OK.
int DxfLayersDlg(Zeichna::CDxfDraw* draw);
