#pragma once
// The read-only reference tables the program ships: countries and places with
// their coordinates, the crash-test vehicles, the passenger cars, the EES
// picture catalogue and the Japanese vehicle table. Each names its file,
// its table and its bound columns; filters and sorts are the users' business.
#include "program/app/DateTimeValue.h"
#include "program/app/SQLiteTbl.h"

#include <cstdint>
#include <functional>
#include <string>

// The folder of the running program, with a trailing separator.
std::wstring ProgramFolder();

class CDaoCountries : public SQLiteTbl {
public:
    CDaoCountries();
    std::wstring GetTableName() const override { return L"Laender"; }

    int32_t m_ID = 0;
    std::wstring m_LAND;
};

class CDaoLocations : public SQLiteTbl {
public:
    CDaoLocations();
    std::wstring GetTableName() const override { return L"Koordinaten"; }

    int32_t m_ID = 0;
    double m_LATITUDE = 0.0;
    double m_LONGITUDE = 0.0;
    std::wstring m_ORT;
    double m_UTCOffset = 0.0;
};

class CDaoRurov3DBase : public SQLiteTbl {
public:
    CDaoRurov3DBase();
    std::wstring GetTableName() const override { return L"NHTSA_veh"; }
    void ReadRecord(sqlite3_stmt* statement) override;

    int32_t m_TSTNO = 0;
    std::wstring m_MAKED;
    std::wstring m_MODELD;
    int32_t m_YEAR = 0;
    std::wstring m_BODYD;
    double m_VEHTWT = 0.0, m_WHLBAS = 0.0, m_VEHWID = 0.0, m_VEHLEN = 0.0, m_VEHCG = 0.0;
    double m_VEHSPD = 0.0, m_PDOF = 0.0;
    double m_DPD1 = 0.0, m_DPD2 = 0.0, m_DPD3 = 0.0, m_DPD4 = 0.0, m_DPD5 = 0.0, m_DPD6 = 0.0;
    double m_LENCNT = 0.0, m_DAMDST = 0.0;
    std::wstring m_VEHCOM;
    int32_t m_No = 0;
};

class CDaoKZVDBase : public SQLiteTbl {
public:
    CDaoKZVDBase();
    std::wstring GetTableName() const override { return L"PKW"; }
    void ReadRecord(sqlite3_stmt* statement) override;
    // The current record as labelled lines, then the raw row.
    void GetRecordText(std::wstring& text) const;

    std::wstring m_Hersteller;
    int32_t m_Kennummer = 0;
    double m_LeistungKW = 0.0;
    std::wstring m_VerkBez;
    double m_AnzAchs = 0.0;
    std::wstring m_Breite;
    std::wstring m_GetrUeP;
    double m_Hoehe = 0.0;
    double m_Hubraum = 0.0;
    std::wstring m_KarosserieForm;
    double m_L_H_S = 0.0;
    double m_L_S_VA = 0.0;
    double m_Laenge = 0.0;
    double m_LGewicht = 0.0;
    std::wstring m_GetrGaenge;
    double m_NKWmax = 0.0;
    double m_Nmax = 0.0;
    double m_NMmax = 0.0;
    double m_NNMmax = 0.0;
    std::wstring m_T0_100;
    double m_UeberhangH = 0.0;
    double m_UeberhangV = 0.0;
    std::wstring m_Vmax;
    std::wstring m_Typ;
    std::wstring m_Wendekreis;
    std::wstring m_Antriebsart;
    std::wstring m_Dxf2DNormal;
    std::wstring m_Dxf2DSeite;
    std::wstring m_Dxf3D;
    int32_t m_FahrzeugArt_ID = 0;
    std::wstring m_GetrUeS;
    std::wstring m_Herkunftsland;
    std::wstring m_Motorart;
    std::wstring m_MVerlauf;
    std::wstring m_Photos;
    std::wstring m_DBPrevCRC;
    std::wstring m_Radstand;
    std::wstring m_ReifenDim;
    std::wstring m_Spurweite;
    DateTimeValue m_GefertigtVon;
    DateTimeValue m_GefertigtBis;
    std::wstring m_Seitenansicht;
};

class CDaoEESDBase : public SQLiteTbl {
public:
    CDaoEESDBase();
    std::wstring GetTableName() const override { return L"EES"; }
    // EESCAT/DBASE, an older catalogue's ".mdb" read as its ".db".
    static std::wstring GetDefaultPath();

    double m_DEF = 0.0;
    double m_EES = 0.0;
    double m_WEIGHT = 0.0;
    std::wstring m_MANUFACTURER;
    std::wstring m_MODEL;
    double m_OFFSET = 0.0;
    int32_t m_PDOF = 0;
    std::wstring m_PICT;
    std::wstring m_SOURCE;
};

// Binds nothing: its users run their own statements and read the columns.
class CDaoGenDBase : public SQLiteTbl {
public:
    CDaoGenDBase();
    std::wstring GetTableName() const override { return L"KZVJapan2000"; }
};

// Texts of the record text: the labels are 220 + line, the last one 40047.
enum : uint32_t { kStrKzvLabelFirst = 223, kStrKzvLabelLast = 265, kStrKzvSideViewLabel = 40047 };

// The number with the fewest decimals (up to 8) that give it, else six;
// "-" for exactly -1. In the C locale.
std::wstring FormatKzvNumber(double value);

// Runs the statement and calls back once for each row it gives; false when
// it cannot run.
bool ForEachRow(SQLiteTbl& table, const std::wstring& sql, const std::function<void()>& row);
