#pragma once
// A finite-element model bound to its model file, with its explicit solver.
// Units: mm, ms, kg, kN. Failures throw FEError; a read that throws leaves the
// model as it was.
#include "platform/elastra/FEObjects.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace run {

class CResultsData;

// Ids of the sub-chunks a model is stored in.
enum SubChunkId : int32_t {
    kChunkNodes = 36,
    kChunkElements = 37,
    kChunkTrackers = 38,
    kChunkMaterials = 39,
    kChunkConstraints = 40,
    kChunkLoads = 41,
    kChunkControlset = 42,
    kChunkResults = 43,
    kChunkParts = 48,
};

// Answers whether to go on.
using RefreshCallback = std::function<bool()>;
using StatusCallback = std::function<bool(const std::string& line)>;
// Answers whether the user or the caller wants the run stopped.
using CancelCheck = std::function<bool()>;

// The shortest step a run takes, fixed or automatic [ms].
inline constexpr double kMinTimeStep = 1e-9;
// The steps a run from its start to its end time may take, output stops
// included: a model that needs more is refused rather than run for days.
inline constexpr double kMaxRunSteps = 1e8;
// A run asks its cancel check after at least this much work [s], however
// far apart its outputs lie.
inline constexpr double kCancelPollSeconds = 0.1;

class ModelSmp {
public:
    ModelSmp(int threads, const std::string& path);
    ModelSmp(const ModelSmp&) = delete;
    ModelSmp& operator=(const ModelSmp&) = delete;
    virtual ~ModelSmp();

    virtual void ReadModel(const std::string& path);
    virtual void PrepareModel();
    virtual void InitSimulation();
    // Advances by `ms` but not beyond the control set's end time.
    virtual void Simulate(double ms);
    virtual void ResetModel(int how);
    // Reads the constructor's file and runs it to its end time.
    virtual void RunBatch();

    void SetFERefreshCallback(RefreshCallback callback) { m_Refresh = std::move(callback); }
    void SetFEStatusCallback(StatusCallback callback) { m_Status = std::move(callback); }
    void SetFECancelCheck(CancelCheck check) { m_Cancel = std::move(check); }
    // The last Simulate ended early: the refresh, the status or the cancel check said stop.
    bool WasStopped() const { return m_bStopped; }
    // The next run writes the results file and the tracker files beside the model file.
    void InitFileWriters();
    double getCurSimTime() const { return m_dTime; }
    double GetAutoTimeStep() const;
    // Throws unless the control set as it stands, with the step it gives the
    // prepared model, makes a run that reaches its end time in a bounded number of steps.
    void CheckRunSettings() const;
    double GetTotalModelMass() const;
    Controlset& GetControlset() { return m_Controlset; }
    const Controlset& GetControlset() const { return m_Controlset; }
    int GetThreadCount() const { return m_nThreads; }

    void SaveModel(const std::string& path) const;
    // The model takes the mesh's name with the extension ".in".
    void ImportGmsh(const std::string& path);
    static std::string ModelFileForMesh(const std::string& meshPath);
    void setFilename(const std::string& path) { m_strPath = path; }
    const std::string& getFilename() const { return m_strPath; }
    // Copies the other model in; throws and changes nothing when they do not fit.
    void AppendModel(const ModelSmp& other);

    void WriteParts(std::vector<uint8_t>& out) const;
    void WriteConstraints(std::vector<uint8_t>& out) const;
    void WriteLoads(std::vector<uint8_t>& out) const;
    void WriteMaterials(std::vector<uint8_t>& out) const;
    void WriteNodes(std::vector<uint8_t>& out) const;
    void WriteElements(std::vector<uint8_t>& out) const;
    void WriteTrackers(std::vector<uint8_t>& out) const;
    void WriteControlsets(std::vector<uint8_t>& out) const;
    // Each takes the body of one sub-chunk whose header the caller read and
    // appends what it holds.
    void ReadNode(int version, const uint8_t* body, size_t size);
    void ReadElement(int version, const uint8_t* body, size_t size);
    void ReadTracker(int version, const uint8_t* body, size_t size);
    void ReadMaterial(int version, const uint8_t* body, size_t size);
    void ReadConstraint(int version, const uint8_t* body, size_t size);
    void ReadLoad(int version, const uint8_t* body, size_t size);
    void ReadControlset(int version, const uint8_t* body, size_t size);
    void ReadParts(int version, const uint8_t* body, size_t size);

    std::vector<Node>& GetNodeList() { return m_Nodes; }
    const std::vector<Node>& GetNodeList() const { return m_Nodes; }
    std::vector<Element>& GetElementList() { return m_Elements; }
    const std::vector<Element>& GetElementList() const { return m_Elements; }
    std::vector<std::unique_ptr<Material>>& GetMaterialList() { return m_Materials; }
    const std::vector<std::unique_ptr<Material>>& GetMaterialList() const { return m_Materials; }
    std::vector<std::unique_ptr<Constraint>>& GetConstraintList() { return m_Constraints; }
    const std::vector<std::unique_ptr<Constraint>>& GetConstraintList() const { return m_Constraints; }
    std::vector<std::unique_ptr<Load>>& GetLoadList() { return m_Loads; }
    const std::vector<std::unique_ptr<Load>>& GetLoadList() const { return m_Loads; }
    std::vector<Tracker>& GetTrackerList() { return m_Trackers; }
    const std::vector<Tracker>& GetTrackerList() const { return m_Trackers; }
    std::vector<Part>& GetPartList() { return m_Parts; }
    const std::vector<Part>& GetPartList() const { return m_Parts; }
    uint32_t GetPartColor(int part) const;

    void MoveSelectedNodes(const Vec3& by);
    // About the selection's centre.
    void ScaleSelectedNodes(const Vec3& factors);
    // Angles in degrees about x, then y, then z, about the selection's centre.
    void RotateSelectedNodes(const Vec3& degrees);
    void ChangeSelThickness(double mm);
    void ChangeSelFriction(double friction);
    void ChangeSelFactor(double factor);
    // 1000 removes (constraints and loads).
    void ChangeSelMaterial(int index);
    void ChangeSelConstraint(int index);
    void ChangeSelLoad(int index);
    void DeleteSelectedNodes();
    void DeleteSelectedElements();
    void DeleteElement(int index);
    void AddMaterial(std::unique_ptr<Material> material);
    void AddConstraint(std::unique_ptr<Constraint> constraint);
    void AddLoad(std::unique_ptr<Load> load);

    // The state at the current time, for results and trackers.
    Vec3 NodeDisplacement(size_t node) const;
    Vec3 NodeVelocity(size_t node) const;
    Vec3 NodeAcceleration(size_t node) const;
    Vec3 NodeForce(size_t node) const;
    double NodeMass(size_t node) const;
    // Strain of an element: x, y, z, xy, yz, xz.
    std::array<double, 6> ElementStrain(size_t element) const;
    std::array<double, 6> ElementStress(size_t element) const;
    // Node id to node index.
    std::unordered_map<int, size_t> NodeIndexMap() const;
    // Node positions of an element in its node order, moved by the current
    // displacements when `deformed`; 0 when a node is missing.
    int ElementPoints(size_t element, Vec3* points, bool deformed, const std::unordered_map<int, size_t>& index) const;

private:
    friend class ModelText;
    struct Run;

    void CheckModel() const;
    void CheckControlset() const;
    // Throws unless a run with this step reaches the end time in a bounded number of steps.
    void CheckRunLength(double step) const;
    void StepOnce(double dt);
    void ComputeAccelerations();
    void Output();
    void WriteTrackerLines();
    void CloseFileWriters();
    std::string ResultsPath() const;
    std::string TrackerPath(size_t tracker) const;
    void ClearRunState();

    int m_nThreads = 1;
    std::string m_strPath;
    std::vector<Node> m_Nodes;
    std::vector<Element> m_Elements;
    std::vector<std::unique_ptr<Material>> m_Materials;
    std::vector<std::unique_ptr<Constraint>> m_Constraints;
    std::vector<std::unique_ptr<Load>> m_Loads;
    std::vector<Tracker> m_Trackers;
    std::vector<Part> m_Parts;
    Controlset m_Controlset;
    RefreshCallback m_Refresh;
    StatusCallback m_Status;
    CancelCheck m_Cancel;
    bool m_bStopped = false;

    double m_dTime = 0;     // [ms]
    double m_dStep = 0;     // the step in use [ms]
    double m_dPrevStep = 0; // the last step taken, 0 before the first
    double m_dNextOutput = 0;
    double m_dLastRefresh = -1;
    std::unique_ptr<Run> m_Run;
    bool m_bWriters = false;
    std::vector<std::FILE*> m_TrackerFiles;
    std::unique_ptr<CResultsData> m_Results;
};

} // namespace run
