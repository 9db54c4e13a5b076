#pragma once
// What the joints and spring/damper pages share: their elements join two
// ends, each a body and a point on it, and carry a name. Adding, deleting,
// the point fields and the body combos work alike; the element kind supplies
// the rest.
#include "program/windows/multibody/MBPage.h"
#include "tavlin/DDXEdit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class wxFlexGridSizer;
class wxStaticText;
class wxTextCtrl;

class CMBTwoEndPage : public CMBPageBase {
public:
    enum : int {
        IDC_ELEMENT = 1338,
        IDC_BODY1 = 1408,
        IDC_BODY2 = 1337,
        IDC_NAME = 1509,
    };
    // Point 1 x, y, z, then point 2.
    static constexpr int kPointIds[6] = {1344, 1345, 200, 1083, 1084, 1085};

    // pointDigits: decimals after the point of the point fields.
    CMBTwoEndPage(wxWindow* parent, uint32_t titleString, const wxString& fallbackTitle, int subsystemComboId,
                  int previewId, int pointDigits, int point1LabelId, int point2LabelId);

    int OnInitDialog() override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void ControlNotify(Tavlin::ControlEvent& event, bool adjusting) override;

protected:
    // All elements of the kind in the system, and those the filter shows.
    virtual size_t ElementCount() const = 0;
    virtual int ListedCount() const = 0;
    // Bodies the system needs before an element can be added.
    virtual size_t BodiesNeeded() const = 0;
    // Vehicles the second end may also be on.
    virtual int32_t SecondEndVehicles() const { return 0; }
    // Fills the combos that do not depend on the working copy.
    virtual void FillFixedCombos() {}
    // end 0 or 1, axis 0..2: one point coordinate of the selected element.
    virtual void SetPoint(int end, int axis, double value) = 0;
    // Leaving the page after editing: the system rebuilds what hangs on the elements.
    virtual void AfterEdits() = 0;

    void ApplyEnabling() override;
    void RefreshFromSystem() override;

    // The selected element is one of the system's.
    bool HasSelection() const;
    void FillBodyCombos();
    // Without an element: no name, the first body in each combo.
    void ClearEnds();
    // The name and the bodies of an element shown, and taken from the page.
    void ShowEnds(const std::wstring& name, int32_t body1, int32_t body2);
    void TakeEnds(std::wstring& name, int32_t& body1, int32_t& body2);
    void LoadPoints(const Tensa::Vector3d& point1, const Tensa::Vector3d& point2);
    // A new element keeps its own points (m_bCopy).
    void StorePoints(Tensa::Vector3d& point1, Tensa::Vector3d& point2) const;

    // Layout: the label, a grid with the system, element and body rows, a
    // row, the two point rows, and the right column with Add, Delete, the
    // name, the preview and the view radios.
    wxStaticText* MakeLabel(const wxString& text, int id = -1);
    wxTextCtrl* MakeEdit(int id, int width);
    wxFlexGridSizer* MakeEndsGrid(const wxString& elementLabel);
    void AddRow(wxFlexGridSizer* grid, const wxString& label, wxWindow* control);
    void AddPointRows(wxFlexGridSizer* grid, int width);
    void FinishLayout(wxSizer* left);

    std::array<Tavlin::DDXDouble, 6> m_Points{{{kPointIds[0], Tavlin::DDXControl::OnKillFocus},
                                               {kPointIds[1], Tavlin::DDXControl::OnKillFocus},
                                               {kPointIds[2], Tavlin::DDXControl::OnKillFocus},
                                               {kPointIds[3], Tavlin::DDXControl::OnKillFocus},
                                               {kPointIds[4], Tavlin::DDXControl::OnKillFocus},
                                               {kPointIds[5], Tavlin::DDXControl::OnKillFocus}}};
    Tavlin::DDXString m_Name{IDC_NAME, Tavlin::DDXControl::Manual};

private:
    void OnDelete();

    int m_nPoint1LabelId;
    int m_nPoint2LabelId;
};
