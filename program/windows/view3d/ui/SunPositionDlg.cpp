/*
 * Shows where the sun stands for a place, date and time, with the rise, set and twilight times,
 * and draws a 24-hour dial and a sky chart. Countries and places come from two recordsets; a
 * chosen place fills in latitude, longitude and time zone. The control changes handled here end in
 * Calculate, which reads the controls, computes the results into members, shows them and requests
 * a repaint. The two paint methods draw only from those members. UpdateData moves values in both
 * directions, so a member changed in code has to be shown before the next read, or the old control
 * contents overwrite it.
 */
#include "program/windows/view3d/ui/SunPositionDlg.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/ui/KZVNumEdit.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/Cursor.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/fw/Process.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "platform/ui/ControlLookup.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/windows/manoeuvres/PhaseDialogSupport.h"
#include "program/windows/planview/SceneCommandHooks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dateevt.h>
#include <wx/datectrl.h>
#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include <cmath>
#include <numbers>

namespace GUI {

namespace {

constexpr uint32_t kStrCaption = 41070;
// String ids of the compass names, clockwise in steps of 22.5 degrees. PaintSky puts entry 0 at
// 22.5 degrees right of the top and entry 15 at the top itself; Calculate picks from the same
// array through CompassIndex, so the order must not change.
constexpr uint32_t kCompassStrings[16] = {153, 154, 157, 158, 159, 164, 165, 166,
                                          167, 168, 169, 176, 177, 178, 179, 186};
constexpr wchar_t kSection[] = L"SUNPOSITION";
constexpr wchar_t kCountryKey[] = L"COUNTRYSEL";

// The two map services; each link adds its own path and query for the place.
constexpr wchar_t kMapSite1[] = L"https://www.google.com";
constexpr wchar_t kMapSite2[] = L"https://www.bing.com";

using Tensa::kDegToRad;

std::wstring Format(const char* format, double value)
{
    return fw::FromUtf8(KZVLib::FormatC(format, value));
}

// The twilight colours serve both as backgrounds of the result rows and as shades of the dial, so
// the rows act as the dial's legend.
const wxColour kCivil(211, 211, 211), kNautical(169, 169, 169), kAstro(128, 128, 128), kYellow(255, 255, 0);

// Does nothing when the dialog has no static text with this id.
void SetText(wxWindow* dialog, int id, const std::wstring& text)
{
    if (auto* t = ui::FindControlAs<wxStaticText>(dialog, id)) t->SetLabel(text);
}

// Angles run counter-clockwise from the right, as in mathematics; y is subtracted because screen
// coordinates grow downward. With radius 100, 0 degrees lies 100 pixels to the right of the centre
// and 90 degrees 100 pixels above it.
wxPoint OnCircle(const wxPoint& centre, double radius, double angleDeg)
{
    return wxPoint(centre.x + static_cast<int>(std::lround(radius * std::cos(angleDeg * kDegToRad))),
                   centre.y - static_cast<int>(std::lround(radius * std::sin(angleDeg * kDegToRad))));
}

// The white frame both charts stand in; c and the centre of what is left.
void PrepareChart(wxDC& dc, wxWindow* frame, wxPoint& centre, int& c)
{
    // A client area of 220 by 220 gives a white square of 218, then 188 after the margin, so c is
    // 94 and the centre (110, 110). Clipping is set before the margin is taken off, which lets
    // labels at radius c + 5 stand in it.
    wxRect r(frame->GetClientSize());
    r.Deflate(1);
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(r);
    dc.SetClippingRegion(r);
    r.Deflate(15);
    c = std::min(r.height / 2, r.width / 2);
    centre = wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

} // namespace

CSunPositionDlg::CSunPositionDlg(wxWindow* parent) : CKZVDialog(IDD, parent)
{
    for (size_t i = 0; i < m_CompassNames.size(); ++i) m_CompassNames[i] = LoadAppString(kCompassStrings[i]);
    SetTitle(LoadAppString(kStrCaption));
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
    // A valid placeholder, since a default wxDateTime is invalid; OnInitDialog replaces it with
    // the present time.
    m_Date = wxDateTime(static_cast<time_t>(0));
    m_Time = m_Date;

    auto* top = new wxFlexGridSizer(2, 4, 6);
    top->AddGrowableCol(0);
    top->AddGrowableCol(1);
    m_pCountry = new wxChoice(this, ui::ToWindowId(IDC_COUNTRY));
    m_pLocation = new wxComboBox(this, ui::ToWindowId(IDC_LOCATION), wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                 nullptr, wxCB_DROPDOWN);
    top->Add(m_pCountry, 1, wxEXPAND);
    top->Add(m_pLocation, 1, wxEXPAND);
    auto labelled = [&](const wchar_t* label, wxWindow* control) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(control, 1);
        top->Add(row, 1, wxEXPAND);
    };
    labelled(L"ID_1071", new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_LATITUDE)));
    labelled(L"ID_1072", new KZVLib::CKZVNumEdit(this, ui::ToWindowId(IDC_LONGITUDE)));
    top->Add(new wxDatePickerCtrl(this, ui::ToWindowId(IDC_DATE)), 1, wxEXPAND);
    top->Add(new wxTimePickerCtrl(this, ui::ToWindowId(IDC_TIME)), 1, wxEXPAND);
    m_pTimeZone = new wxChoice(this, ui::ToWindowId(IDC_TIMEZONE));
    // SelectTimeZone uses the result of FindTimeZone as an index into this list, so the entries
    // have to keep the order of TimeZoneEntries.
    for (const wchar_t* zone : TimeZoneEntries()) m_pTimeZone->Append(zone);
    top->Add(m_pTimeZone, 1, wxEXPAND);
    top->Add(new wxCheckBox(this, ui::ToWindowId(IDC_DST), L"ID_1073"), 0, wxALIGN_CENTER_VERTICAL);
    auto* calculate = new wxButton(this, ui::ToWindowId(IDC_CALCULATE), L"ID_10129");
    // Enter therefore recalculates; the dialog has no OK button.
    calculate->SetDefault();
    top->Add(calculate);
    top->AddSpacer(0);

    auto* results = new wxFlexGridSizer(3, 4, 8);
    // The fixed width keeps the columns in place while the texts are still empty.
    auto text = [&](int id) {
        results->Add(new wxStaticText(this, ui::ToWindowId(id), wxString(), wxDefaultPosition, wxSize(70, -1)));
    };
    auto label = [&](const wchar_t* t, int id = wxID_ANY) {
        results->Add(new wxStaticText(this, id == wxID_ANY ? wxID_ANY : ui::ToWindowId(id), t));
    };
    label(L"ID_1074");
    text(IDC_ELEVATION);
    // An empty cell has to be filled, because the grid places its items one after another in three
    // columns; without the spacer the next label would move up into this row.
    results->AddSpacer(0);
    label(L"ID_1075");
    text(IDC_AZIMUTH);
    text(IDC_COMPASS);
    label(L"ID_1076", IDC_ILLUMINANCE_LABEL);
    text(IDC_ILLUMINANCE);
    results->AddSpacer(0);
    label(L"");
    label(L"ID_1080");
    label(L"ID_1081");
    label(L"");
    text(IDC_SUNRISE);
    text(IDC_SUNSET);
    const struct {
        int label, dawn, dusk;
        const wchar_t* text;
        wxColour colour;
    } rows[] = {{1591, IDC_CIVIL_DAWN, IDC_CIVIL_DUSK, L"ID_1077", kCivil},
                {1592, IDC_NAUTICAL_DAWN, IDC_NAUTICAL_DUSK, L"Naut. twilight", kNautical},
                {1593, IDC_ASTRO_DAWN, IDC_ASTRO_DUSK, L"Astron. twilight", kAstro}};
    for (const auto& r : rows) {
        label(r.text, r.label);
        text(r.dawn);
        text(r.dusk);
        // The lookup is not checked for null: the three controls were created by the lines just
        // above.
        for (const int id : {r.label, r.dawn, r.dusk}) ui::FindControl(this, id)->SetBackgroundColour(r.colour);
    }
    for (const int id : {IDC_ILLUMINANCE_LABEL, IDC_ILLUMINANCE})
        ui::FindControl(this, id)->SetBackgroundColour(kYellow);

    m_pDial = new wxPanel(this, ui::ToWindowId(IDC_DIAL), wxDefaultPosition, wxSize(220, 220));
    m_pSky = new wxPanel(this, ui::ToWindowId(IDC_SKY), wxDefaultPosition, wxSize(220, 220));
    // Bound on the panel itself, since a wxPaintDC must be created for the window whose paint
    // event is being handled.
    m_pDial->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintDial(m_pDial); });
    m_pSky->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { PaintSky(m_pSky); });
    auto* charts = new wxBoxSizer(wxHORIZONTAL);
    charts->Add(m_pDial, 1, wxEXPAND | wxALL, 2);
    charts->Add(m_pSky, 1, wxEXPAND | wxALL, 2);

    auto* links = new wxBoxSizer(wxHORIZONTAL);
    m_pLinks[0] = new wxHyperlinkCtrl(this, ui::ToWindowId(IDC_LINK1), kMapSite1, kMapSite1);
    m_pLinks[1] = new wxHyperlinkCtrl(this, ui::ToWindowId(IDC_LINK2), kMapSite2, kMapSite2);
    for (wxHyperlinkCtrl* link : m_pLinks) {
        links->Add(link, 0, wxRIGHT, 12);
        // Opened in the user's programs, not the toolkit's browser call.
        link->Bind(wxEVT_HYPERLINK,
                   [](wxHyperlinkEvent& e) { fw::StartProgram("xdg-open", {e.GetURL().ToStdWstring()}); });
    }

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(top, 0, wxEXPAND | wxALL, 6);
    column->Add(results, 0, wxALL, 6);
    column->Add(charts, 1, wxEXPAND | wxALL, 4);
    column->Add(links, 0, wxALL, 6);
    SetSizerAndFit(column);

    Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent&) { Calculate(); });
    Bind(wxEVT_TIME_CHANGED, [this](wxDateEvent&) { Calculate(); });
    // Remembers the country as a position in the list. Without a selection this stores -1, which
    // OnInitDialog ignores. Skip lets the normal closing go on.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        fw::AppProfile().WriteInt(kSection, kCountryKey, m_pCountry->GetSelection());
        e.Skip();
    });
}

// m_Locations stays open after the place list is filled, because OnLocationChanged queries it
// again; here at the latest it is closed.
CSunPositionDlg::~CSunPositionDlg()
{
    m_Countries.Close();
    m_Locations.Close();
}

// Fills the lists from the outside in: countries, the stored selection, its places, then the data
// of the first place. The last step ends in Calculate, so the dialog opens with results.
int CSunPositionDlg::OnInitDialog()
{
    CKZVDialog::OnInitDialog();
    // A starting position for the links, kept until a place is found in the table.
    SetLinks(47.52, 12.42);
    ui::KeepPlacement(this, L"CSunPositionDlg");

    m_pCountry->Clear();
    m_Countries.m_strFilter.clear();
    m_Countries.m_FilterParams.clear();
    m_Countries.m_strSort = L"[Land] ASC";
    if (m_Countries.IsOpen() || m_Countries.Open(nullptr)) {
        // Each entry carries its record ID as client data, packed into the pointer value; nothing
        // is allocated, so nothing has to be freed.
        for (; m_Countries.IsRowReady() && !m_Countries.IsEOF(); m_Countries.MoveNext())
            m_pCountry->Append(m_Countries.m_LAND, reinterpret_cast<void*>(static_cast<intptr_t>(m_Countries.m_ID)));
    }
    m_Countries.Close();
    const int stored = fw::AppProfile().GetInt(kSection, kCountryKey, 0);
    // The list may have become shorter since the position was stored; a position outside it leaves
    // the country unselected.
    if (stored >= 0 && stored < static_cast<int>(m_pCountry->GetCount())) m_pCountry->SetSelection(stored);

    InitLocationsCombo();
    m_Date = wxDateTime::Now();
    m_Time = m_Date;
    // OnLocationChanged begins by reading the controls, so they must hold the present date and
    // time first; otherwise the pickers' own values would replace m_Date and m_Time.
    UpdateData(false);
    OnLocationChanged();
    return 1;
}

void CSunPositionDlg::DoDataExchange(ui::DataExchange* pDX)
{
    CKZVDialog::DoDataExchange(pDX);
    auto* date = ui::FindControlAs<wxDatePickerCtrl>(this, IDC_DATE);
    auto* time = ui::FindControlAs<wxTimePickerCtrl>(this, IDC_TIME);
    if (pDX->m_bSaveAndValidate) {
        m_Date = date->GetValue();
        m_Time = time->GetValue();
    } else {
        date->SetValue(m_Date);
        time->SetValue(m_Time);
    }
    ui::DDX_Check(pDX, IDC_DST, m_bDaylightSaving);
    DDX_Double(pDX, IDC_LATITUDE, m_Latitude);
    DDX_Double(pDX, IDC_LONGITUDE, m_Longitude);
    // The results are only ever shown. They are static texts, so there is nothing to read back.
    if (!pDX->m_bSaveAndValidate) {
        SetText(this, IDC_AZIMUTH, m_strAzimuth);
        SetText(this, IDC_COMPASS, m_strCompass);
        SetText(this, IDC_ELEVATION, m_strElevation);
        SetText(this, IDC_ILLUMINANCE, m_strIlluminance);
        SetText(this, IDC_SUNRISE, m_Events[Sunrise]);
        SetText(this, IDC_SUNSET, m_Events[Sunset]);
        // A twilight the sun never reaches shows nothing.
        const struct {
            int dawnId, duskId, dawn, dusk;
        } pairs[] = {{IDC_ASTRO_DAWN, IDC_ASTRO_DUSK, AstroDawn, AstroDusk},
                     {IDC_NAUTICAL_DAWN, IDC_NAUTICAL_DUSK, NauticalDawn, NauticalDusk},
                     {IDC_CIVIL_DAWN, IDC_CIVIL_DUSK, CivilDawn, CivilDusk}};
        // Equal texts for dawn and dusk mean that this twilight does not occur, and both fields
        // are blanked.
        for (const auto& p : pairs) {
            const bool differ = m_Events[static_cast<size_t>(p.dawn)] != m_Events[static_cast<size_t>(p.dusk)];
            SetText(this, p.dawnId, differ ? m_Events[static_cast<size_t>(p.dawn)] : std::wstring());
            SetText(this, p.duskId, differ ? m_Events[static_cast<size_t>(p.dusk)] : std::wstring());
        }
    }
    // Runs in both directions, so a selected zone also overwrites m_UTCOffset when values are
    // shown. An offset set in code lasts only if the matching zone is selected too or no zone is
    // selected.
    const int zone = m_pTimeZone->GetSelection();
    if (zone != wxNOT_FOUND && !m_pTimeZone->GetString(static_cast<unsigned>(zone)).empty())
        m_UTCOffset = ParseUTCOffset(m_pTimeZone->GetString(static_cast<unsigned>(zone)).ToStdWstring());
}

// Lists the places of the selected country and selects the first one. With no country, or when the
// query fails, the list stays empty.
void CSunPositionDlg::InitLocationsCombo()
{
    fw::ScopedWaitCursor wait;
    m_pLocation->Clear();
    const int country = m_pCountry->GetSelection();
    if (country == wxNOT_FOUND) return;
    void* data = m_pCountry->GetClientData(static_cast<unsigned>(country));
    const auto id = static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
    // Sort, filter and parameter are set anew here because OnLocationChanged leaves its own filter
    // on the same recordset.
    m_Locations.m_strSort = L"[ORT] ASC";
    m_Locations.m_strFilter = L"[Laender_ID] = ?";
    m_Locations.m_FilterParams = {id};
    // An open recordset has to be queried again to take up the new filter; a closed one is opened
    // with it.
    if (m_Locations.IsOpen() ? !m_Locations.Requery() : !m_Locations.Open(nullptr)) return;
    for (; m_Locations.IsRowReady() && !m_Locations.IsEOF(); m_Locations.MoveNext())
        m_pLocation->Append(m_Locations.m_ORT);
    if (!m_pLocation->IsListEmpty()) m_pLocation->SetSelection(0);
}

// Looks up the place by the text in the combo box, which may be typed as well as chosen. If no row
// matches, latitude and longitude stay as entered and are still used for the calculation.
void CSunPositionDlg::OnLocationChanged()
{
    UpdateData(true);
    // Counts only while no time zone is selected; otherwise the exchange below takes the offset
    // from the zone list again.
    m_UTCOffset = 1;
    const std::wstring place = m_pLocation->GetValue().ToStdWstring();
    if (!place.empty() && m_Locations.IsOpen()) {
        // The name is a value, never part of the statement.
        m_Locations.m_strFilter = L"[ORT] = ?";
        m_Locations.m_FilterParams = {place};
        if (m_Locations.Requery() && m_Locations.IsRowReady() && !m_Locations.IsEOF()) {
            m_Latitude = m_Locations.m_LATITUDE;
            m_Longitude = m_Locations.m_LONGITUDE;
            SetLinks(m_Latitude, m_Longitude);
            // A table value of -99 is taken as an offset of 0.
            m_UTCOffset = m_Locations.m_UTCOffset == -99 ? 0 : m_Locations.m_UTCOffset;
            SelectTimeZone(m_UTCOffset);
        }
    }
    // The position just found must reach the edits first, since Calculate reads them back at once.
    UpdateData(false);
    Calculate();
}

void CSunPositionDlg::OnCountryChanged()
{
    // The place list has to be rebuilt first, because OnLocationChanged takes the place from the
    // combo box.
    InitLocationsCombo();
    OnLocationChanged();
    Calculate();
}

// An offset without an entry in the list leaves the selection as it is. SetSelection sends no
// event in wxWidgets, so this does not start a calculation by itself.
void CSunPositionDlg::SelectTimeZone(double offset)
{
    const int zone = FindTimeZone(offset);
    if (zone >= 0) m_pTimeZone->SetSelection(zone);
}

// Turns the current inputs into the texts, the event times and the hourly table that the exchange
// and the charts use. If the exchange fails, the previous results stay.
void CSunPositionDlg::Calculate()
{
    if (!UpdateData(true)) return;
    // The summer hour goes into this calculation only.
    const double offset = m_UTCOffset;
    if (m_bDaylightSaving) m_UTCOffset = offset + 1;
    // wxDateTime counts months from 0, so January becomes 1 here.
    const int year = m_Date.GetYear(), month = static_cast<int>(m_Date.GetMonth()) + 1, day = m_Date.GetDay();
    // One position for each full hour of the day; PaintSky draws the sun's path from this table.
    for (int h = 0; h < 24; ++h)
        CalcSunPosition(year, month, day, h, 0, m_HourAzimuth[static_cast<size_t>(h)],
                        m_HourElevation[static_cast<size_t>(h)]);
    double azimuth = 0, elevation = 0;
    CalcSunPosition(year, month, day, m_Time.GetHour(), m_Time.GetMinute(), azimuth, elevation);
    m_strElevation = Format("%.1lf", elevation);
    m_strAzimuth = Format("%.1lf", azimuth);
    m_strIlluminance = Format("%.0lf", SunIlluminance(elevation));
    m_strCompass = m_CompassNames[static_cast<size_t>(CompassIndex(azimuth))];
    m_Events = CalcEventTimes();
    // Must come before the exchange and after the last calculation. With no zone selected nothing
    // sets the offset afresh, so each further calculation in summer time would add another hour:
    // 1, 2, 3.
    m_UTCOffset = offset;
    UpdateData(false);
    // Comes last, because the charts draw from the members set above.
    Refresh(false);
}

// Changes only the targets; the visible labels keep the plain site address. Numbers carry six
// decimals, 47.52 and 12.42 giving "47.520000,12.420000" in the first link and
// "47.520000_12.420000" in the second. They need a decimal point, as a comma already separates the
// two values in the first link.
void CSunPositionDlg::SetLinks(double latitude, double longitude)
{
    m_pLinks[0]->SetURL(wxString(kMapSite1) +
                        "/maps?f=q&source=s_q&hl=de&geocode=&q=" + KZVLib::FormatC("%lf,%lf", latitude, longitude));
    m_pLinks[1]->SetURL(wxString(kMapSite2) + "/maps/default.aspx?Rtp=pos." +
                        KZVLib::FormatC("%lf_%lf", latitude, longitude) + "&style=a");
}

// which must be 0 or 1; it is not checked.
wxString CSunPositionDlg::LinkAddress(int which) const
{
    return m_pLinks[which]->GetURL();
}

bool CSunPositionDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::CBN_SELCHANGE && id == IDC_COUNTRY) {
        OnCountryChanged();
        return true;
    }
    if (code == ui::CBN_SELCHANGE && id == IDC_LOCATION) {
        OnLocationChanged();
        return true;
    }
    // Leaving a coordinate field recalculates, except while this dialog is the lockout window.
    // Calculate runs an exchange of its own, and the test keeps a focus change from starting one
    // at such a moment; the notification then goes to the base class.
    if ((code == ui::CBN_SELCHANGE && id == IDC_TIMEZONE) || (code == ui::BN_CLICKED && id == IDC_DST) ||
        (code == ui::BN_CLICKED && id == IDC_CALCULATE) ||
        (code == ui::EN_KILLFOCUS && (id == IDC_LATITUDE || id == IDC_LONGITUDE) &&
         ui::GetLockoutNotifyWindow() != this)) {
        Calculate();
        return true;
    }
    return CKZVDialog::OnCommand(code, id, control);
}

void CSunPositionDlg::PaintDial(wxWindow* frame)
{
    wxPaintDC dc(frame);
    wxPoint centre;
    int c = 0;
    PrepareChart(dc, frame, centre, c);
    const int r = c - 5;
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 10)).FaceName("Arial")));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    dc.SetPen(*wxBLACK_PEN);
    for (int h = 1; h <= 24; ++h) {
        // One hour is 15 degrees, clockwise, with 24 at the top: hour 6 gives 0 degrees, the right
        // side, and hour 12 gives -90, the bottom.
        const double a = 90.0 - 15.0 * h;
        dc.DrawLine(centre, OnCircle(centre, c - 1, a));
        const wxString label = wxString::Format("%d", h);
        const wxPoint at = OnCircle(centre, c + 5, a);
        const wxSize extent = dc.GetTextExtent(label);
        dc.DrawText(label, at.x - extent.x / 2, at.y - 6 - extent.y / 2);
    }
    // The filled face covers the hour lines up to radius c - 5. Of lines reaching c - 1 only short
    // ticks outside the rim remain, so the face has to be drawn after them.
    dc.SetBrush(wxBrush(kYellow));
    dc.DrawCircle(centre, r);
    // Indexed by the shade of a segment, so the order from civil twilight to night is fixed.
    const wxColour shades[] = {kCivil, kNautical, kAstro, *wxBLACK};
    for (const DialSegment& segment : DialSegments(m_Events)) {
        const wxColour& colour = shades[segment.shade];
        dc.SetPen(wxPen(colour));
        dc.SetBrush(wxBrush(colour));
        // Time runs clockwise, the arc counter-clockwise: from the later time back.
        dc.DrawEllipticArc(centre.x - r, centre.y - r, 2 * r, 2 * r, DialAngle(segment.to), DialAngle(segment.from));
    }
    dc.SetPen(*wxRED_PEN);
    // DialAngle takes a time as text, so the chosen time is put into the form "07:05" first.
    const std::wstring now = fw::FromUtf8(KZVLib::FormatC("%02d:%02d", m_Time.GetHour(), m_Time.GetMinute()));
    dc.DrawLine(centre, OnCircle(centre, r, DialAngle(now)));
    // The segments have painted over the rim, so the outline is drawn again at the end.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawCircle(centre, r);
}

void CSunPositionDlg::PaintSky(wxWindow* frame)
{
    wxPaintDC dc(frame);
    wxPoint centre;
    int c = 0;
    PrepareChart(dc, frame, centre, c);
    const int R = c - 5;
    const wxColour grey(192, 192, 192);
    dc.SetPen(wxPen(grey));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // Nine rings, 10 degrees of elevation apart: the outermost is the horizon and the centre 90
    // degrees. Multiplying before the integer division keeps the spacing even; with R = 89 the
    // first radii are 9, 19 and 29.
    for (int k = 1; k <= 9; ++k) dc.DrawCircle(centre, k * R / 9);
    // The offset of 11.25 degrees puts the lines midway between the compass names, so they bound
    // the sectors instead of running through the names.
    for (int j = 0; j < 16; ++j) dc.DrawLine(centre, OnCircle(centre, c - 4, 11.25 + j * 22.5));
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 8)).FaceName("Arial")));
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetTextForeground(*wxBLACK);
    auto centred = [&](const wxString& text, wxPoint at, int up) {
        const wxSize extent = dc.GetTextExtent(text);
        dc.DrawText(text, at.x - extent.x / 2, at.y - up - extent.y / 2);
    };
    for (int m = 1; m <= 16; ++m)
        centred(m_CompassNames[static_cast<size_t>(m - 1)], OnCircle(centre, c + 5, 90.0 - m * 22.5), 6);
    // The labels go from 0 at the top of the outer ring inward to 80, matching the rings.
    for (int e = 0; e <= 80; e += 10)
        centred(wxString::Format(L"%d°", e), wxPoint(centre.x, centre.y - R + e * R / 90), 4);
    // Unlike in OnCircle, y is added: the offset is used as already counting downward.
    auto place = [&](double azimuth, double elevation) {
        double x = 0, y = 0;
        SkyChartOffset(azimuth, elevation, R, x, y);
        return wxPoint(centre.x + static_cast<int>(std::lround(x)), centre.y + static_cast<int>(std::lround(y)));
    };
    dc.SetPen(wxPen(grey));
    dc.SetBrush(wxBrush(grey));
    dc.SetTextForeground(wxColour(96, 96, 96));
    bool started = false;
    wxPoint last;
    for (size_t h = 0; h < 24; ++h) {
        // Hours with the sun at or below the horizon are left out. They do not break the path: the
        // next hour above the horizon is joined to the last one drawn.
        if (!(m_HourElevation[h] > 0)) continue;
        const wxPoint p = place(m_HourAzimuth[h], m_HourElevation[h]);
        if (started) dc.DrawLine(last, p);
        started = true;
        last = p;
        dc.DrawCircle(p, 3);
        centred(wxString::Format("%d", static_cast<int>(h)), p, 14);
    }
    // Read back from the displayed texts, so the marker is exact to 0.1 degree. Before the first
    // calculation the texts are empty and give 0, and no marker is drawn; an elevation of 0.04 is
    // shown as "0.0" and is treated the same way.
    const double azimuth = std::wcstod(m_strAzimuth.c_str(), nullptr);
    const double elevation = std::wcstod(m_strElevation.c_str(), nullptr);
    if (elevation > 0) {
        dc.SetPen(*wxRED_PEN);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawCircle(place(azimuth, elevation), 3);
    }
}

} // namespace GUI

// The stored function keeps the bare parent pointer, so parent has to live until
// RemoveSunPositionDialog clears the hook. Each call builds a new dialog, and only the values kept
// in the profile pass from one to the next.
void InstallSunPositionDialog(wxWindow* parent)
{
    TheSceneCommandHooks().sunPosition = [parent] {
        GUI::CSunPositionDlg dialog(parent);
        ui::RunModal(dialog);
    };
}

// To be called before the window given to InstallSunPositionDialog is destroyed, since the hook
// would otherwise still hold its pointer.
void RemoveSunPositionDialog()
{
    TheSceneCommandHooks().sunPosition = nullptr;
}
