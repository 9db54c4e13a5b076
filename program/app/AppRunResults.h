#pragma once
// The collision list and the main frame's display time as path following and
// results-kept runs reach them; the application object installs it.
#include "program/model/vehicle/RunResultsLink.h"

RunResultsLink& ApplicationRunResults();
