#pragma once
// The program's scene link: the one object through which the plan view's
// scene reaches the layers other subsystems own. The windowed start installs
// it; each subsystem fills its members here as it comes.
#include "program/windows/planview/SceneLinks.h"

class AppSceneLink : public PlanViewSceneLink {
public:
    // The corners of every background picture that has pixels.
    std::vector<Tensa::Vector2d> RasterImageCorners() override;
    // Every picture while the picture display is on (ColvexViewPictures.cpp).
    void DrawRasterImages(Zeichna::DrawContext& dc, const Tensa::AffineTransformation3d* transform) override;

    // The forward impact window is visible.
    bool IsForwardDlgVisible() override;
    void DrawFiniteElements(Zeichna::DrawContext& dc, double t) override;
    // The current impact's contact plane, impulse and velocity triangles
    // while both vehicles are set; withMomentum adds the momentum diagram of
    // the current collision (the forward window's view).
    void DrawCurrentImpact(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, bool withMomentum) override;
    // The vehicle's stored post-impact pose; false while it has none.
    bool GetImpactPose(int car, ImpactPose& out) override;
    // A pick of the kinematics bar is pending.
    bool IsImpactPickActive() override;

    // The program's multibody system has bodies and takes part in runs;
    // the latest time it stored [s].
    bool MultibodyShown() override;
    double MultibodyEndTime() override;
    // The system at t with its bodies' surfaces, into the writer when one is given.
    void DrawMultibody(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double t) override;
    // The rectangle of the system's stored motion; false without bodies.
    bool MultibodyExtents(Zeichna::fRect& out) override;
    // The box of the subsystem the positioning tool picked, or of the whole system.
    void DrawMultibodySelection(Zeichna::DrawContext& dc) override;
};
