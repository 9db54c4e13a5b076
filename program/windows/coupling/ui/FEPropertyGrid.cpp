/*
 * Moves the fields of a finite-element model object into the property grid and back. Each transfer
 * finds the model through g_pFEData, picks an object by list index and gives it a CFEGridSink,
 * through which the object adds its own items or reads them again. The item id is the link between
 * the two directions, so an object must read with the ids it filled with. The control set has no
 * index and takes its own path, with a check after reading. One static transfer object is
 * installed as the default of the properties bars.
 */
#include "program/windows/coupling/ui/FEPropertyGrid.h"

#include "kzvlib/ui/KZVPropertyGrid.h"
#include "platform/elastra/FEError.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/model/coupling/FEData.h"

#include <type_traits>

namespace {

wxString Caption(const std::string& caption)
{
    return wxString::FromUTF8(caption);
}
// Names must be unique in a grid; the captions of one object need not be.
wxString Name(int id)
{
    // Built from the id, so 7 gives "fe7"; two items with one id would therefore clash in the
    // grid.
    return wxString::Format("fe%d", id);
}

// The id goes on before the item is handed over, because the Get functions and AddShownNumber find
// items by it. The grid owns the item afterwards.
void Append(KZVLib::CKZVPropertyGrid& grid, wxPGProperty* item, int id)
{
    KZVLib::SetItemID(item, id);
    grid.Append(item);
}

// Null both without a document and with a document that has no model; callers test for it before
// touching a list.
run::ModelSmp* CurrentModel()
{
    return g_pFEData ? g_pFEData->Model() : nullptr;
}

// The object at index in one of the model's lists, null when there is none.
template <class List>
auto* At(List& list, int index)
{
    using Item = std::remove_reference_t<decltype(list[0])>;
    // A typed null gives both return statements the same pointer type, which the deduced return
    // type needs.
    Item* none = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return none;
    return &list[static_cast<size_t>(index)];
}

// Get is one of the list selectors below. It calls the lambda only when the index names an object,
// so a stale index leaves the grid as it was.
template <class Get>
void ToGrid(Get get, int index, KZVLib::CKZVPropertyGrid& grid)
{
    run::ModelSmp* model = CurrentModel();
    if (!model) return;
    CFEGridSink sink(grid);
    get(*model, index, [&](const auto& object) { object.FillGrid(sink); });
}

// ReadGrid writes straight into the model's object. The sink can be const because reading uses
// only the const Get functions.
template <class Get>
void FromGrid(Get get, int index, KZVLib::CKZVPropertyGrid& grid)
{
    run::ModelSmp* model = CurrentModel();
    if (!model) return;
    const CFEGridSink sink(grid);
    get(*model, index, [&](auto& object) { object.ReadGrid(sink); });
}

// Hands the object of one list to a function; the lists of owned objects are dereferenced.
struct Nodes {
    // This list holds its objects by value, so finding the entry is enough; the lists of owners
    // further down also need a test of the entry itself.
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetNodeList(), i)) f(*o);
    }
};
struct Elements {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetElementList(), i)) f(*o);
    }
};
struct Trackers {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetTrackerList(), i)) f(*o);
    }
};
struct Parts {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetPartList(), i)) f(*o);
    }
};
struct Materials {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        // An entry is an owning pointer that may be empty, hence the second test before the double
        // dereference.
        if (auto* o = At(m.GetMaterialList(), i); o && *o) f(**o);
    }
};
struct Constraints {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetConstraintList(), i); o && *o) f(**o);
    }
};
struct Loads {
    template <class F>
    void operator()(run::ModelSmp& m, int i, F f) const
    {
        if (auto* o = At(m.GetLoadList(), i); o && *o) f(**o);
    }
};

// Holds no data of its own, so one object can serve every bar. It is static because the bars are
// given its bare address.
CFEGridTransfer g_transfer;

} // namespace

void CFEGridSink::AddNumber(int id, const std::string& caption, double value)
{
    // Enough digits that a value shown and applied again stays the same.
    auto* item = new KZVLib::CKZVXTPPropertyGridItemDouble(Caption(caption), value, "%.15g");
    // The constructor takes only a caption, so the unique name has to be set before the item
    // enters the grid.
    item->SetName(Name(id));
    Append(m_grid, item, id);
}

void CFEGridSink::AddInteger(int id, const std::string& caption, int value)
{
    Append(m_grid, new wxIntProperty(Caption(caption), Name(id), value), id);
}

void CFEGridSink::AddText(int id, const std::string& caption, const std::string& value)
{
    Append(m_grid, new wxStringProperty(Caption(caption), Name(id), wxString::FromUTF8(value)), id);
}

void CFEGridSink::AddFlag(int id, const std::string& caption, bool value)
{
    Append(m_grid, new wxBoolProperty(Caption(caption), Name(id), value), id);
}

// For results the user may look at but not edit. The item is an ordinary number item that is
// locked after it was added, so GetNumber can still find it.
void CFEGridSink::AddShownNumber(int id, const std::string& caption, double value)
{
    AddNumber(id, caption, value);
    m_grid.SetPropertyReadOnly(m_grid.FindItem(id), true);
}

// Reads into a local first, so the caller's value stays unchanged when the item is missing or
// unreadable.
bool CFEGridSink::GetNumber(int id, double& value) const
{
    double read = 0;
    if (!m_grid.GetItemDouble(id, read)) return false;
    value = read;
    return true;
}

bool CFEGridSink::GetInteger(int id, int& value) const
{
    const wxPGProperty* item = m_grid.FindItem(id);
    if (!item) return false;
    const wxVariant v = item->GetValue();
    // A property without a value holds a null variant; the caller's number is then kept instead of
    // becoming 0.
    if (v.IsNull()) return false;
    value = static_cast<int>(v.GetLong());
    return true;
}

bool CFEGridSink::GetText(int id, std::string& value) const
{
    // Only a missing item counts as failure. An empty text is returned as a value, so the user can
    // clear a field.
    if (!m_grid.FindItem(id)) return false;
    value = fw::ToUtf8(m_grid.GetItemString(id));
    return true;
}

bool CFEGridSink::GetFlag(int id, bool& value) const
{
    if (!m_grid.FindItem(id)) return false;
    value = m_grid.GetItemBool(id) != 0;
    return true;
}

void CFEGridTransfer::FENodeToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Nodes{}, i, g);
}
void CFEGridTransfer::FEElementToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Elements{}, i, g);
}
void CFEGridTransfer::FEMaterialToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Materials{}, i, g);
}
void CFEGridTransfer::FETrackerToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Trackers{}, i, g);
}
void CFEGridTransfer::FEConstraintToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Constraints{}, i, g);
}
void CFEGridTransfer::FELoadToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Loads{}, i, g);
}
void CFEGridTransfer::FEPartToGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    ToGrid(Parts{}, i, g);
}

void CFEGridTransfer::FEControlsetToGrid(KZVLib::CKZVPropertyGrid& grid)
{
    run::ModelSmp* model = CurrentModel();
    if (!model) return;
    run::Controlset& c = model->GetControlset();
    // Both figures are worked out by the model at this moment and put into its control set first,
    // since FillGrid shows what the control set holds.
    c.m_dAutoTimeStep = model->GetAutoTimeStep();
    c.m_dTotalMass = model->GetTotalModelMass();
    CFEGridSink sink(grid);
    c.FillGrid(sink);
}

void CFEGridTransfer::FENodeFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Nodes{}, i, g);
}
void CFEGridTransfer::FEElementFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Elements{}, i, g);
}
void CFEGridTransfer::FEMaterialFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Materials{}, i, g);
}
void CFEGridTransfer::FETrackerFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Trackers{}, i, g);
}
void CFEGridTransfer::FEConstraintFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Constraints{}, i, g);
}
void CFEGridTransfer::FELoadFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Loads{}, i, g);
}
void CFEGridTransfer::FEPartFromGrid(int i, KZVLib::CKZVPropertyGrid& g)
{
    FromGrid(Parts{}, i, g);
}

void CFEGridTransfer::FEControlsetFromGrid(KZVLib::CKZVPropertyGrid& grid)
{
    run::ModelSmp* model = CurrentModel();
    if (!model) return;
    const CFEGridSink sink(grid);
    run::Controlset& c = model->GetControlset();
    // A full copy taken before ReadGrid, which overwrites the control set in place.
    const run::Controlset before = c;
    c.ReadGrid(sink);
    // Values that would make a run without end are refused whole.
    try {
        model->CheckRunSettings();
    } catch (const run::FEError& e) {
        // One bad value drops the whole edit, the good values with it, so that the model keeps a
        // consistent set. The old set is back before the message box opens.
        c = before;
        fw::ShowMessage(fw::FromUtf8(e.what()), fw::MB_OK | fw::MB_ICONEXCLAMATION);
    }
}

void InstallFEGridTransfer()
{
    CPropertiesBar::SetDefaultTransfer(&g_transfer);
}

void RemoveFEGridTransfer()
{
    // Clears the default, so no bar made later gets the address of g_transfer.
    CPropertiesBar::SetDefaultTransfer(nullptr);
}
