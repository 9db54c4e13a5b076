#pragma once
// The occupant solver's kinematics replay as the lower layers see it: the
// plan view draws it, the project's time range includes it, a reset clears
// it. The occupant coupling's replay installs itself here.
namespace Zeichna {
class DrawContext;
}

class OccupantReplayAccess {
public:
    virtual ~OccupantReplayAccess() = default;
    virtual bool IsLoaded() { return false; }
    virtual void Draw2D(Zeichna::DrawContext& dc, double t) { (void)dc, (void)t; }
    // Both ends start from 0.
    virtual void GetTimeRange(double& first, double& last) { first = last = 0.0; }
    virtual void Clear() {}
};

OccupantReplayAccess& TheOccupantReplay();
// Not owned; null puts the empty replay back.
void SetOccupantReplay(OccupantReplayAccess* replay);
