#pragma once
// The optional user dynamics library: a shared library of the user's that the
// dynamic model and the run loop call at fixed points, so that it can read and
// change vehicle state between the model's stages. Loaded by absolute path
// only. Linux libraries have no ordinals: each function has a fixed exported
// name (docs/user-dynamics-library.md), all with C linkage.
#include "platform/fw/DynamicLibrary.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class CCar;
struct SeqList;

// The record handed to the run-loop functions; its layout is part of the
// interface for library authors.
struct DynEnvironmentData {
    int32_t count; // vehicles in use
    int32_t reserved0;
    CCar* cars[32];        // each vehicle record, null beyond the count
    SeqList* phases[32];   // each vehicle's active phase, null when none
    void* drawing;         // the project drawing
    void* slopePolygons;   // the slope polygon list
    void* carDrawings[32]; // each vehicle's first time-dependent body drawing, null when none
    uint64_t reserved1;
    int32_t drawingsChanged; // the library's answer: non-zero to recolour the vehicle drawings
    int32_t reserved2;
};
static_assert(sizeof(void*) == 8);
static_assert(sizeof(DynEnvironmentData) == 808);
static_assert(offsetof(DynEnvironmentData, cars) == 8);
static_assert(offsetof(DynEnvironmentData, phases) == 264);
static_assert(offsetof(DynEnvironmentData, drawing) == 520);
static_assert(offsetof(DynEnvironmentData, slopePolygons) == 528);
static_assert(offsetof(DynEnvironmentData, carDrawings) == 536);
static_assert(offsetof(DynEnvironmentData, drawingsChanged) == 800);

// Exported names of the library's functions, by the numbers of the interface.
namespace DynLibNames {
inline constexpr const char* kStep[5] = {"ColvexDynStep1", "ColvexDynStep2", "ColvexDynStep3", "ColvexDynStep4",
                                         "ColvexDynStep5"};
inline constexpr const char* kCommands = "ColvexDynCommands";       // 6
inline constexpr const char* kEnvironment = "ColvexDynEnvironment"; // 7
inline constexpr const char* kEndOfRun = "EnvironmentData_2";
inline constexpr const char* kSetParam = "ColvexDynSetParam";             // 9
inline constexpr const char* kGetParam = "ColvexDynGetParam";             // 10
inline constexpr const char* kSystemConfig = "ColvexDynLoadSystemConfig"; // 11
inline constexpr const char* kAnimFrame = "ColvexDynAnimFrame";           // 12
inline constexpr const char* kParamStr = "ColvexDynParamStr";             // 13
} // namespace DynLibNames

// The command exchange buffer: the project path, then five answer slots.
constexpr size_t kDynSlotBytes = 256;
constexpr size_t kDynCommandSlots = 5;
constexpr size_t kDynBufferBytes = kDynSlotBytes * (kDynCommandSlots + 1);
// The text buffer of function 13's getter: 512 bytes.
constexpr size_t kDynTextUnits = 256;

class UserDynamicsLibrary {
public:
    using StepFunction = void (*)(CCar*, double);
    using EnvironmentFunction = int (*)(DynEnvironmentData*);
    using EndOfRunFunction = int (*)(DynEnvironmentData*, int32_t);
    using CommandFunction = void (*)(char*, void*);
    using AnimFrameFunction = void (*)(void*);
    using SetParamFunction = void (*)(uint16_t, uint16_t, double, void*);
    using GetParamFunction = double (*)(uint16_t, uint16_t, void*);
    using SystemConfigFunction = int32_t (*)(const char16_t*);
    using ParamStrFunction = void (*)(uint16_t, uint16_t, char16_t*, void*);

    // Frees the library held so far, then loads the one at an absolute path.
    // False, holding none, when it cannot be loaded.
    bool Load(const std::filesystem::path& absolutePath);
    void Free();
    bool IsLoaded() const { return m_lib.IsOpen(); }
    const fw::DynamicLibrary& Library() const { return m_lib; }

    // Functions 1 to 5 of a model step; nothing without a library or function.
    void CallStep(int number, CCar* car, double dt) const
    {
        if (StepFunction f = m_step[number - 1]) f(car, dt);
    }

    // Fills the record from the vehicle table, calls function 7 (or the
    // end-of-run function with the collision flag) and returns the record's
    // drawings-changed answer, recolouring the vehicles' first time-dependent
    // drawings when it is non-zero; 0 without a library or function.
    int CallEnvironment(bool endOfRun, int32_t collisionFound) const;
    // Gives the library the project path, then hands each returned command
    // (slots 1 to 5, empty ones skipped) to run.
    void CallCommands(const std::wstring& projectPath, void* document,
                      const std::function<void(const std::wstring&)>& run) const;

    // Function 12: lets the library draw into an animation frame before it is
    // written; memDC is the frame's Zeichna::CMemDC. Nothing without a library
    // or function.
    void CallAnimFrame(void* memDC) const;

    // Functions 9 to 13 for automation clients, looked up at each call. Each
    // gives nothing (false) without a library or function. Texts cross as
    // NUL-terminated UTF-16.
    bool CallSetParam(uint16_t param, uint16_t car, double value, void* document) const;
    std::optional<double> CallGetParam(uint16_t param, uint16_t car, void* document) const;
    std::optional<int32_t> CallLoadSystemConfig(const std::u16string& path) const;
    bool CallSetParamStr(uint16_t param, uint16_t car, const std::u16string& text, void* document) const;
    // The library fills a zeroed buffer of kDynTextUnits units; at most one
    // unit less is read back, terminated or not.
    std::optional<std::u16string> CallGetParamStr(uint16_t param, uint16_t car, void* document) const;

    static void FillEnvironment(DynEnvironmentData& data);

private:
    fw::DynamicLibrary m_lib;
    // Looked up once at load: the library cannot change while it is held.
    StepFunction m_step[5] = {};
};

// The library in force, the one every run calls.
extern UserDynamicsLibrary g_DynLib;

// The program folder's "Dynamics.so", loaded at start-up when it exists.
bool LoadDefaultDynamicsLibrary(const std::filesystem::path& programFolder);
