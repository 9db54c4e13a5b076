#pragma once
// Plays a model's animation sets on a skeleton: each enabled track samples
// its set at its own local time and poses the bones; where tracks drive the
// same bone the last one wins.
#include "platform/d3d/D3DX9Anim.h"
#include "platform/util/RefBase.h"
#include "program/scene/AnimationSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx {

class AnimationController;
class Skeleton;

class AnimationTrack {
public:
    AnimationTrack(AnimationController* controller, uint32_t index, AnimationSet* set, bool enabled, float weight,
                   float speed, bool looping);
    AnimationTrack(const AnimationTrack&) = delete;
    AnimationTrack& operator=(const AnimationTrack&) = delete;
    ~AnimationTrack();

    // Looping sets wrap into [0, period); others stop at 0 and at the period.
    void SetTime(float seconds);

    AnimationSet* GetSet() const { return m_pSet.get(); }
    uint32_t GetIndex() const { return m_nIndex; }
    float GetLocalTime() const { return m_fLocalTime; }
    float GetWeight() const { return m_fWeight; }
    float GetSpeed() const { return m_fSpeed; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsLooping() const { return m_bLooping; }
    AnimationTrack* GetNextInSet() const { return m_pNextInSet; }

private:
    friend class AnimationController;
    void Link();
    void Unlink();

    AnimationController* m_pController;
    uint32_t m_nIndex;
    util::ref_ptr<AnimationSet> m_pSet;
    AnimationTrack* m_pNextInSet = nullptr;
    AnimationTrack* m_pPrevInSet = nullptr;
    float m_fLocalTime = 0; // [s]
    float m_fWeight;
    float m_fSpeed; // kept, not sampled
    bool m_bEnabled;
    bool m_bLooping;
};

class AnimationController : public util::RefBase {
public:
    AnimationController() = default;
    // Copies the sets and tracks of the model file's controller; raises
    // DxError when a set cannot be read.
    explicit AnimationController(ID3DXAnimationController* source);
    // The same sets, the time and a copy of every track.
    AnimationController(const AnimationController& other);
    AnimationController& operator=(const AnimationController&) = delete;
    ~AnimationController() override;

    uint32_t AddSet(AnimationSet* set);
    uint32_t AddTrack(AnimationSet* set, bool enabled, float weight, float speed, bool looping);
    void SetTime(float seconds);
    void Apply(Skeleton& skeleton);

    float GetTime() const { return m_fTime; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }
    uint32_t GetEnabledTrackCount() const { return m_nEnabled; }
    size_t GetSetCount() const { return m_Sets.size(); }
    AnimationSet* GetSet(size_t i) const { return m_Sets[i].get(); }
    size_t GetTrackCount() const { return m_Tracks.size(); }
    AnimationTrack* GetTrack(size_t i) const { return m_Tracks[i].get(); }

private:
    friend class AnimationTrack;
    std::vector<util::ref_ptr<AnimationSet>> m_Sets;
    std::vector<std::unique_ptr<AnimationTrack>> m_Tracks;
    uint32_t m_nEnabled = 0;
    float m_fTime = 0; // [s]
    bool m_bChanged = false;
};

} // namespace dx
