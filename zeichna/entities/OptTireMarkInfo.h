#pragma once
// A measured point of a tyre mark in the scene drawing: where it lies, the
// direction the mark runs there and the wheel of the vehicle that left it.
// The optimiser pulls the simulated path of that wheel towards it. The
// drawing holds it like any entity and stores it; each vehicle's target list
// holds further references to the same objects.
#include "zeichna/entities/DxfObject.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CBinInputFile;
class CBinOutputFile;

class COptTireMarkInfo : public CDxfObject {
    FW_DECLARE_SERIAL(COptTireMarkInfo)

public:
    enum PropertyId : int {
        PropPosition = 2900,
        PropDirection = 2901,
        PropWeighting = 2902,
        PropThreshold = 2903,
        PropPenalty = 2904,
        PropVehicleIndex = 2905,
        PropWheelIndex = 2906,
    };

    // Project versions from which the record holds its fields: position,
    // wheel, direction and weighting, then threshold and penalty.
    static constexpr int32_t kFirstRecordVersion = 0x131313E8;
    static constexpr int32_t kThresholdVersion = 0x131313E9;

    COptTireMarkInfo();
    explicit COptTireMarkInfo(const Tensa::Vector3f& position);
    COptTireMarkInfo(const COptTireMarkInfo& other);
    COptTireMarkInfo& operator=(const COptTireMarkInfo& other);
    ~COptTireMarkInfo() override = default;

    util::RefBase* Clone(const util::CopyOp&) const override { return new COptTireMarkInfo(*this); }

    // Every member but the position back to its default, without notification.
    void CommonInit();

    const Tensa::Vector3f& GetPosition() const { return m_Position; }
    double GetDirection() const { return m_dDirection; }
    double GetWeighting() const { return m_dWeighting; }
    double GetThreshold() const { return m_dThreshold; }
    double GetPenalty() const { return m_dPenalty; }
    int GetVehicleIndex() const { return m_nVehicleIndex; }
    int GetWheelIndex() const { return m_nWheelIndex; }

    // Each notifies its property id once when the value changes.
    void SetPosition(const Tensa::Vector3f& position);
    void SetDirection(double direction);
    void SetVehicleIndex(int index);
    void SetWheelIndex(int index);
    void SetWeighting(double weighting);
    void SetThreshold(double threshold);
    void SetPenalty(double penalty);

    // The short record of a vehicle's target list in the project file; the
    // version is the project file's version word. ReadData reads nothing
    // before kFirstRecordVersion; 0, changing nothing, when the bytes left
    // cannot hold the record.
    int SaveData(CBinOutputFile& file, int32_t version) const;
    int ReadData(CBinInputFile& file, int32_t version);

    // "vehicle-wheel" as the plan view shows it: 1-LF, 1-RF, 1-LR, 1-RR, and XX
    // for any other wheel.
    std::wstring GetLabel() const;

    // Size of the record of that version, in bytes.
    static uint32_t RecordBytes(int32_t version);

    // The drawing's forms: chunk 20 and the archive.
    static constexpr int32_t kChunkId = 20;
    int SaveChunk(CBinOutputFile& file, const CDxfDraw* draw) const override;
    int ReadChunk(CBinInputFile& file, const CKZVChunk& chunk) override;
    void Serialize(fw::CArchive& ar) override;

    void Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state) override;
    bool Pick(DrawContext& dc, const TravContext& ctx, const TravState& state) const override;
    size_t GetGrips(util::PodVector<Grip>& grips) override;
    void MoveGrip(int index, const Tensa::Vector3f& current, const Tensa::Vector3f& moved, const fRect& viewRect,
                  uint16_t modifyMode) override;
    Tensa::Vector3d GetBasePoint() const override;
    // The position moves; the direction stays under every transform.
    void Translate(const Tensa::Vector3f& offset) override;
    void Transform3D(const Tensa::AffineTransformation3d& transform, int kind) override;
    void UpdateBounds() const override;
    // The bounds follow the position and the direction.
    void PropertyChanged(int id, uint64_t index) override;

private:
    int32_t m_nWheelIndex = 0;   // 2a left and 2a + 1 right wheel of axle a
    int32_t m_nVehicleIndex = 0; // in the vehicle table
    Tensa::Vector3f m_Position;  // [m], drawing coordinates
    double m_dDirection = 0.0;   // of the mark, from the x axis [rad]
    double m_dWeighting = 1.0;
    double m_dThreshold = 0.95; // force utilisation, or slip when negative
    double m_dPenalty = 1.0;    // weighting factor when the threshold test fails
};

} // namespace Zeichna
