/*
 * Lets the user pick a vehicle from a database and load it into a vehicle slot, or import one from
 * a file. The choices live in m_browser, and the dialog mirrors them: a command usually reads the
 * controls into the browser, calls a browser method, then refills lists and writes the fields
 * back. Opening the dialog locks the values window, and Finish, called by the destructor, releases
 * it. RunDBaseDlg runs one modal session and reports whether a database vehicle was loaded. The
 * install function makes it reachable through two hooks, which the remove function clears.
 */
#include "program/windows/vehicledata/DBaseDlg.h"

#include "kzvlib/ui/KZVListCtrl.h"
#include "platform/fw/CodePage.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "program/app/ColvexApp.h"
#include "program/windows/collision/WizardPage.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"
#include "program/project/diagrams/ValuesWnd.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/ui/BmpPreview.h"
#include "program/project/FileIO.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cwchar>

namespace {

wxStaticText* Label(wxWindow* parent, const wchar_t* text, int id = wxID_ANY)
{
    return new wxStaticText(parent, id, text);
}

} // namespace

CDBaseDlg::CDBaseDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD_DBASE, parent)
{
    SetTitle(L"ID_255 Kfz-Datenbank");
    // The controls are created before the layout is built; wxWidgets takes the tab order from the
    // order of creation, not from the sizers.
    m_database = new wxChoice(this, IDC_DB_DATABASE);
    m_number = new wxTextCtrl(this, IDC_DB_VEHICLE_NUMBER, L"", wxDefaultPosition, wxSize(50, -1));
    m_kind = new wxChoice(this, IDC_DB_KIND);
    auto* query = new wxTextCtrl(this, IDC_DB_QUERY);
    // The first key part is read-only: the user cannot type here, and its text comes from the
    // browser's keyParts[0] through DoDataExchange.
    auto* key1 = new wxTextCtrl(this, IDC_DB_KEY1, L"", wxDefaultPosition, wxSize(70, -1), wxTE_READONLY);
    auto* key2 = new wxTextCtrl(this, IDC_DB_KEY2, L"", wxDefaultPosition, wxSize(60, -1));
    auto* key3 = new wxTextCtrl(this, IDC_DB_KEY3, L"", wxDefaultPosition, wxSize(60, -1));
    auto* keyQuery = new wxButton(this, IDC_DB_KEY_QUERY, L"ID_466 Abfrage");
    m_manufacturer = new wxChoice(this, IDC_DB_MANUFACTURER);
    m_list =
        new KZVLib::CKZVListCtrl(this, IDC_DB_LIST, wxDefaultPosition, wxSize(500, 260), wxLC_REPORT | wxLC_SINGLE_SEL);
    m_year = new wxChoice(this, IDC_DB_YEAR);
    auto* driver = new wxTextCtrl(this, IDC_DB_DRIVER);
    m_preview = new CBmpPreview(this, IDC_DB_PREVIEW, wxSize(200, 150));
    auto* load = new wxButton(this, IDC_DB_LOAD, L"ID_256 Laden");
    // The toolkit has no split button: the drop-down part is a button of its own.
    auto* loadMenu = new wxButton(this, IDC_DB_LOAD_MENU, L"\u25BE", wxDefaultPosition, wxSize(24, -1));
    auto* close = new wxButton(this, wxID_CANCEL, L"ID_15 Close");

    auto* top = new wxFlexGridSizer(2, 4, 4);
    top->AddGrowableCol(1);
    top->Add(Label(this, L"ID_261 Datenbank:"), 0, wxALIGN_CENTER_VERTICAL);
    auto* dbRow = new wxBoxSizer(wxHORIZONTAL);
    dbRow->Add(m_database, 1, wxEXPAND);
    dbRow->Add(Label(this, L"ID_259 Kfz Nr:"), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    dbRow->Add(m_number, 0, wxLEFT, 4);
    top->Add(dbRow, 1, wxEXPAND);
    top->Add(Label(this, L"ID_262 Abfragebezeichnung:"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(query, 1, wxEXPAND);
    top->Add(Label(this, L"ID_467 KBA Schl\u00FCsselnummer (XXXXXX-0035-433XXX):"), 0, wxALIGN_CENTER_VERTICAL);
    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    keyRow->Add(Label(this, L"1:"), 0, wxALIGN_CENTER_VERTICAL);
    keyRow->Add(key1, 0, wxLEFT | wxRIGHT, 4);
    keyRow->Add(Label(this, L"2:"), 0, wxALIGN_CENTER_VERTICAL);
    keyRow->Add(key2, 0, wxLEFT | wxRIGHT, 4);
    keyRow->Add(Label(this, L"3:"), 0, wxALIGN_CENTER_VERTICAL);
    keyRow->Add(key3, 0, wxLEFT | wxRIGHT, 4);
    keyRow->Add(keyQuery, 0, wxLEFT, 4);
    top->Add(keyRow);
    top->Add(Label(this, L"ID_257 Hersteller:"), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(m_manufacturer, 1, wxEXPAND);

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(Label(this, L"ID_648 Typ:", IDC_DB_KIND_LABEL));
    side->Add(m_kind, 0, wxEXPAND | wxBOTTOM, 8);
    side->Add(Label(this, L"ID_332 Vorschau:", IDC_DB_PREVIEW_LABEL));
    side->Add(m_preview, 0);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(m_list, 1, wxEXPAND);
    middle->Add(side, 0, wxLEFT, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(Label(this, L"ID_912 Baujahr:", IDC_DB_YEAR_LABEL), 0, wxALIGN_CENTER_VERTICAL);
    bottom->Add(m_year, 0, wxLEFT | wxRIGHT, 4);
    bottom->Add(Label(this, L"ID_260 Fahrer", IDC_DB_DRIVER_LABEL), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    bottom->Add(driver, 1, wxLEFT | wxRIGHT, 4);
    bottom->Add(load, 0, wxLEFT, 8);
    bottom->Add(loadMenu, 0);
    bottom->Add(close, 0, wxLEFT, 8);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    column->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    column->Add(bottom, 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(column);

    // Selecting a row reads the fields first, so the browser works with what the user currently
    // sees. The list index can be passed straight on because FillRows adds the rows in the
    // browser's order.
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        e.Skip();
        if (!ReadControls()) return;
        m_browser.SelectVehicle(static_cast<int>(e.GetIndex()));
        ShowPreview();
    });
    // Activating a row, by double click or Enter, does the same as the load button.
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnLoadVehicle(); });
    // The popup menu is shown by this dialog, so its command arrives here as a menu event rather
    // than through OnCommand.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnImportVehicleFile(); }, ID_DB_IMPORT);
}

CDBaseDlg::~CDBaseDlg()
{
    Finish();
}

// Ties the dialog to one slot; to be called before it runs, as RunDBaseDlg does. The slot is then
// closed to editing, and the first successful load ends the dialog.
void CDBaseDlg::SetFixedSlot(int vehicleNumber)
{
    m_browser.fixedSlot = 1;
    // Slots count from 1 while g_Cars counts from 0. The clamp keeps the index below valid: slot 3
    // reads g_Cars[2], and a passed 0 becomes slot 1 and reads g_Cars[0].
    m_browser.vehicleNumber = std::clamp(vehicleNumber, 1, kMaxCars);
    m_browser.driver = g_Cars[m_browser.vehicleNumber - 1].m_strDriver;
}

int CDBaseDlg::OnInitDialog()
{
    // The columns must exist before FillLists puts text into them.
    m_list->InsertColumn(0, L"ID_258 Bezeichnung", wxLIST_FORMAT_LEFT, 300);
    m_list->InsertColumn(1, L"ID_468 Leistung", wxLIST_FORMAT_LEFT, 100);
    m_list->InsertColumn(2, L"ID_912 Baujahr", wxLIST_FORMAT_LEFT, 100);
    // The records show in the values window, which must not rebuild meanwhile.
    g_ValuesWnd.Lock(true);
    // Start comes before FillLists, which copies the browser's lists into the controls.
    m_browser.Start();
    FillLists();
    KZVLib::CKZVDialog::OnInitDialog();
    // The column headings carry placeholders too.
    for (int c = 0; c < 3; ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        m_list->GetColumn(c, item);
        const std::wstring heading = item.GetText().ToStdWstring();
        // This tests for the prefix "ID_"; the number after it is added to 40000 to give the
        // string's id. "ID_468 Leistung" thus loads string 40468, as the conversion stops at the
        // blank. If that string is empty, the heading stays as it is.
        if (heading.rfind(L"ID_", 0) == 0) {
            const std::wstring text =
                LoadAppString(static_cast<uint32_t>(40000 + std::wcstol(heading.c_str() + 3, nullptr, 10)));
            if (!text.empty()) {
                item.SetText(text);
                m_list->SetColumn(c, item);
            }
        }
    }
    UpdateControlStates();
    ui::KeepPlacement(this, "CDBaseDlg");
    return 1;
}

// Moves values both ways between the controls and the browser: into the browser when
// m_bSaveAndValidate is set, else out to the controls. A change to a browser field shows up only
// after UpdateData(false), and a later read overwrites the field with the control's content.
void CDBaseDlg::DoDataExchange(ui::DataExchange* pDX)
{
    VehicleDbBrowser& b = m_browser;
    std::wstring number = std::to_wstring(b.vehicleNumber);
    ui::DDX_Text(pDX, IDC_DB_VEHICLE_NUMBER, number);
    if (pDX->m_bSaveAndValidate) {
        wchar_t* end = nullptr;
        const long n = std::wcstol(number.c_str(), &end, 10);
        // Text that does not start with a number gives 0. Otherwise the value is limited to -1
        // through 1000 before it is narrowed to int: "-5" gives -1, "5000" gives 1000, and "12a"
        // gives 12.
        b.vehicleNumber = end && end != number.c_str() ? static_cast<int>(std::clamp(n, -1L, 1000L)) : 0;
    }
    ui::DDX_Text(pDX, IDC_DB_DRIVER, b.driver);
    ui::DDX_CBIndex(pDX, IDC_DB_KIND, b.kindIndex);
    ui::DDX_Text(pDX, IDC_DB_QUERY, b.query);
    ui::DDX_CBIndex(pDX, IDC_DB_YEAR, b.yearIndex);
    ui::DDX_CBIndex(pDX, IDC_DB_MANUFACTURER, b.manufacturerIndex);
    ui::DDX_Text(pDX, IDC_DB_KEY1, b.keyParts[0]);
    ui::DDX_Text(pDX, IDC_DB_KEY2, b.keyParts[1]);
    ui::DDX_Text(pDX, IDC_DB_KEY3, b.keyParts[2]);
    ui::DDX_CBIndex(pDX, IDC_DB_DATABASE, b.databaseIndex);
}

// False means that the transfer failed; the callers then stop before they act on the browser.
bool CDBaseDlg::ReadControls()
{
    return UpdateData(true);
}

void CDBaseDlg::FillLists()
{
    // Clear also drops the box's selection. That is why FillLists ends with UpdateData(false),
    // which selects the entries again from the browser's indices.
    const auto fill = [](wxChoice* box, const std::vector<std::wstring>& items) {
        box->Clear();
        for (const std::wstring& s : items) box->Append(s);
    };
    fill(m_database, m_browser.databases);
    fill(m_kind, m_browser.kinds);
    std::vector<std::wstring> years;
    // A year of 0 is an entry without a number and shows the kStrAllKinds text instead. The
    // entries keep the order of the browser's years, so yearIndex fits both.
    for (int y : m_browser.years) years.push_back(y == 0 ? LoadAppString(kStrAllKinds) : std::to_wstring(y));
    fill(m_year, years);
    fill(m_manufacturer, m_browser.manufacturers);
    FillRows();
    UpdateData(false);
}

void CDBaseDlg::FillRows()
{
    // The browser keeps each row's record key by its place in the list.
    m_list->ResetContent();
    for (size_t i = 0; i < m_browser.rows.size(); ++i) {
        const VehicleDbBrowser::Row& r = m_browser.rows[i];
        const int row = static_cast<int>(i);
        m_list->AddItem(row, 0, r.name);
        m_list->AddItem(row, 1, r.power);
        m_list->AddItem(row, 2, r.dates);
    }
    // With no rows to measure, the columns keep their present widths.
    if (!m_browser.rows.empty())
        for (int c = 0; c < 3; ++c) m_list->SetOptWidth(c, 1);
}

// Enables the fields that the current database can use: kind, year and query for one sort, the key
// parts and their button for the other. The slot number is open unless the slot is fixed. It must
// run again after any step that may change the database or the slot.
void CDBaseDlg::UpdateControlStates()
{
    const bool kzv = m_browser.IsKzv();
    for (int id : {IDC_DB_KIND, IDC_DB_YEAR, IDC_DB_QUERY}) EnableDlgItem(id, kzv);
    EnableDlgItem(IDC_DB_VEHICLE_NUMBER, !m_browser.fixedSlot);
    const bool kba = m_browser.IsKba();
    for (int id : {IDC_DB_KEY1, IDC_DB_KEY2, IDC_DB_KEY3, IDC_DB_KEY_QUERY}) EnableDlgItem(id, kba);
}

void CDBaseDlg::ShowPreview()
{
    m_preview->SetPath(m_browser.PreviewPicture().empty() ? std::wstring()
                                                          : fw::FromUtf8(m_browser.PreviewPicture().string()));
    Raise();
}

const std::vector<int>& CDBaseDlg::HandledCommands()
{
    static const std::vector<int> ids = {ID_DB_IMPORT};
    return ids;
}

std::unique_ptr<wxMenu> CDBaseDlg::BuildLoadMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_DB_IMPORT, LoadAppString(kStrImportVehicle));
    return menu;
}

// Returning true marks the command as handled, also when ReadControls failed and nothing was done.
// What is not treated here goes on to the base class.
bool CDBaseDlg::OnCommand(int code, int id, wxWindow* control)
{
    VehicleDbBrowser& b = m_browser;
    if (code == ui::CBN_SELCHANGE) {
        switch (id) {
        // A new database can change every list and which fields apply, so both are refreshed. A
        // new kind refills the lists but not the states, while manufacturer and year refill the
        // rows alone.
        case IDC_DB_DATABASE: {
            const int index = m_database->GetSelection();
            if (!ReadControls()) return true;
            b.ChooseDatabase(index);
            FillLists();
            UpdateControlStates();
            return true;
        }
        case IDC_DB_KIND:
            if (!ReadControls()) return true;
            b.ChooseKind(b.kindIndex);
            FillLists();
            return true;
        case IDC_DB_MANUFACTURER:
            if (!ReadControls()) return true;
            b.ChooseManufacturer(b.manufacturerIndex);
            FillRows();
            return true;
        case IDC_DB_YEAR:
            if (!ReadControls()) return true;
            b.ChooseYear(b.yearIndex);
            FillRows();
            return true;
        default: break;
        }
    }
    // The query takes effect when the field loses the focus, not with each key typed.
    if (code == ui::EN_KILLFOCUS && id == IDC_DB_QUERY) {
        if (!ReadControls()) return true;
        b.QueryChanged();
        UpdateData(false);
        FillRows();
        return true;
    }
    if (code == ui::EN_KILLFOCUS && id == IDC_DB_VEHICLE_NUMBER) {
        // The number is taken straight from the control, without ReadControls, so this handler
        // does not overwrite the browser's number before VehicleNumberChanged gets the new one.
        // Empty text and negative numbers become 0, and 5000 becomes 1000. UpdateData(false) then
        // shows what the browser settled on.
        std::wstring text = m_number->GetValue().ToStdWstring();
        const int number = static_cast<int>(std::clamp(std::wcstol(text.c_str(), nullptr, 10), 0L, 1000L));
        b.VehicleNumberChanged(number);
        UpdateData(false);
        return true;
    }
    if (code == ui::BN_CLICKED) {
        switch (id) {
        case IDC_DB_KEY_QUERY:
            if (!ReadControls()) return true;
            b.TypeKeyQuery();
            UpdateData(false);
            FillRows();
            return true;
        case IDC_DB_LOAD: OnLoadVehicle(); return true;
        case IDC_DB_LOAD_MENU: {
            // PopupMenu returns after the menu has closed, so the local pointer keeps the menu
            // alive long enough.
            const std::unique_ptr<wxMenu> menu = BuildLoadMenu();
            wxWindow* button = GetDlgItem(IDC_DB_LOAD);
            // Places the menu at the lower left corner of the load button, not of the small arrow
            // button: a button at y 400 with height 26 gives y 426. Without the button, the
            // default position is used.
            const wxPoint at = button ? button->GetPosition() + wxPoint(0, button->GetSize().y) : wxDefaultPosition;
            PopupMenu(menu.get(), at);
            return true;
        }
        default: break;
        }
    }
    return KZVLib::CKZVDialog::OnCommand(code, id, control);
}

// Enter leads to OnOK and counts as handled, so it neither loads a vehicle nor closes the dialog.
bool CDBaseDlg::OnReturn(wxWindow*)
{
    OnOK();
    return true;
}

// The base class is not called, so the dialog stays open and just the program's views are redrawn.
void CDBaseDlg::OnOK()
{
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
}

void CDBaseDlg::OnLoadVehicle()
{
    if (!ReadControls()) return;
    // GetNextItem gives -1 when no row is selected. The browser is told when its row differs from
    // the list's, so a row it already holds is not selected a second time.
    const long selected = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected != m_browser.selectedRow) m_browser.SelectVehicle(static_cast<int>(selected));
    // Any other result leaves the dialog open, with the fields and m_bLoaded untouched.
    if (m_browser.LoadVehicle(this) != VehicleDbBrowser::kLoaded) return;
    // Once set, this stays set: a later load that fails does not take back an earlier success.
    m_bLoaded = true;
    // Loading works on the browser, so its fields and the control states are brought back to the
    // screen.
    UpdateData(false);
    UpdateControlStates();
    // The cancel code does not mean failure here, since RunDBaseDlg returns Loaded() and ignores
    // the modal result.
    if (m_browser.fixedSlot) EndDialog(ui::IDCANCEL);
}

void CDBaseDlg::OnImportVehicleFile()
{
    if (!ReadControls()) return;
    // The undo step has to be saved before the import changes the vehicles; saved later, it would
    // hold the new state.
    g_UndoRedo.SaveUndoStep(1, 22);
    VehicleFileDlg(this, 1, m_browser.vehicleNumber);
    // With the sequence window open, the start sequences are added for all vehicles, now including
    // an imported one.
    if (g_SeqHelper.pSequenzDlg && g_SeqHelper.windows) g_SeqHelper.windows->AddStartSeqToAll();
    // Proposes the slot after the last vehicle, held at kMaxCars: with 3 vehicles it is 4, and
    // with all slots taken it is the last one. The limit also keeps the g_Cars index below in
    // range.
    m_browser.vehicleNumber = std::min(kMaxCars, g_nCars + 1);
    m_browser.driver = g_Cars[m_browser.vehicleNumber - 1].m_strDriver;
    if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    UpdateData(false);
    UpdateControlStates();
}

// The flag makes a second call do nothing, so the values window is unlocked once and the browser
// is finished once, even if this runs before the destructor.
void CDBaseDlg::Finish()
{
    if (m_bFinished) return;
    m_bFinished = true;
    g_ValuesWnd.Lock(false);
    m_browser.Finish();
}

// The vehicle number counts only together with fixedSlot; without it the browser's own slot is
// used. The result is read while the dialog still exists, and its destructor then releases the
// values window.
bool RunDBaseDlg(wxWindow* parent, int vehicleNumber, bool fixedSlot)
{
    CDBaseDlg dialog(parent);
    if (fixedSlot) dialog.SetFixedSlot(vehicleNumber);
    ui::RunModal(dialog);
    return dialog.Loaded();
}

void InstallVehicleDatabaseDialog(wxWindow* frame)
{
    // The command opens the dialog with a free slot, so the 0 is not used. The frame pointer is
    // kept in the hook, so RemoveVehicleDatabaseDialog must run before the frame is destroyed.
    TheSceneCommandHooks().vehicleDatabase = [frame] { RunDBaseDlg(frame, 0, false); };
    // Callers through this second way pass their own parent, and oneShot becomes fixedSlot: the
    // dialog closes after one successful load into the given slot.
    SetVehicleDatabaseDialog(
        [](wxWindow* parent, int vehicleNumber, bool oneShot) { return RunDBaseDlg(parent, vehicleNumber, oneShot); });
}

// Clears both hooks, so that no later command can open the dialog with a frame that is gone.
void RemoveVehicleDatabaseDialog()
{
    TheSceneCommandHooks().vehicleDatabase = nullptr;
    SetVehicleDatabaseDialog(nullptr);
}
