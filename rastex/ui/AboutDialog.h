#pragma once
// The library's about box as a window: its texts centred, an icon, the
// version line (1032) and an OK button (1) that ends it with 0.
#include "rastex/AboutBox.h"

namespace rastex {

constexpr int kIdcAboutVersion = 1032;
constexpr int kIdAboutOk = 1;

class WxAboutBox : public AboutBoxService {
public:
    int Show(const AboutTexts& texts) override;
};

// Installs the window forms of the about box and the format dialogs for the
// program; the removal takes away only them.
void InstallAboutBoxWindow();
void RemoveAboutBoxWindow();

} // namespace rastex
