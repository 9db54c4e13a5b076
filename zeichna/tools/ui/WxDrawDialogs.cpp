#include "zeichna/tools/ui/WxDrawDialogs.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Modal.h"
#include "zeichna/document/ui/TextStyleDlg.h"
#include "zeichna/tools/ui/BInsertDlg.h"
#include "zeichna/tools/ui/BMakeDlg.h"

#include <wx/window.h>

namespace Zeichna {

namespace {

wxWindow* AsWindow(void* parent) { return static_cast<wxWindow*>(parent); }

} // namespace

// The dialogs of the options, the object properties, the line style, the
// transformations, the road sheets and the survey objects come
// with the issues that build their windows.
bool WxDrawDialogs::OptionsDlg(void*, DxfOptionsValues&) { return false; }
void WxDrawDialogs::PropertiesDlg(DrawHandler&, void*) {}
void WxDrawDialogs::ObjectAttributesDlg(Entity&, void*, CDxfDraw&) {}
void WxDrawDialogs::LineStyleDlg(DrawHandler&, CDxfDraw*, int, int, void*) {}
bool WxDrawDialogs::MoveDlg(DrawHandler&, void*, const MoveDlgRequest&, Tensa::Vector3f&) { return false; }
bool WxDrawDialogs::RotDlg(DrawHandler&, void*, bool, Tensa::Vector3d&) { return false; }
bool WxDrawDialogs::ZoomDlg(DrawHandler&, void*) { return false; }
void WxDrawDialogs::RoadSheet(RoadSheetKind, CDxfDraw&, uint16_t, const std::wstring&, RoadProps*, void*) {}

bool WxDrawDialogs::TextStyleDlg(DrawHandler& handler, void* parent, gdi::LOGFONTW& font, uint32_t&)
{
    // The font chooser of this toolkit offers no colour: the colour stays.
    return DoTextStyleDialog(&handler, &font, AsWindow(parent)) == TSH_IDOK;
}

void WxDrawDialogs::BInsertDlg(DrawHandler& handler, void* parent, BlockFileChooser chooser)
{
    CBInsertDlg dialog(&handler, AsWindow(parent));
    dialog.m_pChooser = chooser;
    ui::RunModal(dialog);
}

bool WxDrawDialogs::BMakeDlg(DrawHandler& handler, int mode, void* parent, BlockMakeValues& values)
{
    CBMakeDlg dialog(&handler, mode, AsWindow(parent));
    if (ui::RunModal(dialog) != wxID_OK) return false;
    const BlockMakeState& state = RememberedBlockMake();
    values.name = state.name;
    values.basePoint = state.basePoint;
    values.treatment = state.treatment;
    return true;
}

void WxDrawDialogs::SplitWildcardName(const SaveFileRequest& request, std::wstring& fileName, std::wstring& filter)
{
    fileName = request.fileName;
    filter = request.filter;
    if (fileName.find_first_of(L"*?") == std::wstring::npos) return;
    const std::wstring own = fileName + L"|" + fileName + L"|";
    filter = filter.empty() ? own + L"|" : own + filter;
    fileName.clear();
}

bool WxDrawDialogs::SaveFileDlg(void* parent, const SaveFileRequest& request, std::wstring& path)
{
    std::wstring fileName;
    std::wstring filter;
    SplitWildcardName(request, fileName, filter);
    KZVLib::CKZVFileDialog dialog(0, request.defaultExt, fileName, request.flags, filter, AsWindow(parent));
    if (ui::RunModal(dialog) != wxID_OK) return false;
    path = ui::ChosenPath(dialog);
    return !path.empty();
}

} // namespace Zeichna
