#pragma once
// Where the sun stood at a place, date and time: elevation, azimuth,
// illuminance, the day's sunrise, sunset and twilights, a day dial and a sky
// chart. Places come from the countries and locations of "longlat.db" or are
// typed in. Modal; every change of input calculates again.
#include "kzvlib/ui/KZVDialog.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/collision/SunPositionDlg.h"

#include <wx/datetime.h>

#include <array>
#include <string>

class wxChoice;
class wxComboBox;
class wxHyperlinkCtrl;
class wxPaintDC;
class wxWindow;

namespace GUI {

class CSunPositionDlg : public KZVLib::CKZVDialog, public ::CSunPositionDlg {
public:
    enum : int {
        IDD = 310,
        IDC_COUNTRY = 1562,
        IDC_LOCATION = 1564,
        IDC_LATITUDE = 1565,
        IDC_LONGITUDE = 1566,
        IDC_TIMEZONE = 1567,
        IDC_DATE = 1568,
        IDC_TIME = 1087,
        IDC_DST = 1572,
        IDC_CALCULATE = 1219,
        IDC_DIAL = 1576,
        IDC_SKY = 1577,
        IDC_ELEVATION = 1578,
        IDC_AZIMUTH = 1579,
        IDC_COMPASS = 1580,
        IDC_SUNRISE = 1581,
        IDC_CIVIL_DAWN = 1582,
        IDC_NAUTICAL_DAWN = 1583,
        IDC_ASTRO_DAWN = 1584,
        IDC_SUNSET = 1585,
        IDC_CIVIL_DUSK = 1586,
        IDC_NAUTICAL_DUSK = 1587,
        IDC_ASTRO_DUSK = 1588,
        IDC_ILLUMINANCE = 1589,
        IDC_ILLUMINANCE_LABEL = 1590,
        IDC_LINK1 = 1799,
        IDC_LINK2 = 1800,
    };

    explicit CSunPositionDlg(wxWindow* parent = nullptr);
    ~CSunPositionDlg() override;

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void InitLocationsCombo();
    void OnLocationChanged();
    void OnCountryChanged();
    void Calculate();
    // Selects the first time zone naming the offset; none leaves the selection.
    void SelectTimeZone(double offset);
    // The two map links at a place.
    void SetLinks(double latitude, double longitude);
    wxString LinkAddress(int which) const;

    wxDateTime m_Date;
    wxDateTime m_Time;
    int m_bDaylightSaving = 0;
    std::array<double, 24> m_HourAzimuth{};
    std::array<double, 24> m_HourElevation{};
    std::wstring m_strAzimuth, m_strCompass, m_strElevation, m_strIlluminance;
    std::array<std::wstring, 8> m_Events; // in the order of CalcEventTimes
    std::array<std::wstring, 16> m_CompassNames;

    CDaoCountries m_Countries;
    CDaoLocations m_Locations;

private:
    void PaintDial(wxWindow* frame);
    void PaintSky(wxWindow* frame);

    wxChoice* m_pCountry = nullptr;
    wxComboBox* m_pLocation = nullptr;
    wxChoice* m_pTimeZone = nullptr;
    wxHyperlinkCtrl* m_pLinks[2] = {};
    wxWindow* m_pDial = nullptr;
    wxWindow* m_pSky = nullptr;
};

} // namespace GUI

// The plan view's sun-position command opens the dialog through this.
void InstallSunPositionDialog(wxWindow* parent);
void RemoveSunPositionDialog();
