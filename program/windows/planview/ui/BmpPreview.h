#pragma once
// The preview control of the file dialogs, the explorer bar and the vehicle
// database: a white frame with a black outline showing the file whose name
// the owner sets, as its kind asks (see program/windows/planview/FilePreview.h).
#include "platform/ui/DrawingSurface.h"
#include "rastex/Dib.h"

#include <string>

class CBmpPreview : public ui::DrawingSurface {
public:
    CBmpPreview(wxWindow* parent, int id, const wxSize& size);
    ~CBmpPreview() override;

    // The owner names the file and the control repaints.
    void SetPath(const std::wstring& path);
    const std::wstring& GetPath() const { return m_path; }
    // True when the file named is shown by a picture that could be read.
    bool HasPicture() const { return m_picture != nullptr || m_bProject; }

private:
    void Paint(CDC& dc, const RECT& client);

    std::wstring m_path;
    std::wstring m_tip;
    HDIB m_picture = nullptr;
    bool m_bProject = false;
};
