/*
 * Implements the controller's dialog requests by building each dialog on the stack, filling it,
 * running it modally and copying the results back after a confirmation. In the functions that hand
 * values back through references, a cancel returns before the caller's values are written. Some
 * dialogs change the drawing themselves while they run, so their wrappers pass on little or
 * nothing. The parent arrives as an untyped pointer and is cast back to a window.
 */
#include "zeichna/tools/ui/WxDrawDialogs.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/ui/Modal.h"
#include "tavlin/DDXButtons.h"
#include "tavlin/ui/DDXDialogBase.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/ui/TextStyleDlg.h"
#include "zeichna/propui/ui/LayerDlg.h"
#include "zeichna/propui/ui/LineStyleDlg.h"
#include "zeichna/propui/ui/PropertiesDlg.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/propui/ui/LinetypeDlg.h"
#include "zeichna/propui/ui/SmallDrawDialogs.h"
#include "zeichna/survey/ui/LimitObjectSheet.h"
#include "zeichna/survey/ui/MeshObjectSheet.h"
#include "zeichna/survey/CrossProps.h"
#include "zeichna/survey/StreetProps.h"
#include "zeichna/survey/ui/CrossSheet.h"
#include "zeichna/survey/ui/StreetSheet.h"
#include "zeichna/tools/ui/BInsertDlg.h"
#include "zeichna/tools/ui/BMakeDlg.h"
#include "zeichna/tools/ui/DrawInputDlg.h"
#include "zeichna/tools/ui/MoveDxfDlg.h"
#include "zeichna/tools/ui/RotDxfDlg.h"
#include "zeichna/tools/ui/ZoomDxfDlg.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/window.h>

namespace Zeichna {

namespace {

// The cast back is valid when the pointer was a wxWindow pointer at the moment it became void*. A
// class with several bases must be converted to wxWindow* first, or the address may be off. Null
// stays null.
wxWindow* AsWindow(void* parent)
{
    return static_cast<wxWindow*>(parent);
}

// Dialog 200: which of the drawing's tables lose the entries nothing uses.
class PurgeDialog : public Tavlin::DDXDialogBase<KZVLib::CKZVDialog> {
public:
    // The order matters: the index of a box is also its bit number in the mask of PurgeDlg.
    static constexpr int kBoxes[3] = {1802, 1803, 1804};

    explicit PurgeDialog(wxWindow* parent) : DDXDialogBase<KZVLib::CKZVDialog>(200, parent)
    {
        SetTitle("ID_2880");
        auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "ID_2880");
        const char* names[3] = {"Blocks", "Layers", "LTypes"};
        for (int i = 0; i < 3; ++i) {
            group->Add(new wxCheckBox(this, kBoxes[i], names[i]), 0, wxALL, 4);
            // Ticked by default, but PurgeDlg overwrites this from the caller's mask before the
            // dialog runs.
            m_boxes[i].m_value = 1;
            AddControl(&m_boxes[i]);
        }
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(group, 0, wxEXPAND | wxALL, 8);
        column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
        SetSizerAndFit(column);
    }

    // These ids must stay in the same order as kBoxes, because the check box windows are created
    // from that array and matched to these controls by id.
    Tavlin::DDXCheck m_boxes[3] = {
        {1802, Tavlin::DDXControl::Manual}, {1803, Tavlin::DDXControl::Manual}, {1804, Tavlin::DDXControl::Manual}};
};

} // namespace

// The object-properties dialog has no window yet.
void WxDrawDialogs::PropertiesDlg(DrawHandler& handler, void* parent)
{
    // Without a drawing no dialog is opened.
    if (!handler.GetDxfPointer()) return;
    CPropertiesDlg dialog(handler, static_cast<wxWindow*>(parent));
    ui::RunModal(dialog);
}

// The dynamic type of the entity picks the sheet. An entity of a type not tested here opens
// nothing, and the caller is not told.
void WxDrawDialogs::ObjectAttributesDlg(Entity& entity, void* parent, CDxfDraw& draw)
{
    if (auto* mesh4 = dynamic_cast<CMesh4Object*>(&entity))
        ChangeSelObjAttributes(*mesh4, &draw, AsWindow(parent));
    else if (auto* mesh3 = dynamic_cast<CMesh3Object*>(&entity))
        ChangeSelObjAttributes(*mesh3, &draw, AsWindow(parent));
    else if (auto* diagram = dynamic_cast<CLimitMethodObject*>(&entity))
        ChangeSelObjAttributes(*diagram, &draw, AsWindow(parent));
}
void WxDrawDialogs::LineStyleDlg(DrawHandler& handler, CDxfDraw* draw, int splineOption, int fillOptions, void* parent)
{
    if (!draw) return;
    CLineStyleDlg dialog(handler, static_cast<wxWindow*>(parent));
    // The drawing and both option flags are set after construction, so they have to be in place
    // before the dialog runs.
    dialog.m_pDraw = draw;
    dialog.m_values.m_bCornersAllowed = splineOption;
    dialog.m_values.m_bFillAllowed = fillOptions;
    ui::RunModal(dialog);
}

// The table dialogs run without a parent, as their exported functions do.
bool WxDrawDialogs::LayersDlg(CDxfDraw& draw, void*)
{
    return DxfLayersDlg(&draw) != 0;
}
bool WxDrawDialogs::LtypesDlg(CDxfDraw& draw, void*)
{
    return DxfLtypesDlg(&draw) != 0;
}
// Any kind other than CrossSheet opens the street sheet. Null props, or props of the other road
// type, fail the dynamic_cast, and the sheet then opens without loading any.
void WxDrawDialogs::RoadSheet(RoadSheetKind kind, CDxfDraw& draw, uint16_t group, const std::wstring& caption,
                              RoadProps* props, void* parent)
{
    auto* window = static_cast<wxWindow*>(parent);
    if (kind == CrossSheet) {
        CCrossSheet sheet(draw, group, caption, window);
        if (const auto* cross = dynamic_cast<const CrossProps*>(props)) sheet.LoadProps(*cross);
        sheet.DoModal();
        return;
    }
    CStreetSheet sheet(draw, group, caption, window);
    if (const auto* street = dynamic_cast<const StreetProps*>(props)) sheet.LoadProps(*street);
    sheet.DoModal();
}

// With request.apply set, the dialog has already changed the drawing by the time this returns
// true; otherwise the values are the whole result.
bool WxDrawDialogs::MoveDlg(DrawHandler& handler, void* parent, const MoveDlgRequest& request, Tensa::Vector3f& values)
{
    CMoveDxfDlg dialog(&handler, request.mode, request.preview, AsWindow(parent), request.apply);
    // Proposed values replace the starting values the constructor chose, so this has to come
    // before DoModal.
    if (request.proposed) {
        dialog.m_x.m_value = request.proposed->x;
        dialog.m_y.m_value = request.proposed->y;
        dialog.m_z.m_value = request.proposed->z;
    }
    if (dialog.DoModal() != ui::IDOK) return false;
    values = Tensa::Vector3f(dialog.m_x.m_value, dialog.m_y.m_value, dialog.m_z.m_value);
    return true;
}

// The angles come back in radians, as the dialog's fields hold them, although the user types
// degrees.
bool WxDrawDialogs::RotDlg(DrawHandler& handler, void* parent, bool apply, Tensa::Vector3d& angles)
{
    CRotDxfDlg dialog(&handler, AsWindow(parent), apply);
    if (dialog.DoModal() != ui::IDOK) return false;
    angles = Tensa::Vector3d(dialog.m_x.m_value, dialog.m_y.m_value, dialog.m_z.m_value);
    return true;
}

// The dialog applies the zoom itself, so the caller learns just whether it was confirmed.
bool WxDrawDialogs::ZoomDlg(DrawHandler& handler, void* parent)
{
    CZoomDxfDlg dialog(&handler, AsWindow(parent));
    return dialog.DoModal() == ui::IDOK;
}

// Borrows the general input dialog for one integer from 1 to 100 by attaching a field to its edit.
// On cancel count keeps its value.
bool WxDrawDialogs::SegmentCountDlg(void*, int& count)
{
    CDrawInputDlg dialog(188);
    LoadLanguageString(40743, dialog.m_strLabel);
    Tavlin::DDXInt field(CDrawInputDlg::kEditId, Tavlin::DDXControl::Manual);
    field.SetRange(1, 100);
    field.m_value = count;
    dialog.AddControl(&field);
    const bool ok = ui::FromWindowId(ui::RunModal(dialog)) == ui::IDOK;
    // The field is declared after the dialog and is destroyed before it, so it is detached on both
    // paths, ahead of the early return. Otherwise the dialog would be left with a pointer to a
    // dead control.
    dialog.RemoveControl(&field);
    if (!ok) return false;
    count = field.m_value;
    return true;
}

// The dialog works on copies: the options go in before the run and come back after OK, so a cancel
// leaves all of them as they were.
bool WxDrawDialogs::OptionsDlg(void* parent, DxfOptionsValues& values)
{
    CDxfOptionsDlg dialog(AsWindow(parent));
    dialog.m_bGridSnap.m_value = values.gridSnap;
    dialog.m_bObjectSnap.m_value = values.objectSnap;
    dialog.m_fSnapUnit.m_value = values.snapUnit;
    dialog.m_crUnselectedGrip = values.handleColor;
    dialog.m_crSelectedGrip = values.selectedHandleColor;
    dialog.m_crHighlight = values.highlightColor;
    dialog.m_bShiftAdd.m_value = values.notPickAdd;
    dialog.m_bHighlight.m_value = values.highlight;
    dialog.m_fMinTriangDist.m_value = values.minTriangulationDistance;
    if (ui::FromWindowId(ui::RunModal(dialog)) != ui::IDOK) return false;
    values.gridSnap = dialog.m_bGridSnap.m_value != 0;
    values.objectSnap = dialog.m_bObjectSnap.m_value != 0;
    values.snapUnit = dialog.m_fSnapUnit.m_value;
    values.handleColor = dialog.m_crUnselectedGrip;
    values.selectedHandleColor = dialog.m_crSelectedGrip;
    values.highlightColor = dialog.m_crHighlight;
    values.notPickAdd = dialog.m_bShiftAdd.m_value != 0;
    values.highlight = dialog.m_bHighlight.m_value != 0;
    values.minTriangulationDistance = dialog.m_fMinTriangDist.m_value;
    return true;
}

bool WxDrawDialogs::GroupNrDlg(void* parent, uint16_t& group)
{
    CGroupNrDlg dialog(AsWindow(parent));
    dialog.m_nGroup.m_value = group;
    if (ui::FromWindowId(ui::RunModal(dialog)) != ui::IDOK) return false;
    group = dialog.GetGroup();
    return true;
}

// Bit 0 stands for blocks, bit 1 for layers and bit 2 for line types. A mask of 5 ticks Blocks and
// LTypes; if the user then clears Blocks, 4 comes back. OK with no box ticked returns true with a
// mask of 0, and higher bits of the incoming mask are dropped.
bool WxDrawDialogs::PurgeDlg(void* parent, int& mask)
{
    PurgeDialog dialog(AsWindow(parent));
    for (int i = 0; i < 3; ++i) dialog.m_boxes[i].m_value = (mask >> i) & 1;
    if (ui::FromWindowId(ui::RunModal(dialog)) != ui::IDOK) return false;
    mask = 0;
    for (int i = 0; i < 3; ++i)
        if (dialog.m_boxes[i].m_value) mask |= 1 << i;
    return true;
}

bool WxDrawDialogs::TextStyleDlg(DrawHandler& handler, void* parent, gdi::LOGFONTW& font, uint32_t&)
{
    // The font chooser of this toolkit offers no colour: the colour stays.
    return DoTextStyleDialog(&handler, &font, AsWindow(parent)) == TSH_IDOK;
}

void WxDrawDialogs::BInsertDlg(DrawHandler& handler, void* parent, BlockFileChooser chooser)
{
    CBInsertDlg dialog(&handler, AsWindow(parent));
    // Handed over before the run, since the dialog can ask for a file while it is open.
    dialog.m_pChooser = chooser;
    ui::RunModal(dialog);
}

bool WxDrawDialogs::BMakeDlg(DrawHandler& handler, int mode, void* parent, BlockMakeValues& values)
{
    CBMakeDlg dialog(&handler, mode, AsWindow(parent));
    // The result is compared with the toolkit's own wxID_OK here, without the translation by
    // FromWindowId that a comparison with ui::IDOK goes with elsewhere.
    if (ui::RunModal(dialog) != wxID_OK) return false;
    // The results are read from the remembered state, not from the dialog's controls, so they are
    // fetched after the confirmed run.
    const BlockMakeState& state = RememberedBlockMake();
    values.name = state.name;
    values.basePoint = state.basePoint;
    values.treatment = state.treatment;
    return true;
}

// With the name "*.dxf" and the filter "Drawings|*.dwg||", the filter becomes
// "*.dxf|*.dxf|Drawings|*.dwg||" and the name is emptied. With an empty filter it becomes
// "*.dxf|*.dxf||", the extra bar closing the list. A name without * or ? passes through with its
// filter unchanged.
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
    // A confirmed dialog that yields no path counts as a cancel.
    return !path.empty();
}

} // namespace Zeichna
