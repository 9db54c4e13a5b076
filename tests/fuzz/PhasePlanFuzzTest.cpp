// Exported phase-plan layouts, read back into the editor's rows.
#include "tests/fuzz/FuzzDriver.h"

#include "zeichna/propui/PhasePlanTracks.h"

#include <gtest/gtest.h>

TEST(Fuzz, PhasePlanLayouts)
{
    using namespace Zeichna;
    CTrafficLightUnit plan;
    plan.m_strName = L"Nord";
    plan.m_Phases.PushBack(CTrafficLightDef{0.0f, 20.0f, 0});
    plan.m_Phases.PushBack(CTrafficLightDef{20.0f, 23.0f, 1});
    plan.m_Phases.PushBack(CTrafficLightDef{23.0f, 50.0f, 2});
    PhasePlanTracks source({plan, CTrafficLightUnit{}}, 0, 1.5f);
    source.AddMarker(100);
    const std::vector<std::string> valid = {source.ExportXml()};

    const auto check = [&](const std::string& bytes) -> std::string {
        PhasePlanTracks tracks({plan}, 0, 0.0f);
        const auto rows = tracks.Rows();
        if (!tracks.ImportXml(bytes))
            return tracks.Rows() == rows && tracks.Position() == 0 ? "" : "a file refused but the rows changed";
        for (const PhaseTrackRow& row : tracks.Rows())
            for (const PhaseTrackBlock& b : row.m_Blocks)
                if (b.m_nState < 0 || b.m_nState > 5 || b.m_nLength < 1 || b.m_nLength > 3000)
                    return "a block out of bounds accepted";
        return "";
    };
    fuzz::Run("phase-plan layout", valid, check, fuzz::SettingsFor(300));
}
