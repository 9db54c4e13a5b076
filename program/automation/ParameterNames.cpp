#include "program/automation/ParameterNames.h"
