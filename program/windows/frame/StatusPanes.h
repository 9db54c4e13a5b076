#pragma once
// The texts of the main frame's status panes, worked out without windows.
#include <array>
#include <cstdint>
#include <string>

// The panes left to right: message, scale, default friction, simulation
// model, zoom slider.
constexpr std::array<int, 5> kStatusPaneIds = {0, 59146, 59145, 59144, 59147};
constexpr int kScalePane = 59146;
constexpr int kFrictionPane = 59145;
constexpr int kModelPane = 59144;
constexpr int kZoomSliderPane = 59147;

// The field of a pane id, -1 for none.
int StatusPaneIndex(int paneId);

// A language text used as a format must hold exactly one floating conversion
// (%f, %e, %g, %a with flags, width, precision and an optional l) and nothing
// else but "%%": then out is the text with the value in place. Otherwise
// false and out untouched: texts of the language files never reach printf
// unchecked. Numbers in the C locale.
bool FormatOneFloating(const std::wstring& format, double value, std::wstring& out);

// Pane 59146: the scale number 400 / zoom through the format text; a text
// that is no such format is shown as it is.
std::wstring ScalePaneText(const std::wstring& format, double zoom);
// Pane 59145: "µ: 0.80".
std::wstring FrictionPaneText(double mue);
// The zoom slider's position: zoom · 100 truncated, limited to 1 .. 1000.
int ZoomSliderPos(double zoom);
