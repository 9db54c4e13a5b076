/*
 * Runs the modeless print comment window, from its creation through PrintCommentLink to its
 * removal. The controls edit m_values through DoDataExchange, and only OnOK hands those values on
 * with ApplyPrintCommentValues. While the drawing is edited, the application and g_DrawHandler
 * work on m_values.frame by pointer, so these pointers must be taken back before the window goes.
 * OK, Cancel, the close box and the link all end in Close, which does that, restores the plan view
 * from m_saved and destroys the window.
 */
#include "program/windows/frame/ui/PrintCommentDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DrawingSurface.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/app/ColvexApp.h"
#include "program/app/ToolWindows.h"
#include "program/windows/app/NumberFields.h"
#include "program/core/AppHelpers.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/ViewWindowLinks.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cwchar>

// Null means that no window is open. The constructor sets it; Close and the destructor clear it.
CPrintComment* g_pPrintComment = nullptr;

namespace {

constexpr uint32_t kBitOutlinesOnly = 0x20000000;
constexpr int kDefaultTool = 12;
constexpr int kZoomExtents = 6901;
constexpr uint32_t kStrFilter = 417, kStrComment = 15837, kStrUnreadable = 1117;
constexpr uint32_t kStrTooLong = 61716;

// Parent for the windows that the link creates; set on install and cleared on removal.
wxWindow* s_owner = nullptr;

// Replaces the first %1 with a and the first %2 with b: "%1 of %2" with 3 and 7 becomes "3 of 7".
// A placeholder the text lacks is passed over, so callers with one number can leave b out.
std::wstring WithNumbers(uint32_t id, long a, long b = 0)
{
    std::wstring text = LoadAppString(id);
    for (const auto& [key, value] : {std::pair{L"%1", a}, std::pair{L"%2", b}}) {
        const size_t at = text.find(key);
        if (at != std::wstring::npos) text.replace(at, 2, std::to_wstring(value));
    }
    return text;
}

// Text going to the control is not checked. Text coming back is read into a local string first, so
// its length is tested before value is assigned; exactly max characters still pass.
void DDX_TextMax(ui::DataExchange* pDX, int id, std::wstring& value, size_t max)
{
    if (!pDX->m_bSaveAndValidate) {
        ui::DDX_Text(pDX, id, value);
        return;
    }
    std::wstring typed;
    ui::DDX_Text(pDX, id, typed);
    if (typed.size() > max) {
        fw::ShowMessage(WithNumbers(kStrTooLong, long(max)), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    value = typed;
}

wxTextCtrl* Edit(wxWindow* parent, int id, int width = 300)
{
    return new wxTextCtrl(parent, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(width, -1));
}

} // namespace

CPrintComment::CPrintComment(wxWindow* parent)
    : ui::Dialog(parent, wxString("ID_250 Text-Ausgabe"), wxDEFAULT_DIALOG_STYLE)
{
    // Set during construction, because the link discards the result of new and finds the window
    // through this pointer.
    g_pPrintComment = this;
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxFlexGridSizer(2, 4, 6);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_252 Datum:"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(Edit(this, IDC_DATE, 160));
    top->Add(new wxStaticText(this, ui::ToWindowId(IDC_SCALE),
                              wxString::FromUTF8("ID_251 Ma\xC3\x9F"
                                                 "st.1:")),
             0, wxALIGN_CENTER_VERTICAL);
    // Fills the second cell of the scale row, so that the two-column grid stays aligned.
    top->AddSpacer(1);
    column->Add(top, 0, wxALL, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_253 Titel:"), 0, wxLEFT | wxRIGHT, 6);
    column->Add(Edit(this, IDC_TITLE), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);
    column->Add(new wxStaticText(this, wxID_ANY, wxString(LoadAppString(kStrComment))), 0, wxLEFT | wxRIGHT, 6);
    // This order decides which field stands on which line. The ids do not ascend, and
    // DoDataExchange lists them in the same order to match comment[0] to comment[3].
    for (const int id : {IDC_COMMENT1, IDC_COMMENT2, IDC_COMMENT3, IDC_COMMENT4})
        column->Add(Edit(this, id), 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* pages = new wxFlexGridSizer(2, 4, 6);
    pages->Add(new wxStaticText(this, wxID_ANY, "ID_833 Druckseiten horizontal:"), 0, wxALIGN_CENTER_VERTICAL);
    pages->Add(Edit(this, IDC_PAGES_X, 60));
    pages->Add(new wxStaticText(this, wxID_ANY, "ID_834 Druckseiten vertikal:"), 0, wxALIGN_CENTER_VERTICAL);
    pages->Add(Edit(this, IDC_PAGES_Y, 60));
    column->Add(pages, 0, wxALL, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_STANDARD), "ID_825 Standardvorlagen verwenden"), 0, wxALL, 6);
    auto* file = new wxBoxSizer(wxHORIZONTAL);
    file->Add(new wxStaticText(this, wxID_ANY, "ID_824 Druckvorlage:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    file->Add(Edit(this, IDC_PATH, 200), 1);
    file->Add(new wxButton(this, ui::ToWindowId(IDC_LOAD), wxString::FromUTF8("ID_418 \xC3\xA4ndern")), 0, wxLEFT, 4);
    file->Add(new wxButton(this, ui::ToWindowId(IDC_SAVE), "ID_286 Speichern"), 0, wxLEFT, 4);
    column->Add(file, 0, wxEXPAND | wxALL, 6);
    column->Add(new wxStaticText(this, wxID_ANY, "ID_332 Vorschau:"), 0, wxLEFT | wxRIGHT, 6);
    m_preview = new ui::DrawingSurface(this, ui::ToWindowId(IDC_PREVIEW), wxSize(200, 140));
    m_preview->SetRedraw([this](CDC& dc, const RECT& client) { PaintPreview(dc, client); });
    column->Add(m_preview, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(new wxCheckBox(this, ui::ToWindowId(IDC_EDIT_DRAWING), "ID_544 Zeichnung bearbeiten"), 0, wxALL, 6);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "ID_6 OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "ID_7 Abbrechen"), 0, wxALL, 4);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadTemplate(); }, ui::ToWindowId(IDC_LOAD));
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveTemplate(); }, ui::ToWindowId(IDC_SAVE));
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnEditDrawing(); }, ui::ToWindowId(IDC_EDIT_DRAWING));
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnStandard(); }, ui::ToWindowId(IDC_STANDARD));
    // The event is not skipped, so the close box acts like Cancel and the default handling does
    // not run.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Close(false); });
    // Loaded before InitDialog runs, since OnInitDialog already needs the standard flag to enable
    // the template controls.
    LoadPrintCommentValues(m_values);
}

CPrintComment::~CPrintComment()
{
    // wxWidgets may delete a top-level window some time after Destroy. A new window can have taken
    // the pointer by then, and it must not be cleared.
    if (g_pPrintComment == this) g_pPrintComment = nullptr;
}

int CPrintComment::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    // Comes after SetupWindowTexts because the scale number is worked into the label's text as it
    // stands at this moment.
    if (auto* label = dynamic_cast<wxStaticText*>(GetDlgItem(IDC_SCALE)))
        label->SetLabel(wxString(PrintScaleLabel(label->GetLabel().ToStdWstring(), g_ViewParams.GetScaleNumber())));
    // Taken before the refresh mode changes below, so the snapshot shows the plan view as the
    // window found it.
    m_saved = PlanViewState::Current();
    // Clears this one bit and keeps the others: 0x20000003 becomes 0x00000003.
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode & ~kBitOutlinesOnly);
    ui::Dialog::OnInitDialog();
    EnableTemplateControls();
    return 1;
}

// Serves both directions: UpdateData(true) reads the controls into m_values, UpdateData(false)
// writes them back. The length and range limits belong here, so each reading of the controls
// applies them.
void CPrintComment::DoDataExchange(ui::DataExchange* pDX)
{
    DDX_TextMax(pDX, IDC_DATE, m_values.date, kPrintTextMax);
    DDX_TextMax(pDX, IDC_TITLE, m_values.title, kPrintTextMax);
    const int lines[4] = {IDC_COMMENT1, IDC_COMMENT2, IDC_COMMENT3, IDC_COMMENT4};
    for (int k = 0; k < 4; ++k) DDX_TextMax(pDX, lines[k], m_values.comment[k], kPrintTextMax);
    DDX_IntRange(pDX, IDC_PAGES_X, m_values.pagesX, 1, kPrintPagesMax);
    DDX_IntRange(pDX, IDC_PAGES_Y, m_values.pagesY, 1, kPrintPagesMax);
    ui::DDX_Check(pDX, IDC_STANDARD, m_values.standard);
    ui::DDX_Text(pDX, IDC_PATH, m_values.path);
    ui::DDX_Check(pDX, IDC_EDIT_DRAWING, m_values.editDrawing);
}

// The path, its two buttons and the edit box can be used only while the standard layout is off.
void CPrintComment::EnableTemplateControls()
{
    for (const int id : {IDC_PATH, IDC_LOAD, IDC_SAVE, IDC_EDIT_DRAWING})
        if (wxWindow* w = GetDlgItem(id)) w->Enable(m_values.standard == 0);
}

void CPrintComment::OnStandard()
{
    // Reads just this box. A full UpdateData would also check the texts and page counts and could
    // report an error that has nothing to do with the click.
    if (auto* check = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_STANDARD)))
        m_values.standard = check->GetValue() ? 1 : 0;
    EnableTemplateControls();
}

void CPrintComment::OnLoadTemplate()
{
    const std::wstring current = fw::AppProfile().GetString(L"PARAMETERS", L"PRINTFRAME", L"");
    KZVLib::CKZVFileDialog dialog(1, L".idf", current,
                                  KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING,
                                  LoadAppString(kStrFilter), this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    // The path from ChosenPath comes first; the dialog's own path is used only when that one is
    // empty.
    const std::wstring file = ui::ChosenPath(dialog).empty() ? dialog.GetPath().ToStdWstring() : ui::ChosenPath(dialog);
    // The typed texts stay as they are while the template changes.
    UpdateData(true);
    if (!LoadPrintTemplate(file, m_values)) ErrorBoxText(kStrUnreadable, file);
    // Also runs after a failed load, so the controls show whatever m_values holds then.
    UpdateData(false);
    // The preview draws m_values.frame, which the load may have replaced.
    m_preview->Surface().Invalidate();
}

void CPrintComment::OnSaveTemplate()
{
    const std::wstring current = fw::AppProfile().GetString(L"PARAMETERS", L"PRINTFRAME", L"");
    KZVLib::CKZVFileDialog dialog(0, L".idf", current,
                                  KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_ENABLESIZING,
                                  LoadAppString(kStrFilter), this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring file = ui::ChosenPath(dialog).empty() ? dialog.GetPath().ToStdWstring() : ui::ChosenPath(dialog);
    // Brings the typed texts into m_values first; otherwise the template would be saved with the
    // values of the last exchange.
    UpdateData(true);
    SavePrintTemplate(file, m_values);
    UpdateData(false);
}

void CPrintComment::OnEditDrawing()
{
    const int before = m_values.editDrawing;
    if (auto* check = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_EDIT_DRAWING)))
        m_values.editDrawing = check->GetValue() ? 1 : 0;
    // Without a real change nothing may be switched: entering edit mode twice would overwrite
    // m_saved with the state of the edit itself.
    if (m_values.editDrawing == before) return;
    SwitchEditMode(m_values.editDrawing != 0);
}

void CPrintComment::SwitchEditMode(bool on)
{
    CColvexApp* app = AppIfAny();
    if (on) {
        // Taken anew because the window is modeless and the plan view may have changed since it
        // opened.
        m_saved = PlanViewState::Current();
        if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode & ~kBitOutlinesOnly);
        CloseToolWindows();
        ResetPickStates();
        // The application and the draw handler get the address of the member, so edits go straight
        // into the frame that OK applies and the preview paints.
        if (app) app->SetEditDxf(&m_values.frame, -1);
        g_DrawHandler.SetDxfPointer(&m_values.frame);
        // Sent after the frame is in place, so that the zoom works on the frame and not on the
        // plan view's own drawing.
        ui::CommandRouter::Instance().Route(kZoomExtents);
        return;
    }
    if (app) app->SetEditDxf(nullptr, -1);
    g_DrawHandler.SetCurrDrawAction(kDefaultTool);
    // Restored after the frame is detached and the default tool set, so the saved state has the
    // last word; the repaint follows.
    m_saved.Restore();
    if (CColvexView* view = ThePlanView()) view->Invalidate();
}

void CPrintComment::OnOK()
{
    // If the check fails, the window stays open and nothing is applied.
    if (!UpdateData(true)) return;
    ApplyPrintCommentValues(m_values);
    Close(true);
}

void CPrintComment::OnCancel()
{
    Close(false);
}

// OnOK has applied the values before it calls this, so confirming and cancelling take the same
// steps from here on.
void CPrintComment::Close(bool)
{
    // The window can still receive events between Destroy and its deletion; a second call must not
    // restore the plan view again.
    if (m_bClosing) return;
    m_bClosing = true;
    // The plan view edits its own drawing again and shows what it showed before.
    if (m_values.editDrawing) {
        m_values.editDrawing = 0;
        if (CColvexApp* app = AppIfAny()) app->SetEditDxf(nullptr, -1);
        // Cleared only if it still points to this frame; a drawing set by someone else in the
        // meantime stays.
        if (g_DrawHandler.GetDxfPointer() == &m_values.frame) g_DrawHandler.SetDxfPointer(nullptr);
        g_DrawHandler.SetCurrDrawAction(kDefaultTool);
    }
    m_saved.Restore();
    if (CColvexView* view = ThePlanView()) view->Invalidate();
    // Cleared before Destroy, so the link reports no window at once and a new one can be created
    // while this one awaits deletion.
    g_pPrintComment = nullptr;
    Hide();
    // Destroy rather than delete, because this often runs inside one of the window's own event
    // handlers.
    Destroy();
}

void CPrintComment::PaintPreview(CDC& dc, const RECT& client)
{
    // Leaves a border of one pixel: a client area of 200 by 140 gives 1, 1 to 199, 139.
    const RECT area{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.FillSolidRect(client, 0xFFFFFF);
    // The background is already filled, so an empty frame shows as a blank white field, and a
    // window too small for the border never reaches the mapping.
    if (m_values.frame.IsEmpty() || area.right <= area.left || area.bottom <= area.top) return;
    Zeichna::DrawContextGDI context;
    context.SetMapping(m_values.frame.GetEnclosingRect(), area, 1);
    context.BeginDraw(&dc);
    m_values.frame.Draw2D(context, 0);
    context.EndDraw();
}

namespace {

// Holds no state of its own and goes through g_pPrintComment each time, so one static object
// serves all windows opened one after another.
class PrintCommentLink : public ViewWindowLink {
public:
    bool Exists() override { return g_pPrintComment != nullptr; }
    bool IsVisible() override { return g_pPrintComment && g_pPrintComment->IsShown(); }
    bool Create(CColvexView&) override
    {
        // A second request brings the open window to the front.
        if (g_pPrintComment) return true;
        // Not leaked: the window registers itself in g_pPrintComment and is destroyed by Close. It
        // stays hidden until Show.
        new CPrintComment(s_owner);
        return g_pPrintComment != nullptr;
    }
    void Show(bool show) override
    {
        if (!g_pPrintComment) return;
        if (!show) {
            // Hiding keeps the window and its typed texts for the next Show; only a close discards
            // them.
            g_pPrintComment->Hide();
            return;
        }
        // Done at the first showing only, so showing the window again does not reset its fields.
        if (!g_pPrintComment->IsInitialized()) g_pPrintComment->InitDialog();
        g_pPrintComment->Show();
        g_pPrintComment->Raise();
    }
    void CloseRequest() override
    {
        // Counts as Cancel: the values are dropped and the plan view is restored.
        if (g_pPrintComment) g_pPrintComment->OnCancel();
    }
    void Destroy() override
    {
        if (g_pPrintComment) g_pPrintComment->OnCancel();
    }
};

PrintCommentLink s_link;

} // namespace

void InstallPrintCommentWindow(wxWindow* frame)
{
    s_owner = frame;
    SetViewWindow(ViewWindowKind::PrintComment, &s_link);
}

void RemovePrintCommentWindow()
{
    // An open window is closed first, while its owner and the link are still in place.
    if (g_pPrintComment) g_pPrintComment->OnCancel();
    // Another link registered for this kind since then is left alone.
    if (&GetViewWindow(ViewWindowKind::PrintComment) == &s_link) SetViewWindow(ViewWindowKind::PrintComment, nullptr);
    s_owner = nullptr;
}
