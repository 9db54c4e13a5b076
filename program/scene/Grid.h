#pragma once
// A measuring grid on the ground plane, as dots at the crossings or as lines,
// over the part of the ground the camera sees, coarsened by fives until its
// cells are large enough on screen.
#include "program/scene/BatchRenderer.h"

#include <cstdint>
#include <memory>

namespace dx {

class Viewport;

class Grid {
public:
    enum Mode : int32_t { MODE_NONE = 0, MODE_DOTS = 1, MODE_LINES = 2 };
    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
    };
    using Renderer = BatchRenderer<Vertex>;

    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_nMode; }
    void Render(Viewport& viewport);

    // The cells chosen by the last Render: first crossing, spacing and count.
    struct Cells {
        float x0 = 0, y0 = 0, sx = 0, sy = 0;
        int64_t nx = 0, ny = 0;
    };
    // The cells over the visible x and y range for a viewport of that many
    // pixels on its larger side; false when no grid fits.
    static bool ChooseCells(float xmin, float xmax, float ymin, float ymax, int64_t pixels, bool dots, float sx,
                            float sy, Cells& cells);
    const Cells& GetCells() const { return m_Cells; }
    Renderer* GetRenderer() const { return m_pRenderer.get(); }

    D3DCOLOR m_nColour = 0;
    float m_fSpacingX = 1.0f, m_fSpacingY = 1.0f; // [m]
    float m_fDistanceLimit = 250.0f;              // [m]

private:
    int32_t m_nMode = MODE_NONE;
    // The dot renderer in mode 1, the line renderer in mode 2.
    std::unique_ptr<Renderer> m_pRenderer;
    Cells m_Cells;
};

} // namespace dx
