#pragma once
// Stand-in for the collision set-up wizard until it is built: the mask of
// the pages it shows, 0 until a project or the wizard's options page sets it.
#include <cstdint>

inline int32_t g_nWizardPages = 0;
