/*
 * Keeps the wizard's pages as bits of a mask and supplies the limits and texts that its pages use.
 * Ticks become a mask, any nonzero mask also brings in the options page, and WizardPageSet::Update
 * brings the list of added pages in line with showMask, returning the steps taken.
 */
#include "program/model/collision/WizardPages.h"

#include "program/model/vehicle/Car.h"

#include <algorithm>

int32_t g_nWizardPages = 0;

int32_t WizardMaskFromTicks(const std::array<bool, 10>& ticked)
{
    int32_t mask = 0;
    // The position in ticked must match the position in kWizardOptionItems.
    for (size_t i = 0; i < ticked.size(); ++i)
        if (ticked[i]) mask |= kWizardOptionItems[i].bit;
    return mask;
}

int32_t WizardShownMask(int32_t mask)
{
    return mask != 0 ? mask | kWizardOptions : 0;
}

std::vector<int32_t> WizardPagesInOrder(int32_t mask)
{
    const int32_t shown = WizardShownMask(mask);
    std::vector<int32_t> pages;
    for (const int32_t bit : kWizardPageOrder)
        if (shown & bit) pages.push_back(bit);
    return pages;
}

double WizardPresetFriction(int preset)
{
    static constexpr double kPresets[] = {0.8, 0.5, 0.4, 0.3, 0.1};
    // A preset outside 0 to 4 falls back to the first value, 0.8.
    return preset >= 0 && preset < 5 ? kPresets[preset] : 0.8;
}

double LimitWizardFriction(double mu)
{
    return std::clamp(mu, 0.01, 10.0);
}

// The fourth and fifth of the vehicle's name strings.
const std::wstring& VehicleManufacturerText(const CCar& car)
{
    return car.m_strText[0];
}
const std::wstring& VehicleTypeText(const CCar& car)
{
    return car.m_strText[1];
}

std::vector<WizardPageSet::Change> WizardPageSet::Update()
{
    std::vector<Change> changes;
    if (showMask != 0) showMask |= kWizardOptions;
    for (const int32_t bit : kWizardPageOrder) {
        if ((showMask & bit) && !(addedMask & bit)) {
            // A page added later goes to the end, so after several updates the list can differ
            // from kWizardPageOrder.
            pages.push_back(bit);
            addedMask |= bit;
            changes.push_back({bit, true});
        } else if (!(showMask & bit) && (addedMask & bit)) {
            // IndexOf finds the page as long as pages and addedMask agree, so neither may be
            // changed alone.
            pages.erase(pages.begin() + IndexOf(bit));
            addedMask &= ~bit;
            changes.push_back({bit, false});
        }
    }
    return changes;
}

int WizardPageSet::IndexOf(int32_t bit) const
{
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i] == bit) return static_cast<int>(i);
    return -1;
}
