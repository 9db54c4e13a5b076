#pragma once
// What a traversal of blocks hands down to the entities: the context (drawing,
// resolved colours and linetype, grips, picking data) and the state (the
// transform of the block references passed and the nesting depth). The same
// class holds the linetype pattern engine, whose lists every entity reuses.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"
#include "zeichna/entities/Grip.h"
#include "platform/util/PodVector.h"

#include <cstddef>
#include <cstdint>

namespace Zeichna {

class CDxfDraw;
class DrawContext;
class Layer;
class Linetype;
struct Segment;

struct TravState {
    // From the block's coordinates to the drawing's world.
    Tensa::AffineTransformation3d transform;
    // 0 in the drawing's own block, 1 and more inside block references.
    int32_t depth = 0;
};

class TravContext {
public:
    // Values of the traversal flags.
    enum : uint32_t {
        FlagGripsOnly = 0x2,
        FlagCollectSortSolids = 0x4,
        FlagHighlightSelected = 0x10,
        FlagTextsNo3D = 0x100,
        Flag3DTransparentOnly = 0x200,
        Flag3DOpaqueOnly = 0x400,
        FlagSolidsNo3D = 0x1000,
    };
    // Pick modes.
    enum : int32_t { PickAllInReferences = 1, PickKeepMarks = 2 };

    // Drawing: with an override colour every entity is drawn in it.
    TravContext(CDxfDraw* draw, uint32_t flags, const uint32_t* overrideColor, util::PodVector<Grip>* grips);
    // Picking.
    TravContext(CDxfDraw* draw, util::PodVector<char>* picks, const Tensa::Vector2f* pickPoint, int32_t pickMode);

    CDxfDraw* m_pDraw = nullptr;
    Layer* m_pInsertLayer = nullptr;
    Linetype* m_pInsertLinetype = nullptr;
    // The linetype resolved for the entity being drawn; null draws continuous.
    Linetype* m_pLinetype = nullptr;
    uint32_t m_nFlags = 0;
    util::PodVector<Grip>* m_pGrips = nullptr;
    uint32_t m_crColor = 0;
    uint32_t m_crFillColor = 0;
    uint32_t m_crHighlight = 0;
    // Last clip result: outcodes of any point outside in the low byte, of
    // all points outside in the next; all bits set before the first test.
    uint32_t m_nClipCode = 0xFFFFFFFFu;
    int32_t m_nDragGrip = -1;
    bool m_bForcedColor = false;
    bool m_bColorSet = false;
    bool m_bFillColorSet = false;
    int32_t m_nPickMode = 0;
    util::PodVector<char>* m_pPicks = nullptr;
    const Tensa::Vector2f* m_pPickPoint = nullptr;
    // Lowered by the candidates of one pick in turn (GetClosestObj).
    mutable float m_fBestDist = 0.0f;
    int32_t m_nCounter = 0;

    // --- Linetype pattern engine ---
    // Positions along the line from its start (angles on circles and arcs):
    // dashes in (start, end) pairs in increasing order, dots one by one.
    static util::PodVector<float> s_patternDashes;
    static util::PodVector<float> s_patternDots;
    // The same laid along a whole polyline.
    static util::PodVector<float> s_continuousDashes;
    static util::PodVector<float> s_continuousDots;

    static void CalcPattern(const double* elements, size_t count, const double& P0, const double& s, const double& L,
                            bool centred, util::PodVector<float>& dashes, util::PodVector<float>& dots);
    static void CalcLinePattern(const double* elements, size_t count, const double& P0, const double& s,
                                const double& L, bool centred);
    static void CalcLinePattern(const Linetype* linetype, const double& s, double L, bool centred);
    static void CalcCircPattern(const Linetype* linetype, const double& s, double radius, double startAngle,
                                double endAngle, bool centred);
    static void ConvertToAngles(double radius, double startAngle);
    static void CalcContinuousPatternTotal(const Linetype* linetype, const double& s, const double& totalLength,
                                           bool centred);
    static void CalcContinuousPatternForSegment(const double& segmentLength, double& offset, size_t& dashIndex,
                                                size_t& dotIndex);

    static void DrawLinePattern(DrawContext& dc, const Tensa::Vector2d& origin, const Tensa::Vector2d& direction,
                                float z);
    static void DrawLinePattern(DrawContext& dc, const Tensa::Vector3d& origin, const Tensa::Vector3d& direction);
    static void DrawLinePattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                float z, int fillMode);
    static void DrawCircPattern(DrawContext& dc, const Tensa::Vector2d& centre, const double& radius, float z);
    static void DrawCircPattern(DrawContext& dc, const Tensa::Vector3d& centre, const double& radius);
    static void DrawCircPattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                float z, int fillMode);

    static bool PickLinePattern(DrawContext& dc, const Tensa::Vector2d& origin, const Tensa::Vector2d& direction,
                                float z, const Tensa::Vector2f* pickPoint, float& distance);
    static bool PickLinePattern(DrawContext& dc, const Tensa::Vector3d& origin, const Tensa::Vector3d& direction,
                                const Tensa::Vector2f* pickPoint, float& distance);
    static bool PickLinePattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                float z, int fillMode, const Tensa::Vector2f* pickPoint, float& distance);
    static bool PickCircPattern(DrawContext& dc, const Tensa::Vector2d& centre, const double& radius, float z,
                                const Tensa::Vector2f* pickPoint, float& distance);
    static bool PickCircPattern(DrawContext& dc, const Tensa::Vector3d& centre, const double& radius,
                                const Tensa::Vector2f* pickPoint, float& distance);
    static bool PickCircPattern(DrawContext& dc, const Segment* previous, const Segment* piece, const Segment* next,
                                float z, int fillMode, const Tensa::Vector2f* pickPoint, float& distance);
};

} // namespace Zeichna
