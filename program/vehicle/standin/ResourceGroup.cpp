/*
 * Keeps named resource groups in one map that owns them; emptying a group only counts the call.
 */
#include "program/vehicle/standin/ResourceGroup.h"

#include <map>
#include <memory>

namespace {

std::map<std::string, std::unique_ptr<ResourceGroup>>& Groups()
{
    // Built on first use, so it is ready even for callers during static initialisation.
    static std::map<std::string, std::unique_ptr<ResourceGroup>> groups;
    return groups;
}

} // namespace

ResourceGroup* FindOrCreateResourceGroup(const std::string& name)
{
    auto& slot = Groups()[name];
    if (!slot) {
        slot = std::make_unique<ResourceGroup>();
        slot->name = name;
    }
    // The pointer stays valid until the group is removed by name.
    return slot.get();
}

void EmptyResourceGroup(ResourceGroup* group)
{
    if (group) ++group->releases;
}

void RemoveResourceGroup(const std::string& name) { Groups().erase(name); }

int ResourceGroupCount() { return static_cast<int>(Groups().size()); }
