/*
 * Binds a user-supplied shared library to the simulation. Load opens it and looks up the five step
 * functions once, while the environment, end-of-run, command and frame calls look up their entry
 * point at each call and do nothing if no library is loaded or the entry is absent. Environment
 * calls hand over pointers to the live vehicles and slope polygons, not copies.
 */
#include "program/vehicle/UserDynamics.h"

#include "platform/fw/CodePage.h"
#include "program/terrain/SlopePolygonList.h"
#include "program/vehicle/Car.h"

#include <algorithm>
#include <cstring>

UserDynamicsLibrary g_DynLib;

namespace {

// The project path in the system code page, cut on a character boundary so
// that it fits a slot with its terminator.
std::string SlotText(const std::wstring& text)
{
    const unsigned codePage = fw::GetAnsiCodePage();
    std::string out = fw::EncodeCodePage(text, codePage);
    if (out.size() < kDynSlotBytes) return out;
    out.clear();
    for (const wchar_t c : text) {
        const std::string one = fw::EncodeCodePage(std::wstring_view(&c, 1), codePage);
        // Stops at the first character that does not fit, so the result stays a prefix of the
        // text: with 8-byte slots, 6 bytes plus a 2-byte character would leave no room for the
        // terminator.
        if (out.size() + one.size() >= kDynSlotBytes) break;
        out += one;
    }
    return out;
}

} // namespace

bool UserDynamicsLibrary::Load(const std::filesystem::path& absolutePath)
{
    // The old library goes first, so a failed open leaves none loaded.
    Free();
    if (!m_lib.Open(absolutePath)) return false;
    for (int k = 0; k < 5; ++k) m_step[k] = m_lib.Find<StepFunction>(DynLibNames::kStep[k]);
    return true;
}

void UserDynamicsLibrary::Free()
{
    // The step pointers lead into the library's code and must not outlive it.
    for (StepFunction& f : m_step) f = nullptr;
    m_lib.Close();
}

void UserDynamicsLibrary::FillEnvironment(DynEnvironmentData& data)
{
    // Zeroing covers the entries past count and also drawingsChanged, so CallEnvironment returns 0
    // unless the library sets it.
    std::memset(&data, 0, sizeof data);
    const int count = std::clamp<int>(g_nCars, 0, kMaxCars);
    data.count = count;
    for (int i = 0; i < count; ++i) {
        data.cars[i] = &g_Cars[i];
        data.phases[i] = g_Cars[i].GetActSeq();
    }
    data.slopePolygons = &g_SlopePolygons;
}

int UserDynamicsLibrary::CallEnvironment(bool endOfRun, int32_t collisionFound) const
{
    if (!IsLoaded()) return 0;
    DynEnvironmentData data;
    if (endOfRun) {
        const auto f = m_lib.Find<EndOfRunFunction>(DynLibNames::kEndOfRun);
        if (!f) return 0;
        FillEnvironment(data);
        f(&data, collisionFound);
    } else {
        const auto f = m_lib.Find<EnvironmentFunction>(DynLibNames::kEnvironment);
        if (!f) return 0;
        FillEnvironment(data);
        f(&data);
    }
    return data.drawingsChanged;
}

void UserDynamicsLibrary::CallCommands(const std::wstring& projectPath, void* document,
                                       const std::function<void(const std::wstring&)>& run) const
{
    if (!IsLoaded()) return;
    const auto f = m_lib.Find<CommandFunction>(DynLibNames::kCommands);
    if (!f) return;
    char buffer[kDynBufferBytes] = {};
    const std::string path = SlotText(projectPath);
    std::memcpy(buffer, path.data(), path.size());
    f(buffer, document);
    // Slot 0 carried the project path in; commands come back from slot 1 up to and including
    // kDynCommandSlots, so the buffer needs one slot more than that. An empty slot is skipped and
    // does not end the list.
    for (size_t slot = 1; slot <= kDynCommandSlots; ++slot) {
        const char* text = buffer + slot * kDynSlotBytes;
        // A slot the library left unterminated is read no further than its end.
        const size_t length = strnlen(text, kDynSlotBytes);
        if (length == 0) continue;
        if (run) run(fw::DecodeCodePage(std::string_view(text, length), fw::GetAnsiCodePage()));
    }
}

void UserDynamicsLibrary::CallAnimFrame(void* memDC) const
{
    if (!IsLoaded()) return;
    if (const auto f = m_lib.Find<AnimFrameFunction>(DynLibNames::kAnimFrame)) f(memDC);
}

bool LoadDefaultDynamicsLibrary(const std::filesystem::path& programFolder)
{
    const std::filesystem::path path = programFolder / "Dynamics.so";
    // Returning here leaves a library that is already loaded in place, unlike a failed Load.
    if (!path.is_absolute() || !std::filesystem::exists(path)) return false;
    return g_DynLib.Load(path);
}
