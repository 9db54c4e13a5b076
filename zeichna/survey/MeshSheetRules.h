#pragma once
// What the mesh property sheets decide without a window: the diagonal's
// limit, the side a sub-mesh shares with its parent, which side a picture
// button extends, and when the applied pages make the chain recompute.
#include <cstdint>

namespace Zeichna {

struct CMesh4Data;

// A quadrilateral closes only when the diagonal is no longer than either
// pair of sides it spans; the same limit holds for both diagonals.
double MeshDiagonalLimit(const double side[4]);

// The four-point side (0..3) a sub-mesh at this insertion position shares
// with its parent and so may neither change nor extend; -1 for none.
int MeshSharedSide(int32_t insertionPos);

// A picture button's sub-mesh: its insertion position and the side whose
// length it starts with. False for a button the mesh kind does not have.
struct SubMeshButton {
    int32_t insertionPos;
    int side;
};
bool Mesh3SubMeshButton(int buttonId, SubMeshButton* out);
bool Mesh4SubMeshButton(int buttonId, SubMeshButton* out);

// The pages with unapplied changes. Changed reports set a page's bit; an
// applied page clears it, and true means the last one did.
class MeshSheetChanges {
public:
    void PageChanged(int index)
    {
        if (index >= 0 && index < 32) m_mask |= 1u << index;
    }
    bool PageApplied(int index)
    {
        if (index < 0 || index >= 32 || !(m_mask & (1u << index))) return false;
        m_mask &= ~(1u << index);
        return m_mask == 0;
    }
    uint32_t Mask() const { return m_mask; }

private:
    uint32_t m_mask = 0;
};

} // namespace Zeichna
