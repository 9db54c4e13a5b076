#pragma once
// F1 on a control of a page or dialog pops up the control's context help;
// on the page itself the event goes on to the parent.
class wxWindow;

namespace KZVLib {

void BindContextHelp(wxWindow* page);

} // namespace KZVLib
