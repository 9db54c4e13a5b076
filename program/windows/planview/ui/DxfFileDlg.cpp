/*
 * Shows the file list together with a preview and, for a vehicle, the vehicle, drawing and adapt
 * controls. The caller sets the public indices after construction, so DoModal derives title and
 * folder from them and OnInitDialog then decides which controls show. A file name change reaches
 * PathChanged, which stores the path, swaps the preview picture and invalidates the pane, whose
 * redraw callback runs PaintPreview. The choices are written straight back into the public
 * members, where the caller reads them.
 */
#include "program/windows/planview/ui/DxfFileDlg.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/fw/Profile.h"
#include "platform/fw/StoredPath.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/DrawingSurface.h"
#include "program/app/ColvexApp.h"
#include "program/windows/app/FzCombo.h"
#include "program/core/AppHelpers.h"
#include "program/windows/planview/FileDialogRules.h"
#include "program/windows/planview/FilePreview.h"
#include "program/project/DrawDibFitted.h"
#include "zeichna/document/FileHelpers.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kStrDrawing = 40190;

// The filter is loaded once, before the list that needs it is made.
std::wstring DxfFilter()
{
    return LoadDialogFilter(kStrDxfDialogFilter);
}

// The error_code overload turns a path that cannot be queried into false instead of an exception;
// a folder gives false too.
bool IsFile(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(fw::ToLocalPath(path), ignored);
}

} // namespace

CDxfFileDlg::CDxfFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                         wxWindow* parent)
    : FileListDialog(IDD, open, defaultExt, fileName, flags, DxfFilter(), parent), m_loadPicture(ReadPreviewPicture)
{
    // The profile keeps the value it had; the check box changes only this dialog's flag.
    fw::Profile& profile = fw::AppProfile();
    // A missing key counts as 1, and the write below then puts it into the profile.
    m_bAdapt = profile.GetInt(L"PARAMETERS", L"DXFADAPT", 1);
    profile.WriteInt(L"PARAMETERS", L"DXFADAPT", m_bAdapt);

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxStaticText(this, wxID_ANY, "ID_332 Preview:"), 0, wxBOTTOM, 4);
    m_pPreview = new ui::DrawingSurface(this, IDC_PREVIEW, wxSize(192, 172));
    m_pPreview->SetRedraw([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    side->Add(m_pPreview, 0);

    auto* below = new wxBoxSizer(wxHORIZONTAL);
    m_pCars = new CFzCombo(this, IDC_CARS);
    m_pCars->SetMinSize(wxSize(140, -1));
    m_pDrawings = new wxChoice(this, IDC_DRAWINGS, wxDefaultPosition, wxSize(110, -1));
    m_pAdapt = new wxCheckBox(this, IDC_ADAPT, "ID_291 Adapt");
    below->Add(m_pCars, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    below->Add(m_pDrawings, 0, wxRIGHT | wxALIGN_CENTER_VERTICAL, 8);
    below->Add(m_pAdapt, 0, wxALIGN_CENTER_VERTICAL);
    // Comes last, because it fits the dialog to the controls that exist by now.
    Arrange(side, below);
}

// The dialog owns the picture handle; GetPreviewPicture only lends it, so it must not be used
// after the dialog has gone.
CDxfFileDlg::~CDxfFileDlg()
{
    fw::GlobalFree(m_hPreview);
}

void CDxfFileDlg::SetTitleAndFolder()
{
    if (m_nCarIndex < 0) {
        m_strTitle = LoadAppString(kStrDxfDialogTitle);
        SetStartFolder(fw::AppProfile().GetString(L"DIRECTORIES", L"DXFDRAWPATH", L"c:\\"));
    } else {
        m_strTitle = LoadAppString(kStrCarDxfDialogTitle);
        SetStartFolder(g_strDxfCarPath);
    }
    SetTitle(m_strTitle);
}

int CDxfFileDlg::DoModal()
{
    SetTitleAndFolder();
    return FileListDialog::DoModal();
}

int CDxfFileDlg::OnInitDialog()
{
    if (m_nCarIndex < 0) {
        m_pCars->Hide();
        // Without a vehicle there is no drawing to choose, so an index set by the caller is
        // dropped; the tests below then hide the list and the check box.
        m_nDxfIndex = -1;
    } else {
        m_pCars->Show();
        m_pCars->FillCarList(m_nCarIndex);
    }
    if (m_nDxfIndex < 0) {
        m_pDrawings->Hide();
    } else {
        m_pDrawings->Show();
        FillDrawingCombo();
    }
    m_pAdapt->Show(m_nDxfIndex >= 0 && IsOpenDialog());
    m_pAdapt->SetValue(m_bAdapt != 0);
    // Showing and hiding changed what the sizers have to place since the constructor fitted them.
    Layout();
    // The base reports the first file name change from here, so the indices and controls are
    // settled before the first preview is loaded.
    FileListDialog::OnInitDialog();
    return 1;
}

// Entries are numbered from 1 while m_nDxfIndex counts from 0. An open dialog offers one entry
// beyond the existing drawings: with 2 drawings it lists 1 to 3, a save dialog 1 to 2. An index of
// 4 would become 2 in the first case and 1 in the second.
void CDxfFileDlg::FillDrawingCombo()
{
    m_pDrawings->Clear();
    const int count = CarDrawingCount(m_nCarIndex) + (IsOpenDialog() ? 1 : 0);
    const std::wstring drawing = LoadAppString(kStrDrawing);
    for (int i = 1; i <= count; ++i) m_pDrawings->Append(drawing + L" " + std::to_wstring(i));
    // Another vehicle may have fewer drawings: the choice stays within its list.
    if (m_nDxfIndex >= count) m_nDxfIndex = count - 1;
    if (m_nDxfIndex >= 0) m_pDrawings->SetSelection(m_nDxfIndex);
}

bool CDxfFileDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_CARS) {
        m_nCarIndex = m_pCars->GetSelection();
        // The number of drawings belongs to the vehicle, so the list is rebuilt; a dialog without
        // a drawing choice leaves it hidden and unfilled.
        if (m_nDxfIndex >= 0) FillDrawingCombo();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_DRAWINGS) {
        m_nDxfIndex = m_pDrawings->GetSelection();
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_ADAPT) {
        m_bAdapt = m_pAdapt->GetValue() ? 1 : 0;
        return true;
    }
    return FileListDialog::OnCommand(code, id, control);
}

void CDxfFileDlg::OnFileNameChange()
{
    PathChanged(CurrentPath(), CurrentFolder());
}

void CDxfFileDlg::PathChanged(const std::wstring& path, const std::wstring& folder)
{
    m_strPath = path;
    if (path.size() <= 3) return;
    // The old picture goes before the new one is looked up. When none is found the handle stays
    // null, and PaintPreview draws from the drawing file itself.
    m_hPreview = fw::GlobalFree(m_hPreview);
    const std::wstring picture = DxfDialogPreviewPicture(path, folder);
    if (!picture.empty() && m_loadPicture) m_hPreview = m_loadPicture(picture);
    m_pPreview->Surface().Invalidate();
}

void CDxfFileDlg::PaintPreview(CDC& dc, const RECT& client)
{
    const gdi::HGDIOBJ oldBrush = dc.SelectStockObject(gdi::WHITE_BRUSH);
    const gdi::HGDIOBJ oldPen = dc.SelectStockObject(gdi::BLACK_PEN);
    dc.Rectangle(client);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    // One pixel is left on each side for the black frame: a client area of 0, 0, 192, 172 leaves
    // 1, 1, 191, 171. A loaded picture takes precedence over drawing the file, and with neither
    // the pane stays white.
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    if (m_hPreview)
        DrawDibFitted(&dc, inner, m_hPreview);
    else if (m_strPath.size() > 3 && IsFile(m_strPath))
        DxfPreview(m_strPath, &dc, inner);
}
