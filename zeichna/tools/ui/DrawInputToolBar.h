#pragma once
// The input bar on the toolkit: a tool bar with the prompt, the edit of id 25
// that sends Enter, and the tools' option buttons (ids 26 to 36) added and
// removed one at a time. The control is made once with its bar: it is not
// copied or re-created from a saved layout, takes the bar's own font and
// colours, and needs no focus tracking or completion hook of the bar's.
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/aui/auibar.h>

#include <memory>

class wxStaticText;
class wxTextCtrl;

namespace Zeichna {

class DrawInputToolBar : public wxAuiToolBar, public DrawInputBar {
public:
    explicit DrawInputToolBar(wxWindow* parent, int id = wxID_ANY);
    ~DrawInputToolBar() override;

    CDrawControlEdit& GetDrawControl();
    wxTextCtrl* GetEdit() const { return m_pEdit; }
    wxStaticText* GetLabelWindow() const { return m_pLabel; }

    bool IsBarVisible() const override { return IsShown(); }
    void ShowBar() override;

private:
    class Control;
    friend class Control;

    void Relayout();

    wxStaticText* m_pLabel = nullptr;
    wxTextCtrl* m_pEdit = nullptr;
    std::unique_ptr<Control> m_control;
};

} // namespace Zeichna
