// The time-history section of the project file.
#include "tests/fuzz/FuzzDriver.h"

#include "program/model/vehicle/Car.h"
#include "platform/fw/MessageService.h"
#include "zeichna/document/BinInputFile.h"
#include "zeichna/document/BinOutputFile.h"

#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

TEST(Fuzz, TimeHistorySection)
{
    test_support::TempFolder dir;
    const struct {
        int32_t version;
        int wheels;
        int slots;
    } generations[] = {{0x13131339, 4, 6}, {0x13131345, 6, 6}, {0x13131442, 4, 0}};
    for (const auto& g : generations) {
        SCOPED_TRACE(g.version);
        std::vector<std::string> valid;
        {
            auto car = std::make_unique<CCar>();
            car->m_nWheels = static_cast<uint8_t>(g.wheels);
            for (int r = 0; r < 4; ++r) {
                CDataSet* s = car->CreateDataSet();
                s->wheels = g.wheels;
                s->time = 0.25 * r;
                s->pos = {1.0 * r, 2.0, 0.0};
                s->vel = {10.0, 0.0, 0.0};
                car->AddDataSetAtEnd(s);
            }
            Zeichna::CBinOutputFile out;
            out.Open(dir.Wide("valid.bin"));
            car->WriteDataSets(&out, g.version);
            out.Close();
            valid.push_back(test_support::ReadFile(dir.Path("valid.bin")));
        }
        const auto check = [&](const std::string& bytes) -> std::string {
            test_support::WriteFile(dir.Path("case.bin"), bytes);
            fw::ScopedRecordingMessages messages;
            Zeichna::CBinInputFile in;
            if (!in.Open(dir.Wide("case.bin"))) return "cannot open the case";
            auto car = std::make_unique<CCar>();
            const int result = car->ReadDataSets(&in, g.version, g.slots);
            if (result != 0 && result != 1) return "result " + std::to_string(result);
            // The records read must be walkable to the end.
            uint32_t n = 0;
            for (const CDataSet* s = car->GetFirstPos(); s; s = s->next)
                if (++n > car->GetDataSetCount()) return "more records linked than counted";
            return {};
        };
        fuzz::Run("time history " + std::to_string(g.version), valid, check, fuzz::SettingsFor(500));
    }
}
