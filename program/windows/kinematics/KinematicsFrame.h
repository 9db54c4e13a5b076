#pragma once
// The kinematics window: a mini frame over the plan view whose only child is
// the sheet of the v-s-t, pedestrian and throw-distance pages. The plan view
// opens and closes it with one toggling command; it keeps its place in the
// profile.
#include "program/windows/app/WxToolWindow.h"

#include <wx/minifram.h>
#include <wx/panel.h>

class CPKinPedDist;
class CPKinPedestrian;
class CPKinVst;
class wxNotebook;

class CKinematicsSheet : public wxPanel {
public:
    explicit CKinematicsSheet(wxWindow* parent);
    // Closes a visible forward impact dialog; the pages are set up.
    void OnInitDialog();
    int GetPageCount() const;
    wxWindow* GetPage(int index) const;

    CPKinPedestrian* m_pPedestrian;
    CPKinVst* m_pVst;
    CPKinPedDist* m_pPedDist;
    wxString m_strCaption;

private:
    wxNotebook* m_book;
};

class CKinematicsFrame : public wxMiniFrame {
public:
    explicit CKinematicsFrame(wxWindow* parent);
    ~CKinematicsFrame() override;
    bool Destroy() override;
    CKinematicsSheet* GetSheet() const { return m_pSheet; }
    // Places the frame against the view's client rectangle in screen
    // coordinates from the stored position.
    void PlaceOver(const wxRect& view);
    void StorePosition();

private:
    CKinematicsSheet* m_pSheet = nullptr;
    WxToolWindow m_toolWindow{ToolSlot::KinematicsFrame, *this};
    bool m_bGone = false;
};

// The one open kinematics window, or null.
extern CKinematicsFrame* g_pKinematicsFrame;

// The plan view's command 369 reaches the window through this link.
void InstallKinematicsWindow(wxWindow* owner);
void RemoveKinematicsWindow();
