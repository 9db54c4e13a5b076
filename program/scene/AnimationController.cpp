/*
 * Turns one controller time into a local time for each enabled track, then has the tracks pose a
 * skeleton in the order they were added. An enabled track sits in an intrusive list headed by its
 * set and is counted by its controller, so both must outlive its removal from the list. SetTime
 * stores the local times and Apply only reads them, so the time is set first. Copied controllers
 * share the sets, keys included, but own their tracks.
 */
#include "program/scene/AnimationController.h"

#include "program/scene/DxError.h"

#include <cmath>

namespace dx {

AnimationTrack::AnimationTrack(AnimationController* controller, uint32_t index, AnimationSet* set, bool enabled,
                               float weight, float speed, bool looping)
    : m_pController(controller), m_nIndex(index), m_pSet(set), m_fWeight(weight), m_fSpeed(speed), m_bEnabled(enabled),
      m_bLooping(looping)
{}

AnimationTrack::~AnimationTrack()
{
    // The enabled flag also stands for being linked: an enabled track must have gone through Link
    // before it is destroyed, or the count and the set's list would be spoiled.
    if (m_bEnabled) Unlink();
}

void AnimationTrack::Link()
{
    // Goes in at the head, so a set lists its newest track first, and tracks of several
    // controllers may share one list.
    m_pPrevInSet = nullptr;
    m_pNextInSet = m_pSet->m_pFirstTrack;
    if (m_pNextInSet) m_pNextInSet->m_pPrevInSet = this;
    m_pSet->m_pFirstTrack = this;
    ++m_pController->m_nEnabled;
}

void AnimationTrack::Unlink()
{
    if (m_pPrevInSet)
        m_pPrevInSet->m_pNextInSet = m_pNextInSet;
    else
        m_pSet->m_pFirstTrack = m_pNextInSet;
    if (m_pNextInSet) m_pNextInSet->m_pPrevInSet = m_pPrevInSet;
    m_pNextInSet = m_pPrevInSet = nullptr;
    // Without an enabled track Apply poses nothing, so no change is left to report.
    if (--m_pController->m_nEnabled == 0) m_pController->m_bChanged = false;
}

void AnimationTrack::SetTime(float seconds)
{
    const float period = m_pSet->GetPeriod();
    float local;
    if (m_bLooping) {
        // A set without length stays at its start.
        local = period > 0 ? std::fmod(seconds, period) : 0;
        // fmod keeps the sign of its first argument: with period 2, -0.5 stays -0.5 and becomes
        // 1.5 here, while 5 gives 1.
        if (local < 0) local += period;
    } else {
        local = seconds > period ? period : seconds < 0 ? 0 : seconds;
    }
    // The changed flag rises only when the local time moves. A track that stops at period 2 yields
    // 2 for both 3 and 4, so the second call reports nothing.
    if (local == m_fLocalTime) return;
    m_fLocalTime = local;
    m_pController->m_bChanged = true;
}

AnimationController::AnimationController(ID3DXAnimationController* source)
{
    m_Sets.reserve(source->GetMaxNumAnimationSets());
    const UINT maxTracks = source->GetMaxNumTracks();
    m_Tracks.reserve(maxTracks);
    std::vector<bool> looping;
    for (UINT i = 0, n = source->GetNumAnimationSets(); i < n; ++i) {
        d3d::ComPtr<ID3DXKeyframedAnimationSet> set;
        const HRESULT hr = source->GetAnimationSet(i, set.Out());
        if (FAILED(hr)) DxError::_Raise(hr);
        if (!set) DxError::_Raise(E_NOINTERFACE);
        // Runs parallel to m_Sets, because looping belongs to the set in the source but to the
        // track here.
        looping.push_back(set->GetPlaybackType() == D3DXPLAY_LOOP);
        const util::ref_ptr<AnimationSet> copy(new AnimationSet(set.get()));
        AddSet(copy.get());
    }
    // A track whose set or description cannot be had is left out, so indices here may be lower
    // than the source's.
    for (UINT i = 0; i < maxTracks; ++i) {
        d3d::ComPtr<ID3DXKeyframedAnimationSet> played;
        if (FAILED(source->GetTrackAnimationSet(i, played.Out())) || !played) continue;
        const char* name = played->GetName();
        const NameKey key(name ? name : "");
        for (size_t s = 0; s < m_Sets.size(); ++s) {
            if (!(m_Sets[s]->GetName() == key)) continue;
            D3DXTRACK_DESC desc{};
            if (FAILED(source->GetTrackDesc(i, &desc))) break;
            AddTrack(m_Sets[s].get(), desc.Enable != 0, desc.Weight, desc.Speed, looping[s]);
            break;
        }
    }
    // Comes after the tracks are added, since SetTime reaches only those already there.
    const double time = source->GetTime();
    if (time != 0) SetTime(float(time));
}

AnimationController::AnimationController(const AnimationController& other)
    : util::RefBase(), m_Sets(other.m_Sets), m_fTime(other.m_fTime)
{
    m_Tracks.reserve(other.m_Tracks.capacity());
    for (const auto& t : other.m_Tracks) {
        AddTrack(t->m_pSet.get(), t->m_bEnabled, t->m_fWeight, t->m_fSpeed, t->m_bLooping);
        // Copied directly: m_fTime already equals the other's, so SetTime with that time would
        // return early.
        m_Tracks.back()->m_fLocalTime = t->m_fLocalTime;
    }
}

AnimationController::~AnimationController()
{
    // Each enabled track writes to its set and to this controller as it goes, so tracks are
    // destroyed first.
    m_Tracks.clear();
    m_Sets.clear();
}

uint32_t AnimationController::AddSet(AnimationSet* set)
{
    m_Sets.emplace_back(set);
    return uint32_t(m_Sets.size() - 1);
}

uint32_t AnimationController::AddTrack(AnimationSet* set, bool enabled, float weight, float speed, bool looping)
{
    const uint32_t index = uint32_t(m_Tracks.size());
    m_Tracks.push_back(std::make_unique<AnimationTrack>(this, index, set, enabled, weight, speed, looping));
    if (enabled) m_Tracks.back()->Link();
    m_bChanged = true;
    return index;
}

void AnimationController::SetTime(float seconds)
{
    if (seconds == m_fTime) return;
    m_fTime = seconds;
    for (const auto& t : m_Tracks)
        if (t->m_bEnabled) t->SetTime(seconds);
}

void AnimationController::Apply(Skeleton& skeleton)
{
    // Weights do not blend tracks: two at 0.5 on one bone leave the second's half-weight pose.
    for (const auto& t : m_Tracks)
        if (t->m_bEnabled) t->m_pSet->Apply(skeleton, t->m_fLocalTime, t->m_fWeight);
}

} // namespace dx
