/*
 * Drives two dialogs the way a user would and checks what they write back. The first test sends
 * mouse events to the picture area of the texture dialog to drag a corner; the second fills in the
 * text style dialog from a scripted answer that stands in for the modal loop. In both, the values
 * must reach their owner only through the OK button. A small render device supplies the picture,
 * so no image file is needed.
 */
#include "platform/gdi/RasterDevice.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Driving.h"
#include "platform/ui/GuiTestSupport.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/DXRenderDevice.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/ui/TexEditDlg.h"
#include "zeichna/document/ui/TextStyleDlg.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <cstring>

using namespace Zeichna;

namespace {

HDIB PlainDib(int32_t w, int32_t h)
{
    // Rows of 24-bit pixels are padded to a multiple of four bytes: 3 pixels take 9 bytes and
    // occupy 12, while 200 pixels take exactly 600.
    const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    HDIB dib = fw::GlobalAlloc(fw::GHND, 40 + stride * h);
    fw::GlobalLockScope lock(dib);
    BITMAPINFOHEADER header{40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(lock.bytes(), &header, 40);
    std::memset(lock.bytes() + 40, 0x80, stride * h);
    return dib;
}

// Knows a single picture name and returns null for others. Each load allocates a new block.
class PictureDevice : public CDXRenderDevice {
public:
    HDIB LoadPicture(std::wstring& path, bool) override { return path == L"road.png" ? PlainDib(200, 100) : nullptr; }
    CDXTexture* CreateTextureFromDIB(HDIB, bool, const gdi::ColorMatrix*, int32_t) override { return nullptr; }
    // Pictures only: no model is ever asked for.
    CDXMesh* CreateMesh(const std::wstring&, const std::wstring&) override { return nullptr; }
    void ReleaseMesh(CDXMesh*) override {}
    CDXTexture* CreateTextureFromFile(const std::wstring&) override { return nullptr; }
    void ReleaseTexture(CDXTexture*) override {}
};

// Hands the event straight to the window's handler, so the real pointer plays no part. Coordinates
// are relative to the client area.
void Mouse(wxWindow* w, wxEventType type, int x, int y)
{
    wxMouseEvent e(type);
    e.SetEventObject(w);
    e.SetId(w->GetId());
    e.m_x = x;
    e.m_y = y;
    // The button counts as held during press and motion, so that a motion event looks like part of
    // a drag.
    e.m_leftDown = type != wxEVT_LEFT_UP;
    w->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST(TexEditDlg, DraggingACornerToTheFarEdgeGivesOneAfterOk)
{
    // The dialog is not handed this device, yet the picture width of 200 checked below comes from
    // it, so it has to exist before the dialog is shown.
    PictureDevice device;
    CTexEditDlg dlg;
    dlg.m_strFName = L"road.png";
    // Corner 2 starts in the middle of the picture, where no other corner is near the place that
    // is clicked.
    dlg.m_fU[2] = 0.5f;
    dlg.m_fV[2] = 0.5f;
    dlg.Show();
    wxYield();
    EXPECT_EQ(dlg.GetCorners().GetPictureWidth(), 200.0f);
    TexEditArea* area = dlg.GetArea();
    ASSERT_EQ(ui::FindControl(&dlg, IDC_TEXEDIT_PICTURE), area);
    area->SetClientSize(202, 102);
    dlg.Layout();
    // Layout may resize the area, so its size is set once more. 202 x 102 is the picture plus one
    // pixel on each side, which puts corner 2 at 1 + 0.5 * 200 = 101 and 1 + 0.5 * 100 = 51.
    area->SetClientSize(202, 102);
    const wxSize size = area->GetClientSize();
    ASSERT_EQ(size, wxSize(202, 102));
    // The picture fills the area less a pixel each side: corner 2 at (101, 51).
    Mouse(area, wxEVT_LEFT_DOWN, 101, 51);
    EXPECT_EQ(dlg.GetCorners().GetDraggedCorner(), 2);
    // Far outside the area, so the corner has to be limited to the edge, a coordinate of 1.
    Mouse(area, wxEVT_MOTION, 500, 400);
    Mouse(area, wxEVT_LEFT_UP, 500, 400);
    EXPECT_FALSE(dlg.GetCorners().IsDragging());
    EXPECT_FLOAT_EQ(dlg.m_fU[2], 0.5f); // not before OK
    ui::drive::Click(ui::FindControl(&dlg, 1));
    EXPECT_FLOAT_EQ(dlg.m_fU[2], 1.0f);
    EXPECT_FLOAT_EQ(dlg.m_fV[2], 1.0f);
    EXPECT_FLOAT_EQ(dlg.m_fU[0], 0.0f);
}

TEST(TextStyleDlg, HeightLimitedOnLeavingAndWrittenBackOnOk)
{
    // The unit system is global and shared with other tests, so it is restored at the end. With
    // system 0 the height 0.5 is shown as 50.00.
    const int oldUnits = g_LibSettings.m_nUnitSystem;
    g_LibSettings.m_nUnitSystem = 0;
    CDxfDraw draw;
    Layer* texts = draw.GetOrCreateLayer(L"TEXTS");
    DrawHandler handler;
    handler.m_pDxf = &draw;
    handler.m_fActTextHeight = 0.5f;
    handler.m_pTextLayer = draw.GetDefaultLayer();
    gdi::LOGFONTW font;
    font.lfHeight = -16;
    std::wcscpy(font.lfFaceName, L"Liberation Sans");

    // Runs in place of the modal loop; its return value becomes the dialog's result.
    ui::ScopedModalAnswer answer([&](wxDialog& d) -> int {
        d.Show();
        wxYield();
        auto* height = ui::FindControlAs<wxTextCtrl>(&d, IDC_TEXTSTYLE_HEIGHT);
        auto* scroll = ui::FindControlAs<wxScrollBar>(&d, IDC_TEXTSTYLE_SCROLL);
        auto* layers = ui::FindControlAs<wxComboBox>(&d, IDC_TEXTSTYLE_LAYER);
        EXPECT_TRUE(height && scroll && layers);
        // EXPECT does not stop the test, and ASSERT cannot be used in a function that returns a
        // value, so this return prevents the use of null controls.
        if (!height || !scroll || !layers) return wxID_CANCEL;
        EXPECT_EQ(height->GetValue(), "50.00");
        EXPECT_EQ(scroll->GetThumbPosition(), 50);
        EXPECT_EQ(layers->GetCount(), 2u);
        ui::drive::TypeOver(height, "2000");
        // The limit applies when the field loses the focus, not while typing: 2000 becomes
        // 1000.00, which OK later stores as 1000 / 100 = 10.
        ui::drive::Leave(height);
        EXPECT_EQ(height->GetValue(), "1000.00");
        EXPECT_EQ(scroll->GetThumbPosition(), 255);
        // Entry 1 is the TEXTS layer; the handler started with the default layer, so the change
        // can be seen.
        ui::drive::Select(layers, 1);
        ui::drive::TypeOver(ui::FindControl(&d, IDC_TEXTSTYLE_TEXT), "Skid");
        ui::drive::Click(ui::FindControl(&d, 1));
        return d.GetReturnCode();
    });
    EXPECT_EQ(DoTextStyleDialog(&handler, &font), TSH_IDOK);
    EXPECT_FLOAT_EQ(handler.m_fActTextHeight, 10.0f);
    EXPECT_EQ(handler.m_pTextLayer, texts);
    EXPECT_EQ(handler.m_bTextLayerChosen, 1);
    EXPECT_EQ(handler.m_strTextContents, L"Skid");
    EXPECT_STRNE(font.lfFaceName, L"");
    g_LibSettings.m_nUnitSystem = oldUnits;
}
