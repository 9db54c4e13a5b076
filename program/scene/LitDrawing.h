#pragma once
// The lighting states a 3D drawing context offers to the models that draw
// lit surfaces into it; the 3D view's context gives them.
#include <cstdint>

namespace dx {

class LitDrawing {
public:
    virtual void SetSpecularPower(float power) = 0;
    virtual void SetSpecularEnable(bool enable) = 0;
    virtual void SetTwoSidedLighting(bool on) = 0;
    // ARGB; a context without highlight colours ignores it.
    virtual void SetSpecularColor(uint32_t) {}

protected:
    ~LitDrawing() = default;
};

} // namespace dx
