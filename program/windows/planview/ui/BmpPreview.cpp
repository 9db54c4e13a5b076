/*
 * Shows a preview of the file its owner names. SetPath drops the old picture and reads a new one
 * only for the picture kind; Paint leaves the drawing and the tip's text to PaintFilePreview.
 */
#include "program/windows/planview/ui/BmpPreview.h"

#include "platform/fw/GlobalMemory.h"
#include "program/windows/planview/FilePreview.h"

CBmpPreview::CBmpPreview(wxWindow* parent, int id, const wxSize& size) : ui::DrawingSurface(parent, id, size)
{
    SetRedraw([this](CDC& dc, const RECT& client) { Paint(dc, client); });
    // An empty tip until a project names one.
    SetToolTip(wxString());
}

CBmpPreview::~CBmpPreview()
{
    fw::GlobalFree(m_picture);
}

void CBmpPreview::SetPath(const std::wstring& path)
{
    m_path = path;
    m_picture = fw::GlobalFree(m_picture);
    const FilePreviewChoice choice = ChooseFilePreview(path);
    m_bProject = choice.kind == FilePreviewChoice::Project;
    if (choice.kind == FilePreviewChoice::Picture) m_picture = ReadPreviewPicture(choice.file);
    Surface().Invalidate();
}

void CBmpPreview::Paint(CDC& dc, const RECT& client)
{
    std::wstring tip;
    PaintFilePreview(dc, client, m_path, &tip, m_picture);
    // Paint runs on every redraw, so the tool tip is set only when its text has changed.
    if (tip != m_tip) {
        m_tip = tip;
        SetToolTip(wxString(tip));
    }
}
