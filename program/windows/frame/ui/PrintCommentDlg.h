#pragma once
// The print-frame and comment window: title, date and comment lines of the
// printed page, the print template with its preview, the standard layout
// and the sheet counts, taken into the print globals on OK. Modeless over
// the plan view; one at a time.
#include "platform/ui/Dialog.h"
#include "program/windows/frame/PrintComment.h"

namespace ui {
class DrawingSurface;
}

class CPrintComment : public ui::Dialog {
public:
    enum : int {
        IDD = 155,
        IDC_DATE = 2801,
        IDC_TITLE = 2802,
        IDC_COMMENT1 = 2803,
        IDC_COMMENT2 = 2806,
        IDC_COMMENT3 = 2804,
        IDC_COMMENT4 = 2805,
        IDC_PAGES_X = 2808,
        IDC_PAGES_Y = 2811,
        IDC_SCALE = 2809,
        IDC_STANDARD = 1290,
        IDC_PATH = 1282,
        IDC_LOAD = 1218,
        IDC_SAVE = 1219,
        IDC_PREVIEW = 1281,
        IDC_EDIT_DRAWING = 1079,
    };

    explicit CPrintComment(wxWindow* parent);
    ~CPrintComment() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    void OnLoadTemplate();
    void OnSaveTemplate();
    void OnEditDrawing();
    void OnStandard();

    PrintCommentValues& Values() { return m_values; }
    ui::DrawingSurface* GetPreview() const { return m_preview; }

private:
    void EnableTemplateControls();
    void SwitchEditMode(bool on);
    void Close(bool takeValues);
    void PaintPreview(CDC& dc, const RECT& client);

    PrintCommentValues m_values;
    PlanViewState m_saved;
    ui::DrawingSurface* m_preview = nullptr;
    bool m_bClosing = false;
};

extern CPrintComment* g_pPrintComment;

// The plan view's link to the window (command 32815).
void InstallPrintCommentWindow(wxWindow* frame);
void RemovePrintCommentWindow();
