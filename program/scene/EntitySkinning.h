#pragma once
// What an entity of a skinned mesh asks of its own skeleton and of its
// animation controller. The skeleton and the animation are made elsewhere and
// plugged in through the factory below; without one a skinned mesh is drawn
// in its bind pose.
#include "platform/d3d/D3DXMath.h"
#include "platform/util/RefBase.h"

#include <cstdint>
#include <memory>

namespace dx {

class Entity;
class SkinData;

class EntitySkinning {
public:
    virtual ~EntitySkinning() = default;
    // For a cloned entity: the same bones and, when up to date, their matrices.
    virtual std::unique_ptr<EntitySkinning> CopyFor(Entity& entity) const = 0;
    // The entity's node moved: cached bone world matrices are stale.
    virtual void Invalidate() = 0;
    // Bone matrices brought up to date first; src and dst hold the mesh's vertex count.
    virtual void UpdateSkinnedMesh(const void* src, void* dst) = 0;
    // Offset times world of a bone, for meshes the device blends.
    virtual const D3DXMATRIX& GetBoneMatrix(uint32_t boneId) = 0;
};

class EntityAnimation : public util::RefBase {
public:
    virtual util::ref_ptr<EntityAnimation> Copy() const = 0;
    // False when the time is the one already set.
    virtual bool SetTime(double seconds) = 0;
    // Poses the skeleton from every enabled animation set.
    virtual void Apply(EntitySkinning& skinning) = 0;
};

using SkinningFactory = std::unique_ptr<EntitySkinning> (*)(Entity& entity, SkinData& skin);
// Returns the one set before; null removes it.
SkinningFactory SetSkinningFactory(SkinningFactory factory);
SkinningFactory GetSkinningFactory();

} // namespace dx
