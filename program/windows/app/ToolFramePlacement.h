#pragma once
// Where the plan view's floating tool frames open: at the point stored under
// PARAMETERS/<key> when it lies over the view, otherwise at the view's right
// edge, vertically centred; the point is stored again when the frame hides.
#include <wx/gdicmn.h>
#include <wx/toplevel.h>

void PlaceToolFrameOver(wxTopLevelWindow& frame, const wxRect& view, const wchar_t* key);
// Nothing while the frame is minimised.
void StoreToolFramePosition(wxTopLevelWindow& frame, const wchar_t* key);
// Places the frame over the plan view when it is shown and stores its point when it hides.
void BindToolFramePlacement(wxTopLevelWindow& frame, const wchar_t* key);
