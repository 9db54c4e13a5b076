#pragma once
// The properties of a road or junction built by the road generator, which the
// drawing keeps under the road's group number. Street and junction kinds
// derive from it; Clone gives a new copy of the same kind.
//
// Every kind stores itself as one vector of floats: the six values here, then
// the kind's own part. The vector comes from project files, so whatever it
// holds is brought into the pages' limits when read.
#include "platform/util/RefBase.h"
#include "zeichna/document/LibSettings.h"

#include <cstdint>

namespace Zeichna {

class CDxfDraw;
class CDxfLine;
class Entity;

class RoadProps : public util::RefBase {
public:
    enum Kind : int { KindStreet = 0, KindCross = 1 };

    // Heights of what the generators draw.
    static constexpr float kSurfaceZ = -0.015f;
    static constexpr float kMarkingZ = -0.005f;
    static constexpr float kKerbZ = 0.1f;
    static constexpr float kMarkerZ = -0.03f;

    static constexpr int kBaseValues = 6;

    ~RoadProps() override = default;
    virtual int GetKind() const = 0;

    // The values of the project file's record (kProRecordValues of them) and
    // the number that tells the record's kind.
    static constexpr int kProRecordValues = 198;
    virtual int16_t GetProRecord(float* values) const;

    // Writes the whole vector and returns its length.
    virtual int GetParams(float* values) const;
    // Reads the base part and returns its length.
    int SetParams(const float* values);

    // Generates the road into the drawing's main block around the origin; a
    // kind without geometry of its own adds nothing.
    virtual void Generate(CDxfDraw&) {}

    int m_bFill = 1;
    float m_fGap = 9.0f;
    float m_fDash = 6.0f;
    float m_fOriginX = 0.0f;
    float m_fOriginY = 0.0f;
    float m_fMarkWidth = 0.1f;

protected:
    RoadProps() = default;
    // The stored values only: the working state belongs to one run.
    RoadProps(const RoadProps& other);
    RoadProps& operator=(const RoadProps&) = delete;

    void AddRoadEntity(Entity* entity);
    void AddWall(float x1, float y1, float x2, float y2, float zA, float zB, COLORREF color);
    void AddEndMarker(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

    // Reading a damaged vector: a value that is not a number takes the
    // default, any other is held to [lo, hi]; values inside stay exact.
    static float Limited(float v, float lo, float hi, float def);
    static int LimitedInt(float v, int lo, int hi, int def);
    static int Flag(float v) { return LimitedInt(v, -1, 1, 0) != 0 ? 1 : 0; }

    CDxfDraw* m_pDraw = nullptr;
    COLORREF m_crCurrent = 0;
    uint16_t m_nCurFlags = 0;
};

} // namespace Zeichna
