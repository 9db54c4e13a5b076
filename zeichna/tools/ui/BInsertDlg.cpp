/*
 * Lets the user choose a block and say how to insert it, with point, scale and rotation each
 * either typed in or left for the screen. The choices live in the DDX members: PreTranslateData
 * fills them from BInsertAction::s_settings and the drawing's active block, and PostTranslateData
 * writes them back. ControlNotify keeps the edits and check boxes consistent while the user works.
 * OnOK builds a BlockRef from the typed values and hands it to a BInsertAction, which carries on
 * in the drawing.
 */
#include "zeichna/tools/ui/BInsertDlg.h"

#include "platform/fw/MessageService.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/tensa/Units.h"
#include "platform/ui/DrawingSurface.h"
#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/entities/BlockRef.h"
#include "zeichna/tools/BlockPreview.h"
#include "tavlin/Throwable.h"
#include "zeichna/tools/DrawHandler.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <numbers>

namespace Zeichna {

namespace {

using Tensa::kRadToDeg;

wxSizer* EditRow(wxWindow* parent, const char* label, int id)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(new wxTextCtrl(parent, id, wxString(), wxDefaultPosition, wxSize(90, -1)), 1, wxEXPAND);
    return row;
}

} // namespace

CBInsertDlg::CBInsertDlg(DrawHandler* handler, wxWindow* parent)
    : DDXDialogBase<KZVLib::CKZVDialog>(kTemplate, parent), m_pHandler(handler)
{
    SetTitle("ID_5232");
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, wxID_ANY, "ID_5217"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    nameRow->Add(new wxChoice(this, IdBlockList, wxDefaultPosition, wxSize(160, -1)), 1, wxEXPAND | wxRIGHT, 4);
    nameRow->Add(new wxButton(this, IdFile, "ID_5234"), 0);
    column->Add(nameRow, 0, wxEXPAND | wxALL, 6);

    auto* fileRow = new wxBoxSizer(wxHORIZONTAL);
    fileRow->Add(new wxStaticText(this, wxID_ANY, "ID_5235"), 0, wxRIGHT, 4);
    fileRow->Add(new wxStaticText(this, IdFileName, "?"), 1, wxEXPAND);
    column->Add(fileRow, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    m_pPreview = new ui::DrawingSurface(this, IdPreview, wxSize(200, 100));
    // The callback asks for the chosen block at each paint, so a repaint is enough to show a new
    // choice. It captures this, which is why the destructor takes it away.
    m_pPreview->SetRedraw(
        [this](CDC& dc, const RECT& client) { m_previewArea = PaintBlockPreview(dc, client, ChosenBlock()); });
    column->Add(m_pPreview, 1, wxEXPAND | wxALL, 6);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    auto* point = new wxStaticBoxSizer(wxVERTICAL, this, "ID_5236");
    point->Add(new wxCheckBox(this, IdPointOnScreen, "ID_5241"), 0, wxBOTTOM, 4);
    point->Add(EditRow(this, "&X", IdPointX), 0, wxEXPAND);
    point->Add(EditRow(this, "&Y", IdPointY), 0, wxEXPAND);
    point->Add(EditRow(this, "&Z", IdPointZ), 0, wxEXPAND);
    groups->Add(point, 1, wxEXPAND | wxRIGHT, 4);
    auto* scale = new wxStaticBoxSizer(wxVERTICAL, this, "ID_5237");
    scale->Add(new wxCheckBox(this, IdScaleOnScreen, "ID_5241"), 0, wxBOTTOM, 4);
    scale->Add(EditRow(this, "&X", IdScaleX), 0, wxEXPAND);
    scale->Add(EditRow(this, "&Y", IdScaleY), 0, wxEXPAND);
    scale->Add(EditRow(this, "&Z", IdScaleZ), 0, wxEXPAND);
    scale->Add(new wxCheckBox(this, IdUniform, "ID_5239"), 0, wxTOP, 4);
    groups->Add(scale, 1, wxEXPAND | wxRIGHT, 4);
    auto* rotation = new wxStaticBoxSizer(wxVERTICAL, this, "ID_5238");
    rotation->Add(new wxCheckBox(this, IdRotationOnScreen, "ID_5241"), 0, wxBOTTOM, 4);
    rotation->Add(new wxStaticText(this, wxID_ANY, "ID_5240"), 0);
    rotation->Add(new wxTextCtrl(this, IdRotation, wxString(), wxDefaultPosition, wxSize(90, -1)), 0, wxEXPAND);
    groups->Add(rotation, 1, wxEXPAND);
    column->Add(groups, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    column->Add(new wxCheckBox(this, IdForceColor, "ID_5243"), 0, wxLEFT | wxTOP, 6);
    column->Add(new wxCheckBox(this, IdExplode, "ID_5242"), 0, wxLEFT | wxTOP, 6);
    column->Add(MakeOkCancel(), 0, wxALIGN_RIGHT | wxALL, 4);
    SetSizerAndFit(column);

    const double length = g_LibSettings.GetLengthFactor();
    for (auto& f : m_point) {
        f.SetRange(-1e6, 1e6);
        f.SetConvFactor(length);
        f.SetFFormat(GetLinearPrecision(), 15);
    }
    // Unlike the coordinates above, scales are plain ratios, so they get no length factor. They
    // start at 1, which leaves the block at its own size.
    for (auto& f : m_scale) {
        f.SetRange(-1e6, 1e6);
        f.SetFFormat(GetLinearPrecision(), 15);
        f.m_value = 1.0;
    }
    m_rotation.SetStyle(Tavlin::DDXEdit::Periodic);
    // The member holds radians while the edit shows degrees: a value of pi / 2 appears as 90. The
    // range is therefore given in radians.
    m_rotation.SetRange(-std::numbers::pi, std::numbers::pi);
    m_rotation.SetConvFactor(kRadToDeg);
    m_rotation.SetFFormat(GetAngularPrecision(), 15);

    AddControl(&m_list);
    AddControl(&m_pointOnScreen);
    for (auto& f : m_point) AddControl(&f);
    AddControl(&m_scaleOnScreen);
    for (auto& f : m_scale) AddControl(&f);
    AddControl(&m_uniform);
    AddControl(&m_rotationOnScreen);
    AddControl(&m_rotation);
    AddControl(&m_forceColor);
    AddControl(&m_explode);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnFile(); }, IdFile);
}

CBInsertDlg::~CBInsertDlg()
{
    // The surface is a child window and is destroyed by the base class, after this class's members
    // are gone. Without the callback, a late paint cannot reach them.
    m_pPreview->SetRedraw(nullptr);
}

int CBInsertDlg::OnInitDialog()
{
    KZVLib::SetupWindowTexts(this);
    // OnFile returns at once without a chooser, so the button is disabled in that case.
    if (wxWindow* file = GetDlgItem(IdFile)) file->Enable(m_pChooser != nullptr);
    FillList();
    return DDXDialogBase<KZVLib::CKZVDialog>::OnInitDialog();
}

// Row 0 of the list is block 1, because block 0 is not listed. With three blocks, row 1 gives
// block 2, while no selection (-1) gives index 0 and so a null pointer. Callers must expect null.
Block* CBInsertDlg::ChosenBlock() const
{
    CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr;
    const int index = m_list.m_value + 1;
    if (!draw || index < 1 || uint64_t(index) >= draw->GetNumBlocks()) return nullptr;
    return draw->GetBlock(size_t(index));
}

void CBInsertDlg::FillList()
{
    auto* list = dynamic_cast<wxChoice*>(GetDlgItem(IdBlockList));
    if (!list) return;
    // Clearing drops the selection as well; OnFile calls UpdateData afterwards to set it again.
    list->Clear();
    CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr;
    if (!draw) return;
    // Block 0 holds the drawing's own entities.
    for (size_t i = 1; i < draw->GetNumBlocks(); ++i) list->Append(draw->GetBlock(i)->GetName());
}

void CBInsertDlg::PreTranslateData(ui::DataExchange*)
{
    const BInsertAction::Settings& s = BInsertAction::s_settings;
    CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr;
    // An active index of 0 means that no listed block is active and becomes -1, no selection.
    m_list.m_value = draw ? draw->GetBlocks()->GetActiveIndex() - 1 : -1;
    m_pointOnScreen.m_value = s.pointOnScreen;
    m_scaleOnScreen.m_value = s.scaleOnScreen;
    m_rotationOnScreen.m_value = s.rotationOnScreen;
    m_uniform.m_value = s.uniformScale;
    m_explode.m_value = s.explode;
    m_forceColor.m_value = s.forceColor;
    EnableEdits();
    ShowFileName();
}

void CBInsertDlg::PostTranslateData(ui::DataExchange*)
{
    // OnOK reads the active index after the exchange, so the choice in the list takes effect
    // through this call.
    if (CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr)
        draw->GetBlocks()->Activate(m_list.m_value + 1);
    BInsertAction::Settings& s = BInsertAction::s_settings;
    s.pointOnScreen = m_pointOnScreen.m_value != 0;
    s.scaleOnScreen = m_scaleOnScreen.m_value != 0;
    s.rotationOnScreen = m_rotationOnScreen.m_value != 0;
    s.uniformScale = m_uniform.m_value != 0;
    s.explode = m_explode.m_value != 0;
    s.forceColor = m_forceColor.m_value != 0;
}

// Goes by the members, not by the windows, so a check box's m_value must be up to date before this
// is called.
void CBInsertDlg::EnableEdits()
{
    for (int id : {IdPointX, IdPointY, IdPointZ}) Tavlin::DDXControlList::EnableDlgItem(id, !m_pointOnScreen.m_value);
    for (int id : {IdScaleX, IdScaleY, IdScaleZ}) Tavlin::DDXControlList::EnableDlgItem(id, !m_scaleOnScreen.m_value);
    Tavlin::DDXControlList::EnableDlgItem(IdRotation, !m_rotationOnScreen.m_value);
}

void CBInsertDlg::ShowFileName()
{
    const Block* block = ChosenBlock();
    if (wxWindow* name = GetDlgItem(IdFileName)) name->SetLabel(block ? wxString(block->GetFileName()) : wxString());
}

void CBInsertDlg::RepaintPreview()
{
    // Invalidate marks the surface and Update paints it at once, instead of waiting for the next
    // idle moment.
    m_pPreview->Surface().Invalidate();
    m_pPreview->Update();
}

void CBInsertDlg::SetScales(double s)
{
    for (auto& f : m_scale) {
        f.m_value = s;
        f.UpdateData(false);
    }
}

void CBInsertDlg::ControlNotify(Tavlin::ControlEvent& event, bool)
{
    const int id = event.GetId();
    // The scale ids must be consecutive and in the order X, Y, Z, since the difference from
    // IdScaleX is the index into m_scale.
    if (event.GetType() == ui::EN_CHANGE && id >= IdScaleX && id <= IdScaleZ) {
        if (!m_uniform.m_value || m_bSpreading) return;
        // The typed scale, read as it stands; an unfinished number changes nothing.
        Tavlin::DDXDouble& typed = m_scale[id - IdScaleX];
        auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id));
        if (!edit) return;
        std::wstring text = edit->GetValue().ToStdWstring();
        const double old = typed.m_value;
        try {
            typed.Parse(text);
        } catch (...) {
            // A failed parse may already have touched the value, so the old one is put back and
            // the other two scales stay as they are.
            typed.m_value = old;
            return;
        }
        // Writing the other edits reports their changes too: those are ours.
        m_bSpreading = true;
        // Typing 2 into X puts 2 into Y and Z. The typed edit is left out, because rewriting it
        // would replace the text the user is still entering.
        for (auto& f : m_scale)
            if (&f != &typed) {
                f.m_value = typed.m_value;
                f.UpdateData(false);
            }
        m_bSpreading = false;
        return;
    }
    if (event.GetType() == ui::CBN_SELCHANGE && id == IdBlockList) {
        ShowFileName();
        RepaintPreview();
        return;
    }
    if (event.GetType() != ui::BN_CLICKED) return;
    switch (id) {
    case IdUniform:
        if (m_uniform.m_value) {
            // Switching to uniform starts all three from 1, so that they agree before the next
            // number is typed.
            SetScales(1.0);
        } else {
            // Scaling on screen is always uniform.
            m_scaleOnScreen.m_value = 0;
            m_scaleOnScreen.UpdateData(false);
            EnableEdits();
        }
        return;
    case IdScaleOnScreen:
        EnableEdits();
        if (m_scaleOnScreen.m_value) {
            // The counterpart of the case above: scaling on screen switches uniform on, and
            // switching uniform off ends scaling on screen.
            m_uniform.m_value = 1;
            m_uniform.UpdateData(false);
            SetScales(1.0);
        }
        return;
    case IdPointOnScreen:
        EnableEdits();
        // The disabled edits go back to zero, and OnOK does not read them while the point is
        // picked on screen.
        if (m_pointOnScreen.m_value)
            for (auto& f : m_point) {
                f.m_value = 0;
                f.UpdateData(false);
            }
        return;
    case IdRotationOnScreen:
        EnableEdits();
        if (m_rotationOnScreen.m_value) {
            m_rotation.m_value = 0;
            m_rotation.UpdateData(false);
        }
        return;
    default: return;
    }
}

void CBInsertDlg::OnFile()
{
    CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr;
    if (!m_pChooser || !draw) return;
    std::wstring path;
    if (!m_pChooser(this, path)) return;
    // The file's own entities become a block named after the file. A
    // malformed file leaves the drawing as it was; the user hears why.
    try {
        ReadDXF(path, draw, 8);
    } catch (const Tavlin::Throwable& e) {
        e.Prompt();
        return;
    } catch (const fw::Exception& e) {
        fw::ShowMessage(e.GetErrorMessage(), fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    // Reached only when the file was read. The list is rebuilt first, then UpdateData selects the
    // active block in it, and the preview follows last because it paints from that selection.
    FillList();
    UpdateData(false);
    RepaintPreview();
}

void CBInsertDlg::OnOK()
{
    // When the exchange fails, the dialog stays open and no action is started.
    if (!UpdateData(true)) return;
    CDxfDraw* draw = m_pHandler ? m_pHandler->GetDxfPointer() : nullptr;
    const int active = draw ? draw->GetBlocks()->GetActiveIndex() : -1;
    // Index 0 is the drawing itself and cannot be inserted; the dialog then closes without an
    // action.
    if (active > 0 && uint64_t(active) < draw->GetNumBlocks()) {
        // Starts from neutral values: the origin, the Z axis as normal, no rotation and scale 1.
        // Only the typed parts replace them, so whatever is left for the screen is still neutral
        // when the action receives the reference.
        const util::ref_ptr<BlockRef> ref(new BlockRef(draw->GetBlock(size_t(active)), Tensa::Vector3d(0, 0, 0),
                                                       Tensa::Vector3d(0, 0, 1), 0.0, 1.0, 1.0, 1.0));
        if (!m_pointOnScreen.m_value)
            ref->SetInsertPoint(Tensa::Vector3d(m_point[0].m_value, m_point[1].m_value, m_point[2].m_value));
        if (!m_scaleOnScreen.m_value) {
            ref->SetScaleX(m_scale[0].m_value);
            ref->SetScaleY(m_scale[1].m_value);
            ref->SetScaleZ(m_scale[2].m_value);
        }
        if (!m_rotationOnScreen.m_value) ref->SetRotation(m_rotation.m_value);
        m_pHandler->SetAction(new BInsertAction(m_pHandler, ref.get()), BInsertAction::kCommand);
    }
    EndDialog(ui::IDOK);
}

} // namespace Zeichna
