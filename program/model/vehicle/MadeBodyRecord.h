#pragma once
// What a generated body drawing was last made from, and what the drawing held
// right after: a reset that finds both unchanged can keep the drawing instead
// of making the same faces, normals and colours again.
#include <cstdint>
#include <vector>

namespace Zeichna {
class CDxfDraw;
}

class MadeBodyRecord {
public:
    // After a making from `inputs`. A drawing that holds anything but solids,
    // is being edited or has listeners is not kept: it is always made again.
    void Take(std::vector<uint64_t> inputs, const Zeichna::CDxfDraw& drawing);
    void Forget();
    // The drawing is word for word what the making from the same inputs left.
    bool StillHolds(const std::vector<uint64_t>& inputs, const Zeichna::CDxfDraw& drawing) const;

private:
    bool m_bKept = false;
    std::vector<uint64_t> m_inputs;
    std::vector<uint64_t> m_state;
};

// Everything of a drawing that a making sets or that its result depends on,
// word by word; false when the drawing cannot be kept (see Take).
bool CaptureBodyDrawing(const Zeichna::CDxfDraw& drawing, std::vector<uint64_t>& out);
