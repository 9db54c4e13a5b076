/*
 * Saves the shared table of phase plans as one section and loads it back. Writing goes straight
 * from the table to the file between InitChunk and CloseChunk, which fills in the section size at
 * the end. Reading uses that size, taken from the header, as a limit, collects the plans in a
 * local list and touches the table only after the last check. The two functions must keep the same
 * field order and widths.
 */
#include "zeichna/document/GlobTrafficLightDefinition.h"

#include "platform/fw/CodePage.h"
#include "zeichna/survey/DxfTrafficLight.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Zeichna::CDxfTrafficLight;
using Zeichna::CTrafficLightDef;
using Zeichna::CTrafficLightUnit;

namespace {

constexpr int32_t kSectionId = 44;
constexpr int32_t kSectionVersion = 0;

} // namespace

int WriteGlobTrafficLightDefinition(Zeichna::CBinOutputFile* file)
{
    if (!file) return 0;
    const auto& plans = CDxfTrafficLight::GetGlobTrafficLights();
    Zeichna::CKZVChunk chunk;
    chunk.InitChunk(kSectionId, kSectionVersion, file);
    // The counts go ahead of their items, since the reader has no end marks to look for.
    file->lWrite(static_cast<int32_t>(plans.size()));
    for (const CTrafficLightUnit& plan : plans) {
        file->WriteString(plan.m_strName);
        file->lWrite(static_cast<int32_t>(plan.m_Phases.Size()));
        for (const CTrafficLightDef& phase : plan.m_Phases) {
            file->fWrite(phase.m_fStart);
            file->fWrite(phase.m_fEnd);
            file->lWrite(phase.m_nState);
        }
    }
    chunk.CloseChunk(file);
    return 1;
}

int ReadGlobTrafficLightDefinition(Zeichna::CBinInputFile* file, const Zeichna::CKZVChunk& header, bool append)
{
    if (!file) return 0;
    // Every count is checked against the bytes left in the section before
    // anything is allocated; the plans are built aside and taken only whole.
    const uint64_t sectionEnd = std::min<uint64_t>(
        header.GetStart() + static_cast<uint64_t>(std::max<int32_t>(header.GetSize(), 0)), file->GetLength());
    // Measured anew from the file position at each call, so it shrinks as fields are read; 0 once
    // the position is at or past the end.
    auto left = [&]() -> uint64_t {
        const uint64_t pos = file->GetPosition();
        return sectionEnd > pos ? sectionEnd - pos : 0;
    };

    std::vector<CTrafficLightUnit> read;
    if (left() < 4) return 0;
    const int32_t planCount = file->lRead();
    if (planCount > 0) {
        // A plan takes at least its name count and its phase count.
        if (static_cast<uint64_t>(planCount) > left() / 8) return 0;
        read.reserve(static_cast<size_t>(planCount));
        for (int32_t i = 0; i < planCount; ++i) {
            CTrafficLightUnit plan;
            if (left() < 4) return 0;
            const int32_t nameBytes = file->lRead();
            if (nameBytes > 0) {
                if (static_cast<uint64_t>(nameBytes) > left()) return 0;
                std::string bytes(static_cast<size_t>(nameBytes), '\0');
                if (file->Read(bytes.data(), static_cast<uint32_t>(nameBytes)) != static_cast<uint32_t>(nameBytes))
                    return 0;
                // Decoding from c_str() ends the name at its first zero byte, so a terminator
                // counted in the length does not get into the name.
                plan.m_strName = fw::DecodeCodePage(bytes.c_str(), fw::GetAnsiCodePage());
            }
            if (left() < 4) return 0;
            const int32_t phaseCount = file->lRead();
            if (phaseCount > 0) {
                // A phase is two floats and an integer, 12 bytes in the file.
                if (static_cast<uint64_t>(phaseCount) > left() / 12) return 0;
                plan.m_Phases.Reserve(static_cast<size_t>(phaseCount));
                for (int32_t k = 0; k < phaseCount; ++k) {
                    CTrafficLightDef phase;
                    phase.m_fStart = file->fRead();
                    phase.m_fEnd = file->fRead();
                    phase.m_nState = file->lRead();
                    // The lights and the phase-plan editor place phases by their times.
                    if (!std::isfinite(phase.m_fStart) || !std::isfinite(phase.m_fEnd)) return 0;
                    plan.m_Phases.PushBack(phase);
                }
            }
            read.push_back(std::move(plan));
        }
    }

    auto& plans = CDxfTrafficLight::GetGlobTrafficLights();
    // A section with a plan count of 0 also gets here, so without append it empties the table.
    if (!append) plans.clear();
    // Names are not compared: appending a plan whose name is already present leaves both in the
    // table.
    for (auto& plan : read) plans.push_back(std::move(plan));
    return 1;
}
