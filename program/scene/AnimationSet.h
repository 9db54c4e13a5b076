#pragma once
// Key-frame animations copied out of a model file: per bone a channel of
// scale, rotation and translation keys in ticks. Rotations are kept in the
// engine's convention (the file's conjugated).
#include "platform/d3d/D3DX9Anim.h"
#include "platform/util/RefBase.h"
#include "program/scene/NameKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dx {

class AnimationSet;
class AnimationTrack;
class Bone;
class Skeleton;

// Keys sorted by time, and per slot of the set's merged key times the index
// of the first key later than that slot.
template <class Key>
struct KeyTrack {
    std::vector<Key> keys;
    std::vector<uint32_t> next; // 32-bit: tracks may pass 65,535 keys
};

class AnimationChannel {
public:
    AnimationChannel(AnimationSet* set, NameKey bone) : m_pSet(set), m_Bone(std::move(bone)) {}

    // Keys come in any order; a key within 0.0001 ticks of the next later one
    // replaces it.
    void InsertScaleKey(const D3DXKEY_VECTOR3& key);
    void InsertRotationKey(const D3DXKEY_QUATERNION& key);
    void InsertTranslationKey(const D3DXKEY_VECTOR3& key);
    // At t ticks in merged slot `slot`; weight 0 leaves the bone untouched.
    void SetBone(Bone& bone, float t, uint32_t slot, float weight) const;

    AnimationSet* GetSet() const { return m_pSet; }
    const NameKey& GetBoneName() const { return m_Bone; }
    const KeyTrack<D3DXKEY_VECTOR3>& GetScale() const { return m_Scale; }
    const KeyTrack<D3DXKEY_QUATERNION>& GetRotation() const { return m_Rotation; }
    const KeyTrack<D3DXKEY_VECTOR3>& GetTranslation() const { return m_Translation; }

private:
    friend class AnimationSet;
    AnimationSet* m_pSet;
    NameKey m_Bone;
    KeyTrack<D3DXKEY_VECTOR3> m_Scale;
    KeyTrack<D3DXKEY_QUATERNION> m_Rotation;
    KeyTrack<D3DXKEY_VECTOR3> m_Translation;
};

class AnimationSet : public util::RefBase {
public:
    AnimationSet(const std::string& name, float ticksPerSecond, float period);
    // Copies the keys; raises DxError when the set cannot be read.
    explicit AnimationSet(ID3DXKeyframedAnimationSet* source);
    AnimationSet(const AnimationSet&) = delete;
    AnimationSet& operator=(const AnimationSet&) = delete;
    ~AnimationSet() override;

    // Null when a channel of that name is already there.
    AnimationChannel* AddChannel(const std::string& bone);
    // Ticks for the time and the merged slot they fall in; builds the merged
    // key times on first use.
    uint32_t FindKeyIndex(float seconds, float& ticks);
    void Apply(Skeleton& skeleton, float seconds, float weight);

    const NameKey& GetName() const { return m_Name; }
    float GetPeriod() const { return m_fPeriod; }
    size_t GetChannelCount() const { return m_Channels.size(); }
    AnimationChannel* GetChannel(size_t i) const { return m_Channels[i].get(); }
    AnimationTrack* GetFirstEnabledTrack() const { return m_pFirstTrack; }

private:
    friend class AnimationChannel;
    friend class AnimationController;
    friend class AnimationTrack;
    void BuildKeyTimes();

    NameKey m_Name;
    std::vector<std::unique_ptr<AnimationChannel>> m_Channels;
    NameMap<uint32_t> m_ChannelIndex;
    float m_fTicksPerSecond = float(kDefaultTicksPerSecond);
    float m_fPeriod = 0; // [s]
    AnimationTrack* m_pFirstTrack = nullptr;
    std::vector<float> m_KeyTimes; // ticks, distinct, sorted
    bool m_bKeyTimesBuilt = false;
};

} // namespace dx
