#pragma once
// Stands in for the multibody system's drawing of its bodies' tracks
// (CMBSystem::DrawTracks) until the multibody subsystem builds it: no track.
namespace Zeichna {
class DrawContext;
}

inline void DrawMultibodyTracks(Zeichna::DrawContext&, double /*start*/, double /*tMax*/) {}
