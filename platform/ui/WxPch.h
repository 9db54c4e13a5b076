#pragma once
// Precompiled once for the windowing layer and the window code above it.
#include <wx/wx.h>
#include <wx/html/htmlwin.h>
#include <wx/listctrl.h>
#include <wx/progdlg.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/advprops.h>
#include <wx/spinbutt.h>
#include <wx/statline.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
