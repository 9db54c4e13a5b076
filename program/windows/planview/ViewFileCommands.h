#pragma once
// What the plan view's file, clipboard and drop commands reach outside the
// view: the project templates dialog and the properties bar of the frame,
// the recorder file dialog. The windowed start installs them; without them a
// dialog counts as cancelled and the bar stays as it is.
// Also the readers these commands share with the automation links.
#include "rastex/Dib.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class CColvexView;

struct ViewFileCommandHooks {
    // The project templates dialog: true on OK with the chosen name (without ".pct").
    std::function<bool(std::wstring& name)> templatesDialog;
    // The frame's properties bar.
    std::function<bool()> propertiesBarOpen;
    std::function<void()> togglePropertiesBar;
    // The recorder file dialog, its vehicle preset: true on OK with the path
    // and the vehicle chosen (an index into the vehicle list).
    std::function<bool(int& vehicle, std::wstring& path)> recorderFileDialog;
};

ViewFileCommandHooks& TheViewFileCommandHooks();

enum class ViewDropEffect { None, Copy, Link };

// A vehicle within this distance of a drop point [m] receives the files.
constexpr double kDropVehicleDistance = 1.5;

enum class ClipboardPictureRead { CannotOpen, None, Damaged, Taken };
// The clipboard's picture as a 24-bit packed bitmap that the caller frees;
// null when the clipboard cannot be opened, holds no picture, or holds one
// whose header does not match its bytes. result tells which.
HDIB ReadClipboardPicture(void* owner, ClipboardPictureRead* result = nullptr);

// One line of the vehicle motion file: up to ten numbers in the C locale,
// read as far as they are finite numbers. count is how many were read.
struct SimDataLine {
    double values[10] = {};
    int count = 0;
};
SimDataLine ParseSimDataLine(const char* line);

// The plan view's scene in the fixed-width mapping (3000 units across) as an
// SVG file, drawn without Direct3D; the view's mapping and flag are put back.
bool WriteSceneSvg(CColvexView& view, const std::filesystem::path& file);
