#pragma once
// The crash-test database of force over deflection, "kraftweg.db" in the
// program folder, read only: one row per test in "Vehicle", the measured
// samples of every test in "KraftWeg". Outside input: its text goes into
// statements only as bound values.
#include "program/app/SQLiteTbl.h"

#include <string>
#include <vector>

class CDaoStiffnessVehicle : public SQLiteTbl {
public:
    CDaoStiffnessVehicle();
    std::wstring GetTableName() const override { return L"Vehicle"; }

    int32_t m_TSTNO = 0;
    std::wstring m_MAKED, m_MODELD, m_YEAR, m_BODYD;
    double m_VEHTWT = 0; // test mass [kg]
    double m_VEHLEN = 0; // [mm]
    double m_VEHWID = 0; // [mm]
    double m_VEHSPD = 0; // impact speed [km/h]
    double m_PDOF = 0;   // principal direction of force [deg]
};

class CDaoStiffness : public SQLiteTbl {
public:
    CDaoStiffness();
    std::wstring GetTableName() const override { return L"KraftWeg"; }

    double m_Zeit = 0;  // orders the samples
    double m_Weg = 0;   // deflection [m]
    double m_Kraft = 0; // force [N]
};

// "kraftweg.db" in the program folder.
std::wstring StiffnessDatabasePath();

// The makes of the database, each once; empty when the file cannot be read.
std::vector<std::wstring> ReadStiffnessMakes(const std::wstring& path);

// One test of the list.
struct StiffnessTestRow {
    int32_t testNo = 0;
    std::wstring make, model, year, body;
    double mass = 0, length = 0, width = 0, speed = 0, pdof = 0;
};

// The tests of a make in the table's order.
std::vector<StiffnessTestRow> ReadStiffnessTests(CDaoStiffnessVehicle& table, const std::wstring& make);

// A test's samples in time order: deflection w [m] and force F [N].
void ReadStiffnessSamples(CDaoStiffness& table, int32_t testNo, std::vector<float>& w, std::vector<float>& F);
