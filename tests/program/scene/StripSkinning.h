#pragma once
// A skinned strip for the entity tests, and what stands in for its skeleton
// and animation: the test's animation sets the bone matrices directly.
#include "program/scene/Entity.h"
#include "program/scene/SkinData.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace test_scene {

// A strip of two squares along x skinned to "upper" and "lower"; the bone
// frames hang below "arm" beside the mesh's frame, so they get no nodes.
inline const char* const kStrip = R"(xof 0303txt 0032
Frame model {
  Frame strip {
    Mesh { 6; 0;0;0;, 0;1;0;, 1;0;0;, 1;1;0;, 2;0;0;, 2;1;0;; 2; 4;0,2,3,1;, 4;2,4,5,3;;
      MeshNormals { 1; 0;0;1;; 2; 4;0,0,0,0;, 4;0,0,0,0;; }
      XSkinMeshHeader { 2; 2; 2; }
      SkinWeights { "upper"; 4; 0,1,2,3; 1,1,1,0.5; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "lower"; 3; 3,4,5; 0.5,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1;; }
    }
  }
  Frame arm {
    Frame upper {
      FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      Frame lower { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
    }
  }
}
)";

// Stands in for the skeleton: bone matrices set by the test's animation.
struct StripSkinning : dx::EntitySkinning {
    explicit StripSkinning(dx::SkinData& skin) : skin(&skin), bones(skin.GetBoneCount())
    {
        for (D3DXMATRIX& m : bones) D3DXMatrixIdentity(&m);
    }
    std::unique_ptr<dx::EntitySkinning> CopyFor(dx::Entity&) const override
    {
        return std::make_unique<StripSkinning>(*this);
    }
    void Invalidate() override { ++invalidations; }
    void UpdateSkinnedMesh(const void* src, void* dst) override
    {
        ASSERT_EQ(skin->GetSkinInfo()->UpdateSkinnedMesh(bones.data(), nullptr, src, dst), S_OK);
    }
    const D3DXMATRIX& GetBoneMatrix(uint32_t bone) override { return bones.at(bone); }

    dx::SkinData* skin;
    std::vector<D3DXMATRIX> bones;
    int invalidations = 0;
};

inline std::unique_ptr<dx::EntitySkinning> MakeStripSkinning(dx::Entity&, dx::SkinData& skin)
{
    return std::make_unique<StripSkinning>(skin);
}

// Turns the lower bone about its joint at x = 1 by a quarter turn per second.
struct TurnAnimation : dx::EntityAnimation {
    util::ref_ptr<dx::EntityAnimation> Copy() const override { return new TurnAnimation(*this); }
    bool SetTime(double seconds) override
    {
        if (seconds == time) return false;
        time = seconds;
        return true;
    }
    void Apply(dx::EntitySkinning& skinning) override
    {
        auto& s = static_cast<StripSkinning&>(skinning);
        D3DXMATRIX turn, joint, offsetTurn;
        D3DXMatrixRotationZ(&turn, float(time * 3.14159265358979 / 2));
        D3DXMatrixTranslation(&joint, 1, 0, 0);
        D3DXMatrixMultiply(&offsetTurn, s.skin->GetSkinInfo()->GetBoneOffsetMatrix(1), &turn);
        D3DXMatrixMultiply(&s.bones[1], &offsetTurn, &joint);
        ++applied;
    }
    double time = 0;
    int applied = 0;
};

struct ScopedSkinningFactory {
    explicit ScopedSkinningFactory(dx::SkinningFactory f) : before(dx::SetSkinningFactory(f)) {}
    ~ScopedSkinningFactory() { dx::SetSkinningFactory(before); }
    dx::SkinningFactory before;
};

} // namespace test_scene
