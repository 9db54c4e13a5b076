#include "program/app/AppModelServices.h"

#include "program/multibody/MBSystem.h"

namespace {

class AppModelServices : public ModelServices {
public:
    bool NearestMultibodySubsystem(Tensa::Vector2f q, double& distance, int& element, int& subsystem) override
    {
        if (!g_pMBSystem) return false;
        bool nearCentre = false;
        const int32_t found = g_pMBSystem->FindSubsystemAt(q.x, q.y, distance, nearCentre);
        if (found < 0) return false;
        element = nearCentre ? 1 : 0;
        subsystem = found;
        return true;
    }
};

} // namespace

ModelServices& ApplicationModelServices()
{
    static AppModelServices services;
    return services;
}
