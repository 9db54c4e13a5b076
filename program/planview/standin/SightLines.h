#pragma once
// Stands for the sight-line list g_SightLines of the sight-line records
// (CSightLine, with its chunk reader and writer), which come with the
// sight-lines dialog. Until then the plan view's command edits this list.
#include "program/planview/SceneLinks.h"

#include <vector>

using CSightLine = SightLine;

inline std::vector<CSightLine> g_SightLines;
