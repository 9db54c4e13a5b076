/*
 * Shows the about box as a modal window and plugs it, together with the window forms of the format
 * dialogs, into the library's service pointers. Installing registers the views before the format
 * dialog service is set, so a dialog asked for through it finds its view.
 */
#include "rastex/ui/AboutDialog.h"

#include "platform/ui/Modal.h"
#include "rastex/ui/FormatDialogViews.h"
#include "rastex/ui/FormatDialogWindows.h"
#include "rastex/ui/OptionDialogWindows.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace rastex {

namespace {
// Static, because the service keeps a pointer to it after the installing function has returned.
WxAboutBox g_window;
} // namespace

// The controls are children of the dialog and are destroyed with it when this returns.
int WxAboutBox::Show(const AboutTexts& texts)
{
    // No owner: nothing of the program opens the box from a window of its own.
    wxDialog dialog(nullptr, wxID_ANY, texts.caption);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto centred = [&](const std::wstring& text, int id = wxID_ANY) {
        sizer->Add(new wxStaticText(&dialog, id, text, wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL), 0,
                   wxALL | wxALIGN_CENTRE_HORIZONTAL, 4);
    };
    centred(texts.name);
    centred(texts.purpose);
    centred(texts.credits);
    sizer->Add(new wxStaticBitmap(&dialog, wxID_ANY, wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)), 0,
               wxALL | wxALIGN_CENTRE_HORIZONTAL, 4);
    centred(texts.version, kIdcAboutVersion);
    auto* ok = new wxButton(&dialog, kIdAboutOk, "OK");
    ok->SetDefault();
    ok->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndModal(0); });
    sizer->Add(ok, 0, wxALL | wxALIGN_CENTRE_HORIZONTAL, 8);
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnScreen();
    return ui::RunModal(dialog);
}

void InstallAboutBoxWindow()
{
    SetAboutBoxService(&g_window);
    RegisterOptionDialogWindows();
    RegisterFormatDialogViews();
    SetFormatDialogService(&FormatDialogWindows());
}

void RemoveAboutBoxWindow()
{
    // Takes the service away only while it is still this one, so a replacement set meanwhile stays
    // in place.
    if (&AboutBox() == &g_window) SetAboutBoxService(nullptr);
    if (&FormatDialogs() == &FormatDialogWindows()) SetFormatDialogService(nullptr);
}

} // namespace rastex
