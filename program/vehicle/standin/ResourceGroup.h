#pragma once
// Stand-in for the scene engine's resource groups until the scene engine
// exists: groups found or created by name, emptied and removed by name.
#include <string>

struct ResourceGroup {
    std::string name;
    int releases = 0;
};

ResourceGroup* FindOrCreateResourceGroup(const std::string& name);
// Releases every resource of the group.
void EmptyResourceGroup(ResourceGroup* group);
void RemoveResourceGroup(const std::string& name);
// Groups that exist (tests).
int ResourceGroupCount();
