#pragma once
// The texture editor: the four texture corners of a solid placed on its
// picture with the mouse. The caller sets the path and the corners, shows the
// dialog and takes the corners back after OK.
#include "kzvlib/ui/KZVDialog.h"
#include "zeichna/document/TexEditCorners.h"

#include <wx/panel.h>

#include <memory>
#include <string>

namespace Zeichna {

enum : int { IDD_TEXEDIT = 144, IDC_TEXEDIT_PICTURE = 1138 };

// The picture area: draws through a back buffer and hands the mouse to the
// corners.
class TexEditArea : public wxPanel {
public:
    TexEditArea(wxWindow* parent, TexEditCorners& corners);
    // The back buffer as last shown, for the window tests.
    CDC* GetBuffer() const { return m_buffer.get(); }

private:
    RECT Client() const;
    void EnsureBuffer();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    TexEditCorners& m_corners;
    std::unique_ptr<CDC> m_buffer;
    bool m_bPainted = false;
};

class CTexEditDlg : public KZVLib::CKZVDialog {
public:
    explicit CTexEditDlg(wxWindow* parent = nullptr);

    int OnInitDialog() override;
    void OnOK() override;

    std::wstring m_strFName;
    // Fractions of the picture's width and height, corners 0 to 3.
    float m_fU[4] = {0, 1, 1, 0};
    float m_fV[4] = {0, 0, 1, 1};

    TexEditArea* GetArea() const { return m_pArea; }
    const TexEditCorners& GetCorners() const { return m_corners; }

private:
    TexEditCorners m_corners;
    TexEditArea* m_pArea = nullptr;
};

} // namespace Zeichna
