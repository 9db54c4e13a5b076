#pragma once
// The main frame as code without windows sees it: whether there is one, and
// the settings its creation reads. The frame itself lives in ui/.
#include <cstdint>

class CMainFrame;

// The one main frame from the start of its creation until its window is
// destroyed; null before and after.
extern CMainFrame* g_pMainFrame;

// OLE/OLEDISPATCH: the abort poll of long calculations also dispatches the
// waiting window messages.
extern int32_t g_bOleDispatch;

// Reads OLE/OLEDISPATCH into g_bOleDispatch and writes it back, so that the
// key exists in the profile.
void ReadOleDispatchSetting();
