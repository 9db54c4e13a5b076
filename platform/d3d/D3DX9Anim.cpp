/*
 * Turns the animation data of a parsed X file into reference-counted objects that hand out their
 * keys by index. CreateAnimationController builds one controller with a set for each animation set
 * in the content, and each set keeps one track per animated frame. All keys are converted and
 * sorted while building, and the getters then only read them. Nothing here plays or blends: the
 * caller takes the keys and does the timing itself.
 */
#include "platform/d3d/D3DX9Anim.h"

#include "platform/d3d/XFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// Supplies the reference count for an interface. The count starts at 1, which belongs to whoever
// called new, and the object deletes itself at zero, so it has to live on the heap.
template <class Base>
class Counted : public Base {
public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        // The result is kept in a local because the members are gone after the delete. The atomic
        // decrement lets exactly one caller see zero.
        const ULONG r = --m_refs;
        if (r == 0) delete this;
        return r;
    }

private:
    std::atomic<ULONG> m_refs{1};
};

// The keys of one frame. The three lists are independent and may differ in length or be empty.
struct Track {
    std::string name;
    std::vector<D3DXKEY_VECTOR3> scale, translation;
    std::vector<D3DXKEY_QUATERNION> rotation;
};

// The rotation of a row-vector matrix whose rows are unit and orthogonal.
D3DXQUATERNION QuaternionOfRows(const float r[3][3])
{
    D3DXQUATERNION q;
    const float trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch divides by four times a component that is at least one half for a true rotation,
    // so s never gets near zero. The identity has trace 3, s = 4 and w = 1. A half turn about x
    // has trace -1 and takes the next branch, where s = 4 and x = 1.
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(r[1][2] - r[2][1]) / s, (r[2][0] - r[0][2]) / s, (r[0][1] - r[1][0]) / s, s / 4};
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        const float s = std::sqrt(1 + r[0][0] - r[1][1] - r[2][2]) * 2;
        q = {s / 4, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[1][2] - r[2][1]) / s};
    } else if (r[1][1] >= r[2][2]) {
        const float s = std::sqrt(1 + r[1][1] - r[0][0] - r[2][2]) * 2;
        q = {(r[0][1] + r[1][0]) / s, s / 4, (r[1][2] + r[2][1]) / s, (r[2][0] - r[0][2]) / s};
    } else {
        const float s = std::sqrt(1 + r[2][2] - r[0][0] - r[1][1]) * 2;
        q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, s / 4, (r[0][1] - r[1][0]) / s};
    }
    return q;
}

// A matrix key split into scale, rotation and translation; the rotation is
// handed on in the file's convention like the rotation keys.
void SplitMatrixKey(float time, const float* m, Track& t)
{
    float rows[3][3];
    D3DXVECTOR3 scale;
    float* s[3] = {&scale.x, &scale.y, &scale.z};
    for (int i = 0; i < 3; ++i) {
        const float len = std::sqrt(m[i * 4] * m[i * 4] + m[i * 4 + 1] * m[i * 4 + 1] + m[i * 4 + 2] * m[i * 4 + 2]);
        *s[i] = len;
        // Dividing a row by its length leaves the pure rotation. A row of length zero has no
        // direction, so the identity row replaces it and avoids dividing by zero; the scale stays
        // 0.
        for (int j = 0; j < 3; ++j) rows[i][j] = len > 0 ? m[i * 4 + j] / len : (i == j ? 1.0f : 0.0f);
    }
    // A mirroring matrix keeps its rotation proper and puts the mirror into the scale.
    const float det = rows[0][0] * (rows[1][1] * rows[2][2] - rows[1][2] * rows[2][1]) -
                      rows[0][1] * (rows[1][0] * rows[2][2] - rows[1][2] * rows[2][0]) +
                      rows[0][2] * (rows[1][0] * rows[2][1] - rows[1][1] * rows[2][0]);
    // Negating both the x scale and the first row leaves their product unchanged. For the diagonal
    // (1, 1, -1) this gives scale (-1, 1, 1) and a half turn about y, which multiply back to the
    // same matrix.
    if (det < 0) {
        scale.x = -scale.x;
        for (float& f : rows[0]) f = -f;
    }
    const D3DXQUATERNION q = QuaternionOfRows(rows);
    t.scale.push_back({time, scale});
    // The conjugate is stored because QuaternionOfRows gives the opposite sense of turn from the
    // file's rotation keys, which are passed on with their signs as they are.
    t.rotation.push_back({time, D3DXQUATERNION(-q.x, -q.y, -q.z, q.w)});
    t.translation.push_back({time, D3DXVECTOR3(m[12], m[13], m[14])});
}

// The public members are filled while building. The name pointers handed out point into the set's
// own strings, so they hold only as long as the set does.
class AnimationSet final : public Counted<ID3DXKeyframedAnimationSet> {
public:
    std::string name;
    double ticksPerSecond = kDefaultTicksPerSecond;
    D3DXPLAYBACK_TYPE playback = D3DXPLAY_LOOP;
    std::vector<Track> tracks;

    const char* GetName() override { return name.c_str(); }
    // Takes the latest key time over all tracks and converts ticks to seconds: a last key at 160
    // with 80 ticks per second gives 2. Looking only at the back of each list relies on the keys
    // being sorted. A set without keys gives 0.
    double GetPeriod() override
    {
        float last = 0;
        for (const Track& t : tracks) {
            if (!t.scale.empty()) last = std::max(last, t.scale.back().Time);
            if (!t.rotation.empty()) last = std::max(last, t.rotation.back().Time);
            if (!t.translation.empty()) last = std::max(last, t.translation.back().Time);
        }
        return last / ticksPerSecond;
    }
    D3DXPLAYBACK_TYPE GetPlaybackType() override { return playback; }
    double GetSourceTicksPerSecond() override { return ticksPerSecond; }
    UINT GetNumAnimations() override { return UINT(tracks.size()); }
    HRESULT GetAnimationNameByIndex(UINT a, const char** out) override
    {
        if (a >= tracks.size() || !out) return D3DERR_INVALIDCALL;
        *out = tracks[a].name.c_str();
        return S_OK;
    }
    // A bad track index gives 0 keys here, so a loop over the count does nothing, while the key
    // getters answer it with an error.
    UINT GetNumScaleKeys(UINT a) override { return a < tracks.size() ? UINT(tracks[a].scale.size()) : 0; }
    UINT GetNumRotationKeys(UINT a) override { return a < tracks.size() ? UINT(tracks[a].rotation.size()) : 0; }
    UINT GetNumTranslationKeys(UINT a) override { return a < tracks.size() ? UINT(tracks[a].translation.size()) : 0; }
    HRESULT GetScaleKey(UINT a, UINT k, D3DXKEY_VECTOR3* out) override { return Get(a, k, &Track::scale, out); }
    HRESULT GetRotationKey(UINT a, UINT k, D3DXKEY_QUATERNION* out) override
    {
        return Get(a, k, &Track::rotation, out);
    }
    HRESULT GetTranslationKey(UINT a, UINT k, D3DXKEY_VECTOR3* out) override
    {
        return Get(a, k, &Track::translation, out);
    }

private:
    // The member pointer selects the key list, so one bounds check serves all three kinds. The
    // track index is tested first because the second test already uses it.
    template <class Key>
    HRESULT Get(UINT a, UINT k, std::vector<Key> Track::*keys, Key* out)
    {
        if (a >= tracks.size() || k >= (tracks[a].*keys).size() || !out) return D3DERR_INVALIDCALL;
        *out = (tracks[a].*keys)[k];
        return S_OK;
    }
};

class Controller final : public Counted<ID3DXAnimationController> {
public:
    std::vector<d3d::ComPtr<AnimationSet>> sets;

    UINT GetNumAnimationSets() override { return UINT(sets.size()); }
    // The caller receives a reference of its own and has to release it.
    HRESULT GetAnimationSet(UINT i, ID3DXKeyframedAnimationSet** out) override
    {
        if (i >= sets.size() || !out) return D3DERR_INVALIDCALL;
        *out = sets[i].get();
        (*out)->AddRef();
        return S_OK;
    }
    UINT GetMaxNumAnimationSets() override { return UINT(sets.size()); }
    UINT GetMaxNumTracks() override { return UINT(sets.size()); }
    HRESULT GetTrackAnimationSet(UINT track, ID3DXKeyframedAnimationSet** out) override
    {
        if (track >= sets.size() || !out) return D3DERR_INVALIDCALL;
        *out = nullptr;
        // Only track 0 carries a set. Any other valid track succeeds with a null pointer, so
        // callers must test the pointer as well as the result.
        if (track == 0) return GetAnimationSet(0, out);
        return S_OK;
    }
    HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) override
    {
        if (track >= sets.size() || !desc) return D3DERR_INVALIDCALL;
        *desc = {0, 1.0f, 1.0f, 0.0, track == 0};
        return S_OK;
    }
    double GetTime() override { return 0; }
};

} // namespace

namespace d3d {

// Content without animation sets gives S_OK and a null controller, so success alone does not mean
// there is one. The output is cleared first, and stays null when memory runs out.
HRESULT CreateAnimationController(const XFileContent& content, ID3DXAnimationController** out)
{
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (content.animationSets.empty()) return S_OK;
    try {
        // The new object already counts one reference, and the ComPtr takes that one over; adding
        // another would keep the object alive for good.
        auto controller = ComPtr<Controller>::Adopt(new Controller);
        for (const XAnimationSet& xs : content.animationSets) {
            auto set = ComPtr<AnimationSet>::Adopt(new AnimationSet);
            set->name = xs.name;
            // Zero leaves the default in place, since GetPeriod divides by this value.
            if (content.ticksPerSecond) set->ticksPerSecond = content.ticksPerSecond;
            for (const XAnimation& xa : xs.animations) {
                Track t;
                t.name = xa.frameName;
                // One animation that is not closed makes the whole set play once, whatever the
                // others say.
                if (!xa.closed) set->playback = D3DXPLAY_ONCE;
                for (const XAnimationKey& k : xa.keys)
                    for (size_t i = 0; i < k.times.size(); ++i) {
                        const float time = float(k.times[i]);
                        switch (k.type) {
                        case XKeyType::Rotation: {
                            const float* v = &k.values[i * 4];
                            // The file puts w first and the constructor takes it last, so 1, 0, 0,
                            // 0 becomes the identity (0, 0, 0, 1). The values are one flat array
                            // with four floats per key, and must hold that many for each time.
                            t.rotation.push_back({time, D3DXQUATERNION(v[1], v[2], v[3], v[0])});
                            break;
                        }
                        case XKeyType::Scale:
                        case XKeyType::Position: {
                            const float* v = &k.values[i * 3];
                            // This has to be a reference, or the key would go into a copy of the
                            // list.
                            auto& keys = k.type == XKeyType::Scale ? t.scale : t.translation;
                            keys.push_back({time, D3DXVECTOR3(v[0], v[1], v[2])});
                            break;
                        }
                        case XKeyType::Matrix: SplitMatrixKey(time, &k.values[i * 16], t); break;
                        }
                    }
                // Keys come sorted by time whatever order the file gives them.
                auto byTime = [](const auto& a, const auto& b) { return a.Time < b.Time; };
                // The stable sort keeps keys with equal times in file order.
                std::stable_sort(t.scale.begin(), t.scale.end(), byTime);
                std::stable_sort(t.rotation.begin(), t.rotation.end(), byTime);
                std::stable_sort(t.translation.begin(), t.translation.end(), byTime);
                set->tracks.push_back(std::move(t));
            }
            controller->sets.push_back(set);
        }
        *out = controller.get();
        (*out)->AddRef();
        // The count is 2 here, and the local ComPtr gives up its own on return, which leaves the
        // caller with the only reference.
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace d3d
