/*
 * Adds a picture preview to the file list dialog. A new file name reaches PathChanged, which frees
 * the old picture, loads the next through a replaceable loader and invalidates the pane; the
 * pane's redraw callback then calls PaintPreview. The dialog owns the picture handle.
 */
#include "program/windows/planview/ui/BmpFileDlg.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/gdi/DC.h"
#include "platform/ui/DrawingSurface.h"
#include "program/windows/planview/FilePreview.h"
#include "program/project/DrawDibFitted.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr size_t kMaxPath = 260;
}

CBmpFileDlg::CBmpFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                         const std::wstring& filter, wxWindow* parent)
    : FileListDialog(IDD, open, defaultExt, fileName, flags, KZVLib::CKZVFileDialog::ToWxFilter(filter).ToStdWstring(),
                     parent),
      m_loadPicture(ReadPreviewPicture)
{
    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxStaticText(this, wxID_ANY, "ID_332 Preview:"), 0, wxBOTTOM, 4);
    m_pane = new ui::DrawingSurface(this, IDC_PREVIEW, wxSize(192, 172));
    m_pane->SetRedraw([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    side->Add(m_pane, 0);
    Arrange(side, nullptr);
}

CBmpFileDlg::~CBmpFileDlg()
{
    fw::GlobalFree(m_hPreview);
}

void CBmpFileDlg::OnFileNameChange()
{
    PathChanged(CurrentPath());
}

void CBmpFileDlg::PathChanged(const std::wstring& path)
{
    if (path.size() > kMaxPath) return;
    // The member is overwritten at once, so that it does not keep the freed handle when the path
    // is empty or no loader is set.
    m_hPreview = fw::GlobalFree(m_hPreview);
    if (!path.empty() && m_loadPicture) m_hPreview = m_loadPicture(path);
    m_pane->Surface().Invalidate();
}

void CBmpFileDlg::PaintPreview(CDC& dc, const RECT& client)
{
    // The frame in the dialog face's grey, the pane inside it white.
    dc.FillSolidRect(client, 0xC0C0C0);
    // One pixel less on each side leaves the grey visible as the frame: 192 x 172 gives 190 x 170.
    RECT inner{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.FillSolidRect(inner, 0xFFFFFF);
    if (m_hPreview) DrawDibFitted(&dc, inner, m_hPreview);
}
