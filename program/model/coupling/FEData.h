#pragma once
// The one finite-element model document: the library's model and its stored
// results, the project file's part of them, the run beside the vehicles.
// The model works in mm and ms, the rest of the program in m and s: times
// are converted here, at the border.
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/tensa/TensaFwd.h"
#include "program/core/RegistryIO.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFEData;
namespace Zeichna {
class CTextureEntry;
class DrawContext;
class fRect;
} // namespace Zeichna

// Windows that show the model; registered while they live, in order.
class CFEDataListener {
public:
    CFEDataListener();
    CFEDataListener(const CFEDataListener&) = delete;
    CFEDataListener& operator=(const CFEDataListener&) = delete;
    virtual ~CFEDataListener();
    virtual void OnModelChanged() {}
};

// A model object named by kind and list index, as the tree and the
// properties bar name it.
enum FETagKind : uint32_t {
    kFENone = 0,
    kFENode = 1,
    kFEElement = 2,
    kFEMaterial = 3,
    kFETracker = 4,
    kFEConstraint = 5,
    kFELoad = 6,
    kFEControlset = 7,
    kFEPart = 8,
};
constexpr uint32_t FETag(uint32_t kind, uint32_t index)
{
    return (kind << 28) | (index & 0x0FFFFFFFu);
}
constexpr uint32_t FETagKindOf(uint32_t tag)
{
    return tag >> 28;
}
constexpr uint32_t FETagIndexOf(uint32_t tag)
{
    return tag & 0x0FFFFFFFu;
}
// Item values are 64 bits wide; the tag goes in sign-extended.
constexpr int64_t FETagItemValue(uint32_t tag)
{
    return static_cast<int64_t>(static_cast<int32_t>(tag));
}

// The nodes' extent in a rotated view; inverted while empty.
struct FEBounds {
    float left = 1e30f, bottom = 1e30f, right = -1e30f, top = -1e30f;
};
using FERotation = std::array<std::array<double, 3>, 3>;
// A model point as the rotated view sees it.
inline run::Vec3 FERotate(const FERotation& r, const run::Vec3& p)
{
    return {r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z, r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z,
            r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z};
}

// A tree without a window: the model window turns it into its tree.
struct FETreeItem {
    std::wstring text;
    uint32_t tag = 0;
    std::vector<FETreeItem> children;
};

// What the model window shows, as display flags.
enum FEDisplayFlags : unsigned {
    kFEShowNodes = 1,
    kFENodeIds = 2,
    kFEElementIds = 4,
    kFEConstraintNames = 8,
    kFELoadNames = 16,
};

// The choices of one grid item without a window: the properties pane turns
// them into its own.
class FEChoiceSink {
public:
    virtual ~FEChoiceSink() = default;
    virtual void AddChoice(const std::wstring& name, int64_t value) = 0;
};

// Builds the models the document uses; tests give one that records.
using FEModelFactory = std::unique_ptr<run::ModelSmp> (*)(int threads, const std::string& path);

class CFEData : public CRegistryIO {
public:
    CFEData();
    CFEData(const CFEData&) = delete;
    CFEData& operator=(const CFEData&) = delete;
    ~CFEData() override;

    void Save() override;
    void Load() override;
    void SetMultiThread(bool on) { m_bMultiThread = on; }
    bool GetMultiThread() const { return m_bMultiThread; }
    int ThreadCount() const;

    void LoadModel(const std::wstring& path);
    void ImportGmshModel(const std::wstring& path);
    void SaveModel(const std::wstring& path);
    std::wstring GetModelFileName() const;
    void SetModelFileName(const std::string& path);

    // The body of the project file's model chunk; the copy and undo snapshot
    // codes leave the results out.
    int WriteToProFile(std::vector<uint8_t>& out, int op) const;
    // Throws run::FEError on a damaged body and then leaves no model. A model
    // file without a folder here keeps the model, tells the user which file
    // it is, and leaves the runs without result and tracker files.
    int ReadFromProFile(const uint8_t* body, size_t size);

    void SimulateTo(double dtSeconds);
    void RunToEnd();
    void ResetSimulation();
    void StoreStep();
    // Keeps the results it reads only when the file fits the model; shows the text otherwise.
    void ReadResultsFile(const std::wstring& path);
    // Milliseconds; both untouched without a model or results.
    void GetMinMaxTime(double& minMs, double& maxMs) const;

    void Clear();
    void NotifyListeners();

    // Into the plan view or the 3D view in metres; the results at time
    // *tSeconds when given and stored, else the elements.
    void Draw(Zeichna::DrawContext& dc, const double* tSeconds);

    void FillTree(std::vector<FETreeItem>& roots) const;
    FEBounds GetBounds(const FERotation& rotation) const;
    void SelectAll(bool select);
    void SelectNode(int i);
    void SelectElement(int i);
    void SelectConstraint(int i);
    void SelectPart(int i);
    void DeleteSelectedNodes();
    void DeleteSelectedElements();
    void DeleteElement(int i);

    void AddMaterial(std::unique_ptr<run::Material> material);
    void AddConstraint(std::unique_ptr<run::Constraint> constraint);
    void AddLoad(std::unique_ptr<run::Load> load);

    // The model window's drawing and edits
    // Drawing in model millimetres; the window sets the view. flags: FEDisplayFlags.
    void DrawElements(Zeichna::DrawContext& dc, unsigned flags) const;
    void DrawConstraintNames(Zeichna::DrawContext& dc, unsigned flags) const;
    void DrawLoadNames(Zeichna::DrawContext& dc, unsigned flags) const;
    void DrawNodes(Zeichna::DrawContext& dc, unsigned flags) const;
    // Adds the nodes the view rotation turns into the rectangle; deselects none.
    void SelectNodesInRect(const Zeichna::fRect& rect, const FERotation& rotation);
    // Millimetres; factors; degrees about x, y, z. The selection's nodes only.
    void MoveSelectedNodes(const Tensa::Vector3d& by);
    void ScaleSelectedNodes(const Tensa::Vector3d& factors);
    void RotateSelectedNodes(const Tensa::Vector3d& degrees);
    void ChangeSelThickness(double mm);
    void ChangeSelFriction(double friction);
    void ChangeSelFactor(double factor);
    // A list index; 1000 removes the constraint or the load.
    void ChangeSelMaterial(int index);
    void ChangeSelConstraint(int index);
    void ChangeSelLoad(int index);
    // One choice per object: its name, its list index as the value.
    void FillMaterialChoices(FEChoiceSink& sink) const;
    void FillConstraintChoices(FEChoiceSink& sink) const;
    void FillLoadChoices(FEChoiceSink& sink) const;

    run::ModelSmp* Model() { return m_pModel.get(); }
    const run::ModelSmp* Model() const { return m_pModel.get(); }
    run::CResultsData* Results() { return m_pResults.get(); }
    int m_nDisplayMode = 11;

    // The results' colour scale, 1 x 256; null once the plan view took it.
    Zeichna::CTextureEntry* Texture() const { return m_pTexture; }
    // The caller holds the one reference from then on.
    Zeichna::CTextureEntry* TakeTexture();

    // Called by the model while it runs; false stops the run.
    bool FERefreshCallback();

    void SetModelFactory(FEModelFactory factory) { m_Factory = factory; }

private:
    friend class CFEDataListener;
    std::unique_ptr<run::ModelSmp> NewModel(const std::string& path) const;
    void PrepareModel(run::ModelSmp& model) const;
    void AttachRefresh();
    // No: append; Yes or no model: replace. True when appending.
    bool AskAppend() const;

    std::vector<CFEDataListener*> m_Listeners;
    std::unique_ptr<run::ModelSmp> m_pModel;
    std::unique_ptr<run::CResultsData> m_pResults;
    bool m_bMultiThread = false;
    Zeichna::CTextureEntry* m_pTexture = nullptr;
    FEModelFactory m_Factory = nullptr;
};

// The document while it exists, else null.
extern CFEData* g_pFEData;

// The program's reset, the forward run, the project and the 3D view reach the
// document while it is installed.
void InstallFEDataLinks(CFEData& doc);
void RemoveFEDataLinks(CFEData& doc);
