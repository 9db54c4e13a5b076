#pragma once
// The objects of a finite-element model. Units: mm, ms, kg, kN (1 kN = 1 kg mm/ms^2).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace run {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline bool operator==(Vec3 a, Vec3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

class FEDrawTarget;

// The program's property grid as the objects see it: they fill it and read it back.
class FEPropertySink {
public:
    virtual ~FEPropertySink() = default;
    virtual void AddNumber(int id, const std::string& caption, double value) = 0;
    virtual void AddInteger(int id, const std::string& caption, int value) = 0;
    virtual void AddText(int id, const std::string& caption, const std::string& value) = 0;
    virtual void AddFlag(int id, const std::string& caption, bool value) = 0;
    // A value shown for information; nothing reads it back.
    virtual void AddShownNumber(int id, const std::string& caption, double value) { AddNumber(id, caption, value); }
    // False when the grid has no such item; the value is then left alone.
    virtual bool GetNumber(int id, double& value) const = 0;
    virtual bool GetInteger(int id, int& value) const = 0;
    virtual bool GetText(int id, std::string& value) const = 0;
    virtual bool GetFlag(int id, bool& value) const = 0;
};

struct Node {
    int m_nId = 0;
    Vec3 m_Pos;             // [mm]
    double m_dMass = 0;     // added mass [kg]
    int m_nConstraint = -1; // index into the constraints, -1 none
    int m_nLoad = -1;       // index into the loads, -1 none
    bool m_bSelected = false;

    void FillGrid(FEPropertySink& sink) const;
    void ReadGrid(const FEPropertySink& sink);
    bool operator==(const Node& o) const;
};

struct Element {
    int m_nId = 0;
    int m_nPart = 0;
    int m_nMaterial = 0;
    double m_dThickness = 1; // shell thickness [mm]
    double m_dFriction = 0.3;
    double m_dFactor = 100;
    int m_nNodeCount = 3;         // 3 or 4
    std::array<int, 4> m_Nodes{}; // node ids
    bool m_bHidden = false;
    bool m_bSelected = false;

    const char* TypeName() const { return m_nNodeCount == 4 ? "Quad" : "Tria"; }
    // Needs the node positions in the order of m_Nodes.
    static Vec3 Centre(const Vec3* p, int n);
    void Draw(FEDrawTarget& target, const Vec3* p, uint32_t rgb) const;
    void DrawColored(FEDrawTarget& target, const Vec3* p, const float* coords, const void* texture) const;
    void FillGrid(FEPropertySink& sink) const;
    void ReadGrid(const FEPropertySink& sink);
    bool operator==(const Element& o) const;
};

// Materials, constraints and loads: name, type, details and a copy.
class FEObject {
public:
    virtual ~FEObject() = default;
    std::string m_strName;
    virtual std::string TypeText() const = 0;
    // -2 gives the detail text.
    virtual std::string description(int what) const = 0;
    virtual void FillGrid(FEPropertySink& sink) const = 0;
    virtual void ReadGrid(const FEPropertySink& sink) = 0;
};

class Material : public FEObject {
public:
    double m_dYoung = 210; // [kN/mm^2]
    double m_dPoisson = 0.3;
    double m_dDensity = 7.85e-6; // [kg/mm^3]
    std::string TypeText() const override { return "Elastic"; }
    std::string description(int what) const override;
    void FillGrid(FEPropertySink& sink) const override;
    void ReadGrid(const FEPropertySink& sink) override;
    std::unique_ptr<Material> copy() const { return std::make_unique<Material>(*this); }
    bool operator==(const Material& o) const;
};

class Constraint : public FEObject {
public:
    enum { FixX = 1, FixY = 2, FixZ = 4 };
    int m_nFixed = FixX | FixY | FixZ;
    std::string TypeText() const override;
    std::string description(int what) const override;
    void FillGrid(FEPropertySink& sink) const override;
    void ReadGrid(const FEPropertySink& sink) override;
    std::unique_ptr<Constraint> copy() const { return std::make_unique<Constraint>(*this); }
    bool operator==(const Constraint& o) const;
};

class Load : public FEObject {
public:
    Vec3 m_Force; // [kN] on each node that carries the load
    std::string TypeText() const override { return "Node force"; }
    std::string description(int what) const override;
    void FillGrid(FEPropertySink& sink) const override;
    void ReadGrid(const FEPropertySink& sink) override;
    std::unique_ptr<Load> copy() const { return std::make_unique<Load>(*this); }
    bool operator==(const Load& o) const;
};

// The quantities a tracker writes; the order is that of the file extensions.
enum class TrackedQuantity { Distance, Velocity, Acceleration, Force, Moment, Energy };
constexpr int kTrackedQuantities = 6;
const char* TrackerExtension(TrackedQuantity q);

struct Tracker {
    std::string m_strName;
    int m_nNode = 0; // node id
    TrackedQuantity m_Quantity = TrackedQuantity::Distance;
    int m_nComponent = 0; // 0 magnitude, 1 x, 2 y, 3 z

    void FillGrid(FEPropertySink& sink) const;
    void ReadGrid(const FEPropertySink& sink);
    bool operator==(const Tracker& o) const;
};

struct Part {
    std::string m_strName;
    uint32_t m_nColor = 0x808080; // 0xRRGGBB

    void FillGrid(FEPropertySink& sink) const;
    void ReadGrid(const FEPropertySink& sink);
    bool operator==(const Part& o) const = default;
};

struct Controlset {
    double m_dEndTime = 100;      // [ms]
    double m_dTimeStep = 0;       // [ms], 0 takes the automatic step
    double m_dOutputInterval = 1; // [ms]
    double m_dStepFactor = 0.9;   // share of the stable step the automatic step takes
    bool m_bStoreResults = true;  // the program keeps a result step at every output
    // Shown with the settings, never stored or read back: the model's automatic step [ms] and mass [kg].
    double m_dAutoTimeStep = 0;
    double m_dTotalMass = 0;

    void SetTimeStep(double ms) { m_dTimeStep = ms; }
    void SetEndTime(double ms) { m_dEndTime = ms; }
    void SetOutputInterval(double ms) { m_dOutputInterval = ms; }
    void FillGrid(FEPropertySink& sink) const;
    void ReadGrid(const FEPropertySink& sink);
    bool operator==(const Controlset& o) const;
};

} // namespace run
