#pragma once
// What the layers above reach in the finite-element model document, and what
// its runs ask of the windows. The document installs its link while it is
// there; without it the program's reset clears no model, the forward run steps
// none, and the project's object files and result time range find none.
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

FEDataLink& TheFEDataLink();
// Not owned; null puts the empty link back.
void SetFEDataLink(FEDataLink* link);

// The 3D window's redraw after an output of the document's run, held back as
// after a pass of the vehicles. The application installs it as its library
// loads: a document may run before there is an application object. Null: none.
using FE3DWindowRedraw = void (*)();
void SetFE3DWindowRedraw(FE3DWindowRedraw redraw);
FE3DWindowRedraw InstalledFE3DWindowRedraw();
