#pragma once
// A solver folder in a temporary folder, one vehicle, a profile of its own,
// and the lines of the files the coupling writes.
#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/core/ProgramState.h"
#include "program/model/coupling/MadymoFiles.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class MadymoTest : public CarTest {
protected:
    MadymoTest()
    {
        fw::SetAppProfile(&m_profile);
        g_strProjectFileName.clear();
        g_nCars = 1;
        CCar& car = g_Cars[0];
        car.m_dWidth = 1.8;
        car.m_dFrontOverhang = 0.9;
        car.m_dWheelX[0] = 1.2;
        car.m_dCogHeight = 0.55;
        m_folder.Write("solver/solver3d", "solver");
        m_folder.Write("solver/inc/.keep", "");
        m_values.solverPath = m_folder.Wide("solver/solver3d");
        m_values.resultsFolder = m_folder.Wide("results");
        std::filesystem::create_directories(m_folder.Path("results"));
    }
    ~MadymoTest() override { fw::SetAppProfile(nullptr); }

    // A vehicle moving along x at 10 m/s: 0 m at 0 s, 10 m at 1 s.
    static void MoveAlongX()
    {
        CCar& car = g_Cars[0];
        for (int k = 0; k < 2; ++k) {
            CDataSet* s = car.CreateDataSet();
            s->time = k;
            s->pos = Tensa::Vector3d(10.0 * k, 0, 0);
            s->vel = Tensa::Vector3d(10.0, 0, 0);
            car.AddDataSetAtEnd(s);
        }
    }

    std::filesystem::path Inc(const char* name) const { return m_folder.Path("solver/inc") / name; }

    // The file's lines without their CR LF; `crlf` tells whether every line had one.
    std::vector<std::string> Lines(const std::filesystem::path& path, bool* crlf = nullptr) const
    {
        const std::string text = m_folder.Read(std::filesystem::relative(path, m_folder.Path()).string());
        std::vector<std::string> lines;
        bool all = true;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size(), all = false;
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            else
                all = false;
            lines.push_back(line);
            start = end + 1;
        }
        if (crlf) *crlf = all;
        return lines;
    }

    // The number after "* var N" (as printed), or "missing".
    static std::string Var(const std::vector<std::string>& lines, int n)
    {
        const std::string key = "* var " + std::to_string(n) + " ";
        for (const std::string& l : lines)
            if (l.rfind(key, 0) == 0) {
                std::istringstream in(l.substr(key.size()));
                std::string v;
                in >> v;
                return v;
            }
        return "missing";
    }

    test_support::TempFolder m_folder;
    fw::Profile m_profile;
    MadymoRunValues m_values;
};
