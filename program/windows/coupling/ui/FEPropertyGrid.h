#pragma once
// The properties bar's view of one finite-element model object: the library's
// objects fill the bar's grid and take their values back from it.
#include "platform/elastra/FEObjects.h"
#include "program/windows/frame/ui/PropertiesBar.h"

namespace KZVLib {
class CKZVPropertyGrid;
}

// The library's property sink on the program's grid; items are found by their ids.
class CFEGridSink : public run::FEPropertySink {
public:
    explicit CFEGridSink(KZVLib::CKZVPropertyGrid& grid) : m_grid(grid) {}
    void AddNumber(int id, const std::string& caption, double value) override;
    void AddInteger(int id, const std::string& caption, int value) override;
    void AddText(int id, const std::string& caption, const std::string& value) override;
    void AddFlag(int id, const std::string& caption, bool value) override;
    void AddShownNumber(int id, const std::string& caption, double value) override;
    bool GetNumber(int id, double& value) const override;
    bool GetInteger(int id, int& value) const override;
    bool GetText(int id, std::string& value) const override;
    bool GetFlag(int id, bool& value) const override;

private:
    KZVLib::CKZVPropertyGrid& m_grid;
};

// The transfers on the document g_pFEData. Without a model, or with an index
// outside its list (a tag left over from an earlier model), each does nothing.
class CFEGridTransfer : public FEGridTransfer {
public:
    void FENodeToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEElementToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEMaterialToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FETrackerToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEConstraintToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FELoadToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEPartToGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEControlsetToGrid(KZVLib::CKZVPropertyGrid& grid) override;
    void FENodeFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEElementFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEMaterialFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FETrackerFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEConstraintFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FELoadFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEPartFromGrid(int index, KZVLib::CKZVPropertyGrid& grid) override;
    void FEControlsetFromGrid(KZVLib::CKZVPropertyGrid& grid) override;
};

// Every properties bar made after this shows the document's objects.
void InstallFEGridTransfer();
void RemoveFEGridTransfer();
