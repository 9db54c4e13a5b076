/*
 * Ties columns of the reference tables to member variables and tidies what is read from them. A
 * constructor sets the default file and, except in CDaoGenDBase, the bindings, where index, column
 * name and member belong together. The crash-test and passenger-car tables extend ReadRecord to
 * correct members right after the base class has stored them, so later users such as GetRecordText
 * see corrected values. Tables without bindings are walked with ForEachRow, which runs a statement
 * of the caller's own.
 */
#include "program/app/VehicleDbTables.h"

#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Profile.h"
#include "program/app/ColvexApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/ProgramState.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwchar>

std::wstring ProgramFolder()
{
    // The stored module path is preferred and the library is asked only while it is empty. Callers
    // append a file name directly, so the result must end in a separator.
    return g_strModulePath.empty() ? KZVLib::CKZVWinApp::GetModulePath() : g_strModulePath;
}

CDaoCountries::CDaoCountries()
{
    m_strDefaultPath = ProgramFolder() + L"longlat.db";
    m_nFields = 2;
    BindInt(0, L"ID", &m_ID);
    BindString(1, L"LAND", &m_LAND);
}

CDaoLocations::CDaoLocations()
{
    m_strDefaultPath = ProgramFolder() + L"longlat.db";
    m_nFields = 5;
    BindInt(0, L"ID", &m_ID);
    BindDouble(1, L"LATITUDE", &m_LATITUDE);
    BindDouble(2, L"LONGITUDE", &m_LONGITUDE);
    BindString(3, L"ORT", &m_ORT);
    BindDouble(4, L"UTCOffset", &m_UTCOffset);
}

CDaoRurov3DBase::CDaoRurov3DBase()
{
    m_strDefaultPath = ProgramFolder() + L"rurov3.db";
    // Equals the number of bindings below, indexes 0 to 21; a new column changes both.
    m_nFields = 22;
    BindInt(0, L"TSTNO", &m_TSTNO);
    BindString(1, L"MAKED", &m_MAKED);
    BindString(2, L"MODELD", &m_MODELD);
    BindInt(3, L"YEAR", &m_YEAR);
    BindString(4, L"BODYD", &m_BODYD);
    BindDouble(5, L"VEHTWT", &m_VEHTWT);
    BindDouble(6, L"WHLBAS", &m_WHLBAS);
    BindDouble(7, L"VEHWID", &m_VEHWID);
    BindDouble(8, L"VEHLEN", &m_VEHLEN);
    BindDouble(9, L"VEHCG", &m_VEHCG);
    BindDouble(10, L"VEHSPD", &m_VEHSPD);
    BindDouble(11, L"PDOF", &m_PDOF);
    BindDouble(12, L"DPD1", &m_DPD1);
    BindDouble(13, L"DPD2", &m_DPD2);
    BindDouble(14, L"DPD3", &m_DPD3);
    BindDouble(15, L"DPD4", &m_DPD4);
    BindDouble(16, L"DPD5", &m_DPD5);
    BindDouble(17, L"DPD6", &m_DPD6);
    BindDouble(18, L"LENCNT", &m_LENCNT);
    BindDouble(19, L"DAMDST", &m_DAMDST);
    BindString(20, L"VEHCOM", &m_VEHCOM);
    BindInt(21, L"No", &m_No);
}

void CDaoRurov3DBase::ReadRecord(sqlite3_stmt* statement)
{
    // The base class fills the members first; in the other order it would overwrite the
    // corrections.
    SQLiteTbl::ReadRecord(statement);
    // A year of 9999 becomes 0, while 2300 itself stays. The measurements below use 0 in the same
    // way, and their negated comparison also turns NaN into 0.
    if (m_YEAR > 2300) m_YEAR = 0;
    // The crash-test table writes unknown values as negative numbers.
    for (double* v : {&m_VEHTWT, &m_WHLBAS, &m_VEHWID, &m_VEHLEN, &m_VEHCG, &m_VEHSPD, &m_PDOF, &m_DPD1, &m_DPD2,
                      &m_DPD3, &m_DPD4, &m_DPD5, &m_DPD6, &m_LENCNT, &m_DAMDST})
        if (!(*v > 0.0)) *v = 0.0;
}

CDaoKZVDBase::CDaoKZVDBase()
{
    m_strDefaultPath = ProgramFolder() + L"kzv 2013.db";
    // Matches the bindings 0 to 41 below and has to grow with them.
    m_nFields = 42;
    BindString(0, L"Hersteller", &m_Hersteller);
    BindInt(1, L"Kennummer", &m_Kennummer);
    BindDouble(2, L"LeistungKW", &m_LeistungKW);
    BindString(3, L"VerkBez", &m_VerkBez);
    BindDouble(4, L"AnzAchs", &m_AnzAchs);
    BindString(5, L"Breite", &m_Breite);
    BindString(6, L"GetrUeP", &m_GetrUeP);
    BindDouble(7, L"Hoehe", &m_Hoehe);
    BindDouble(8, L"Hubraum", &m_Hubraum);
    BindString(9, L"KarosserieForm", &m_KarosserieForm);
    BindDouble(10, L"L_H_S", &m_L_H_S);
    BindDouble(11, L"L_S_VA", &m_L_S_VA);
    BindDouble(12, L"Laenge", &m_Laenge);
    BindDouble(13, L"LGewicht", &m_LGewicht);
    BindString(14, L"GetrGaenge", &m_GetrGaenge);
    BindDouble(15, L"NKWmax", &m_NKWmax);
    BindDouble(16, L"Nmax", &m_Nmax);
    BindDouble(17, L"NMmax", &m_NMmax);
    BindDouble(18, L"NNMmax", &m_NNMmax);
    BindString(19, L"T0_100", &m_T0_100);
    BindDouble(20, L"UeberhangH", &m_UeberhangH);
    BindDouble(21, L"UeberhangV", &m_UeberhangV);
    BindString(22, L"Vmax", &m_Vmax);
    BindString(23, L"Typ", &m_Typ);
    BindString(24, L"Wendekreis", &m_Wendekreis);
    BindString(25, L"Antriebsart", &m_Antriebsart);
    BindString(26, L"Dxf2DNormal", &m_Dxf2DNormal);
    BindString(27, L"Dxf2DSeite", &m_Dxf2DSeite);
    BindString(28, L"Dxf3D", &m_Dxf3D);
    BindInt(29, L"FahrzeugArt_ID", &m_FahrzeugArt_ID);
    BindString(30, L"GetrUeS", &m_GetrUeS);
    BindString(31, L"Herkunftsland", &m_Herkunftsland);
    BindString(32, L"Motorart", &m_Motorart);
    BindString(33, L"MVerlauf", &m_MVerlauf);
    BindString(34, L"Photos", &m_Photos);
    BindString(35, L"DBPrevCRC", &m_DBPrevCRC);
    BindString(36, L"Radstand", &m_Radstand);
    BindString(37, L"ReifenDim", &m_ReifenDim);
    BindString(38, L"Spurweite", &m_Spurweite);
    BindDate(39, L"GefertigtVon", &m_GefertigtVon);
    BindDate(40, L"GefertigtBis", &m_GefertigtBis);
    BindString(41, L"Seitenansicht", &m_Seitenansicht);
}

namespace {

void CommasToPoints(std::wstring& text)
{
    for (wchar_t& c : text)
        if (c == L',') c = L'.';
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. With an empty replacement it resumes at the same place and also
    // catches a match that moved up. The searched text must not be empty, because it would then
    // match without end.
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::wstring TextValue(const std::wstring& value)
{
    // A missing text and the marker "-1" both show as a dash; the comparison is on the exact text.
    return value.empty() || value == L"-1" ? L"-" : value;
}

std::wstring IntValue(int32_t value)
{
    return value == -1 ? L"-" : std::to_wstring(value);
}

std::wstring MonthYear(const DateTimeValue& date)
{
    wchar_t buffer[32];
    // March 1998 gives "03/1998"; a date that is not valid gives "-1/-1".
    std::swprintf(buffer, 32, L"%02d/%d", date.valid ? date.month : -1, date.valid ? date.year : -1);
    return buffer;
}

} // namespace

void CDaoKZVDBase::ReadRecord(sqlite3_stmt* statement)
{
    SQLiteTbl::ReadRecord(statement);
    // These text columns carry numbers, so "2,55" is kept as "2.55"; this must follow the base
    // call, which stores the raw text.
    for (std::wstring* t :
         {&m_Wendekreis, &m_GetrUeS, &m_MVerlauf, &m_Radstand, &m_Spurweite, &m_Breite, &m_Vmax, &m_GetrUeP, &m_T0_100})
        CommasToPoints(*t);
    // Leading white space goes first; a text of nothing but white space gives npos and is erased
    // whole.
    const size_t first = m_ReifenDim.find_first_not_of(L" \t\r\n\f\v");
    m_ReifenDim.erase(0, first == std::wstring::npos ? m_ReifenDim.size() : first);
    // Drops the markers for absent entries: "-1 195/65 R15" becomes "195/65 R15". A lone "-1" has
    // no blank behind it and stays, and TextValue later shows it as a dash.
    ReplaceAll(m_ReifenDim, L"-1 ", L"");
}

std::wstring FormatKzvNumber(double value)
{
    if (value == -1.0) return L"-";
    // to_chars writes a point whatever the locale.
    const auto fixed = [value](int decimals) {
        // Large enough for any finite double: up to 309 digits before the point, a sign, the point
        // and at most 8 decimals.
        char buffer[400];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
        return std::wstring(buffer, end.ptr);
    };
    // Tries 0 to 8 decimals and takes the first whose scaled value is whole to within 1e-9. For
    // 1.25 the scaled values are 1.25, 12.5 and 125, so two decimals are used and the text is
    // "1.25".
    for (int i = 0; i <= 8; ++i) {
        const double scaled = value * std::pow(10.0, i);
        if (std::isfinite(scaled) && std::fabs(scaled - std::trunc(scaled)) < 1e-9) return fixed(i);
    }
    // Reached when no step gave a whole number, as for one third, which becomes "0.333333".
    // Infinity and NaN also end here, since their scaled value is not finite.
    return fixed(6);
}

void CDaoKZVDBase::GetRecordText(std::wstring& text) const
{
    struct Line {
        uint32_t label;
        std::wstring value;
    };
    // The order of the entries is the order of the output. The numbers are string resources,
    // loaded only when the line is written.
    const Line lines[] = {
        {223, TextValue(m_Hersteller)},
        {224, TextValue(m_VerkBez)},
        {225, TextValue(m_Typ)},
        {226, TextValue(m_Herkunftsland)},
        {227, MonthYear(m_GefertigtVon)},
        {228, MonthYear(m_GefertigtBis)},
        {229, FormatKzvNumber(m_Hubraum)},
        {230, FormatKzvNumber(m_LeistungKW)},
        {231, TextValue(m_Motorart)},
        {232, TextValue(m_KarosserieForm)},
        {233, FormatKzvNumber(m_LGewicht)},
        {234, FormatKzvNumber(m_Laenge)},
        {235, TextValue(m_Breite)},
        {236, FormatKzvNumber(m_Hoehe)},
        {237, TextValue(m_Spurweite)},
        {238, FormatKzvNumber(m_L_H_S)},
        {239, FormatKzvNumber(m_L_S_VA)},
        {240, TextValue(m_Vmax)},
        {241, TextValue(m_Wendekreis)},
        {242, TextValue(m_Antriebsart)},
        {243, FormatKzvNumber(m_AnzAchs)},
        {244, IntValue(m_FahrzeugArt_ID)},
        {245, TextValue(m_GetrGaenge)},
        {246, TextValue(m_GetrUeP)},
        {247, TextValue(m_GetrUeS)},
        {248, TextValue(m_MVerlauf)},
        {249, FormatKzvNumber(m_NKWmax)},
        {250, FormatKzvNumber(m_Nmax)},
        {251, FormatKzvNumber(m_NMmax)},
        {252, FormatKzvNumber(m_NNMmax)},
        {253, TextValue(m_Radstand)},
        {254, TextValue(m_ReifenDim)},
        {257, TextValue(m_T0_100)},
        {258, FormatKzvNumber(m_UeberhangH)},
        {259, FormatKzvNumber(m_UeberhangV)},
        {262, TextValue(m_Dxf2DNormal)},
        {263, TextValue(m_Dxf2DSeite)},
        {264, TextValue(m_Dxf3D)},
        {265, TextValue(m_Photos)},
        {kStrKzvSideViewLabel, TextValue(m_Seitenansicht)},
    };
    text.clear();
    for (const Line& line : lines) {
        text += LoadAppString(line.label) + L"\t" + line.value + L"\r\n";
        // An empty line after label 232, the body form, sets the general data apart from the
        // measurements.
        if (line.label == 232) text += L"\r\n";
    }
    text += L"\r\n" + std::wstring(56, L'-') + L"\r\n\r\n";
    text += DumpRecord();
}

CDaoEESDBase::CDaoEESDBase()
{
    m_strDefaultPath = GetDefaultPath();
    m_nFields = 9;
    BindDouble(0, L"DEF", &m_DEF);
    BindDouble(1, L"EES", &m_EES);
    BindDouble(2, L"WEIGHT", &m_WEIGHT);
    BindString(3, L"MANUFACTURER", &m_MANUFACTURER);
    BindString(4, L"MODEL", &m_MODEL);
    BindDouble(5, L"OFFSET", &m_OFFSET);
    BindInt(6, L"PDOF", &m_PDOF);
    BindString(7, L"PICT", &m_PICT);
    BindString(8, L"SOURCE", &m_SOURCE);
}

std::wstring CDaoEESDBase::GetDefaultPath()
{
    // A bare name such as "cat.mdb" becomes "cat.db" in the program folder; a setting that
    // contains a slash or backslash keeps its folder part, even when that is relative.
    std::wstring path = fw::AppProfile().GetString(L"EESCAT", L"DBASE", L"eescat AZT 2008.db");
    ReplaceAll(path, L".mdb", L".db");
    // A plain file name lies in the program folder, as the other tables' do.
    if (path.find(L'/') == std::wstring::npos && path.find(L'\\') == std::wstring::npos) path = ProgramFolder() + path;
    return path;
}

CDaoGenDBase::CDaoGenDBase()
{
    // Takes the remembered database path at construction, not a fixed file of the program folder,
    // so the path has to be set before the object is made.
    m_strDefaultPath = g_strVehicleDBDir;
}

bool ForEachRow(SQLiteTbl& table, const std::wstring& sql, const std::function<void()>& row)
{
    // False means only that the statement did not run; one that gives no rows returns true without
    // a callback.
    if (!table.Execute(sql)) return false;
    while (table.IsRowReady()) {
        // The callback reads the current row and must not step the table itself, or the Step below
        // would pass over a row.
        row();
        table.Step();
    }
    return true;
}
