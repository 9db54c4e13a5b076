/*
 * Answers the vehicle models' and the recorder's requests with the program's own objects: the car,
 * the multibody system and the main frame link. Each accessor at the end hands out one shared
 * object, created on its first call.
 */
#include "program/app/AppModelServices.h"

#include "program/core/AppFrameLink.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"

namespace {

class AppModelServices : public ModelServices {
public:
    // Moved first, then turned about where the vehicle now stands.
    void TransformRecorderData(CCar& car, const Tensa::Vector3d& shift, double turn) override
    {
        car.TransformCarData(shift.x, shift.y, shift.z, 0.0, Tensa::Vector2d(0.0, 0.0));
        // Read after the shift on purpose: a vehicle moved from x = 10 by 5 has to turn about 15,
        // not about 10.
        const Tensa::Vector3d& at = car.GetCOGPos();
        car.TransformCarData(0.0, 0.0, 0.0, turn, Tensa::Vector2d(at.x, at.y));
    }

    bool NearestMultibodySubsystem(Tensa::Vector2f q, double& distance, int& element, int& subsystem) override
    {
        // On either failure element and subsystem keep the caller's values; distance is handed to
        // the search and may have changed.
        if (!g_pMBSystem) return false;
        bool nearCentre = false;
        const int32_t found = g_pMBSystem->FindSubsystemAt(q.x, q.y, distance, nearCentre);
        if (found < 0) return false;
        element = nearCentre ? 1 : 0;
        subsystem = found;
        return true;
    }
};

class AppRecorderFrame : public RecorderFrameLink {
public:
    bool HasMainFrame() override { return FrameLink().HasMainFrame(); }
    void SetTimeSlider(double t) override { FrameLink().SetTimeSlider(t); }
    void GotoTime(int scrollCode, bool redraw) override { FrameLink().GotoTime(scrollCode, redraw); }
    // The recorder's flag has no counterpart in the frame link and is dropped.
    void Invalidate(bool) override { FrameLink().Invalidate(); }
};

} // namespace

ModelServices& ApplicationModelServices()
{
    static AppModelServices services;
    return services;
}

RecorderFrameLink& ApplicationRecorderFrame()
{
    static AppRecorderFrame frame;
    return frame;
}
