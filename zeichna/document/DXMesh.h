#pragma once
// A 3D model as the host's 3D device holds it: the transform of its node, its
// transform into the drawing, its boxes and the colours of its parts. The
// drawing library places, measures and recolours it; the host renders it.
#include "platform/tensa/AffineTransformation3.h"
#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Quat4.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fw {
class CArchive;
}

namespace Zeichna {

class CDXMesh {
public:
    // One node of the model's colour tree. Items match the model's nodes by
    // position: the i-th colour is the node's i-th part, the i-th child its
    // i-th child node.
    struct ColorItem {
        std::wstring name;            // filled by the device, not stored
        std::vector<uint32_t> colors; // 0x00BBGGRR, one per part
        std::vector<ColorItem> children;
    };

    // A new mesh of the same model, transform and colours.
    virtual CDXMesh* Clone() = 0;
    // The model's box before and after its world transform; empty without one.
    virtual void GetLocalBounds(Tensa::AxisAlignedBox3f& box) = 0;
    virtual void GetWorldBounds(Tensa::AxisAlignedBox3f& box) = 0;
    // The node's own transform, relative to its parent.
    virtual void GetTransform(Tensa::Vector3f& scale, Tensa::Quat4f& rotation, Tensa::Vector3f& translation) = 0;
    virtual void SetTransform(const Tensa::Vector3f& scale, const Tensa::Quat4f& rotation,
                              const Tensa::Vector3f& translation) = 0;
    // The transform into drawing coordinates.
    virtual void GetWorldTransform(Tensa::AffineTransformation3f& transform) = 0;
    virtual void SetWorldTransform(const Tensa::AffineTransformation3f& transform) = 0;
    virtual void MarkEntities(bool mark) = 0;
    virtual void GetColorItems(ColorItem& root) = 0;
    // True when a part's colour changed; parts and children beyond the
    // shorter list keep theirs.
    virtual bool SetColorItems(const ColorItem& root) = 0;

protected:
    // Meshes go back through the device's ReleaseMesh.
    virtual ~CDXMesh() = default;
};

// The stored form of a colour tree, item by item: the colour count, the
// colours, the child count, the children. Names are not stored. Reading
// replaces the item's colours and children and refuses counts the archive
// cannot hold and trees nested deeper than any model.
void WriteColorItem(fw::CArchive& ar, const CDXMesh::ColorItem& item);
void ReadColorItem(fw::CArchive& ar, CDXMesh::ColorItem& item);

} // namespace Zeichna
