#pragma once
// A vehicle's contact bodies: box-like super-ellipsoids for the lower body
// and the cabin, discs for the wheels. With them the vehicle tips, rolls,
// slides on its roof and pushes against other vehicles.
#include "program/model/multibody/ROEllipsoid.h"

#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCar;
struct CDataSet;
namespace Zeichna {
class CBinOutputFile;
class DrawContext;
} // namespace Zeichna

// One contact force of the current step.
struct ContactForceRecord {
    Tensa::Vector3d point; // vehicle axes, from the reference point [m]
    Tensa::Vector3d force; // on the vehicle, world axes [N]
    int32_t kind = 0;      // ContactKind
};

class CRolloverDetector {
public:
    enum ContactKind : int32_t { kGroundContact = 0, kVehicleContact = 1 };

    CRolloverDetector() = default;
    // Deep copies; the owning vehicle stays each detector's own.
    CRolloverDetector(const CRolloverDetector& o);
    CRolloverDetector& operator=(const CRolloverDetector& o);
    virtual ~CRolloverDetector();

    // The vehicle whose data build and move the set; the vehicle record
    // sets itself.
    void SetOwner(CCar* car) { m_pCar = car; }
    CCar* GetOwner() const { return m_pCar; }

    // Unless the set was loaded: the automatic set of the owner's body type,
    // then its wheel discs.
    void CreateEllipsoids();
    void CreateWheelEllipsoids();
    void AddEllipsoid(const CROEllipsoid& e);
    void DeleteEllipsoids();
    // The bodies of a definition file become the set; non-zero when read. A
    // refused file leaves the set and clears the loaded flag.
    int LoadDefinition(const std::wstring& path);
    // Places every ellipsoid from the vehicle's state; null does nothing.
    void UpdateEllipsoids(const CCar* car);
    void UpdateEllipsoidsFromState(const CDataSet& set);
    // The placed set into a 3D drawing context, colour 2 turning to the
    // contact colour while an ellipsoid touches something.
    void Draw(Zeichna::DrawContext& dc) const;

    // This vehicle's record of the project's rollover chunk; 1.
    int Write(Zeichna::CBinOutputFile& file) const;
    // What the record is read from: the chunk's body.
    class RecordSource {
    public:
        virtual ~RecordSource() = default;
        virtual uint64_t Remaining() const = 0;
        virtual int32_t Version() const = 0;
        virtual uint8_t Byte() = 0;
        virtual int32_t Int() = 0;
        virtual double Real() = 0;
        virtual uint32_t Color() = 0;
    };
    // 1; 0, leaving the set as it was, when the record runs past the source.
    int Read(RecordSource& source);

    // The contacts of one step.
    bool DetectGroundContact();
    void ContactGroundPlane(CROEllipsoid& e);
    void ContactSlopePolygons(CROEllipsoid& e);
    void DetectCarContacts(CRolloverDetector* other);
    void ContactEllipsoids(CROEllipsoid& own, CROEllipsoid& other, CRolloverDetector* otherDetector);
    // Adds the step's forces (world) and moments (vehicle axes) as accelerations.
    void ApplyContactForces(double* ax, double* ay, double* az, double* alphaX, double* alphaY, double* alphaZ);
    void ClearContactForces() { m_Contacts.clear(); }

    // Stiffness under which a generated body box carries the vehicle's
    // weight at the reference deflection [N/m].
    double ReferenceStiffness() const;
    size_t GetCount() const { return m_Ellipsoids.size(); }
    CROEllipsoid& GetAt(size_t i) { return *m_Ellipsoids[i]; }
    const CROEllipsoid& GetAt(size_t i) const { return *m_Ellipsoids[i]; }
    const std::vector<ContactForceRecord>& GetContacts() const { return m_Contacts; }

    double m_dRefDeflection = 0.05; // deflection under the vehicle's weight [m]
    double m_dHysteresis = 0.01;    // force share kept while a contact opens
    double m_dFriction = 0.5;       // of generated body ellipsoids
    // Kept with the project's settings; no calculation reads them.
    double m_dStoredValues[3] = {};
    int32_t m_nBodyContact = 0; // a body ellipsoid touched the terrain this step
    int32_t m_nCarIndex = 0;
    // The set came from a definition or the project and is not regenerated.
    uint8_t m_bLoaded = 0;

private:
    void AddBox(double a, double b, double c, double x, double z, double k);
    void AddRecord(CROEllipsoid& e, const Tensa::Vector3d& r, const Tensa::Vector3d& force, int32_t kind);

    CCar* m_pCar = nullptr;
    std::vector<ContactForceRecord> m_Contacts;
    std::vector<std::unique_ptr<CROEllipsoid>> m_Ellipsoids;
    std::vector<Tensa::Vector3d> m_FacePoints; // a slope polygon's vertices
};
