#pragma once
// A traffic light in the scene drawing: a head of up to three lamps drawn
// lying in the plan and once more standing above its position, lit by its
// phase plan at the drawing's display time. Lights share one table of phase
// plans for the whole process and name their plan by index; they also share
// one time offset between the display time and the plan time.
#include "zeichna/entities/DxfObject.h"
#include "zeichna/survey/TrafficLightUnit.h"

#include <cstdint>
#include <vector>

namespace Zeichna {

class CDxfTrafficLight : public CDxfObject {
    FW_DECLARE_SERIAL(CDxfTrafficLight)

public:
    enum PropertyId : int { PropPosition = 3000, PropDirection = 3001, PropPointSize = 3002, PropTimeOffset = 3003 };
    // Lamps present: bit 0 red, bit 1 yellow, bit 2 green.
    enum DrawMode : uint8_t { LampRed = 1, LampYellow = 2, LampGreen = 4, AllLamps = 7 };
    // Signal states of a phase.
    enum State : int32_t { Red = 0, Yellow = 1, Green = 2, FlashingGreen = 3, FlashingYellow = 4, RedYellow = 5 };

    // Half the head's width, and its margin above and below the lamps, in point sizes.
    static constexpr float TLIGHT_FRAME = 1.2f;
    // Length of a head of three lamps in point sizes.
    static constexpr float kLengthFactor = TLIGHT_FRAME * 2 + 5;

    static std::vector<CTrafficLightUnit> m_AllTrafficLights;
    static float m_fT0; // plan time minus display time [s], one for all lights

    static std::vector<CTrafficLightUnit>& GetGlobTrafficLights() { return m_AllTrafficLights; }
    // Empties the table for a new or opened project; the table keeps its storage.
    static void ResetGlobTrafficLightDefinition() { m_AllTrafficLights.clear(); }
    // The plans "Nr 1" and "Nr 2" of 20 s each, when the table is empty.
    static void CreateDefaultTrafficLights();

    CDxfTrafficLight();
    CDxfTrafficLight(const Tensa::Vector3f& position, float pointSize);
    CDxfTrafficLight(const CDxfTrafficLight& other);
    CDxfTrafficLight& operator=(const CDxfTrafficLight& other);
    ~CDxfTrafficLight() override = default;

    util::RefBase* Clone(const util::CopyOp&) const override { return new CDxfTrafficLight(*this); }

    const Tensa::Vector3f& GetPosition() const { return m_Position; }
    float GetDirection() const { return m_fDirection; }
    float GetPointSize() const { return m_fPointSize; }
    float GetLength() const { return m_fPointSize * kLengthFactor; }
    void SetLength(float length) { SetPointSize(length / kLengthFactor); }
    float GetTimeOffset() const { return m_fT0; }
    int GetTLIndex() const { return m_nTLIndex; }
    void SetTLIndex(int index) { m_nTLIndex = index; }
    uint8_t GetDrawMode() const { return m_nDrawMode; }
    void SetDrawMode(uint8_t mode) { m_nDrawMode = mode; }
    void SetTMinMaxDirty(bool dirty) { m_bTMinMaxDirty = dirty; }
    bool IsTMinMaxDirty() const { return m_bTMinMaxDirty; }
    float GetTMin() const { return m_fTMin; }
    float GetTMax() const { return m_fTMax; }

    // Each notifies its property id once when the value changes.
    void SetPosition(const Tensa::Vector3f& position);
    void SetDirection(float direction);
    void SetPointSize(float size);
    void SetTimeOffset(float offset);

    // The cycle spans the phases of every plan of the table.
    void UpdateTMinMax();
    void SetDefaultPhasePlan() { UpdateTMinMax(); }
    // The state of the first phase that covers the time; false when none does.
    bool IsLightOn(const util::PodVector<CTrafficLightDef>& phases, float t, int& state) const;
    // The frame's corners in the light's own frame, grips 0 to 3.
    void GetCorners(Tensa::Vector3f corners[4]) const;
    // The plan time at the display time.
    float GetPlanTime() const;
    // One head in the context's current frame.
    void DrawTrafficLight(DrawContext& dc, bool filled);

    void Serialize(fw::CArchive& ar) override;
    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    void GetSnaps(SnapMode mode, util::PodVector<Tensa::Vector3f>& points) const override;
    Tensa::Vector3d GetBasePoint() const override { return Tensa::Vector3d(m_Position); }
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void UpdateBounds() const override;
    void PropertyChanged(int id, uint64_t index) override;

private:
    // The number of lamps' stack length L in point sizes (2.5 for two, 5 for three).
    float StackLength() const;
    // The four corners turned by the direction and moved to the position.
    void GetWorldCorners(Tensa::Vector3f corners[4]) const;

    Tensa::Vector3f m_Position; // centre of the top lamp in the plan
    float m_fPointSize = 0.2f;  // lamp radius [drawing units]
    float m_fTMin = 0.0f;       // cycle start over all plans [s]
    float m_fTMax = 0.0f;       // cycle end over all plans [s]
    float m_fDirection = 0.0f;  // about z [rad]
    int32_t m_nTLIndex = 0;     // in m_AllTrafficLights
    uint8_t m_nDrawMode = AllLamps;
    bool m_bTMinMaxDirty = true;
};

// The same reset as a plain function, for callers outside the class.
void ResetGlobTrafficLightDefinition();

} // namespace Zeichna
