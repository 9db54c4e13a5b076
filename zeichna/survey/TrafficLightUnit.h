#pragma once
// Phase plans of traffic lights: a plan is a name and its phases in order.
#include "platform/util/PodVector.h"

#include <cstdint>
#include <string>

namespace Zeichna {

// One phase: from start to end (seconds) the light shows the state code.
struct CTrafficLightDef {
    float m_fStart = 0.0f;
    float m_fEnd = 0.0f;
    int32_t m_nState = 0;
};
static_assert(sizeof(CTrafficLightDef) == 12);

struct CTrafficLightUnit {
    util::PodVector<CTrafficLightDef> m_Phases;
    std::wstring m_strName;
};

} // namespace Zeichna
