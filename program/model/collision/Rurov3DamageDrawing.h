#pragma once
// The damage page's drawing: the vehicle front seen from above with the
// undamaged contour, a grid and the crushed profile. 125 pixels are the
// vehicle width; y grows upwards from the undamaged front line.
#include "platform/gdi/Gdi.h"
#include "program/model/collision/Rurov3Profile.h"

namespace gdi {
class Device;
class Bitmap;
} // namespace gdi

class Rurov3DamageView {
public:
    static constexpr int kWidthPixels = 125;

    // The drawing area, the vehicle width [m] and the picture's height in pixels.
    Rurov3DamageView(const RECT& area, double width, int pictureHeight);

    POINT ToScreen(double x, double y) const;
    void ToWorld(POINT p, double& x, double& y) const;
    // The top edge of the picture.
    int PictureTop() const { return m_pictureTop; }

    RECT area;
    double w;       // vehicle width [m]
    double d = 0;   // from the front line down to the area's bottom [m]
    double b = 0;   // depth of the undamaged contour [m]
    double top = 0; // world y of the area's top edge

private:
    double m_scale; // pixels per m
    double m_left;  // world x at the area's left edge
    double m_zeroY; // pixel row of the front line
    int m_pictureTop = 0;
};

// The whole drawing; the picture is left out when there is none. The
// metric grid steps 0.5 m, the imperial one a foot.
void DrawRurov3Damage(gdi::Device& dc, const Rurov3DamageView& view, const Rurov3Profile& profile, bool imperial,
                      const gdi::Bitmap* picture);

// The dotted feedback of point i while it is dragged: its marker and the
// lines to its neighbours; drawn twice it is gone.
void DrawRurov3DragFeedback(gdi::Device& dc, const Rurov3DamageView& view, const Rurov3Profile& profile, int i);

// The crushed point i on the screen.
POINT Rurov3ProfilePoint(const Rurov3DamageView& view, const Rurov3Profile& profile, int i);
// The first point whose crushed position lies within 4 pixels of p; -1 none.
int PickRurov3Point(const Rurov3DamageView& view, const Rurov3Profile& profile, POINT p);
