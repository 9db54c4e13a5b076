#pragma once
// The picture file dialog: the file list with a preview of the picture chosen.
#include "program/windows/planview/ui/FileListDialog.h"
#include "rastex/Dib.h"

#include <functional>

class CDC;
struct RECT;

namespace ui {
class DrawingSurface;
}

class CBmpFileDlg : public FileListDialog {
public:
    enum : int { IDD = 174, IDC_PREVIEW = 1281 };
    // Reads a picture without asking the user; null for a file it cannot read.
    using PictureLoader = std::function<HDIB(const std::wstring& path)>;

    // As the file dialog: open (1) or save, the default extension, the file
    // name, the flags (OFN_...), the filter "Text (*.txt)|*.txt|...||".
    // The caller sets title and start folder before it runs the dialog.
    CBmpFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                const std::wstring& filter, wxWindow* parent);
    ~CBmpFileDlg() override;

    // The current file's picture replaces the preview; a path longer than
    // 260 characters changes nothing.
    void PathChanged(const std::wstring& path);
    HDIB GetPreviewPicture() const { return m_hPreview; }
    ui::DrawingSurface* GetPreviewPane() const { return m_pane; }
    void SetPictureLoader(PictureLoader loader) { m_loadPicture = std::move(loader); }

    // The pane: white with the picture fitted in, inside its one-pixel frame.
    void PaintPreview(CDC& dc, const RECT& client);

protected:
    void OnFileNameChange() override;

private:
    HDIB m_hPreview = nullptr;
    ui::DrawingSurface* m_pane = nullptr;
    PictureLoader m_loadPicture;
};
