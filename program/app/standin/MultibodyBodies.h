#pragma once
// Stands in for the body operations of the multibody subsystem that automation
// reaches (CMultiBodyElement::GetStateAtTime, CEllipsoidBase::SetSemiAxisA/B/C
// and SetExponent) until that subsystem builds them and installs its own.
// Until then a body has no state at a time, and the setters keep the record's
// limits: semi-axes at least 0.001, the exponent at least 1.
#include "program/multibody/MBSystem.h"

class MultibodyBodies {
public:
    virtual ~MultibodyBodies() = default;

    // The body's state at time t [s] from its stored history; false when the
    // history cannot give one.
    virtual bool GetStateAtTime(const CMultiBodyElement& body, double t, CMBBodyState& state);
    // Semi-axes along body x, y, z [m].
    virtual void SetSemiAxisA(CMultiBodyElement& body, double a);
    virtual void SetSemiAxisB(CMultiBodyElement& body, double b);
    virtual void SetSemiAxisC(CMultiBodyElement& body, double c);
    virtual void SetExponent(CMultiBodyElement& body, double n);
};

// Installs the body operations (not owned); null restores the stand-in.
void SetMultibodyBodies(MultibodyBodies* bodies);
MultibodyBodies& MBBodies();
