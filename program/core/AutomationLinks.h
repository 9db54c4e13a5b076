#pragma once
// What the command interpreter and the vehicle keywords reach outside the
// application object: the optimiser, and the windows, the project file and
// the clipboard. Each is an interface that its owner installs; without one
// nothing is there, so commands that need it do nothing.
#include <cstdint>
#include <functional>
#include <string>

namespace Zeichna {
class CMemDC;
}

class OptimizerLink {
public:
    virtual ~OptimizerLink() = default;
    virtual double GetCarEES(int car)
    {
        (void)car;
        return 0.0;
    }
    virtual double GetTargetEES(int car)
    {
        (void)car;
        return 0.0;
    }
    virtual void SetTargetEES(int car, double ees)
    {
        (void)car;
        (void)ees;
    }
    virtual void ResetToStart(int mode) { (void)mode; }
    virtual double EvaluateSolution() { return 0.0; }
    virtual double EvaluateSolutionFullRotation() { return 0.0; }
    virtual void SetCarNewStart(int car) { (void)car; }
    // The whole optimisation run, without manual abort or step values.
    virtual void Optimize() {}
};
// Installs a link (not owned); null restores the one with no optimiser.
void SetOptimizerLink(OptimizerLink* link);
OptimizerLink& Optimizer();

// Command ids and messages the interpreter hands on.
enum : int {
    kCmdResetSimulation = 32788,
    kCmdSimulateForward = 32789,
    kCmdRunForward = 32790,
    kCmdPlanViewStartPos = 32802,
    kCmdPlanViewNewSim = 32803,
    kCmdCopyPlanView = 480,
    kCmdZoomAll = 6901,
};
enum : uint32_t { kMsgCalculateSolution = 0x400 + 12 };

class DdeHost {
public:
    enum class Target { MainFrame, PlanView };
    virtual ~DdeHost() = default;

    virtual bool HasMainFrame() { return false; }
    virtual bool PlanViewActive() { return false; }
    // Posted commands run after the current command; sent ones before Send returns.
    virtual void PostCommand(Target target, int id)
    {
        (void)target;
        (void)id;
    }
    virtual void SendCommand(Target target, int id)
    {
        (void)target;
        (void)id;
    }
    virtual void PostMessage(uint32_t message) { (void)message; }
    virtual void Save2DAnimFrame() {}
    // The whole plan view scene drawn into a memory context of the view's
    // size, handed to use before it goes; false without a plan view. A
    // minimised main frame is shown maximised first.
    virtual bool DrawPlanViewFrame(const std::function<void(Zeichna::CMemDC& frame)>& use)
    {
        (void)use;
        return false;
    }
    virtual void RedrawPlanView() {}
    virtual void InvalidateMainFrame() {}
    virtual void InvalidatePlanView() {}
    virtual void FocusMainFrame() {}
    // The project from the file (the recovery-file reader); save under a new name.
    virtual void OpenProject(const std::wstring& path) { (void)path; }
    virtual void SaveProjectAs(const std::wstring& path) { (void)path; }
    // The 3D colours are read again and every vehicle is recoloured.
    virtual void RecolourVehicles() {}
    // The clipboard's picture into a file (the vector picture as SVG); false
    // when the clipboard holds none.
    virtual bool SaveClipboardPicture(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    virtual bool SaveClipboardBitmap(const std::wstring& path)
    {
        (void)path;
        return false;
    }
    // Background pictures of the plan view.
    virtual bool HasBackgroundPicture() { return false; }
    // All pictures replaced by the clipboard's bitmap (none without one),
    // one of fewer than 8 bits per pixel widened when asked; false when the
    // clipboard cannot be opened.
    virtual bool ReplaceBackgroundFromClipboard(bool toEightBits)
    {
        (void)toEightBits;
        return false;
    }
    virtual void ReloadBackground(const std::wstring& path) { (void)path; }
    virtual void SetBackgroundScale(double percent) { (void)percent; }
    // The 3D window records the video into the file; driversView 0 or the vehicle number.
    virtual void CreateVideo(const std::string& file, int driversView, int front)
    {
        (void)file;
        (void)driversView;
        (void)front;
    }
    // Closes a visible forward impact dialog and runs the vehicle database dialog.
    virtual void LoadCars() {}
    virtual void WriteWordExchangeFile() {}
    // Opens the forward impact dialog when it is not visible; otherwise enters
    // the speed change (or switches to restitution given directly) and calculates.
    virtual void CalcCrash0(bool deltaV, const std::wstring& value)
    {
        (void)deltaV;
        (void)value;
    }

    // Shows the main frame (a program started for automation starts hidden).
    virtual void ShowMainFrame() {}
    // Closes the main frame as its own close does, ms milliseconds from now on
    // the program's clock; returns at once.
    virtual void CloseMainFrameAfter(uint32_t ms) { (void)ms; }
    // The 3D window's camera: position [m], rotation about x and y, focal
    // length and the relative mode. False when no 3D window is open.
    struct Camera {
        float posX = 0, posY = 0, posZ = 0;
        float rotX = 0, rotY = 0;
        float focalLength = 0;
        int16_t relMode = 0;
    };
    virtual bool GetCameraParameters(Camera& camera)
    {
        (void)camera;
        return false;
    }
    // The 3D window takes the camera (redrawn only when a value differs) and
    // its relative mode; nothing when no 3D window is open.
    virtual void SetCameraParameters(const Camera& camera) { (void)camera; }
};
// Installs a host (not owned); null restores the one with no windows.
void SetDdeHost(DdeHost* host);
DdeHost& Dde();
