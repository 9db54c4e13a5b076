#pragma once
// Stand-in for the plan view's draw handler (g_DrawHandler) until the plan
// view builds it: only the current draw-action code, which the overlays ask.
#include <cstdint>

inline int32_t g_nDrawHandlerCodeStandin = 0;

// The draw handler's current draw-action code (28 impact point, 29 contact-plane direction, ...).
inline int32_t CurrentDrawActionCode() { return g_nDrawHandlerCodeStandin; }
