#pragma once
// Traffic lights share one table of phase plans for the whole process; a
// light names its plan by index.
#include "zeichna/survey/TrafficLightUnit.h"

#include <vector>

namespace Zeichna {

class CDxfTrafficLight {
public:
    static std::vector<CTrafficLightUnit> m_AllTrafficLights;

    static std::vector<CTrafficLightUnit>& GetGlobTrafficLights() { return m_AllTrafficLights; }
    static void ResetGlobTrafficLightDefinition() { m_AllTrafficLights.clear(); }
};

} // namespace Zeichna
