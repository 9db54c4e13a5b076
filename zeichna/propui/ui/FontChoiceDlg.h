#pragma once
// The text font chooser of the object-properties dialog: face, style and
// script lists, each of which may open with nothing chosen where the texts
// differ; a list left so keeps each text's own part.
#include "kzvlib/ui/KZVDialog.h"
#include "platform/gdi/Gdi.h"

class wxListBox;

namespace Zeichna {

class CFontChoiceDlg : public KZVLib::CKZVDialog {
public:
    static constexpr int kTemplateId = 1605;
    enum : int { IDC_FACES = 1136, IDC_STYLES = 1137, IDC_SCRIPTS = 1140 };

    // `unchosen` holds the model's face, style and script bits.
    CFontChoiceDlg(wxWindow* parent, const gdi::LOGFONTW& font, uint32_t unchosen);

    int OnInitDialog() override;
    void OnOK() override;

    // The chosen font; the parts not chosen are the start font's.
    const gdi::LOGFONTW& GetCurrentFont() const { return m_font; }
    // The parts left without a choice.
    uint32_t GetUnchosen() const { return m_nUnchosen; }
    wxListBox* GetList(int id) const;

private:
    gdi::LOGFONTW m_font;
    uint32_t m_nUnchosen;
};

} // namespace Zeichna
