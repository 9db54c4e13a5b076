#include "zeichna/survey/DxfTrafficLight.h"

namespace Zeichna {

std::vector<CTrafficLightUnit> CDxfTrafficLight::m_AllTrafficLights;

void ResetGlobTrafficLightDefinition() { CDxfTrafficLight::ResetGlobTrafficLightDefinition(); }

} // namespace Zeichna
