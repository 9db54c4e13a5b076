#include "program/app/AppRunCouplings.h"

#include "program/multibody/MBSystem.h"

namespace {

class ProgramRunCouplings : public RunCouplings {
public:
    void MultibodyStep(double dt, bool backward) override { g_pMBSystem->Step(dt, backward); }
    bool MultibodyStopCriterion() override { return g_pMBSystem->SimStopCriterion() != 0; }
    void MultibodyStoreTimeStep() override { g_pMBSystem->StoreTimeStep(); }
};

} // namespace

RunCouplings& ApplicationRunCouplings()
{
    static ProgramRunCouplings couplings;
    return couplings;
}
