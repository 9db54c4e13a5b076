#pragma once
// A rigid body of a multibody model: mass and inertia, the initial state the
// user edits, the current state the integrators advance, the loads of one
// internal step and the stored history of its states.
#include "program/model/multibody/EllipsoidBase.h"

#include "platform/fw/HugePages.h"
#include "platform/tensa/AffineTransformation3.h"

#include <string>
#include <vector>

struct MBInitialState;
namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna
class MBDefinitionLines;

// One stored time step of a body.
struct CMBBodyState {
    double m_dTime = 0; // [s]
    Tensa::Quat4d m_Quat;
    Tensa::Vector3d m_Pos;
    Tensa::Vector3d m_Phi;          // ZYX angles [rad]
    Tensa::Vector3d m_Vel;          // world
    Tensa::Vector3d m_Omega;        // body axes
    Tensa::Vector3d m_Acc;          // world
    Tensa::Vector3d m_AngAcc;       // body axes
    double m_dEnergy = 0;           // [J]
    Tensa::Vector3d m_ContactForce; // sum of the step's contact forces, world [N]
    int32_t m_nContact = 0;

    // The state at fraction x between a and b; the orientation is blended
    // and the angles are read back from it.
    void Interpolate(const CMBBodyState& a, const CMBBodyState& b, double x, Tensa::Matrix3d* matrix = nullptr);
};

// A body's stored states: a run or an open fills megabytes of them at once.
using CMBBodyHistory = std::vector<CMBBodyState, fw::HugeBlockAllocator<CMBBodyState>>;

// The body's surface in body axes for the 3D mesh: list A the octants with an
// even number of negative signs, list B the others; a shape change empties it.
struct CMBTessellation {
    std::vector<Tensa::Vector3f> pointsA, normalsA, pointsB, normalsB;
    void Clear()
    {
        pointsA.clear();
        normalsA.clear();
        pointsB.clear();
        normalsB.clear();
    }
    bool Empty() const { return pointsA.empty() && normalsA.empty() && pointsB.empty() && normalsB.empty(); }
};

// The first octant on a 5 x 5 grid of steps pi/10, six vertices a cell
// (P0 P1 P2, P3 P0 P2), each cell mirrored into the octants of its list:
// 25 cells of 24 vertices in each list.
void TessellateEllipsoid(const CEllipsoidBase& body, CMBTessellation& out);

namespace dx {
class Mesh;
class SceneNode;
} // namespace dx
namespace util {
template <class T>
class ref_ptr;
} // namespace util

class CMultiBodyElement final : public CEllipsoidBase {
public:
    CMultiBodyElement();
    // Copies the user's data; the run data (loads, history, cache) start empty.
    CMultiBodyElement(const CMultiBodyElement& o);
    CMultiBodyElement& operator=(const CMultiBodyElement&) = delete;
    // What the copy leaves out: the run's loads, contact and history.
    void CopyRunData(const CMultiBodyElement& o);

    void ShapeChanged() override { m_Tessellation.Clear(); }
    void SetPhiX(double phi) override { SetInitPhi({phi, m_InitPhi.y, m_InitPhi.z}); }
    void SetPhiY(double phi) override { SetInitPhi({m_InitPhi.x, phi, m_InitPhi.z}); }
    void SetPhiZ(double phi) override { SetInitPhi({m_InitPhi.x, m_InitPhi.y, phi}); }
    void LocalToWorld(Tensa::Vector3d& v) const override { v = m_R * v; }
    void WorldToLocal(const Tensa::Vector3d& v, Tensa::Vector3d& out) const override { out = m_R.TransposeTimes(v); }
    Tensa::Vector3d* GetOmega() override { return &m_Omega; }
    Tensa::Vector3d* GetVelocity() override { return &m_Vel; }

    void CalcInertia();
    // fromQuat: the quaternion is the source (simulation); else the angles (editing).
    void UpdateRotation(bool fromQuat);
    void ResetToInitial();
    void ModelToUser();

    void SetInitPos(const Tensa::Vector3d& p);
    // Changes below 1e-4 rad in every angle are ignored.
    void SetInitPhi(const Tensa::Vector3d& phi);
    void SetInitVelocity(const Tensa::Vector3d& v);
    void MoveInitPos(const Tensa::Vector3d& d);
    void TransformInit(const Tensa::AffineTransformation3d& t);
    // Takes the saved initial state and makes it the current one.
    void SetInitialState(const MBInitialState& s);
    void RotateInitAbout(const Tensa::Quat4d& q, const Tensa::Vector3d& centre);

    void GetCurrentState(CMBBodyState& s, Tensa::Matrix3d* matrix = nullptr) const;
    void SetCurrentState(const CMBBodyState& s);
    void AppendState();
    void ClearHistory() { m_History.clear(); }
    // The state at t from the history; false when the current state was
    // given instead (fewer than two states, or t the current-state marker).
    bool GetStateAtTime(double t, CMBBodyState& s, Tensa::Matrix3d* matrix = nullptr) const;
    // Index of the first state not before t, the size when there is none.
    size_t FindStateIndex(double t) const;

    void CalcEnergy();
    // A contact force f (world) acting at the offset r (world) from the centre.
    void AddContactLoad(const Tensa::Vector3d& f, const Tensa::Vector3d& r);
    // Contact with the plane z = 0.
    void ContactGround();
    // One explicit step; a backward step only moves along the velocity.
    void Integrate(double h, bool backward);
    // World acceleration of the body-fixed point r (body axes).
    void PointAcceleration(const Tensa::Vector3d& r, const Tensa::Vector3d& acc, const Tensa::Vector3d& angAcc,
                           const Tensa::Vector3d& omega, Tensa::Vector3d& result) const;

    // One body block of a definition file from its System line on; false
    // when the file ends inside the block.
    bool ReadDefinition(MBDefinitionLines& lines, int version);
    // The project file's body and state records.
    void WriteToProFile(Zeichna::CBinOutputFile& file, int32_t position, int32_t version) const;
    void ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version);
    void ReadStateFromProFile(Zeichna::CBinInputFile& file, int32_t version);
    size_t GetHistoryCount() const { return m_History.size(); }

    // Rebuilds the surface cache from the shape.
    void Tessellate();
    // The body's mesh in the 3D scene, built at the first call; later calls
    // only give material 0 the contact colour or colour 1. Null without a scene.
    void CreateMesh(util::ref_ptr<dx::Mesh>& out);

    int32_t Index = 0;
    int32_t System = 0;
    std::wstring m_strName;
    int32_t m_nAge = 18; // [years]
    CMBTessellation m_Tessellation;
    double m_dMass = 1.0;      // [kg]
    Tensa::Matrix3d m_Inertia; // about the centre, body axes [kg m²]
    Tensa::Matrix3d m_InvInertia;
    double m_dTime = 0; // of the current state [s]
    double m_dFrictionCars = 0.6;
    Tensa::Vector3d m_InitVel;   // world
    Tensa::Vector3d m_InitOmega; // body axes
    Tensa::Vector3d m_Acc;       // world; the step's loads as force / mass
    Tensa::Vector3d m_AngAcc;    // body axes; inverse inertia × torque
    double m_dEnergy = 0;        // [J]
    Tensa::Vector3d m_ContactScratchForce;
    Tensa::Vector3d m_ContactScratchLever;
    Tensa::Vector3d m_ContactForceSum; // world
    CMBBodyHistory m_History;          // strictly increasing in time
    int32_t m_nSelected = 0;
    int32_t bFrontAndBackCarContact = 0;
    Tensa::Vector3d m_TestAngAcc; // solver scratch, body axes
    Tensa::Vector3d m_TestAcc;    // solver scratch, world
    Tensa::Vector3d m_ForceAcc;   // body axes
    Tensa::Vector3d m_TorqueAcc;  // body axes
};

// v rotated by the unit quaternion q.
void QuatRotate(const Tensa::Quat4d& q, Tensa::Vector3d& v);
void QuatRotate(const Tensa::Quat4d& q, const Tensa::Vector3d& v, Tensa::Vector3d& out);
void MulMatVec(const Tensa::Matrix3d& m, const Tensa::Vector3d& v, Tensa::Vector3d& out);
