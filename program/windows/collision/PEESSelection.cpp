/*
 * Turns the three choices into a filter, runs it on the catalogue table and lists the rows found.
 * BuildFilter stores the filter text and Requery uses it, so a change of choice or source settings
 * needs both calls in that order. Requery ends in TakeSelection, which copies the current row's
 * picture name, EES and source into the sheet and refills the photo list. The same path serves the
 * first filling, a user's choice, a new database file and a preset from outside.
 */
#include "program/windows/collision/EESFrame.h"
#include "program/windows/collision/EESPhotoList.h"
#include "program/windows/collision/PEESPages.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/WindowTexts.h"
#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/Process.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "program/windows/app/WxDialogItemTexts.h"
#include "program/model/collision/EESCatalogueData.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace {

constexpr unsigned kStrSelectionPage = 40863;
constexpr unsigned kStrFront = 40612;

// Only A to Z are changed, whatever the locale; an umlaut keeps its case and has to match exactly.
std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

} // namespace

CPEESSelection::CPEESSelection(wxWindow* parent, CEESSheet& sheet)
    : ui::PropertyPage(parent, LoadAppString(kStrSelectionPage)), m_sheet(sheet),
      m_strPath(CDaoEESDBase::GetDefaultPath())
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    m_pManufacturer = new wxChoice(this, ui::ToWindowId(IDC_EES_MANUFACTURER), wxDefaultPosition, wxSize(150, -1));
    choices->Add(m_pManufacturer, 0, wxALL, 2);
    choices->Add(new wxStaticText(this, ui::ToWindowId(IDC_EES_UNIT), L"EES [km/h]:"), 0,
                 wxALL | wxALIGN_CENTER_VERTICAL, 2);
    m_pRange = new wxChoice(this, ui::ToWindowId(IDC_EES_RANGE));
    choices->Add(m_pRange, 0, wxALL, 2);
    m_pDirection = new wxChoice(this, ui::ToWindowId(IDC_EES_DIRECTION));
    choices->Add(m_pDirection, 0, wxALL, 2);
    column->Add(choices);
    // The list takes the room; the photo list keeps its width at the right.
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    m_pList = new KZVLib::CKZVListCtrl(this, ui::ToWindowId(IDC_EES_LIST), wxDefaultPosition, wxSize(480, 260),
                                       wxLC_REPORT | wxLC_SINGLE_SEL);
    lists->Add(m_pList, 1, wxEXPAND | wxALL, 2);
    m_pPhotos = new CEESPhotoList(this, IDC_EES_PHOTOS);
    lists->Add(m_pPhotos, 0, wxEXPAND | wxALL, 2);
    column->Add(lists, 1, wxEXPAND);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { TakeSelection(); });
    m_pPhotos->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) { OnPhotoDblClk(); });
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
}

CPEESSelection::~CPEESSelection()
{
    m_Table.Close();
}

int CPEESSelection::OnInitDialog()
{
    WxDialogItemTexts texts(this);
    ReplaceVelUnitDlgItemBr(texts, IDC_EES_UNIT);
    m_pManufacturer->Append(L"*");
    for (const std::wstring& range : EESRangeChoices()) m_pRange->Append(range);
    m_pDirection->Append(L"*");
    // The three texts follow one another in the string table and lose their colon, as they serve
    // as choices here. With the asterisk at 0 they take positions 1 to 3, and BuildFilter passes
    // that position on as the direction.
    for (unsigned s = 0; s < 3; ++s) {
        std::wstring text = LoadAppString(kStrFront + s);
        text.erase(std::remove(text.begin(), text.end(), L':'), text.end());
        m_pDirection->Append(text);
    }
    // Setting a selection from code sends no event, so OnCommand does not run and the first
    // queries are made explicitly below.
    for (wxChoice* choice : {m_pManufacturer, m_pRange, m_pDirection}) choice->SetSelection(0);
    const auto headers = EESColumnHeaders(EESUnits::Current());
    for (int c = 0; c < kEESColumns; ++c) m_pList->InsertColumn(c, headers[size_t(c)]);
    // The first pass fills the manufacturer choice, the second the list.
    for (int pass = 0; pass < 2; ++pass) {
        BuildFilter();
        Requery();
    }
    return 1;
}

bool CPEESSelection::OpenCatalogue()
{
    OpenEESCatalogue(m_Table, m_strPath);
    return true;
}

void CPEESSelection::SetDatabasePath(const std::wstring& path)
{
    // The table is closed before the path changes, so that it is not left open on the former file.
    // The list still shows the old rows until the caller runs Requery.
    m_Table.Close();
    m_strPath = path;
    OpenCatalogue();
}

std::wstring CPEESSelection::BuildFilter()
{
    m_strFilter =
        BuildEESFilter(m_pManufacturer->GetSelection() > 0, m_pRange->GetStringSelection().ToStdWstring(),
                       m_pDirection->GetSelection(), EESSourceSettings::Read(), g_Mps2Vel > 0 ? 1 / g_Mps2Vel : 1.0);
    return m_strFilter;
}

void CPEESSelection::Requery()
{
    wxBusyCursor wait;
    // Cleared before the query, so a query that fails leaves an empty list and not the rows of the
    // former filter.
    m_pList->ResetContent();
    // A count of 1 means that the choice holds just the asterisk. Such a pass collects the
    // manufacturers and adds no rows, which is why OnInitDialog queries twice. The count is taken
    // here, before names are appended.
    const bool fillChoice = m_pManufacturer->GetCount() == 1;
    OpenCatalogue();
    // Position 0 is the asterisk and -1 is no selection; both give an empty name.
    const std::wstring manufacturer =
        m_pManufacturer->GetSelection() > 0 ? m_pManufacturer->GetStringSelection().ToStdWstring() : std::wstring();
    if (QueryEESCatalogue(m_Table, m_strFilter, manufacturer)) {
        if (fillChoice) {
            for (const std::wstring& name : ReadEESManufacturers(m_Table))
                if (m_pManufacturer->FindString(name, true) == wxNOT_FOUND) m_pManufacturer->Append(name);
        } else {
            for (const EESRow& row : ReadEESRows(m_Table, EESUnits::Current())) {
                // The row number returned by AddItem is used for the other cells, so the texts
                // stay together wherever the list puts the row.
                const int r = m_pList->AddItem(-1, 0, row.texts[0]);
                for (int c = 1; c < kEESColumns; ++c) m_pList->SetCellText(r, c, row.texts[size_t(c)]);
            }
        }
    }
    for (int c = 0; c < kEESColumns - 1; ++c) m_pList->SetOptWidth(c, 1);
    // The row numbers of the former result no longer apply, so the selection starts again at the
    // top.
    m_nCurrent = 0;
    m_pList->SetCurSel(0);
    TakeSelection();
}

// Runs on a click in the list and at the end of each requery. The picture page reads the three
// sheet values later, so they must be set here even when the list is empty.
void CPEESSelection::TakeSelection()
{
    const int selected = m_pList->GetCurSel();
    if (selected >= 0) m_nCurrent = selected;
    // A row the list does not hold reads as empty texts.
    m_sheet.m_strPict = m_pList->GetCellText(m_nCurrent, 6);
    const std::wstring ees = m_pList->GetCellText(m_nCurrent, 2);
    // A dash stands for a row without an EES value and counts as 0; a cell such as 45.3 gives
    // 45.3, in the unit the list displays.
    m_sheet.m_dEES = ees == L"-" ? 0.0 : KZVLib::LeadingDouble(ees);
    m_sheet.m_strSource = m_pList->GetCellText(m_nCurrent, 7);
    m_pPhotos->SetSource(m_sheet.m_strSource);
    m_pPhotos->Fill(m_sheet.m_strPict);
}

void CPEESSelection::SelectManufacturerEES(const std::wstring& prefix, double eesKmh)
{
    // From km/h to m/s and on to the displayed unit, in which the ranges are searched. With a
    // factor of 3.6 for km/h and 2.237 for mph, 36 km/h is 10 m/s and then about 22.4 mph.
    const double v = std::fabs(eesKmh) / Tensa::kMsToKmh * g_Mps2Vel;
    int manufacturer = 0;
    const std::wstring p = LowerAscii(prefix);
    // The search starts behind the asterisk and stops at the first name that begins with the
    // prefix, ignoring ASCII case: "vol" finds "Volkswagen" before "Volvo" if it is listed first.
    // A name shorter than the prefix does not match.
    for (unsigned i = 1; i < m_pManufacturer->GetCount(); ++i)
        if (LowerAscii(m_pManufacturer->GetString(i).ToStdWstring()).compare(0, p.size(), p) == 0) {
            manufacturer = static_cast<int>(i);
            break;
        }
    m_pManufacturer->SetSelection(manufacturer);
    m_pRange->SetSelection(FindEESRange(v));
    BuildFilter();
    Requery();
}

std::wstring CPEESSelection::GetItemDescription(int row) const
{
    std::array<std::wstring, kEESColumns> texts;
    for (int c = 0; c < kEESColumns; ++c) texts[size_t(c)] = m_pList->GetCellText(row, c);
    const std::wstring ees = texts[2];
    return EESRowDescription(texts, ees == L"-" ? 0.0 : KZVLib::LeadingDouble(ees), EESUnits::Current());
}

// An entry with a document opens that and no picture. Otherwise the full photo is loaded afresh
// and handed to the new window, which takes the block over, so nothing is freed here.
void CPEESSelection::OnPhotoDblClk()
{
    const EESPhotoEntry entry = m_pPhotos->GetSelectedEntry();
    if (entry.base.empty()) return;
    if (const auto document = EESDocument(entry)) {
        fw::StartProgram("xdg-open", {document->wstring()});
        return;
    }
    const auto photo = EESFullPhoto(entry);
    if (!photo) return;
    if (HDIB dib = LoadCataloguePicture(*photo)) OpenCataloguePhoto(dib, GetItemDescription(m_nCurrent), this);
}

bool CPEESSelection::OnCommand(int code, int id, wxWindow* control)
{
    if ((id == IDC_EES_MANUFACTURER || id == IDC_EES_RANGE || id == IDC_EES_DIRECTION) && code == ui::CBN_SELCHANGE) {
        BuildFilter();
        Requery();
        return true;
    }
    return ui::PropertyPage::OnCommand(code, id, control);
}
