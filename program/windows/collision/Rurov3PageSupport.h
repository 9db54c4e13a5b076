#pragma once
// What the three RUROV3 pages share: the exchange of a value in its display
// unit, and the small rows of labels and edits their layouts are made of.
#include "program/model/collision/Rurov3Units.h"

#include <wx/string.h>

class wxSizer;
class wxWindow;
namespace ui {
class DataExchange;
}
class CRurov3Sheet;

// The vehicle choice, the same on every page.
enum : int { IDC_R3_CAR = 1544 };

// Shows Round(value · factor) in the edit and keeps value as what it reads
// back; on reading, the typed number back in the record's unit (limited
// where the quantity is). A text that is no number fails the exchange.
void DDX_Rurov3(ui::DataExchange* pDX, int id, Rurov3Quantity q, double& value);

// A number edit of the page (read-only ones are plain edits that take no input).
wxWindow* AddRurov3Edit(wxWindow* page, wxSizer* sizer, int id, bool readOnly = false);
// A label; an id makes it findable (unit labels).
void AddRurov3Label(wxWindow* page, wxSizer* sizer, const wxString& text, int id = -1);

// The sheet a page lives in; null before it is added to one.
CRurov3Sheet* Rurov3SheetOf(wxWindow* page);
