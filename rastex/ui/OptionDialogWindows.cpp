/*
 * Builds the TIFF and EPS option dialogs from their models and registers them under their ids. In
 * both, a click is passed to the model as a command with the control's id. The TIFF window sets
 * its controls once and hands over the strip size on OK. The EPS window reads all its controls
 * back from the model after each command, since one choice may change others. The handlers refer
 * to the model, so it must outlive the window.
 */
#include "rastex/ui/OptionDialogWindows.h"

#include "rastex/EpsDialog.h"
#include "rastex/TifDialog.h"
#include "rastex/ui/FormatDialogWindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace rastex {

namespace {

// OK and Cancel keep the template's ids 1 and 2 and end the dialog as the
// toolkit's own buttons would.
wxSizer* Buttons(wxDialog& dialog, const std::function<void()>& onOk)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(&dialog, 1, "Ok");
    auto* cancel = new wxButton(&dialog, 2, "Cancel");
    ok->SetDefault();
    ok->Bind(wxEVT_BUTTON, [&dialog, onOk](wxCommandEvent&) {
        // Called without a test, so the action must not be empty: an empty std::function would
        // throw. It comes before EndModal so that the model has its final values when the modal
        // call returns.
        onOk();
        dialog.EndModal(wxID_OK);
    });
    cancel->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_CANCEL); });
    row->Add(ok, 0, wxALL, 6);
    row->Add(cancel, 0, wxALL, 6);
    return row;
}

wxStaticBoxSizer* Group(wxDialog& dialog, const char* title)
{
    return new wxStaticBoxSizer(wxVERTICAL, &dialog, title);
}

} // namespace

// Expects a TifDialog and throws std::bad_cast for another model.
std::unique_ptr<wxDialog> MakeTifDialogWindow(FormatDialogModel& m, wxWindow* owner)
{
    auto& model = dynamic_cast<TifDialog&>(m);
    auto dialog = std::make_unique<wxDialog>(owner, kDlgTIF, "TIFF-Conversion");
    wxDialog& d = *dialog;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* facts = new wxFlexGridSizer(2, 4, 8);
    facts->Add(new wxStaticText(&d, wxID_ANY, "Bit per Pixel:"));
    facts->Add(new wxStaticText(&d, kTifBitsText, model.BitsText()));
    facts->Add(new wxStaticText(&d, wxID_ANY, "TIFF-Version 6.0"));
    // Fills the second column beside the version text, so that the class label starts a new row.
    // Without it the label and its value would be split across two rows.
    facts->AddSpacer(1);
    facts->Add(new wxStaticText(&d, wxID_ANY, "TIFF-Class:"));
    facts->Add(new wxStaticText(&d, kTifClass, model.ClassText()));
    sizer->Add(facts, 0, wxALL, 6);

    auto* compression = Group(d, "Compression:");
    const std::pair<int, const char*> radios[] = {{kTifUncompressed, "not-compressed"},
                                                  {kTifCcittButton, "CCITT"},
                                                  {kTifPackBitsButton, "PackBits"},
                                                  {kTifLzwButton, "LZW"}};
    for (const auto& [id, text] : radios) {
        // Only the first button carries wxRB_GROUP; the others follow it directly and join its
        // group. Reordering the list so that kTifUncompressed is not first would split the group.
        auto* radio = new wxRadioButton(compression->GetStaticBox(), id, text, wxDefaultPosition, wxDefaultSize,
                                        id == kTifUncompressed ? wxRB_GROUP : 0);
        // Comparing with the model's one chosen id marks at most one button.
        radio->SetValue(model.CheckedCompression() == id);
        radio->Enable(model.IsEnabled(id));
        radio->Bind(wxEVT_RADIOBUTTON, [&model, id = id](wxCommandEvent&) { model.Command(id); });
        compression->Add(radio, 0, wxALL, 2);
    }
    sizer->Add(compression, 0, wxALL | wxEXPAND, 6);

    auto* strips = Group(d, "Stripesize:");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* edit = new wxTextCtrl(strips->GetStaticBox(), kTifStripSize, model.stripSizeText);
    row->Add(edit, 1, wxRIGHT, 4);
    row->Add(new wxStaticText(strips->GetStaticBox(), wxID_ANY, "KByte"), 0, wxALIGN_CENTER_VERTICAL);
    strips->Add(row, 0, wxALL | wxEXPAND, 2);
    sizer->Add(strips, 0, wxALL | wxEXPAND, 6);

    // The typed text reaches the model only on OK, so Cancel leaves stripSizeText as it was, while
    // the compression commands have been sent by then. The text is passed on as typed, without a
    // check here. The edit pointer stays valid because field and button belong to the same dialog.
    sizer->Add(Buttons(d, [&model, edit] { model.stripSizeText = edit->GetValue().ToStdWstring(); }), 0,
               wxALIGN_CENTER_HORIZONTAL);
    d.SetSizerAndFit(sizer);
    return dialog;
}

// Expects an EpsDialog and throws std::bad_cast for another model. The controls are created
// unmarked, gathered in a list, given their handlers and then filled from the model.
std::unique_ptr<wxDialog> MakeEpsDialogWindow(FormatDialogModel& m, wxWindow* owner)
{
    auto& model = dynamic_cast<EpsDialog&>(m);
    auto dialog = std::make_unique<wxDialog>(owner, kDlgEPS, "EPS-Conversion", wxPoint(40, 40));
    wxDialog& d = *dialog;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* version = new wxBoxSizer(wxHORIZONTAL);
    version->Add(new wxStaticText(&d, wxID_ANY, "Version"), 0, wxRIGHT, 6);
    version->Add(new wxStaticText(&d, kEpsVersion, model.VersionText()));
    sizer->Add(version, 0, wxALL, 6);
    sizer->Add(new wxStaticLine(&d), 0, wxEXPAND | wxLEFT | wxRIGHT, 3);

    std::vector<wxWindow*> controls;
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    auto* right = new wxBoxSizer(wxVERTICAL);
    // Adds a titled box of radio buttons to a column and puts each button on the list of controls.
    // A button missing from that list would get neither a handler nor a state.
    const auto group = [&](wxBoxSizer* column, const char* title,
                           std::initializer_list<std::pair<int, const char*>> radios) {
        auto* box = Group(d, title);
        // The first button of each box starts a new group, which keeps a choice in one box from
        // clearing the marks in another.
        bool first = true;
        for (const auto& [id, text] : radios) {
            auto* radio = new wxRadioButton(box->GetStaticBox(), id, text, wxDefaultPosition, wxDefaultSize,
                                            first ? wxRB_GROUP : 0);
            first = false;
            controls.push_back(radio);
            box->Add(radio, 0, wxALL, 2);
        }
        column->Add(box, 0, wxALL | wxEXPAND, 4);
    };
    group(left, "EPS-Format", {{kEpsPrintable, "printable EPS-File"}, {kEpsSimple, "simple EPS-File"}});
    group(left, "PostScript-Version", {{kEpsLevel1, "PostScript Level 1/CMYK"}, {kEpsLevel2, "PostScript Level 2"}});
    group(left, "EPS-Colorformat", {{kEpsGrayscale, "Grayscale"}, {kEpsColor, "Color"}});
    group(right, "Preview-Picture",
          {{kEpsPreviewBwQuarter, "S/W, 1/4 size"},
           {kEpsPreviewBwFull, "S/W, 1/1 size"},
           {kEpsPreviewColorQuarter, "Color, 1/4 size"},
           {kEpsPreviewColorFull, "Color, 1/1 size"}});
    group(right, "Compression", {{kEpsNoCompression, "none"}, {kEpsLzw, "LZW (Level 2)"}});
    auto* frame = new wxCheckBox(&d, kEpsFrame, "Frame around picture");
    controls.push_back(frame);
    right->Add(frame, 0, wxALL, 6);
    columns->Add(left, 1, wxEXPAND);
    columns->Add(right, 1, wxEXPAND);
    sizer->Add(columns, 0, wxALL | wxEXPAND, 3);
    // OK is a command to the model like the others, sent just before the dialog ends.
    sizer->Add(Buttons(d, [&model] { model.Command(kEpsOk); }), 0, wxALIGN_CENTER_HORIZONTAL);

    // The dialog owns the list of its controls through the handlers' copy.
    const auto shared = std::make_shared<std::vector<wxWindow*>>(controls);
    // Sets mark and enabled state of every control by its id. Setting values in code sends no
    // click events, so this does not call the handlers again.
    const auto update = [&model, shared] {
        for (wxWindow* w : *shared) {
            if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(model.IsChecked(r->GetId()));
            if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(model.IsChecked(c->GetId()));
            w->Enable(model.IsEnabled(w->GetId()));
        }
    };
    for (wxWindow* w : controls) {
        // The model gets the command first and the controls are refreshed afterwards; the other
        // way round they would show the state before the click. The handler holds its own copy of
        // update, and with it a share of the list.
        const auto click = [&model, update, id = w->GetId()](wxCommandEvent&) {
            model.Command(id);
            update();
        };
        // The check box and the radio buttons send different events, so the kind of control
        // decides which one is bound.
        if (dynamic_cast<wxCheckBox*>(w))
            w->Bind(wxEVT_CHECKBOX, click);
        else
            w->Bind(wxEVT_RADIOBUTTON, click);
    }
    // Gives the controls their first state, so it must come after the list is complete.
    update();
    d.SetSizerAndFit(sizer);
    return dialog;
}

// The ids must match what DialogId returns for these models, since the views are looked up by it.
void RegisterOptionDialogWindows()
{
    FormatDialogWindows().Register(kDlgTIF, MakeTifDialogWindow);
    FormatDialogWindows().Register(kDlgEPS, MakeEpsDialogWindow);
}

} // namespace rastex
