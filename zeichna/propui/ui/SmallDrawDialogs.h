#pragma once
// Three small dialogs of the drawing library: the options of the tools, the
// group number of the selection, and the progress of a long import.
#include "kzvlib/ui/KZVDialog.h"
#include "kzvlib/ui/KZVProgressDlg.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/DDXEdit.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/interchange/StatusProgress.h"
#include "zeichna/propui/DrawColors.h"

#include <memory>

namespace Zeichna {

class CXTPDrawColorPicker;

// A length of the options in display units; a stored value that is not a
// number or lies outside the bounds shows as the nearest bound, and stays
// refused until the user types a value.
class DDXOptionLength : public Tavlin::DDXFloat {
public:
    explicit DDXOptionLength(int id);
    std::wstring Format() override;
};

class CDxfOptionsDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 130;
    enum : int {
        IDC_GRIDSNAP = 1084,
        IDC_SNAPUNIT = 1085,
        IDC_OBJSNAP = 1086,
        IDC_TRIANGDIST = 1087,
        IDC_UNIT1 = 1088,
        IDC_UNIT2 = 1089,
        IDC_GRIPCOLOR = 1189,
        IDC_SELGRIPCOLOR = 1190,
        IDC_HIGHLIGHTCOLOR = 1191,
        IDC_SHIFTADD = 1197,
        IDC_HIGHLIGHT = 1198
    };

    explicit CDxfOptionsDlg(wxWindow* parent);

    int OnInitDialog() override;
    void OnOK() override;

    CXTPDrawColorPicker* GetColorButton(int index) const { return m_colorButtons[index]; }

    Tavlin::DDXCheck m_bGridSnap{IDC_GRIDSNAP, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_bObjectSnap{IDC_OBJSNAP, Tavlin::DDXControl::Manual};
    DDXOptionLength m_fSnapUnit{IDC_SNAPUNIT};
    COLORREF m_crUnselectedGrip = 0;
    COLORREF m_crSelectedGrip = 0;
    COLORREF m_crHighlight = 0;
    Tavlin::DDXCheck m_bShiftAdd{IDC_SHIFTADD, Tavlin::DDXControl::Manual};
    Tavlin::DDXCheck m_bHighlight{IDC_HIGHLIGHT, Tavlin::DDXControl::Manual};
    DDXOptionLength m_fMinTriangDist{IDC_TRIANGDIST};

private:
    CXTPDrawColorPicker* m_colorButtons[3] = {};
};

// The group number typed as an unsigned integer, handed on in 16 bits.
class DDXGroupNumber : public Tavlin::DDXEdit {
public:
    explicit DDXGroupNumber(int id) : DDXEdit(id, Manual) {}
    uint32_t m_value = 0;
    std::wstring Format() override { return std::to_wstring(m_value); }
    void Parse(std::wstring& text) override;
    void Validate(ui::DataExchange*) override {}
};

class CGroupNrDlg : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    static constexpr int kTemplateId = 128;
    static constexpr int IDC_GROUP = 1079;

    explicit CGroupNrDlg(wxWindow* parent);
    uint16_t GetGroup() const { return uint16_t(m_nGroup.m_value & 0xFFFF); }

    DDXGroupNumber m_nGroup{IDC_GROUP};
};

// The progress of a long import on the library's one bar dialog: three
// lines, a bar from 0 to 100 and Cancel, which only sets the mark.
class CStatusDlg : public StatusProgress {
public:
    explicit CStatusDlg(wxWindow* parent = nullptr) : m_pParent(parent) {}
    ~CStatusDlg() override;

    void Create(const std::wstring& status, const std::wstring& stage, const std::wstring& fileName) override;
    void SetProgress(float fraction, const std::wstring& stage) override;
    bool IsCancelled() override;
    void Destroy() override;

    // The three lines go to the window, then the bar: fraction x 100, cut.
    void SetProgress();
    void OnCancel();
    KZVLib::CKZVProgressDlg* GetDialog() const { return m_pDlg.get(); }

    std::wstring m_strStatus;
    std::wstring m_strTime;
    std::wstring m_strFName;
    int m_bCancel = 0;
    float m_fProgress = 0;

private:
    wxWindow* m_pParent;
    std::unique_ptr<KZVLib::CKZVProgressDlg> m_pDlg;
};

} // namespace Zeichna
