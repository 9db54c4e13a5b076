#pragma once
// The print preview of plan-view and diagram prints: the toolkit's preview
// with a control bar and a canvas of ours, the scale of the plan view typed
// into it and the picture dragged on the previewed sheet. Every other print
// kind gets the plain preview.
#include "program/windows/frame/PrintPreview.h"

#include <wx/print.h>

#include <functional>
#include <memory>

class wxCheckBox;
class wxTextCtrl;
class wxToggleButton;
class wxOverlay;

class CMyPreviewView : public wxPreviewFrame {
public:
    enum : int { IDC_SCALE = 1379, IDC_MOVE_BOX = 1508, IDC_MOVE_BUTTON = 1506 };
    static constexpr uint32_t kStrPreviewFailed = 61705;

    // Starts the preview of a print kind; the preview takes both printouts.
    // Null, after message 61705, when it cannot start.
    static wxPreviewFrame* Open(wxWindow* parent, int kind, wxPrintout* preview, wxPrintout* printing);

    CMyPreviewView(wxPrintPreviewBase* preview, wxWindow* parent, int kind);
    ~CMyPreviewView() override;

    void CreateCanvas() override;
    void CreateControlBar() override;

    PrintPreviewState& State() { return *m_pState; }
    wxTextCtrl* GetScaleEdit() const { return m_scale; }
    wxCheckBox* GetMoveBox() const { return m_moveBox; }
    wxToggleButton* GetMoveButton() const { return m_moveButton; }
    // The previewed sheet on the canvas, in canvas pixels.
    RECT PageRect() const;

    // The typed scale applied, every page composed again.
    void ApplyScale();
    void Recompose();
    void ToggleMoveMode();
    // The mouse on the canvas; false leaves it to the toolkit's preview.
    bool OnCanvasLeftDown(POINT pt);
    bool OnCanvasMouseMove(POINT pt);
    bool OnCanvasLeftUp(POINT pt);
    // Prints what the preview shows, then closes it.
    bool PrintShown();

private:
    void DrawDragLine(bool show);

    std::unique_ptr<PrintPreviewState> m_pState;
    wxTextCtrl* m_scale = nullptr;
    wxCheckBox* m_moveBox = nullptr;
    wxToggleButton* m_moveButton = nullptr;
    std::unique_ptr<wxOverlay> m_overlay;
};

// Composes one page of the printout on a raster page of the paper's measures
// (at a fixed resolution), then scales it onto the printout's device; false
// when there is no device or nothing was drawn.
bool ComposePrintPage(wxPrintout& printout, const std::function<void(CDC&)>& draw);

// A printout that composes each page through the plan view's page composer
// (CColvexView::PrintLayout) on a page of the given measures: a clean entry
// for the print commands and for tests.
class LayoutPrintout : public wxPrintout {
public:
    LayoutPrintout(int kind, int pagesAcross, int pagesDown);
    bool OnPrintPage(int page) override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    int Pages() const { return m_nAcross * m_nDown; }

private:
    int m_nKind, m_nAcross, m_nDown;
};
