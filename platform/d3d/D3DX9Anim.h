#pragma once
// Key-framed animations of X model files as the 3D helper library hands them
// on: per animation (named after the frame it drives) scale, rotation and
// translation keys in ticks. Rotations come as the file writes them (w, x, y,
// z into a quaternion's w and x, y, z), not conjugated; matrix keys are split
// into the three.
#include "platform/d3d/D3D9.h"

inline constexpr double kDefaultTicksPerSecond = 4800;

struct D3DXKEY_VECTOR3 {
    float Time; // ticks
    D3DXVECTOR3 Value;
};

struct D3DXKEY_QUATERNION {
    float Time; // ticks
    D3DXQUATERNION Value;
};

enum D3DXPLAYBACK_TYPE : uint32_t { D3DXPLAY_LOOP = 0, D3DXPLAY_ONCE = 1, D3DXPLAY_PINGPONG = 2 };

struct D3DXTRACK_DESC {
    DWORD Priority;
    float Weight;
    float Speed;
    double Position; // [s]
    BOOL Enable;
};

class ID3DXKeyframedAnimationSet : public IUnknown {
public:
    virtual const char* GetName() = 0;
    // The last key's time [s].
    virtual double GetPeriod() = 0;
    virtual D3DXPLAYBACK_TYPE GetPlaybackType() = 0;
    virtual double GetSourceTicksPerSecond() = 0;
    virtual UINT GetNumAnimations() = 0;
    virtual HRESULT GetAnimationNameByIndex(UINT animation, const char** name) = 0;
    virtual UINT GetNumScaleKeys(UINT animation) = 0;
    virtual HRESULT GetScaleKey(UINT animation, UINT key, D3DXKEY_VECTOR3* out) = 0;
    virtual UINT GetNumRotationKeys(UINT animation) = 0;
    virtual HRESULT GetRotationKey(UINT animation, UINT key, D3DXKEY_QUATERNION* out) = 0;
    virtual UINT GetNumTranslationKeys(UINT animation) = 0;
    virtual HRESULT GetTranslationKey(UINT animation, UINT key, D3DXKEY_VECTOR3* out) = 0;
};

class ID3DXAnimationController : public IUnknown {
public:
    virtual UINT GetNumAnimationSets() = 0;
    // In file order; the caller receives a reference.
    virtual HRESULT GetAnimationSet(UINT index, ID3DXKeyframedAnimationSet** set) = 0;
    virtual UINT GetMaxNumAnimationSets() = 0;
    virtual UINT GetMaxNumTracks() = 0;
    // The set the track plays (the caller receives a reference); null for an
    // empty track.
    virtual HRESULT GetTrackAnimationSet(UINT track, ID3DXKeyframedAnimationSet** set) = 0;
    virtual HRESULT GetTrackDesc(UINT track, D3DXTRACK_DESC* desc) = 0;
    // [s]
    virtual double GetTime() = 0;
};

namespace d3d {
struct XFileContent;
// A controller over the file's animation sets; null when it has none. It has
// a track per set; only the first plays, enabled at full weight and speed,
// the first set.
HRESULT CreateAnimationController(const XFileContent& content, ID3DXAnimationController** out);
} // namespace d3d
