#pragma once
// The penalty contact model of a vehicle body: a triangle mesh in vehicle
// axes whose nodes, when they sink into the ground, a slope or another
// vehicle's mesh, push back with a spring-damper force and rub with
// friction. Nodes deform elastic-plastically; the stored deformation energy
// gives the vehicle's energy-equivalent speed.
#include "platform/tensa/Matrix3.h"
#include "platform/tensa/Vector3.h"
#include "platform/util/PodVector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCar;
class CDataSet;
namespace Zeichna {
class DrawContext;
class CBinInputFile;
class CBinOutputFile;
class CDxfDraw;
} // namespace Zeichna

// Switches the whole mesh contact model.
extern int32_t g_bMeshContact;
// Which vehicle pairs a time step tests: those above (set) or below (clear).
extern int32_t g_bContactEvenStep;

struct ContactMeshNode {
    Tensa::Vector3d rest;     // undeformed
    Tensa::Vector3d shape;    // tested for contact
    Tensa::Vector3d deformed; // last contact point
    double maxPenetration;
    double lastPenetration;
    int32_t inContact;
    int32_t adjacent;
    Tensa::Vector3d normal; // mean of the adjacent triangles' normals
    int32_t reserved;
    double stiffness; // [N/m]
};

struct ContactMeshTriangle {
    int32_t v[3];
    Tensa::Vector3d normal;
};

struct ContactRecord {
    Tensa::Vector3d point; // vehicle axes of the list's owner
    Tensa::Vector3d force; // world axes [N]
    int32_t valid;
};

namespace ContactList {
void Add(util::PodVector<ContactRecord>& list, const Tensa::Vector3d& point, const Tensa::Vector3d& force);
}

struct CContactMeshTimeData {
    double time = 0;
    util::PodVector<ContactMeshNode> nodes;
    util::PodVector<ContactMeshTriangle> triangles;
};

class CContactMeshTimeDataList {
public:
    // The nodes of the first entry not earlier than t, else of the last; null when empty.
    const util::PodVector<ContactMeshNode>* FindAt(double t) const;
    void FreeAll() { m_entries.clear(); }
    void Add(std::unique_ptr<CContactMeshTimeData> entry) { m_entries.push_back(std::move(entry)); }
    size_t GetCount() const { return m_entries.size(); }
    const CContactMeshTimeData& GetAt(size_t i) const { return *m_entries[i]; }

private:
    std::vector<std::unique_ptr<CContactMeshTimeData>> m_entries;
};

class CarContactMesh {
public:
    // The 16-bit indices of the file section reach no further.
    static constexpr size_t kMaxStoredNodes = 32767;

    CarContactMesh();
    ~CarContactMesh();
    CarContactMesh(const CarContactMesh&) = delete;
    CarContactMesh& operator=(const CarContactMesh&) = delete;

    // Empties the mesh for the vehicle of that index; parameters stay.
    void Reset(int index)
    {
        m_nVehicle = index;
        Reset();
    }
    void Reset();
    void ClearContacts() { m_Pending.Clear(); }
    void ClearShownContacts() { m_Shown.Clear(); }

    void SetPoseFromCar(const CCar& car);
    void SetPoseFromDataSet(const CDataSet& set);
    // In the 3D view, at the pose set last: the triangles at the nodes stored
    // for t (the mesh's own without a time or a stored step) and a line of
    // 1 m per kN for each contact shown.
    void Draw(Zeichna::DrawContext& dc, const double* t) const;
    void UpdateRotation();

    // From the solids of the drawing, or without one of the vehicle's 3D body
    // drawing; the mesh stays empty while the model is off.
    void BuildFromCarDrawing(const Zeichna::CDxfDraw* drawing);
    int AddNode(const Tensa::Vector3d& p);
    void AddTriangle(int a, int b, int c);
    void AddSubdividedTriangle(const Tensa::Vector3d& p0, const Tensa::Vector3d& p1, const Tensa::Vector3d& p2,
                               int level);
    void MergeCoincidentNodes();
    void UpdateNodeNormals();

    void UpdateGroundContacts();
    int ContactWithMesh(CarContactMesh& other, double scale);
    void AddContactAccelerations(double* ax, double* ay, double* az, double* aax, double* aay, double* aaz);

    // 1 with the model off (nothing stored); 0 when no entry could be made.
    int StoreTimeData(double time);

    // 0 and a message (nothing written) for a mesh the 16-bit section cannot hold.
    int Write(Zeichna::CBinOutputFile* file, std::string* message = nullptr) const;
    // 0 and an empty mesh for a short or damaged section.
    int Read(Zeichna::CBinInputFile* file, int32_t version);

    int m_nVehicle = 0;
    double m_dAreaStiffness = 10000.0; // [N/m³]
    double m_dElasticShare = 0.01;
    double m_dFriction = 0.5;
    util::PodVector<ContactMeshNode> m_Nodes;
    util::PodVector<ContactMeshTriangle> m_Triangles;
    CContactMeshTimeDataList m_TimeData;
    Tensa::Vector3d m_Pos, m_Vel, m_AVel;
    double m_dPhi[3] = {};
    Tensa::Matrix3d m_Rot, m_InvRot;
    util::PodVector<ContactRecord> m_Pending;
    util::PodVector<ContactRecord> m_Shown;

private:
    // The force law on node k touching at the world point p with normal n;
    // mu limits the friction; velocity is the sliding velocity before the
    // normal part is removed. Returns the world force.
    Tensa::Vector3d ApplyContact(ContactMeshNode& node, const Tensa::Vector3d& p, const Tensa::Vector3d& n,
                                 double penetration, const Tensa::Vector3d& velocity, double mu,
                                 const Tensa::Vector3d* forceDirection);
    Tensa::Vector3d ToWorld(const Tensa::Vector3d& local) const { return m_Rot * local + m_Pos; }
    Tensa::Vector3d ToLocal(const Tensa::Vector3d& world) const { return m_InvRot * (world - m_Pos); }
    Tensa::Vector3d PointVelocity(const Tensa::Vector3d& local) const { return m_Vel + m_Rot * m_AVel.Cross(local); }
    void UpdateEes();
    void AddRecord(const Tensa::Vector3d& localPoint, const Tensa::Vector3d& force);
};
