#pragma once
// The two layer pickers: a plain combo of a drawing's layers for the
// library's pages and dialogs, and the command bar's combo that shows the
// current layer with its state icons and follows its layer table.
#include "zeichna/propui/LayerPickers.h"

#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/odcombo.h>

namespace Zeichna {

class CDxfDraw;
class Layer;

class CLayerComboBox : public wxComboBox {
public:
    CLayerComboBox(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    void Reset(CDxfDraw* draw);
    void SetCurLayer(const Layer* layer);
    Layer* GetCurLayer() const;

protected:
    void LoadList();

private:
    CDxfDraw* m_pDraw = nullptr;
};

class CXTPLayerControlComboBox;

// The drop-down list: a click on an icon toggles the layer's state and the
// list stays open; from x 48 on the entry is chosen.
class CXTPLayerControlComboBoxList : public wxVListBoxComboPopup {
public:
    explicit CXTPLayerControlComboBoxList(CXTPLayerControlComboBox* owner) : m_pOwner(owner) {}
    bool Create(wxWindow* parent) override;
    // A left-button release at a point of the list.
    void OnLButtonUp(wxMouseEvent& event);

private:
    CXTPLayerControlComboBox* m_pOwner;
};

class CXTPLayerControlComboBox : public wxOwnerDrawnComboBox, private LayerBarModel::View {
public:
    CXTPLayerControlComboBox(wxWindow* parent, int id, const wxSize& size = wxSize(180, -1));
    ~CXTPLayerControlComboBox() override;

    // A new control of the same id without a table.
    CXTPLayerControlComboBox* Clone(wxWindow* parent) const;

    void SetLayers(SymbolTable* table) { m_model.SetLayers(table); }
    SymbolTable* GetLayers() const { return m_model.GetLayers(); }
    LayerBarModel& Model() { return m_model; }
    CXTPLayerControlComboBoxList* GetList() const { return m_pList; }
    int GetRedraws() const { return m_nRedraws; }

    void OnIdleUpdate();

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t) const override { return 18; }
    wxCoord OnMeasureItemWidth(size_t) const override { return 220; }

private:
    void EntriesChanged() override;
    void EntryInserted(int index) override;
    void EntryRemoved(int index) override;
    void EntryChanged(int index) override;
    void ShowSelection();
    void RedrawBar() override;
    void OnSelected(wxCommandEvent& event);

    LayerBarModel m_model;
    CXTPLayerControlComboBoxList* m_pList = nullptr;
    bool m_bSyncing = false;
    int m_nRedraws = 0;
};

} // namespace Zeichna
