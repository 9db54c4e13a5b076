/*
 * Builds the GIF, PCX and JPEG option dialogs from their models and registers the makers by dialog
 * id. The controls take their first state from the model and their handlers report back to it, so
 * the model holds the choices and the window only shows them. Clicks and scrolling reach the model
 * at once; the OK and Cancel buttons decide the modal result. The handlers refer to the model,
 * which must therefore outlive the returned dialog.
 */
#include "rastex/ui/FormatDialogViews.h"

#include "rastex/Gif.h"
#include "rastex/Jpeg.h"
#include "rastex/Pcx.h"
#include "rastex/ui/FormatDialogWindows.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace rastex {

namespace {

// "Ok" ends with OK after the action, "Cancel" with Cancel.
void AddButtons(wxDialog& dialog, wxSizer* sizer, const wxString& ok, const wxString& cancel,
                std::function<void()> onOk = {})
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* okButton = new wxButton(&dialog, kIdDialogOk, ok);
    auto* cancelButton = new wxButton(&dialog, kIdDialogCancel, cancel);
    okButton->SetDefault();
    // The action is copied into the handler because the parameter is gone by the time the button
    // is pressed. It runs before the dialog ends, so the model is up to date when the modal call
    // returns.
    okButton->Bind(wxEVT_BUTTON, [&dialog, onOk](wxCommandEvent&) {
        if (onOk) onOk();
        dialog.EndModal(wxID_OK);
    });
    cancelButton->Bind(wxEVT_BUTTON, [&dialog](wxCommandEvent&) { dialog.EndModal(wxID_CANCEL); });
    row->Add(okButton, 0, wxALL, 4);
    row->Add(cancelButton, 0, wxALL, 4);
    sizer->Add(row, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 4);
    // The Cancel button has id 2 and not wxID_CANCEL, so the Escape key has to be pointed to it.
    dialog.SetEscapeId(kIdDialogCancel);
    okButton->SetFocus();
}

} // namespace

// The cast throws std::bad_cast for a model of another kind, so this maker must be registered
// under the GIF dialog's id alone.
std::unique_ptr<wxDialog> MakeGifDialog(FormatDialogModel& base, wxWindow* owner)
{
    auto& model = dynamic_cast<GifDialogModel&>(base);
    auto dialog = std::make_unique<wxDialog>(owner, wxID_ANY, "GIF-Conversion");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog.get(), wxID_ANY, "GIF-Format:"), 0, wxALL, 4);
    // wxRB_GROUP starts a new group and the next radio button joins it, so choosing one clears the
    // other. Both must be created one after the other.
    auto* r87 = new wxRadioButton(dialog.get(), kGif87a, "87A", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* r89 = new wxRadioButton(dialog.get(), kGif89a, "89A");
    r87->SetValue(model.Checked(kGif87a));
    r89->SetValue(model.Checked(kGif89a));
    sizer->Add(r87, 0, wxALL, 4);
    sizer->Add(r89, 0, wxALL, 4);
    for (const auto& [id, text] : {std::pair<int, const char*>{kGifGlobalTable, "Global colortable"},
                                   {kGifInterlaced, "Picturerows interlaced"},
                                   {kGifGray, "24-Bit-Picture converted to grayscale"}}) {
        auto* box = new wxCheckBox(dialog.get(), id, text);
        box->SetValue(model.Checked(id));
        box->Enable(model.Enabled(id));
        // The id is copied into the handler, since the loop's own variable does not last until the
        // click.
        box->Bind(wxEVT_CHECKBOX, [&model, id = id](wxCommandEvent&) { model.Click(id); });
        sizer->Add(box, 0, wxALL, 4);
    }
    r87->Bind(wxEVT_RADIOBUTTON, [&model](wxCommandEvent&) { model.Click(kGif87a); });
    r89->Bind(wxEVT_RADIOBUTTON, [&model](wxCommandEvent&) { model.Click(kGif89a); });
    // No action is passed for OK, because the model has already heard of each click.
    AddButtons(*dialog, sizer, "&Ok", "&Cancel");
    dialog->SetSizerAndFit(sizer);
    return dialog;
}

// Expects a PcxDialogModel and throws std::bad_cast for another. The bit depth is shown as text
// and cannot be changed here; the compression is the one choice.
std::unique_ptr<wxDialog> MakePcxDialog(FormatDialogModel& base, wxWindow* owner)
{
    auto& model = dynamic_cast<PcxDialogModel&>(base);
    auto dialog = std::make_unique<wxDialog>(owner, wxID_ANY, "PCX-Conversion");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* bits = new wxBoxSizer(wxHORIZONTAL);
    bits->Add(new wxStaticText(dialog.get(), wxID_ANY, "Bit per Pixel:"), 0, wxALL, 4);
    bits->Add(new wxStaticText(dialog.get(), kPcxBitsValue, model.BitsText()), 0, wxALL, 4);
    sizer->Add(bits);
    sizer->Add(new wxStaticText(dialog.get(), kPcxVersionText, "PCX-Version 5.0"), 0, wxALL, 4);
    sizer->Add(new wxStaticText(dialog.get(), kPcxCompressionText, "Compression:"), 0, wxALL, 4);
    auto* rle = new wxRadioButton(dialog.get(), kPcxRle, "RLE", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* plain = new wxRadioButton(dialog.get(), kPcxUncompressed, "not-compressed");
    // Both marks are set from the model before the handlers are bound, and setting a value in code
    // sends no click.
    rle->SetValue(model.Checked(kPcxRle));
    plain->SetValue(model.Checked(kPcxUncompressed));
    rle->Bind(wxEVT_RADIOBUTTON, [&model](wxCommandEvent&) { model.Click(kPcxRle); });
    plain->Bind(wxEVT_RADIOBUTTON, [&model](wxCommandEvent&) { model.Click(kPcxUncompressed); });
    sizer->Add(rle, 0, wxALL, 4);
    sizer->Add(plain, 0, wxALL, 4);
    AddButtons(*dialog, sizer, "Ok", "Cancel");
    dialog->SetSizerAndFit(sizer);
    return dialog;
}

// Expects a JpgDialogModel, whose quality is shown twice, by the bar and by the number beside it.
// The scroll handler keeps the two in step.
std::unique_ptr<wxDialog> MakeJpgDialog(FormatDialogModel& base, wxWindow* owner)
{
    auto& model = dynamic_cast<JpgDialogModel&>(base);
    auto dialog = std::make_unique<wxDialog>(owner, wxID_ANY, "JPEG-Conversion");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, dialog.get(), "Picturequality ");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The bar's positions 0 to 99 stand for the qualities 1 to 100.
    auto* bar = new wxScrollBar(dialog.get(), kJpgQualityBar, wxDefaultPosition, wxSize(200, -1), wxSB_HORIZONTAL);
    // With a thumb of 1 in a range of 100 the last position is 99, which is quality 100. Quality
    // 75 puts the thumb at 74, and a page step moves it by 10.
    bar->SetScrollbar(model.Quality() - 1, 1, 100, 10);
    auto* value = new wxStaticText(dialog.get(), kJpgQualityValue, wxString::Format("%d", model.Quality()));
    row->Add(bar, 1, wxALL, 4);
    row->Add(new wxStaticText(dialog.get(), wxID_ANY, "="), 0, wxALL, 4);
    row->Add(value, 0, wxALL, 4);
    row->Add(new wxStaticText(dialog.get(), wxID_ANY, "%"), 0, wxALL, 4);
    group->Add(row, 0, wxEXPAND);
    auto* ends = new wxBoxSizer(wxHORIZONTAL);
    ends->Add(new wxStaticText(dialog.get(), wxID_ANY, "1"), 0, wxALL, 4);
    ends->AddStretchSpacer();
    ends->Add(new wxStaticText(dialog.get(), wxID_ANY, "100"), 0, wxALL, 4);
    group->Add(ends, 0, wxEXPAND);
    for (const char* line : {"1: very bad", "25: bad", "50: middle", "75: good", "85: very good", "100: best"})
        group->Add(new wxStaticText(dialog.get(), wxID_ANY, line), 0, wxLEFT, 8);
    sizer->Add(group, 0, wxALL | wxEXPAND, 4);
    // Makes a handler for one scroll code. The bar and label pointers are copied and stay valid,
    // because both controls live as long as the dialog that sends the events.
    const auto scroll = [&model, bar, value](int code) {
        return [&model, bar, value, code](wxScrollEvent& event) {
            model.Scroll(code, event.GetPosition() + 1);
            // The end of a scroll is reported to the model but changes nothing on display.
            if (code == kScrollEnd) return;
            // Bar and number are set from the model's answer and not from the event, so they show
            // the quality the model settled on.
            bar->SetThumbPosition(model.Quality() - 1);
            value->SetLabel(wxString::Format("%d", model.Quality()));
        };
    };
    // The toolkit's up and down events also serve a horizontal bar, where they mean left and
    // right.
    bar->Bind(wxEVT_SCROLL_LINEUP, scroll(kScrollLineLeft));
    bar->Bind(wxEVT_SCROLL_LINEDOWN, scroll(kScrollLineRight));
    bar->Bind(wxEVT_SCROLL_PAGEUP, scroll(kScrollPageLeft));
    bar->Bind(wxEVT_SCROLL_PAGEDOWN, scroll(kScrollPageRight));
    bar->Bind(wxEVT_SCROLL_THUMBRELEASE, scroll(kScrollThumbPosition));
    bar->Bind(wxEVT_SCROLL_THUMBTRACK, scroll(kScrollThumbTrack));
    bar->Bind(wxEVT_SCROLL_TOP, scroll(kScrollLeftmost));
    bar->Bind(wxEVT_SCROLL_BOTTOM, scroll(kScrollRightmost));
    bar->Bind(wxEVT_SCROLL_CHANGED, scroll(kScrollEnd));
    // Here OK has an action: the model's Ok runs before the dialog closes, and Cancel skips it.
    AddButtons(*dialog, sizer, "Ok", "Cancel", [&model] { model.Ok(); });
    dialog->SetSizerAndFit(sizer);
    return dialog;
}

// Registering again replaces the entry of the same id, so repeated calls do no harm.
void RegisterFormatDialogViews()
{
    WxFormatDialogs& windows = FormatDialogWindows();
    windows.Register(kDlgGIF, MakeGifDialog);
    windows.Register(kDlgPCX, MakePcxDialog);
    windows.Register(kDlgJPG, MakeJpgDialog);
}

} // namespace rastex
