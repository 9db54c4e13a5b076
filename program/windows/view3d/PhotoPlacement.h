#pragma once
// The arithmetic of the photograph laid on the camera's film: its fit, the
// angle edit's text, the zoom, the rectangle dragged with the mouse, and the
// frames of the background video with the brush the photo is drawn with.
#include "zeichna/render/WVT.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <optional>
#include <string>

// The photo's rectangle for a picture of width x height pixels: the whole
// film's width or height, whichever the picture's shape reaches first,
// centred on the film.
Zeichna::fRect FitPhotoToFilm(const Zeichna::fRect& film, int32_t width, int32_t height);

// The angle typed into the edit [rad], normalised; a decimal comma counts as
// a point and an unreadable text as 0.
float ReadPhotoAngle(const std::wstring& text);
// What the edit shows of the angle [rad]: "%.1f °", empty without a photo.
std::wstring PhotoAngleText(float angle, bool loaded);

// Scales the rectangle by factor about its top-left corner.
void ZoomPhotoRect(Zeichna::fRect& rect, double factor);

// The rectangle between two client points of a drag, in film metres through
// the window's mapping; left <= right and top >= bottom whatever the
// direction of the drag.
Zeichna::fRect DraggedPhotoRect(const Zeichna::WVT& wvt, float x0, float y0, float x1, float y1);
// Moves the rectangle by the drag from (x0, y0) to (x1, y1) in client pixels.
void MovePhotoRect(Zeichna::fRect& rect, const Zeichna::WVT& wvt, float x0, float y0, float x1, float y1);

// The background video's frame number at time t [s], 25 frames per second.
int BackgroundVideoFrame(double t);
// The frame-name pattern from the profile, checked: exactly one integer
// conversion (flags and width allowed, "%%" a literal) and no other; the
// file name of frame n, or nothing for a pattern that is not of that form.
std::optional<std::wstring> BackgroundVideoFileName(const std::wstring& pattern, int frame);

// The brush colour of the photo: white with alpha 255 - transparency [%] of 255.
uint32_t PhotoBrushColour(int transparency);
// The photo's four corners in window pixels: its rectangle through the
// mapping, turned by angle [rad] about its centre, rounded; in the order
// top-left, top-right, bottom-right, bottom-left of the unturned rectangle.
struct PhotoCorners {
    float x[4], y[4];
};
PhotoCorners PhotoCornersOnWindow(const Zeichna::fRect& rect, const Zeichna::WVT& wvt, float angle);
