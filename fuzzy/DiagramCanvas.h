#pragma once
// What the diagrams of the variables need from a drawing context: world
// mapping, pens and brushes, lines, polygons and text. A drawing context of the
// drawing library stands behind it through a small adapter.
#include <cstdint>
#include <string>

struct DiagramRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct DiagramPoint {
    float x = 0, y = 0;
};

// Colours as 0x00BBGGRR words.
constexpr uint32_t DiagramRGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

class DiagramCanvas {
public:
    virtual ~DiagramCanvas() = default;

    virtual void SetIdentity() = 0;
    // Maps the world window (x from left to right, y from top to bottom) onto
    // the device rectangle.
    virtual void SetMapping(float worldLeft, float worldTop, float worldRight, float worldBottom,
                            const DiagramRect& device) = 0;
    virtual void SetPen(uint32_t colour) = 0;
    virtual void SetBrush(uint32_t colour) = 0;
    // Text height in world units; the text stands upright.
    virtual void SetTextHeight(float height) = 0;
    // Centred horizontally, or left and top aligned.
    virtual void SetTextCentred(bool centred) = 0;

    virtual void DrawLine(double x1, double y1, double x2, double y2, double depth) = 0;
    // A line in device pixels.
    virtual void DrawLineT(int x1, int y1, int x2, int y2) = 0;
    virtual void DrawPolygon(int count, const DiagramPoint* points, double depth) = 0;
    // World point to device pixels; true when it lies inside the visible region.
    virtual bool MapPoint(const DiagramPoint& world, int& x, int& y) = 0;
    virtual void DrawText(float x, float y, float z, const std::wstring& text) = 0;
};
