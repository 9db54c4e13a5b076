#pragma once
// What the tyre-contact window does to the analysis without a window: the
// speed ratio, zooming and scrolling the view, the zoom slider's steps, the
// mirrored drawing and the photo fitted to the view.
#include "program/model/vehicledata/TireContactParams.h"

namespace TireContact {

// speed1 / speed2, 0 while the grazed vehicle hardly moves.
double SpeedRatio(const TireContactParams& t);
// speed2 for ratio z: 0 for z = 0, else with the sign of z.
double Speed2FromRatio(double speed1, double z);

double ViewWidth(const TireContactParams& t);
// Scales the view about its centre.
void ScaleView(TireContactParams& t, double factor);
void SetViewWidth(TireContactParams& t, double width);
// One wheel notch (delta 120) changes the width by 3 %, forward narrows it;
// never below 0.075 m.
void WheelZoom(TireContactParams& t, int delta);

// The zoom slider, -100 .. -1, from the view width.
int ZoomSliderPosition(const TireContactParams& t);
enum class SliderRequest { LineLeft, LineRight, PageLeft, PageRight, Thumb, LeftEnd, RightEnd };
// The slider's value (view width × 40/3, 1 .. 1000) after the request;
// thumb takes the slider position.
int ZoomSliderValue(int present, SliderRequest request, int thumb = 0);

// Moves the view by (to - from) / 100 of its width: right for a growing
// horizontal position, down for a growing vertical one. Gives the new thumb
// position, held in -100 .. 100.
int ScrollView(TireContactParams& t, bool horizontal, int from, int to);

// Every object of the drawing turned half round the vertical axis: x to -x.
void MirrorDrawing(Zeichna::CDxfDraw& drawing);

// The photo spanning the view: scale, and the insertion point at the view's
// top left.
void FitPhotoToView(CTireContactImage& t);

// The drag of tool 2 and the length entered give the photo's new scale.
double MeasuredScale(double scale, double dragged, double entered);

} // namespace TireContact
