#pragma once
// What the layers above reach in the finite-element model document. The
// document installs its link while it is there; without it the program's reset
// clears no model, the forward run steps none, and the project's object files
// and result time range find none.
#include "program/core/PlanViewLinkSlot.h"

#include <string>

class FEDataLink {
public:
    virtual ~FEDataLink() = default;
    // The program's reset.
    virtual void ClearFEModel() {}
    // The step beside the vehicles [s].
    virtual void SimulateTo(double dt) { (void)dt; }
    // The object files; true when read or written.
    virtual bool LoadFEModel(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    virtual bool SaveFEModel(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    // The time range of the results [ms]; false without results.
    virtual bool GetFEResultTimeRange(double& firstMs, double& lastMs)
    {
        (void)firstMs, (void)lastMs;
        return false;
    }
};

using FEDataLinkSlot = PlanViewLinkSlot<FEDataLink>;
inline FEDataLink& TheFEDataLink()
{
    return FEDataLinkSlot::Get();
}
// Not owned; null puts the empty link back.
inline void SetFEDataLink(FEDataLink* link)
{
    FEDataLinkSlot::Set(link);
}
