/*
 * Edits the program's settings through a copy held in the dialog. OnInitDialog loads the copy,
 * FillGrid binds grid rows to its fields by address, and OnCommand hands the copy on when Apply or
 * Save is clicked. The default vehicle colours take an extra path: their rows carry item ids, from
 * which the change handler notes which of them were touched, and that set goes along with the
 * copy.
 */
#include "program/windows/frame/ui/DefaultSettingsDlg.h"

#include "kzvlib/WindowTexts.h"
#include "platform/fw/NotifyCodes.h"
#include "platform/ui/DialogPlacement.h"
#include "platform/ui/Notify.h"
#include "program/core/AppHelpers.h"
#include "program/windows/frame/ui/OptionGrid.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {

// Numbers of language strings; kStrAutoUpdate labels four different rows, which only their
// category tells apart.
enum : uint32_t {
    kStrVehicle = 145,
    kStrLumavoFilter = 1260,
    kStrDatabaseFilter = 1261,
    kStrAutoUpdate = 352,
};

} // namespace

CDefaultSettingsDlg::CDefaultSettingsDlg(wxWindow* parent) : KZVLib::CKZVDialog(IDD, parent)
{
    SetTitle("ID_2300 Grundeinstellungen");
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_pGrid = std::make_unique<OptionGrid>(this, wxSize(420, 420));
    column->Add(m_pGrid->Grid(), 1, wxEXPAND | wxALL, 3);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_CLOSE), "ID_148 Close"), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_SAVE), "ID_2301 Speichern"), 0, wxALL, 3);
    buttons->Add(new wxButton(this, ui::ToWindowId(IDC_APPLY), "ID_2302 Übernehmen"), 0, wxALL, 3);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 3);
    // Comes after the buttons are made and before the sizer measures them, so that a caption
    // changed here counts in the dialog's size.
    KZVLib::SetupWindowTexts(this);
    SetSizerAndFit(column);
    ui::KeepPlacement(this, "CDefaultSettingsDlg");
    // Only ids from kFirstColourItem up to, but not including, kFirstColourItem + kColours mark a
    // colour: id 103 sets bit 3. A bit is never cleared here, so a row set back to its old colour
    // still counts as changed. The two grid colours get no id in FillGrid and are not tracked this
    // way.
    m_pGrid->onChanged = [this](wxPGProperty* item) {
        const int id = KZVLib::GetItemID(item);
        if (id >= kFirstColourItem && id < kFirstColourItem + DefaultSettingsCopy::kColours)
            m_ChangedColours.set(static_cast<size_t>(id - kFirstColourItem));
    };
}

// Defined here because the header only forward-declares OptionGrid, and unique_ptr needs the
// complete type to delete it. The grid member is declared after m_Values and so is destroyed
// before the fields its rows point to.
CDefaultSettingsDlg::~CDefaultSettingsDlg() = default;

int CDefaultSettingsDlg::OnInitDialog()
{
    // The copy has to be loaded before the rows are made from it.
    m_Values.Load();
    FillGrid();
    return KZVLib::CKZVDialog::OnInitDialog();
}

// Rows get the addresses of fields in m_Values, so that object must stay in place while the grid
// lives. Clearing first lets the method run again without doubling the rows. The variable sub is
// reused for each group, so a row lands in the category assigned last before it; moving a line can
// move its row to another group.
void CDefaultSettingsDlg::FillGrid()
{
    using D = DefaultSettingsCopy;
    OptionGrid& g = *m_pGrid;
    DefaultSettingsCopy& v = m_Values;
    g.Clear();
    // The key is an index into v.dirs, so the label and the folder slot are paired only by the
    // call: label 42406, for instance, edits the slot kCarDataPath.
    auto dir = [&](wxPGProperty* parent, uint32_t label, int key) { g.Folder(parent, GridLabel(label), &v.dirs[key]); };

    wxPGProperty* files = g.Category(nullptr, GridLabel(40423));
    wxPGProperty* sub = g.Category(files, GridLabel(42407));
    dir(sub, 42407, D::kProjPath);
    // The four flags in autoUpdate are told apart by index alone: 0 goes with the project folder,
    // 1 with kAnimPath, 2 with kBmpPath and 3 with kDxfDrawPath.
    g.Check(sub, GridLabel(kStrAutoUpdate), &v.autoUpdate[0]);
    dir(files, 40684, D::kTemplates);
    sub = g.Category(files, GridLabel(40424));
    g.File(sub, GridLabel(40424), &v.dirs[D::kTesker], LoadAppString(kStrDatabaseFilter));
    dir(sub, 40437, D::kDbPreview);
    dir(sub, 40438, D::kDbPreview2);
    dir(sub, 42406, D::kCarDataPath);
    sub = g.Category(files, GridLabel(40428));
    dir(sub, 42400, D::kDxfCarPath);
    dir(sub, 40600, D::kDxfSymPath);
    dir(sub, 42401, D::kSideViewDxf);
    dir(sub, 42402, D::kSideViewBmp);
    dir(sub, 42408, D::kCarBmpPath);
    dir(sub, 42411, D::k3DCarPath);
    dir(sub, 42410, D::kW61CarPath);
    sub = g.Category(files, GridLabel(42405));
    dir(sub, 42405, D::kAnimPath);
    g.Check(sub, GridLabel(kStrAutoUpdate), &v.autoUpdate[1]);
    sub = g.Category(files, GridLabel(42403));
    dir(sub, 42403, D::kBmpPath);
    g.Check(sub, GridLabel(kStrAutoUpdate), &v.autoUpdate[2]);
    sub = g.Category(files, GridLabel(42404));
    dir(sub, 42404, D::kDxfDrawPath);
    g.Check(sub, GridLabel(kStrAutoUpdate), &v.autoUpdate[3]);
    g.File(files, GridLabel(40426), &v.dirs[D::kLumavo], LoadAppString(kStrLumavoFilter));
    g.Folder(files, "Explorer", &v.dirs[D::kExplorerPath]);

    wxPGProperty* colours = g.Category(nullptr, GridLabel(40480));
    sub = g.Category(colours, GridLabel(40500));
    const std::wstring vehicle = LoadAppString(kStrVehicle);
    // The label counts from 1 while the array and the item id count from 0: the first row ends in
    // "1", edits colours[0] and has id 100. The change handler relies on this id range.
    for (int i = 0; i < D::kColours; ++i) {
        wxPGProperty* item = g.Colour(sub, vehicle + L" " + std::to_wstring(i + 1), &v.colours[static_cast<size_t>(i)]);
        KZVLib::SetItemID(item, kFirstColourItem + i);
    }
    sub = g.Category(colours, GridLabel(48033));
    g.Colour(sub, GridLabel(370), &v.gridMain);
    g.Colour(sub, GridLabel(371), &v.gridSub);

    wxPGProperty* refresh = g.Category(nullptr, GridLabel(40080));
    sub = g.Category(refresh, GridLabel(40586));
    g.Check(sub, GridLabel(365), &v.useDirectX);
    // Only the first entry names std::pair; it gives the list its type, and the bare braces after
    // it follow. Each row switches one bit of the shared refreshMode word, and no bit is used
    // twice across the four groups that do so.
    for (auto [label, bit] : {std::pair{40090u, 0x10u},
                              {40091u, 0x40u},
                              {40092u, 0x20u},
                              {6250u, 0x200000u},
                              {6251u, 0x400000u},
                              {6267u, 0x800000u},
                              {6268u, 0x1000000u}})
        g.Bit(sub, GridLabel(label), &v.refreshMode, bit);
    g.Check(sub, GridLabel(334), &v.refreshOnMouseMove);
    // This bit belongs to when2Save; the 0x8 in the next group is a separate bit of refreshMode.
    g.Bit(sub, GridLabel(40093), &v.when2Save, 0x8);
    sub = g.Category(refresh, GridLabel(40500));
    // Only the row with bit 0x20000000, label 132, passes true as the last argument of Bit.
    for (auto [label, bit] : {std::pair{40085u, 0x800u},
                              {40086u, 0x80u},
                              {40089u, 0x8u},
                              {6252u, 0x2000000u},
                              {132u, 0x20000000u},
                              {6258u, 0x40000000u},
                              {6259u, 0x10000u}})
        g.Bit(sub, GridLabel(label), &v.refreshMode, bit, bit == 0x20000000u);
    g.Check(sub, GridLabel(6257), &v.drawTimeLabels);
    g.Check(sub, GridLabel(347), &v.drawWheelCross);
    g.Check(sub, GridLabel(348), &v.drawSensorPos);
    g.Check(sub, GridLabel(382), &v.rightHand);
    sub = g.Category(refresh, GridLabel(40087));
    for (auto [label, bit] : {std::pair{404u, 0x4000000u}, {6272u, 0x80000u}, {6274u, 0x100000u}})
        g.Bit(sub, GridLabel(label), &v.refreshMode, bit);
    g.Check(sub, GridLabel(215), &v.showImpactPoints);
    g.Check(sub, GridLabel(351), &v.drawImpactOutlines);
    sub = g.Category(refresh, GridLabel(40669));
    for (auto [label, bit] : {std::pair{128u, 0x8000000u}, {55018u, 0x10000000u}, {6271u, 0x40000u}})
        g.Bit(sub, GridLabel(label), &v.refreshMode, bit);

    wxPGProperty* defaults = g.Category(nullptr, GridLabel(40440));
    // The format gives the decimals and the unit together: 0.8 under "%0.1lf s" reads "0.8 s".
    g.Number(defaults, GridLabel(42420), &v.defMue, "%0.2lf");
    g.Number(defaults, GridLabel(40442), &v.reactTime, "%0.1lf s");
    g.Number(defaults, GridLabel(40443), &v.thresholdTime, "%0.2lf s");
    g.Number(defaults, GridLabel(40432), &v.cogHeight, "%0.2lf m");
    g.Check(defaults, GridLabel(40009), &v.autoCheckForUpdates);
    g.Check(defaults, GridLabel(353), &v.backwardsSim);
    g.Check(defaults, GridLabel(356), &v.autGenOutline);
    g.Check(defaults, GridLabel(40381), &v.abs);
    g.Check(defaults, GridLabel(380), &v.saveBmpInPro);
    g.Check(defaults, GridLabel(389), &v.saveDxObjects);
    g.Check(defaults, GridLabel(381), &v.useDblClick);
    g.Check(defaults, GridLabel(42421), &v.explodeBlocks);
    g.Check(defaults, GridLabel(42422), &v.readUnrefRow);
    g.Check(defaults, GridLabel(42423), &v.writeUnrefRow);
}

// Returning true ends the command here, so the dialog stays open after Apply and Save. Anything
// else, IDC_CLOSE included, goes to the base class.
bool CDefaultSettingsDlg::OnCommand(int code, int id, wxWindow* control)
{
    if (code == ui::BN_CLICKED && id == IDC_APPLY) {
        m_Values.Apply(m_ChangedColours);
        return true;
    }
    if (code == ui::BN_CLICKED && id == IDC_SAVE) {
        m_Values.Save(m_ChangedColours);
        return true;
    }
    return KZVLib::CKZVDialog::OnCommand(code, id, control);
}
