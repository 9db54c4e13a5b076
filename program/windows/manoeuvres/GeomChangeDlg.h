#pragma once
// The editor of a wheel-geometry change phase (type 31): the x, y and z
// offsets of both wheels of every axle the vehicle has. Modeless, at most one;
// every way of closing writes the fields back first.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/WxToolWindow.h"

struct CNewSeq50;

namespace GUI::Sequences {

// A property dialog of one phase of one vehicle. The phase pointer lives in a
// slot of the dialog bookkeeping, so freeing the phase nulls it for the dialog.
class CSequencePropDlg : public KZVLib::CKZVDialog {
public:
    CSequencePropDlg(int templateId, wxWindow* parent, CNewSeq50** phaseSlot);

    int GetCar() const { return m_nCar; }
    void SetCar(int car) { m_nCar = car; }
    CNewSeq50* GetPhase() const { return *m_ppPhase; }
    void SetPhase(CNewSeq50* phase) { *m_ppPhase = phase; }

protected:
    int m_nCar = 0;
    CNewSeq50** m_ppPhase;
};

enum : int {
    IDD_GEOMCHANGE = 300,
    IDC_GEOM_BITMAP1 = 1158,
    IDC_GEOM_BITMAP2 = 1159,
    IDC_GEOM_HEADER1 = 2001, // to 2006
};

// The edit of each value index 0..29, row by row (axle), and the value it holds.
struct GeomChangeField {
    int id;
    int value;
};
extern const GeomChangeField kGeomChangeFields[5][6];

class CGeomChangeDlg : public CSequencePropDlg {
public:
    explicit CGeomChangeDlg(wxWindow* parent);
    ~CGeomChangeDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    // Fields from the phase, then the rows the vehicle has.
    void Refresh();
    // Fields into the phase (while it has one).
    void WriteBack();

    wxWindow* m_pEditor = nullptr;

private:
    int Axles() const;
    void ShowRows();
    void OnClose(class wxCloseEvent& event);
    // Writes back and destroys the window.
    void CloseDialog();

    WxToolWindow m_toolWindow{ToolSlot::FurtherManoeuvreDlg1, *this};
    bool m_bClosing = false;
};

} // namespace GUI::Sequences

extern GUI::Sequences::CGeomChangeDlg* g_pGeomChangeDlg;

// The editor's double click on a geometry-change phase: an open dialog writes
// its fields into its old phase first, then shows the new one.
GUI::Sequences::CGeomChangeDlg* ShowGeomChangeDlg(wxWindow* parent, wxWindow* editor, int car, CNewSeq50* phase);
