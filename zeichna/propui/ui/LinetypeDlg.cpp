/*
 * Edits the linetypes of a drawing as a list of working records, with fields below the list for
 * the current one. CLinetypeList owns the records and draws them; CLinetypeDlg keeps a copy of the
 * current record in m_buffer, which the fields load from and save to, and StoreRecord carries that
 * copy back into the list. Typed names and patterns are checked as they are validated, and new
 * records once more before OK or an export. UpdateTable moves the records into the drawing's
 * table; after OK, DxfLtypesDlg calls it while the dialog object still exists, then updates the
 * main block.
 */
#include "zeichna/propui/ui/LinetypeDlg.h"

#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/MessageService.h"
#include "platform/gdi/DC.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/Modal.h"
#include "tavlin/FormatString.h"
#include "tavlin/Throwable.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LinetypeFile.h"
#include "zeichna/document/SymbolTable.h"
#include "zeichna/propui/StyleItems.h"

#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Zeichna {

namespace {

constexpr wchar_t kLinFilter[] = L"Linetype Definition Files (*.lin)|*.lin||";

std::wstring Text(uint32_t id)
{
    return KZVLib::KZVResourceHandler::GetSingleton().LoadStringW(id);
}

// Asked for anew at each drawing, so a changed system theme shows with the next repaint.
gdi::COLORREF Colour(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return gdi::RGB(c.Red(), c.Green(), c.Blue());
}

// Text cut at the cell's edges on the cell's background.
void CellText(CDC& dc, const RECT& cell, int dx, const std::wstring& text)
{
    // dx shifts only the left edge, so long text is cut at the cell's right edge. DT_NOPREFIX
    // keeps an ampersand in a name visible instead of turning it into an underline.
    RECT r{cell.left + dx, cell.top + 1, cell.right, cell.bottom};
    dc.DrawTextW(text, &r, gdi::DT_LEFT | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX);
}

} // namespace

// Hands the base list its callbacks for drawing, labels and keys. They index the records by row
// without a check, so the row count has to match the number of records; each method that adds,
// removes or reloads records sets it again.
CLinetypeList::CLinetypeList(wxWindow* parent) : OwnerDrawnList(parent, kId, wxSize(640, 220))
{
    m_drawCell = [this](CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) {
        DrawCell(dc, row, column, cell, selected, focused);
    };
    m_labelOf = [this](int row) { return m_records.Records()[size_t(row)].m_strName; };
    m_onKey = [this](int key) {
        switch (key) {
        case WXK_INSERT: NewLinetype(); return true;
        case WXK_DELETE: DeleteLinetype(); return true;
        case WXK_F2:
            // The first kFixedLinetypes rows cannot be renamed. The key counts as handled even
            // then.
            if (GetCurrentRow() >= kFixedLinetypes) EditLabel(GetCurrentRow());
            return true;
        default: return false;
        }
    };
}

// Sets up the columns and loads the rows. The flag is set last, so that OnCurrentChanged ignores
// the row changes made while the list is being filled.
void CLinetypeList::Init(const SymbolTable& table)
{
    std::vector<Column> columns;
    // The headings are the texts 42611, 42612 and 42613, and a fourth column "#" shows the
    // reference count. Their order must match the cases in DrawCell.
    for (int c = 0; c < 3; ++c) columns.push_back({Text(uint32_t(42611 + c)), c == 0 ? 100 : 200});
    columns.push_back({L"#", 200});
    SetColumns(std::move(columns));
    Fill(table);
    m_bInitialized = true;
}

void CLinetypeList::Fill(const SymbolTable& table)
{
    m_records.Fill(table);
    // The row count comes first, because the current row can only be set on a row the list already
    // has. Reload and NewLinetype keep the same order.
    SetRowCount(int(m_records.Records().size()));
    SetCurrentRow(m_records.GetCurrent());
}

void CLinetypeList::Reload(const SymbolTable& table)
{
    m_records.Reload(table);
    SetRowCount(int(m_records.Records().size()));
    SetCurrentRow(m_records.GetCurrent());
}

// Writes one edited record back and repaints only if the records accepted it; the caller learns
// the outcome from the result.
bool CLinetypeList::StoreRecord(const LinetypeRecord& record)
{
    if (!m_records.StoreRecord(record)) return false;
    RedrawRows();
    return true;
}

// Adds a record, makes its row current and opens its label at once, so that the user can type the
// name over the proposed one.
void CLinetypeList::NewLinetype()
{
    m_records.NewLinetype();
    SetRowCount(int(m_records.Records().size()));
    SetCurrentRow(m_records.GetCurrent());
    SetFocus();
    EditLabel(GetCurrentRow());
}

// Does nothing if the records refuse the deletion. Otherwise the current index is read before the
// list is touched.
void CLinetypeList::DeleteLinetype()
{
    if (!m_records.DeleteLinetype()) return;
    const int current = m_records.GetCurrent();
    SetRowCount(int(m_records.Records().size()));
    // The row that took the removed one's place is a new current row.
    SetCurrentRow(-1);
    SetCurrentRow(current);
}

// Paints one cell from its record. Only the name column shows the selection: highlighted while the
// list has the focus, in the button colour when it has not.
void CLinetypeList::DrawCell(CDC& dc, int row, int column, const RECT& cell, bool selected, bool focused) const
{
    const LinetypeRecord& r = m_records.Records()[size_t(row)];
    switch (column) {
    case 0: {
        gdi::COLORREF back = Colour(wxSYS_COLOUR_WINDOW), fore = Colour(wxSYS_COLOUR_WINDOWTEXT);
        if (selected && focused) {
            back = Colour(wxSYS_COLOUR_HIGHLIGHT);
            fore = Colour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        } else if (selected) {
            back = Colour(wxSYS_COLOUR_BTNFACE);
        }
        dc.FillSolidRect(cell, back);
        dc.SetBkColor(back);
        dc.SetTextColor(fore);
        dc.SetBkMode(gdi::OPAQUE);
        CellText(dc, cell, 2, r.m_strName);
        if (selected && focused) {
            // The null brush leaves the inside of the rectangle unpainted, so the dotted focus
            // frame does not cover the name drawn before it.
            gdi::HGDIOBJ old = dc.SelectStockObject(gdi::NULL_BRUSH);
            gdi::HPEN pen = gdi::CreatePen(gdi::PS_DOT, 1, fore);
            gdi::HGDIOBJ oldPen = dc.SelectObject(pen);
            dc.Rectangle(cell);
            // The old pen goes back first, since a pen must not be deleted while it is selected
            // into a device.
            dc.SelectObject(oldPen);
            gdi::DeleteObject(pen);
            dc.SelectObject(old);
        }
        break;
    }
    case 1: DrawLinetypeSample(dc, cell, r.m_pattern.data(), r.m_pattern.size(), 4); break;
    case 2: CellText(dc, cell, 0, r.m_strDescription); break;
    case 3:
        // A record without a table entry, such as one not yet in the drawing, has no count to
        // show.
        if (r.m_pEntry) CellText(dc, cell, 2, std::to_wstring(r.m_pEntry->GetReferenceCount()));
        break;
    default: break;
    }
}

// Runs the base check first and then tests the name against the list's records. A problem is
// raised with its message and the start and end positions in the text.
void CLinetypeDlg::DDXName::Validate(ui::DataExchange* pDX)
{
    DDXString::Validate(pDX);
    if (const TextProblem p = CheckLinetypeName(m_value, m_dialog.m_pList->m_records))
        Tavlin::ParseException::_Raise(Text(uint32_t(p.m_nMessage)), p.m_nStart, p.m_nEnd);
}

CLinetypeDlg::DDXPattern::DDXPattern() : DDXDoubleVector(IDC_PATTERN, 0, 12, OnKillFocus)
{
    SetRange(-100.0, 100.0);
    SetGFormat(6);
}

// Keeps the typed text for Validate, which needs it to point at the faulty place, and counts the
// lengths before the base class reads them.
void CLinetypeDlg::DDXPattern::Parse(std::wstring& text)
{
    m_typed = text;
    // The reader stops at twelve; a thirteenth length is refused, not dropped.
    size_t fields = 0;
    bool inField = false;
    // A field starts at the first character that is neither separator nor blank and ends only at a
    // separator. Two separators in a row add nothing, and blanks within a field do not split it.
    // Thirteen lengths give fields = 13, which exceeds 12 and is raised with the limits 0 and 12
    // and the position at the end of the text.
    for (wchar_t c : text) {
        if (c == SEPARATOR) {
            inField = false;
        } else if (!inField && c != L' ') {
            inField = true;
            ++fields;
        }
    }
    if (fields > size_t(GetMaximumDimension()))
        Tavlin::ParseException::_Raise(
            Tavlin::FormatString2(Tavlin::LoadLanguageString(65076), L"0", std::to_wstring(GetMaximumDimension())),
            int(text.size()), int(text.size()));
    DDXDoubleVector::Parse(text);
}

// The base class checks the single values; CheckLinetypePattern then judges the pattern as a
// whole, with the text saved by Parse.
void CLinetypeDlg::DDXPattern::Validate(ui::DataExchange* pDX)
{
    DDXDoubleVector::Validate(pDX);
    if (const TextProblem p = CheckLinetypePattern(GetValues(), m_typed))
        Tavlin::ParseException::_Raise(Text(uint32_t(p.m_nMessage)), p.m_nStart, p.m_nEnd);
}

// Lays out the controls, registers the five exchanged fields and connects the list's callbacks.
// The callbacks are set after the list exists but before OnInitDialog fills it.
CLinetypeDlg::CLinetypeDlg(CDxfDraw* draw, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplateId, parent), m_pDraw(draw)
{
    SetTitle("ID_1560");
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, "ID_1584"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    top->Add(new wxStaticText(this, IDC_ACTIVE, wxString(), wxDefaultPosition, wxSize(160, -1)), 1,
             wxALIGN_CENTER_VERTICAL);
    for (auto [id, text] : {std::pair{IDC_SETACTIVE, "ID_1590"}, {IDC_NEW, "ID_1591"}, {IDC_DELETE, "ID_1592"}})
        top->Add(new wxButton(this, id, text), 0, wxLEFT, 4);
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    m_pList = new CLinetypeList(this);
    column->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* fields = new wxFlexGridSizer(2, 4, 6);
    fields->AddGrowableCol(1);
    for (auto [id, text] : {std::pair{IDC_NAME, "ID_1585"},
                            {IDC_DESCRIPTION, "ID_1586"},
                            {IDC_PATTERN, "ID_1587"},
                            {IDC_GLOBALSCALE, "ID_1588"},
                            {IDC_NEWSCALE, "ID_1589"}}) {
        fields->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(new wxTextCtrl(this, id, wxString(), wxDefaultPosition, wxSize(260, -1)), 1, wxEXPAND);
    }
    column->Add(fields, 0, wxEXPAND | wxALL, 6);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, IDC_EXPORT, "ID_1593"), 0, wxRIGHT, 4);
    bottom->Add(new wxButton(this, IDC_IMPORT, "ID_1594"), 0, wxRIGHT, 4);
    bottom->AddStretchSpacer();
    bottom->Add(MakeOkCancel(), 0, wxRIGHT, 4);
    bottom->Add(new wxButton(this, 9, "ID_1595"), 0);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);
    m_ddxGlobalScale.SetRange(0.01, 100.0);
    m_ddxNewScale.SetRange(0.01, 100.0);
    m_ddxGlobalScale.SetGFormat(6);
    m_ddxNewScale.SetGFormat(6);
    AddControl(&m_ddxName);
    AddControl(&m_ddxDescription);
    AddControl(&m_ddxPattern);
    AddControl(&m_ddxGlobalScale);
    AddControl(&m_ddxNewScale);
    m_pList->m_onCurrentChanged = [this](int, int) { OnCurrentChanged(); };
    // Refuses a label edit on the fixed rows however it was started, matching the F2 key and the
    // disabled fields in PreTranslateData.
    m_pList->m_onBeginLabelEdit = [this](int row) { return row >= kFixedLinetypes; };
    m_pList->m_onEndLabelEdit = [this](int row, const std::wstring* text) { return OnEndLabelEdit(row, text); };
}

int CLinetypeDlg::OnInitDialog()
{
    m_pList->Init(*m_pDraw->GetLinetypes());
    // The buffer must hold the current record before the base class initialises, because
    // PreTranslateData loads the fields from it.
    if (const LinetypeRecord* current = m_pList->m_records.Current()) m_buffer = *current;
    DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
    // The language's texts are longer than the placeholders the layout saw.
    Layout();
    Fit();
    CentreOnParent();
    return 1;
}

// Prepares a load of the controls: name, description and pattern from m_buffer, the two scales
// from the drawing. It also brings the active name and the enabled state of fields and Delete
// button in line with the current row.
void CLinetypeDlg::PreTranslateData(ui::DataExchange* pDX)
{
    if (pDX->m_bSaveAndValidate) return;
    m_ddxName.m_value = m_buffer.m_strName;
    m_ddxDescription.m_value = m_buffer.m_strDescription;
    m_ddxPattern.SetPoint(int(m_buffer.m_pattern.size()), m_buffer.m_pattern.data());
    m_ddxGlobalScale.m_value = m_pDraw->GetLinetypeScale();
    m_ddxNewScale.m_value = m_pDraw->GetLinetypeScaleForNewObjects();
    const LinetypeRecords& records = m_pList->m_records;
    if (wxWindow* active = FindWindow(IDC_ACTIVE)) {
        // An active index below 0 or past the last record leaves the label empty.
        const int a = records.GetActive();
        active->SetLabel(a >= 0 && size_t(a) < records.Records().size() ? records.Records()[size_t(a)].m_strName
                                                                        : std::wstring());
    }
    const bool editable = records.GetCurrent() >= kFixedLinetypes;
    for (int id : {IDC_NAME, IDC_DESCRIPTION, IDC_PATTERN}) Tavlin::DDXControlList::EnableDlgItem(id, editable);
    Tavlin::DDXControlList::EnableDlgItem(IDC_DELETE, m_pList->CanDelete());
}

// After a save only the record's three fields go into m_buffer. The scales stay in their controls
// until OnOK hands them to the drawing.
void CLinetypeDlg::PostTranslateData(ui::DataExchange* pDX)
{
    if (!pDX->m_bSaveAndValidate) return;
    m_buffer.m_strName = m_ddxName.m_value;
    m_buffer.m_strDescription = m_ddxDescription.m_value;
    m_buffer.m_pattern = m_ddxPattern.GetValues();
}

// Stores a single edited field into the current record as soon as it is reported, so the list
// shows it without waiting for OK. Other event types are ignored, and the scales return early
// because they do not belong to a record.
void CLinetypeDlg::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    if (event.GetType() != 512) return;
    switch (event.GetId()) {
    case IDC_NAME: m_buffer.m_strName = m_ddxName.m_value; break;
    case IDC_DESCRIPTION: m_buffer.m_strDescription = m_ddxDescription.m_value; break;
    case IDC_PATTERN: m_buffer.m_pattern = m_ddxPattern.GetValues(); break;
    default: return;
    }
    m_pList->StoreRecord(m_buffer);
}

// Loads the fields from the row that has become current. The comparison avoids only a needless
// copy; the controls are refreshed either way, as the Delete button may differ.
void CLinetypeDlg::OnCurrentChanged()
{
    const LinetypeRecord* current = m_pList->m_records.Current();
    if (!m_pList->IsInitialized() || !current) return;
    if (!(*current == m_buffer)) m_buffer = *current;
    UpdateData(false);
}

// Sends a name typed in the list through the name field, so both ways of renaming obey the same
// checks. No text, or a row that is not the current one, is refused.
bool CLinetypeDlg::OnEndLabelEdit(int row, const std::wstring* text)
{
    if (!text || row != m_pList->GetCurrentRow()) return false;
    auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(IDC_NAME));
    bool accepted = false;
    if (edit) {
        // ChangeValue sends no text event and leaves the field unmodified, hence the explicit
        // MarkDirty before validation.
        edit->ChangeValue(*text);
        edit->MarkDirty();
        accepted = m_ddxName.SaveAndValidate(true);
    }
    if (accepted) {
        m_buffer.m_strName = *text;
        m_pList->StoreRecord(m_buffer);
    } else {
        // A refused name falls back to the buffered one, which the line below the branch then puts
        // back into the field.
        m_ddxName.m_value = m_buffer.m_strName;
    }
    if (edit) edit->ChangeValue(m_ddxName.m_value);
    return accepted;
}

// Finds the first new record that is not valid, makes it current, shows the message and puts the
// focus on the name. Returns false so that the caller stops; a negative index means there was
// nothing to object to.
bool CLinetypeDlg::CheckNewRecords()
{
    TextProblem problem;
    const int bad = m_pList->m_records.FirstInvalidNewRecord(problem);
    if (bad < 0) return true;
    m_pList->SetCurrentRow(bad);
    m_pList->m_records.SetCurrent(bad);
    // Called directly so that the buffer and the fields show the bad record even if the list's row
    // did not change.
    OnCurrentChanged();
    fw::ShowMessage(Text(uint32_t(problem.m_nMessage)), fw::MB_ICONEXCLAMATION);
    if (wxWindow* name = FindWindow(IDC_NAME)) name->SetFocus();
    return false;
}

// Updates the label and switches Delete off by hand instead of reloading the fields, so text still
// being typed is kept. The next PreTranslateData sets the button from CanDelete again.
void CLinetypeDlg::SetActive()
{
    m_pList->m_records.SetActive();
    if (wxWindow* active = FindWindow(IDC_ACTIVE)) active->SetLabel(m_buffer.m_strName);
    Tavlin::DDXControlList::EnableDlgItem(IDC_DELETE, 0);
    m_pList->RedrawRows();
}

void CLinetypeDlg::UpdateTable()
{
    m_pList->m_records.UpdateTable(*m_pDraw->GetLinetypes());
}

// Saves and checks the fields as OnOK does, then brings the table up to date before choosing a
// file, because WriteLinetypeFile writes the table and not the list's records.
void CLinetypeDlg::Export()
{
    if (!UpdateData(true)) return;
    m_pList->StoreRecord(m_buffer);
    if (!CheckNewRecords()) return;
    UpdateTable();
    KZVLib::CKZVFileDialog dialog(0, L"lin", L"",
                                  KZVLib::OFN_OVERWRITEPROMPT | KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_ENABLESIZING,
                                  kLinFilter, this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = dialog.WithDefaultExt(ui::ChosenPath(dialog));
    if (!WriteLinetypeFile(*m_pDraw->GetLinetypes(), path))
        fw::ShowMessage(Text(65087) + L"\n" + path, fw::MB_ICONERROR);
}

// Reads the file into the drawing's table and rebuilds the records from it. Only a negative result
// counts as failure; after 0 the reload still takes place.
void CLinetypeDlg::Import()
{
    KZVLib::CKZVFileDialog dialog(1, L"lin", L"",
                                  KZVLib::OFN_FILEMUSTEXIST | KZVLib::OFN_HIDEREADONLY | KZVLib::OFN_ENABLESIZING,
                                  kLinFilter, this);
    if (ui::RunModal(dialog) != wxID_OK) return;
    const std::wstring path = dialog.WithDefaultExt(ui::ChosenPath(dialog));
    if (ReadLinetypeFile(*m_pDraw->GetLinetypes(), path) < 0) {
        fw::ShowMessage(Text(65086) + L"\n" + path, fw::MB_ICONERROR);
        return;
    }
    m_pList->Reload(*m_pDraw->GetLinetypes());
    // The reload may have changed the current record, so the buffer is renewed before the fields
    // are loaded from it.
    if (const LinetypeRecord* current = m_pList->m_records.Current()) m_buffer = *current;
    UpdateData(false);
}

bool CLinetypeDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_SETACTIVE: SetActive(); return true;
        case IDC_NEW: m_pList->NewLinetype(); return true;
        case IDC_DELETE: m_pList->DeleteLinetype(); return true;
        case IDC_EXPORT: Export(); return true;
        case IDC_IMPORT: Import(); return true;
        case 9: {
            KZVLib::HelpInfo info;
            info.dwContextId = uint32_t(kTemplateId);
            OnHelpInfo(&info);
            return true;
        }
        default: break;
        }
    }
    return DDXDialogBase<KZVLib::CKZVDialog>::OnCommand(code, id, control);
}

// Stops at a failed field or an invalid new record and leaves the dialog open. Only the scales go
// to the drawing here; the records follow in DxfLtypesDlg.
void CLinetypeDlg::OnOK()
{
    if (!UpdateData(true)) return;
    m_pList->StoreRecord(m_buffer);
    if (!CheckNewRecords()) return;
    m_pDraw->SetLinetypeScale(m_ddxGlobalScale.m_value);
    m_pDraw->SetLinetypeScaleForNewObjects(m_ddxNewScale.m_value);
    EndDialog(ui::IDOK);
}

} // namespace Zeichna

// Returns 0 without a drawing or linetype table, and when the dialog is not confirmed; 1 after the
// table and, if there is one, the main block have been updated.
int DxfLtypesDlg(Zeichna::CDxfDraw* draw)
{
    if (!draw || !draw->GetLinetypes()) return 0;
    Zeichna::CLinetypeDlg dialog(draw, nullptr);
    if (ui::RunModal(dialog) != wxID_OK) return 0;
    dialog.UpdateTable();
    if (Zeichna::Block* main = draw->GetMainBlock()) main->Update();
    return 1;
}
