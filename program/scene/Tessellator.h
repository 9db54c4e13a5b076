#pragma once
// The engine's one polygon tessellator. Its users (outline fonts, the drawing
// context) set their own callbacks, data and mode before each polygon and
// tessellate one polygon at a time on the GUI thread.
struct GLUtesselator;

namespace dx {

class Tessellator {
public:
    Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;
    ~Tessellator();

    GLUtesselator* Get() const { return m_pTess; }

private:
    GLUtesselator* m_pTess;
};

} // namespace dx

extern dx::Tessellator* g_pTessellator;
