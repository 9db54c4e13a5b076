#pragma once
// The draw handler's current code decides who takes the plan view's mouse:
// the library's tools by their codes, and the view's own codes below.
#include <cstdint>

enum : int32_t {
    kCodeNone = 0,          // the library's selection mode
    kCodePolygon = 5,       // the library's closed polyline (friction and slope polygons)
    kCodeLibraryNoKeys = 9, // a library tool that turns the view's keys off
    kCodeSelectCars = 12,   // no tool: the view's own mouse handling
    kCodeZoomWindow = 13,
    kCodePan = 17,
    kCodeMoveCars = 18, // vehicle positioning
    kCodeMoveDrawing = 20,
    kCodeMovePictures = 21,
    kCodeRotatePictures = 22,
    kCodeTapeMeasure = 24,
    kCodeScalePictures = 25,
    kCodeCamera = 26,
    kCodeImpactPoint = 28,
    kCodeContactPlane = 29,
};

// Slope polygons of these groups and above belong to roads.
constexpr uint16_t kFirstRoadGroup = 32000;
// The main frame's kinematics dialog bar.
constexpr int kKinematicsBar = 1006;
