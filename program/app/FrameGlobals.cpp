/*
 * Defines the frame pointer and the dispatch setting, which is read from the profile with 0 as
 * default.
 */
#include "program/app/FrameGlobals.h"

#include "platform/fw/Profile.h"

CMainFrame* g_pMainFrame = nullptr;
int32_t g_bOleDispatch = 0;

void ReadOleDispatchSetting()
{
    fw::Profile& profile = fw::AppProfile();
    g_bOleDispatch = profile.GetInt(L"OLE", L"OLEDISPATCH", 0);
    profile.WriteInt(L"OLE", L"OLEDISPATCH", g_bOleDispatch);
}
