#include "program/automation/ParameterNames.h"

namespace automation {

// Placeholder lists until the names are written.
const EnumValues& ParameterDoubleNames()
{
    static const EnumValues names;
    return names;
}

const EnumValues& ImpactParameterNames()
{
    static const EnumValues names;
    return names;
}

} // namespace automation
