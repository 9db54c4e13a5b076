/*
 * Samples key-framed bone channels with one time search for the whole set. The distinct key times
 * of all channels are merged into one sorted list, and each key track gets a table leading from a
 * slot in that list to its next key. Apply turns seconds into ticks, finds the slot once and hands
 * both to every channel whose bone the skeleton has. Inserting a key only marks the tables as out
 * of date; FindKeyIndex rebuilds them, so a slot must not be kept across an insertion.
 */
#include "program/scene/AnimationSet.h"

#include "program/scene/Bone.h"
#include "program/scene/DxError.h"
#include "program/scene/Skeleton.h"

#include <algorithm>
#include <cstdio>

namespace dx {

namespace {

// The first key later than the new one is replaced when it is within this
// many ticks; otherwise the new key goes in before it.
constexpr float kSameKeyTicks = 0.0001f;

// Keeps the keys sorted whatever order they arrive in. With keys at 10 and 20, a new one at
// 19.99995 replaces the one at 20, while one at exactly 20 finds no later key and goes in behind
// it, so both stay.
template <class Key>
void InsertKey(std::vector<Key>& keys, const Key& key)
{
    auto later = std::upper_bound(keys.begin(), keys.end(), key.Time, [](float t, const Key& k) { return t < k.Time; });
    if (later == keys.end() || later->Time - key.Time > kSameKeyTicks)
        keys.insert(later, key);
    else
        *later = key;
}

template <class Key>
void AddTimes(const std::vector<Key>& keys, std::vector<float>& times)
{
    for (const Key& k : keys) times.push_back(k.Time);
}

// Entry j holds how many keys lie at or before times[j - 1], which is also the index of the first
// later key. Keys at 0 and 10 against merged times 0, 5, 10 give 0, 1, 1, 2. Both lists are
// sorted, so count only moves forward and one pass is enough.
template <class Key>
void FillNext(KeyTrack<Key>& track, const std::vector<float>& times)
{
    track.next.clear();
    if (track.keys.empty()) return;
    // One entry more than there are times: slot 0 is for moments before the first of them.
    track.next.resize(times.size() + 1);
    track.next[0] = 0;
    uint32_t count = 0;
    for (size_t j = 1; j <= times.size(); ++j) {
        while (count < track.keys.size() && track.keys[count].Time <= times[j - 1]) ++count;
        track.next[j] = count;
    }
}

D3DXVECTOR3 Lerp(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float s)
{
    return a + (b - a) * s;
}

// Shares its name with the vector version so that Sample picks the right blend from the key's
// value type.
D3DXQUATERNION Lerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float s)
{
    D3DXQUATERNION q;
    D3DXQuaternionSlerp(&q, &a, &b, s);
    return q;
}

// Holds the first value before the first key and the last value from the last key on. In between,
// t must belong to the slot, so that a.Time <= t < b.Time and the divisor is above zero: keys at
// 10 and 20 with t = 12.5 blend by 0.25.
template <class Key, class Value>
Value Sample(const KeyTrack<Key>& track, float t, uint32_t slot, const Value& none)
{
    // Must come before the table is read, since a track without keys has an empty one.
    if (track.keys.empty()) return none;
    const uint32_t next = track.next[slot];
    if (next >= track.keys.size()) return track.keys.back().Value;
    if (next == 0) return track.keys.front().Value;
    const Key& a = track.keys[next - 1];
    const Key& b = track.keys[next];
    return Lerp(a.Value, b.Value, (t - a.Time) / (b.Time - a.Time));
}

} // namespace

// A key added after the first sample makes the set merge its key times again.
void AnimationChannel::InsertScaleKey(const D3DXKEY_VECTOR3& key)
{
    InsertKey(m_Scale.keys, key);
    m_pSet->m_bKeyTimesBuilt = false;
}

void AnimationChannel::InsertRotationKey(const D3DXKEY_QUATERNION& key)
{
    InsertKey(m_Rotation.keys, key);
    m_pSet->m_bKeyTimesBuilt = false;
}

void AnimationChannel::InsertTranslationKey(const D3DXKEY_VECTOR3& key)
{
    InsertKey(m_Translation.keys, key);
    m_pSet->m_bKeyTimesBuilt = false;
}

void AnimationChannel::SetBone(Bone& bone, float t, uint32_t slot, float weight) const
{
    if (weight == 0) return;
    const D3DXVECTOR3 s = Sample(m_Scale, t, slot, D3DXVECTOR3(1, 1, 1));
    D3DXQUATERNION r = Sample(m_Rotation, t, slot, D3DXQUATERNION(0, 0, 0, 1));
    D3DXVECTOR3 p = Sample(m_Translation, t, slot, D3DXVECTOR3(0, 0, 0));
    if (weight != 1) {
        // A part weight turns part way from the rest pose; the scale stays whole.
        const D3DXQUATERNION identity(0, 0, 0, 1);
        // At weight 0.25 a turn of 80 degrees becomes 20 and a translation of (8, 0, 0) becomes
        // (2, 0, 0).
        D3DXQUATERNION part;
        D3DXQuaternionSlerp(&part, &identity, &r, weight);
        r = part;
        p = p * weight;
    }
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &r);
    const float scale[3] = {s.x, s.y, s.z};
    // Scaling whole rows applies the scale before the rotation for row vectors, so it acts along
    // the bone's own axes. The translation row is filled in afterwards and stays unscaled.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m.m[i][j] *= scale[i];
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    bone.SetLocalMatrix(m);
}

AnimationSet::AnimationSet(const std::string& name, float ticksPerSecond, float period)
    : m_Name(name), m_fTicksPerSecond(ticksPerSecond), m_fPeriod(period)
{}

AnimationSet::AnimationSet(ID3DXKeyframedAnimationSet* source)
{
    const char* name = source->GetName();
    if (name && *name) {
        m_Name = NameKey(name);
    } else {
        // An unnamed set is named after the low 32 bits of its address, to tell it from other
        // unnamed sets. The nine characters and the terminator fit the buffer.
        char unique[16];
        std::snprintf(unique, sizeof unique, "$%08X", unsigned(uint32_t(reinterpret_cast<uintptr_t>(this))));
        m_Name = NameKey(unique);
    }
    m_fPeriod = float(source->GetPeriod());
    m_fTicksPerSecond = float(source->GetSourceTicksPerSecond());
    const UINT animations = source->GetNumAnimations();
    m_Channels.reserve(animations);
    for (UINT a = 0; a < animations; ++a) {
        const char* bone = nullptr;
        ThrowIfFailed(source->GetAnimationNameByIndex(a, &bone));
        AnimationChannel* channel = AddChannel(bone ? bone : "");
        // When a bone name comes up again, the first animation keeps the channel and the later
        // one's keys are skipped.
        if (!channel) continue;
        for (UINT k = 0, n = source->GetNumScaleKeys(a); k < n; ++k) {
            D3DXKEY_VECTOR3 key;
            ThrowIfFailed(source->GetScaleKey(a, k, &key));
            channel->InsertScaleKey(key);
        }
        for (UINT k = 0, n = source->GetNumRotationKeys(a); k < n; ++k) {
            D3DXKEY_QUATERNION key;
            ThrowIfFailed(source->GetRotationKey(a, k, &key));
            // The file's rotation turns the other way round from the engine's.
            key.Value = D3DXQUATERNION(-key.Value.x, -key.Value.y, -key.Value.z, key.Value.w);
            channel->InsertRotationKey(key);
        }
        for (UINT k = 0, n = source->GetNumTranslationKeys(a); k < n; ++k) {
            D3DXKEY_VECTOR3 key;
            ThrowIfFailed(source->GetTranslationKey(a, k, &key));
            channel->InsertTranslationKey(key);
        }
    }
}

AnimationSet::~AnimationSet()
{
    // Tracks hold their set, so none can still be linked here.
    m_Channels.clear();
    m_ChannelIndex.Clear();
    m_KeyTimes.clear();
}

// The built flag can stay as it is: a new channel has no keys, adds no times, and Sample returns
// before reading its tables.
AnimationChannel* AnimationSet::AddChannel(const std::string& bone)
{
    bool inserted = false;
    auto entry = m_ChannelIndex.FindOrInsert(bone, &inserted);
    if (!inserted) return nullptr;
    try {
        m_Channels.push_back(std::make_unique<AnimationChannel>(this, NameKey(bone)));
    } catch (...) {
        // Takes the name back out, or the index would hold an entry without a channel and refuse
        // that name from then on.
        m_ChannelIndex.Erase(entry);
        throw;
    }
    entry->value = uint32_t(m_Channels.size() - 1);
    return m_Channels.back().get();
}

void AnimationSet::BuildKeyTimes()
{
    std::vector<float> times;
    for (const auto& c : m_Channels) {
        AddTimes(c->m_Scale.keys, times);
        AddTimes(c->m_Rotation.keys, times);
        AddTimes(c->m_Translation.keys, times);
    }
    std::sort(times.begin(), times.end());
    // Only exactly equal times fall together, which needs the sort first; times that differ
    // slightly keep slots of their own.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    for (const auto& c : m_Channels) {
        FillNext(c->m_Scale, times);
        FillNext(c->m_Rotation, times);
        FillNext(c->m_Translation, times);
    }
    m_KeyTimes = std::move(times);
    // Set last, so that an exception on the way leaves the set unbuilt and the next search starts
    // again.
    m_bKeyTimesBuilt = true;
}

uint32_t AnimationSet::FindKeyIndex(float seconds, float& ticks)
{
    if (!m_bKeyTimesBuilt) BuildKeyTimes();
    ticks = seconds * m_fTicksPerSecond;
    // The slot counts the merged times at or before ticks. At 10 ticks per second, 0.75 s is 7.5
    // ticks; among 0, 5, 10 that is slot 2, where a track with keys at 0 and 10 has next key 1 and
    // blends by 0.75.
    return uint32_t(std::upper_bound(m_KeyTimes.begin(), m_KeyTimes.end(), ticks) - m_KeyTimes.begin());
}

void AnimationSet::Apply(Skeleton& skeleton, float seconds, float weight)
{
    float ticks = 0;
    const uint32_t slot = FindKeyIndex(seconds, ticks);
    for (const auto& c : m_Channels)
        if (Bone* bone = skeleton.FindBone(c->GetBoneName())) c->SetBone(*bone, ticks, slot, weight);
}

} // namespace dx
