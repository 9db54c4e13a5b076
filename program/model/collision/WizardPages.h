#pragma once
// The collision set-up wizard as the project, the main frame and the
// wizard's own windows see it without windows: the page bits of its mask,
// the order in which a sheet holds its pages, the options page's items and
// the friction page's rules.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCar;

// One bit of the page mask per page.
enum : int32_t {
    kWizardVehicles = 0x1,
    kWizardPositioning = 0x2,
    kWizardFollowPath = 0x4,
    kWizardFriction = 0x8,
    kWizardCollision = 0x10,
    kWizardSequences = 0x20,
    kWizardOptions = 0x40, // present whenever any other page is
    kWizardKinematics = 0x80,
    kWizardCamera = 0x100,
    kWizard3DView = 0x200,
    kWizardKinematicsBar = 0x400,
};

// Every page but the first kinematics page.
constexpr int32_t kWizardDefaultMask = 0x77F;

// The pages in the order an empty sheet adds them.
inline constexpr std::array<int32_t, 11> kWizardPageOrder = {
    kWizardVehicles,   kWizardPositioning,   kWizardFollowPath, kWizardFriction, kWizardSequences, kWizardCollision,
    kWizardKinematics, kWizardKinematicsBar, kWizardCamera,     kWizard3DView,   kWizardOptions,
};

// The options page's list: per item the page it switches and its text.
struct WizardOptionItem {
    int32_t bit;
    uint32_t text;
};
inline constexpr std::array<WizardOptionItem, 10> kWizardOptionItems = {{
    {kWizardVehicles, 40650},
    {kWizardPositioning, 40654},
    {kWizardFollowPath, 40720},
    {kWizardFriction, 40722},
    {kWizardSequences, 40728},
    {kWizardCollision, 40718},
    {kWizardKinematics, 5100},
    {kWizardKinematicsBar, 5105},
    {kWizardCamera, 40730},
    {kWizard3DView, 40024},
}};

// The pages a wizard sheet holds, as bits in the order they were added: an
// update adds the pages of the show mask that are missing at the end, in the
// fixed order, and takes out those the mask no longer has; pages that stay
// do not move.
class WizardPageSet {
public:
    struct Change {
        int32_t bit;
        bool added; // else removed
    };
    // The options bit joins a show mask that is not 0; the changes in the order made.
    std::vector<Change> Update();
    int IndexOf(int32_t bit) const;

    int32_t showMask = kWizardDefaultMask;
    int32_t addedMask = 0;
    std::vector<int32_t> pages;
};

// The mask of the ticked items (ticked[i] for item i), without the options bit.
int32_t WizardMaskFromTicks(const std::array<bool, 10>& ticked);
// The mask a sheet shows: the options bit joins a mask that is not 0.
int32_t WizardShownMask(int32_t mask);
// The pages of a mask in the sheet's order, the options bit applied.
std::vector<int32_t> WizardPagesInOrder(int32_t mask);

// The friction page: the friction of a surface preset (0 dry asphalt ...
// 4 ice; any other index as 0), and a typed friction limited to 0.01..10.
double WizardPresetFriction(int preset);
double LimitWizardFriction(double mu);
// The deceleration [m/s²] that a friction gives and back.
constexpr double kWizardGravity = 9.81;

// The texts the vehicles page shows of a vehicle.
const std::wstring& VehicleManufacturerText(const CCar& car);
const std::wstring& VehicleTypeText(const CCar& car);

// The pages the wizard shows, stored in the project; 0 until a project or
// the options page sets it.
extern int32_t g_nWizardPages;
