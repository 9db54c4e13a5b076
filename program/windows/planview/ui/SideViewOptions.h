#pragma once
// The side view's settings: the printed scale, and the grid with its spacing
// in the user's length unit.
#include "platform/ui/Dialog.h"

class CSideViewWnd;

class CSideViewOptions : public ui::Dialog {
public:
    enum : int { IDD = 264, IDC_SCALE = 1379, IDC_GRID = 1377, IDC_SPACING = 1067, IDC_UNIT = 1378 };

    explicit CSideViewOptions(wxWindow* parent);
    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    int m_bGrid = 0;
    double m_dGridSpacing = 1.0; // [m]
    double m_dScaleNumber = 100.0;

private:
    void EnableSpacing();
};

// Modal on the view's values; true on OK with them changed.
bool RunSideViewOptions(wxWindow* parent, CSideViewWnd& view);
