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
    // Empties the table for a new or opened project; the table keeps its storage.
    static void ResetGlobTrafficLightDefinition() { m_AllTrafficLights.clear(); }
};

// The same reset as a plain function, for callers outside the class.
void ResetGlobTrafficLightDefinition();

} // namespace Zeichna
