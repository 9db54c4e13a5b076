#pragma once
// The program's one multibody system as the project file keeps it: bodies,
// joints, spring-dampers, the contact matrix and the stored results, plus the
// settings the project stores beside the block. A plain record until the
// multibody simulation takes it over.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Zeichna {
class CBinInputFile;
class CBinOutputFile;
} // namespace Zeichna

// One stored state of a body: time, position, angles phi x, y, z, velocity,
// angular velocity, acceleration, angular acceleration (19 doubles), the
// contact flag, the contact force sum and the energy.
struct CMBBodyState {
    double values[19] = {};
    int32_t contact = 0;
    double contactForce[3] = {};
    double energy = 0;
};

struct CMultiBodyElement {
    int32_t Index = 0;
    int32_t System = 0;
    std::wstring name;
    int32_t bFrontAndBackCarContact = 0;
    uint8_t colour1[3] = {};
    uint8_t colour2[3] = {};
    double mass = 0;        // [kg]
    double inertia[9] = {}; // row by row
    double stiffness = 0, hysteresis = 0;
    double frictionGround = 0, frictionCars = 0;
    double a = 0, b = 0, c = 0;
    double n = 1; // exponent, at least 1
    double initPos[3] = {}, initPhi[3] = {}, initVel[3] = {}, initAVel[3] = {};
    std::vector<CMBBodyState> history;
};

struct CMBJoint {
    int32_t body1 = 0, body2 = 0; // body list positions
    std::wstring name;
    double friction = 0;
    double pos1[3] = {}, pos2[3] = {};
    double stiffness = 0;
    // time, reaction force x, y, z, reaction torque x, y, z
    std::vector<std::array<double, 7>> history;
};

struct CMBSpringDamper {
    int32_t body1 = 0;
    int32_t body2 = 0; // -(vehicle index + 1) for a vehicle end
    std::wstring name;
    double pos1[3] = {}, pos2[3] = {};
    // c1, c2, x1, d1, d2, x2, then rotational stiffness 1, 2, S x1, damping 1, 2, D x1 (3 each)
    double params[24] = {};
    int32_t strainOnly = 0;
    double maxForce = 1e9;
    double initForce = 0;
    // time, force x, y, z, moment x, y, z, elongation
    std::vector<std::array<double, 8>> history;
};

class CMBSystem {
public:
    enum : uint32_t { kFlagDrawingContact = 1, kFlagOccupant = 4 };

    // Empties bodies, elements and results and the flags word; the settings
    // below stay.
    void Clear();

    // The block in the layout of the given project version. Returns 1.
    int WriteToProFile(Zeichna::CBinOutputFile& file, int32_t version) const;
    // Replaces the system by the block of a file of that version; 1. A
    // damaged or cut block fails the project open and leaves the system as
    // it was.
    int ReadFromProFile(Zeichna::CBinInputFile& file, int32_t version);

    // The pair (i, j), i < j, is tested for contact; pairs the matrix does
    // not hold are.
    bool GetContact(size_t i, size_t j) const;

    std::vector<CMultiBodyElement> m_Bodies;
    std::vector<CMBJoint> m_Joints;
    std::vector<CMBSpringDamper> m_SpringDampers;
    // One flag per pair i < j, row by row.
    std::vector<int32_t> m_Contact;
    double m_dTimeStep = 0.001; // [s]
    uint32_t m_nFlags = 0;
    bool m_bActive = false;

    // Settings the project stores outside the block.
    double m_SeatOffset[3] = {2.0, 0.375, 0.5}; // occupant seat offset x, y, z [m]
    double m_Settings[2] = {};
    // The vehicle that carries the occupant model during the occupant calculation, -1 none.
    int32_t m_nOccupantCar = -1;
};

extern CMBSystem* g_pMBSystem;
