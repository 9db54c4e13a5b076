#pragma once
// The program's multibody model: bodies, joints, spring-dampers, the pairs of
// bodies that may not touch, the solver settings and the data of a run.
#include "program/model/multibody/MBElements.h"
#include "program/model/multibody/MBHumanModels.h"
#include "program/model/multibody/MultiBodyElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
class DrawContext;
class DxfWriter;
} // namespace Zeichna
struct D3DXMATRIX;

class CCar;
class CMBSystem;
class CROEllipsoid;
class MBJointMatrix;
struct CDiaCurve;

// The engine half of an internal step; the engine coupling installs it.
class MBEngine {
public:
    virtual ~MBEngine() = default;
    virtual void BuildODEWorld(CMBSystem& system) = 0;
    virtual void ApplyForcesToODE(CMBSystem& system) = 0;
    virtual void StepWorld(CMBSystem& system, double h) = 0;
    virtual void ReadBackODEStates(CMBSystem& system) = 0;
    // False holds the system still: it has no model the engine can step.
    virtual bool CanStep(const CMBSystem&) const { return true; }
};

// Installs the engine (not owned); null removes it.
void SetMBEngine(MBEngine* engine);
MBEngine* GetMBEngine();

// Empties the 3D view's mesh group of the system; the 3D view installs it.
class MBResourceGroup {
public:
    virtual ~MBResourceGroup() = default;
    virtual void Clear() = 0;
};

// The group every system shares for its bodies' meshes in the 3D scene.
MBResourceGroup* GetMBSceneResources();
// The main frame's current time, for a 3D drawing given none; null gives 0.
void SetMBFrameTimeSource(double (*source)());

namespace dx {
class SceneNode;
}

class CMBSystem {
public:
    enum : uint32_t { kFlagDrawingContact = 1, kFlagOccupant = 4, kFlagEllipsoidContact = 8 };
    enum SolverMode : int32_t { kGaussJordan = 0, kIterative = 1, kOpenCV = 2 };

    CMBSystem() = default;
    // Deep copy; elements are re-linked by index, joints that cannot be dropped.
    CMBSystem(const CMBSystem& o);
    CMBSystem(CMBSystem&& o) noexcept;
    CMBSystem& operator=(const CMBSystem& o);
    CMBSystem& operator=(CMBSystem&& o) noexcept;
    ~CMBSystem();
    // A copy that keeps everything, results and joints without bodies
    // included, to put back when a file fails to open.
    CMBSystem Snapshot() const;

    void Clear();
    CMultiBodyElement* AddBody();
    CMBJoint* AddJoint();
    CMBSpringDamper* AddSpringDamper();
    void RemoveBody(int index);
    void RemoveJoint(int index);
    void RemoveSpringDamper(int index);
    void SetContact(int i, int j, bool allowed);
    bool IsContactEnabled(int i, int j) const;
    bool IsActive() const { return m_nActive != 0; }
    void SetActive(bool active) { m_nActive = active ? 1 : 0; }
    double GetTime() const;
    bool GetExtentRect(float& left, float& top, float& right, float& bottom) const;
    int GetSubsystemIds(std::vector<int32_t>& ids) const;
    void SelectSubsystem(int32_t key, bool select);
    void GetRefPosition(Tensa::Vector3d& result, bool atDisplayTime, bool selectedOnly) const;
    void GetRefPhi(Tensa::Vector3d& result, bool atDisplayTime, bool selectedOnly) const;
    void GetRefVelocity(Tensa::Vector3d& result, bool atDisplayTime, int32_t key) const;
    bool GetSeatReferencePoint(Tensa::Vector3d& result) const;
    void SetSpringDamperVehicle(int vehicle);
    int GetSpringDamperVehicle() const;

    // The run.
    void InitSimulation(double t0);
    bool Step(double dt, bool backward);
    void StoreBodyState(CMultiBodyElement& body);
    void StoreTimeStep();
    int SimStopCriterion() const;
    void RestoreStoredState(bool last);
    void AssembleJoints(bool initial);
    void ApplyContactForcesToCar(CCar& car) const;
    void SetInitPosition(const Tensa::Vector3d& target, bool selectedOnly);
    void SetInitOrientation(const Tensa::Vector3d& angles, bool selectedOnly, bool rotateVelocities);
    void ModelToUser();
    void SetInitVelocity(const Tensa::Vector3d& v, int32_t key);
    // The contact pass of one internal step: every body starts with gravity
    // alone, then meets the vehicles, the terrain and the other bodies.
    void DetectContacts();
    // The body against every slope polygon; true when one was touched.
    bool ContactDrawingFaces(CMultiBodyElement& body);
    // Two bodies of the system pressed into each other.
    void ContactBodies(CMultiBodyElement& first, CMultiBodyElement& second);
    void BuildODEWorld();

    // Element forces.
    void InitSpringDampers();
    void CalcSpringDamperForces();
    void CalcJointStiffnessTorques();
    void CalcJointFriction();

    // The own joint solver.
    void AllocSolverArrays();
    void SolveJointConstraints();
    int SolveLinearSystem(int n, double* a, double* b);
    void SolveIterative(const double* a, const double* b, double* x, int n, int convergence, double tolerance,
                        int limit, int& iterations, double& error);
    void JacobiPrecondition(const double* a, const double* r, double* z, int n) const;
    void MatVec(const double* a, const double* x, double* r, int n) const;
    void MatTVec(const double* a, const double* x, double* r, int n) const;
    double VecNorm(const double* v, int n, int convergence) const;

    // The project file block, in the layout of the given version. Returns 1.
    int WriteToProFile(Zeichna::CBinOutputFile& file, int32_t version) const;
    // Replaces the system by the block; a damaged or cut block fails the
    // project open and leaves the system as it was.
    int ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version);

    // Human models, whole subsystems and their results.
    int CalcPedestrianData(MBPedestrianData& data) const;
    int ApplyPedestrianData(MBPedestrianData& data, bool recalcInertia, bool wholeBlock, int32_t system);
    // Appends the joints connected to start to visited (which holds start)
    // and sets kind from their body names; true when any was appended.
    bool ClassifyModel(int start, std::vector<int>& visited, int& kind) const;
    void AssignSystemNumbers();
    void AttachSeatSprings(bool allSprings);
    void GetSystemProperties(CMBSystemProps& props, int32_t system) const;
    void SetSystemProperties(const CMBSystemProps& props, int32_t system);
    void GetSubsystemBodyIndices(int32_t system, std::vector<int>& indices) const;

    // Subsystems for the editing pages: system is a System number, -1 all bodies.
    // Elements counted by their first body; the whole list for -1.
    int GetBodyCount(int32_t system) const;
    int GetJointCount(int32_t system) const;
    int GetSpringDamperCount(int32_t system) const;
    // Smallest corner of the box around the bodies' boxes at their current
    // poses; zero without bodies.
    Tensa::Vector3d GetSubsystemMinCorner(int32_t system) const;
    // Of the subsystem's first body in list order; zero without one.
    Tensa::Vector3d GetSubsystemInitAngles(int32_t system) const;
    Tensa::Vector3d GetSubsystemInitVelocity(int32_t system) const;
    // Moves the initial poses so that the smallest corner lies at p.
    void MoveSubsystemTo(int32_t system, const Tensa::Vector3d& p);
    // Turns the subsystem about its first body, which ends with the ZYX angles.
    void RotateSubsystemTo(int32_t system, const Tensa::Vector3d& angles);
    void SetSubsystemVelocity(int32_t system, const Tensa::Vector3d& v);
    void SaveInitialStates(std::vector<MBInitialState>& states) const;
    void RestoreInitialStates(const std::vector<MBInitialState>& states);
    void TransformBodies(const Tensa::AffineTransformation3d& t);
    // The System number of the subsystem whose box holds the plan point, -1
    // for none; distance to its reference point [m], 1e30 for none.
    int32_t FindSubsystemAt(float x, float y, double& distance, bool& nearCentre) const;
    void DrawSubsystemBox(Zeichna::DrawContext& dc, int32_t key, bool selectedOnly) const;

    // The picture at time t (-1e10: the current states) of one
    // subsystem, -1 for all: bodies as surfaces (shape) or boxes, then the
    // joints and spring-dampers as lines. The context's matrices stay as they were.
    void Draw(int32_t system, Zeichna::DrawContext& dc, double t, bool shape) const;
    // The whole system at t as entities of the writer.
    void DrawToDxf(Zeichna::DxfWriter& writer, double t, bool shape) const;
    // The path of the first body up to t: into the writer when given, else into dc.
    void DrawTracks(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double t) const;
    // One scene node per body under parent at time *t (null: the main frame's time).
    void CreateDXEntities(dx::SceneNode* parent, const double* t);
    // Joints and spring-dampers in 3D at t (-1e10: the current states).
    void DXDraw(Zeichna::DrawContext& dc, double t) const;
    // The path of the first body of every subsystem up to t.
    void DXDrawTracks(Zeichna::DrawContext& dc, double t) const;
    // The element under the pick rectangle dc is selecting with, searched
    // from the one after current round to current, at the initial poses; -1 for none.
    int PickBody(Zeichna::DrawContext& dc, int32_t system, int current) const;
    int PickJoint(Zeichna::DrawContext& dc, int32_t system, int current) const;
    int PickSpringDamper(Zeichna::DrawContext& dc, int32_t system, int current) const;
    // The subsystem's boxes at the current states seen through view (row
    // vectors): extents {left, top, right, bottom}, {0, 1, 1, 0} without a
    // body. Body b gives its eight box corners in world axes and takes point
    // from its axes to the world; a negative b takes point from vehicle -(b + 1).
    void GetViewExtents(int32_t system, int b, const D3DXMATRIX& view, float extents[4], Tensa::Vector3d corners[8],
                        Tensa::Vector3d* point) const;
    // The diagram curves of one result type (1 to 9); the number built.
    int GetDiagramCurves(int type, int currentCount, std::vector<CDiaCurve>& x, std::vector<CDiaCurve>& y,
                         std::wstring& title) const;
    // The definition file and the project's joint records.
    enum DefinitionRefusal : int32_t { kDefinitionAccepted = 0, kDefinitionDamaged = 1, kDefinitionVersion = 2 };
    // Written whole beside the old file and renamed over it; 0 without
    // bodies or when any write failed (the old file then stays).
    int WriteDefinitionFile(const std::wstring& path) const;
    // Replaces the system (append 0) or adds to it; start moves the read
    // bodies by (x, y). 0 for a file refused as a whole, which changes
    // nothing; refusal then says why.
    int ReadDefinitionFile(const std::wstring& path, int append, const float* start,
                           DefinitionRefusal* refusal = nullptr);
    // Joint count, then each joint's type and limits.
    int WriteJointLimits(Zeichna::CBinOutputFile& file) const;
    // What the joint records are read from: the project's settings chunk.
    class JointRecordSource {
    public:
        virtual ~JointRecordSource() = default;
        virtual uint64_t Remaining() const = 0;
        virtual int32_t Int() = 0;
        virtual double Real() = 0;
    };
    // Each record goes to the joint that stood at its place in the block;
    // records of dropped joints are passed over. 0 when the count runs past
    // the source or a limit is no number.
    int ReadJointLimits(JointRecordSource& source);
    // Each joint's place in the last project block read, so that the joint
    // records that follow the block reach the joints they were written for.
    std::vector<int32_t> m_JointBlockPositions;

    // Bodies, elements and a vehicle end's anchor for the forces and the solver.
    CMultiBodyElement& Body(size_t i) { return *m_Bodies[i]; }
    const CMultiBodyElement& Body(size_t i) const { return *m_Bodies[i]; }
    size_t BodyCount() const { return m_Bodies.size(); }

    std::vector<std::unique_ptr<CMultiBodyElement>> m_Bodies;
    std::vector<std::unique_ptr<CMBSpringDamper>> m_SpringDampers;
    std::vector<std::unique_ptr<CMBJoint>> m_Joints;
    std::vector<double> m_SolverMatrix; // n × n, row by row
    std::vector<double> m_SolverVector; // right-hand side, then solution
    int32_t m_nSolverSize = 0;
    bool m_bUseODE = true;
    double m_dLastStep = 0; // [s]
    // Largest internal step [s]; holds the internal step while Step runs.
    double m_dTimeStep = 0.001;
    // Row r holds the pairs (r, j > r) at j - r - 1; 0 switches a contact off.
    std::vector<std::vector<uint8_t>> m_ContactMatrix;
    MBResourceGroup* m_p3DResources = GetMBSceneResources();
    double m_dOccupantEndTime = 0;              // [s]
    double m_dOccupantStartTime = 0;            // [s]
    double m_SeatOffset[3] = {2.0, 0.375, 0.5}; // occupant seat offset x, y, z [m]
    int32_t m_nAdjustBeltPoints = 1;
    int32_t m_nActive = 1;
    uint32_t m_nFlags = 0;
    double m_Extents[4] = {1e10, -1e10, 1e10, -1e10}; // smallest x, largest x, smallest y, largest y [m]
    int32_t m_nSolverMode = kGaussJordan;
    double m_dLatestTime = 0; // [s]
    int32_t m_nOccupantCar = -1;
    uint32_t m_JointColour = MBRgb(255, 0, 0);
    uint32_t m_SpringDamperColour = MBRgb(0, 0, 255);
    bool m_bReinit = false;

    // Bodies against the vehicles: their contact ellipsoids (flag 8) or body
    // faces, then their wheels; the reactions go into the vehicles' lists.
    void DetectVehicleContacts();
    void ContactVehicleEllipsoid(CMultiBodyElement& body, CROEllipsoid& ellipsoid, CCar& car);
    void ContactVehicleShape(CMultiBodyElement& body);
    // Faces of every vehicle's body, or of the one vehicle m_nOccupantCar names.
    void ContactVehicleMesh(CMultiBodyElement& body);

private:
    void CopyFrom(const CMBSystem& o);
    void ZeroTests();
    void AddColumn(int joint, int local);
    std::vector<double> m_IterScratch; // the iterative solver's vectors
    // The joint solver's blocks, made on its first solve.
    struct JointMatrixDeleter {
        void operator()(MBJointMatrix* m) const;
    };
    std::unique_ptr<MBJointMatrix, JointMatrixDeleter> m_pJointMatrix;
    std::vector<Tensa::Vector3d> m_FacePoints; // a slope polygon's vertices
};

// The world anchor of a vehicle end's point (vehicle axes) and the vehicle's
// position; false when the end lies outside the vehicle table.
bool MBVehicleAnchor(int32_t secondIndex, const Tensa::Vector3d& point, Tensa::Vector3d& anchor,
                     Tensa::Vector3d& vehiclePos);

extern CMBSystem* g_pMBSystem;
// Destroys and frees the system the pointer holds and nulls it; the
// program's own system, which lives as long as the program, is only cleared.
void DeleteMBSystem(CMBSystem*& system);
