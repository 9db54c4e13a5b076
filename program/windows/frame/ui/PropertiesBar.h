#pragma once
// The property panel of the finite-element model window: shows the item the
// model tree selected in a property grid; Apply writes the grid back. What an
// item shows and how it is taken back belongs to the finite-element subsystem.
#include <wx/panel.h>

#include <cstdint>
#include <memory>

namespace KZVLib {
class CKZVPropertyGrid;
}

// The finite-element subsystem's transfers between one model item and the
// grid; index is the item's place in its list.
class FEGridTransfer {
public:
    virtual ~FEGridTransfer() = default;
    virtual void FENodeToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEElementToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEMaterialToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FETrackerToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEConstraintToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FELoadToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEPartToGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEControlsetToGrid(KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FENodeFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEElementFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEMaterialFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FETrackerFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEConstraintFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FELoadFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEPartFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) = 0;
    virtual void FEControlsetFromGrid(KZVLib::CKZVPropertyGrid& grid) = 0;
};

class CPropertiesBar : public wxPanel {
public:
    enum : int { IDD = 7332, IDC_APPLY = 1792, IDC_GRID = 10001 };

    CPropertiesBar(wxWindow* parent, int id);
    ~CPropertiesBar() override;

    // The model window's transfers (not owned); without them the grid stays empty.
    void SetTransfer(FEGridTransfer* transfer) { m_transfer = transfer; }
    // The transfers every bar made from now on starts with (not owned); the
    // program installs its own at start-up.
    static void SetDefaultTransfer(FEGridTransfer* transfer);

    // Called when the model tree's selection changes, with the item's number.
    void SetItem(uint64_t key);
    // The same for a model object's 32-bit tag, which the item value holds sign-extended.
    void ShowFEItem(uint32_t tag) { SetItem(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(tag)))); }
    uint64_t GetItem() const { return m_key; }
    // The model changed: the item shown may be gone, so the grid empties and Apply writes nothing.
    void ClearItem();
    // Apply (1792): the grid's values into the model.
    void OnApply();

    KZVLib::CKZVPropertyGrid* GetGrid() const { return m_grid; }

private:
    class ModelWatch;
    KZVLib::CKZVPropertyGrid* m_grid = nullptr;
    uint64_t m_key = 0;
    FEGridTransfer* m_transfer = nullptr;
    std::unique_ptr<ModelWatch> m_watch;
};
