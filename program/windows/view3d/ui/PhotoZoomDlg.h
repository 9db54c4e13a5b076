#pragma once
// The photograph's zoom: one factor from 10 to 500 percent, typed or set with
// the scroll bar, applied about the photo's top-left corner on OK.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "zeichna/render/fRect.h"

#include <functional>

class wxScrollEvent;

class CPhotoZoomDlg : public KZVLib::CKZVDialog {
public:
    enum : int { IDC_ZOOM_EDIT = 101, IDC_ZOOM_CLOSE = 103, IDC_ZOOM_BAR = 104 };
    static constexpr int kMinZoom = 10, kMaxZoom = 500; // [%]

    // rect is scaled on OK, then redraw runs.
    CPhotoZoomDlg(wxWindow* parent, Zeichna::fRect& rect, std::function<void()> redraw);

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    // The close box: the dialog ends only with a valid factor.
    void OnCancel() override;

    // Shared by every opening of the dialog [%].
    static float s_fZoom;

private:
    void OnScroll(wxScrollEvent& event);
    // The edit shows z / 100 and the bar z.
    void ShowZoom();
    bool ReadZoom();

    Zeichna::fRect& m_rect;
    std::function<void()> m_redraw;
    WxValueDialog m_items{this};
};

// Runs the dialog modally; 1 when the photo was zoomed.
int RunPhotoZoomDialog(wxWindow* parent, Zeichna::fRect& rect, std::function<void()> redraw);
