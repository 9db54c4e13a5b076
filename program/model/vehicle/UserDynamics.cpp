/*
 * Finds the functions of the loaded user library by exported name and turns the program's data
 * into the plain records, buffers and pointers they take. Load opens a library and keeps its five
 * step functions; the other calls look their function up anew each time and do nothing when it is
 * absent. The run-loop call passes addresses of the live vehicle table, so a library changes
 * vehicle state directly and reports back through a field of the record. Free has to precede every
 * new library, which Load sees to itself.
 */
#include "program/model/vehicle/UserDynamics.h"

#include "platform/fw/CodePage.h"
#include "program/core/SceneDrawing.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "zeichna/document/DxfDraw.h"

#include <algorithm>
#include <cstring>

UserDynamicsLibrary g_DynLib;

namespace {

// The project path in the system code page, cut on a character boundary so
// that it fits a slot with its terminator.
std::string SlotText(const std::wstring& text)
{
    // The whole text is encoded first, and the character-by-character pass runs only when the
    // result needs 256 bytes or more. At 254 bytes a two-byte character would reach 256 and leave
    // no room for the terminator, so the text ends there.
    const unsigned codePage = fw::GetAnsiCodePage();
    std::string out = fw::EncodeCodePage(text, codePage);
    if (out.size() < kDynSlotBytes) return out;
    out.clear();
    for (const wchar_t c : text) {
        const std::string one = fw::EncodeCodePage(std::wstring_view(&c, 1), codePage);
        if (out.size() + one.size() >= kDynSlotBytes) break;
        out += one;
    }
    return out;
}

// The first time-dependent body drawing, without making one.
Zeichna::CDxfDraw* FirstCarDrawing(CCar& car)
{
    return car.m_DxfTime.DrawingCount() > 0 ? car.m_DxfTime.GetDrawing(0) : nullptr;
}

// The library changed the vehicle drawings: each gets its part colours back.
void RecolourCarDrawings()
{
    // A negative vehicle count becomes 0 and an excessive one stops at the table size, so the loop
    // stays inside g_Cars.
    const int count = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int i = 0; i < count; ++i)
        if (Zeichna::CDxfDraw* drawing = FirstCarDrawing(g_Cars[i]))
            SetCarDrawingColors(*drawing, g_Cars[i].m_Colors[0], drawing->IsDxfCar3D());
}

} // namespace

bool UserDynamicsLibrary::Load(const std::filesystem::path& absolutePath)
{
    // The old library goes before the new one is tried, so a failed load leaves none in force. A
    // step the library does not export does not fail the load; CallStep passes over its null
    // pointer.
    Free();
    if (!m_lib.Open(absolutePath)) return false;
    for (int k = 0; k < 5; ++k) m_step[k] = m_lib.Find<StepFunction>(DynLibNames::kStep[k]);
    return true;
}

void UserDynamicsLibrary::Free()
{
    // CallStep tests only these pointers, not whether a library is open. They are cleared before
    // closing because they point into the library's code.
    for (StepFunction& f : m_step) f = nullptr;
    m_lib.Close();
}

void UserDynamicsLibrary::FillEnvironment(DynEnvironmentData& data)
{
    // Zeroing makes the entries beyond the count null and drawingsChanged 0, so a library that
    // never writes its answer causes no recolouring.
    std::memset(&data, 0, sizeof data);
    const int count = std::clamp<int>(g_nCars, 0, kMaxCars);
    data.count = count;
    for (int i = 0; i < count; ++i) {
        data.cars[i] = &g_Cars[i];
        data.phases[i] = g_Cars[i].GetActSeq();
        data.carDrawings[i] = FirstCarDrawing(g_Cars[i]);
    }
    data.drawing = &g_DxfDraw;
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
    // The int returned by the library function is ignored; the answer is the field it wrote into
    // the record.
    if (data.drawingsChanged != 0) RecolourCarDrawings();
    return data.drawingsChanged;
}

void UserDynamicsLibrary::CallCommands(const std::wstring& projectPath, void* document,
                                       const std::function<void(const std::wstring&)>& run) const
{
    if (!IsLoaded()) return;
    const auto f = m_lib.Find<CommandFunction>(DynLibNames::kCommands);
    if (!f) return;
    // Slots the library does not write stay zero and read as empty. The path takes at most 255
    // bytes, so a zero byte always follows it.
    char buffer[kDynBufferBytes] = {};
    const std::string path = SlotText(projectPath);
    std::memcpy(buffer, path.data(), path.size());
    f(buffer, document);
    // Slot 0 holds the path, so answers start at byte 256 and the fifth begins at byte 1280 of
    // 1536. They are run in slot order.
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
    if (const auto f = m_lib.Find<AnimFrameFunction>(DynLibNames::kAnimFrame)) f(memDC);
}

bool UserDynamicsLibrary::CallSetParam(uint16_t param, uint16_t car, double value, void* document) const
{
    const auto f = m_lib.Find<SetParamFunction>(DynLibNames::kSetParam);
    if (!f) return false;
    f(param, car, value, document);
    // True says that the function was called, not that the library accepted the value, since it
    // returns nothing.
    return true;
}

std::optional<double> UserDynamicsLibrary::CallGetParam(uint16_t param, uint16_t car, void* document) const
{
    const auto f = m_lib.Find<GetParamFunction>(DynLibNames::kGetParam);
    // An empty result keeps a missing function apart from a parameter whose value is 0.
    if (!f) return std::nullopt;
    return f(param, car, document);
}

std::optional<int32_t> UserDynamicsLibrary::CallLoadSystemConfig(const std::u16string& path) const
{
    const auto f = m_lib.Find<SystemConfigFunction>(DynLibNames::kSystemConfig);
    if (!f) return std::nullopt;
    return f(path.c_str());
}

bool UserDynamicsLibrary::CallSetParamStr(uint16_t param, uint16_t car, const std::u16string& text,
                                          void* document) const
{
    const auto f = m_lib.Find<ParamStrFunction>(DynLibNames::kParamStr);
    if (!f) return false;
    // The same function fills the getter's buffer, and a library may not tell
    // the calls apart: its copy of the text is at least as large.
    std::u16string copy = text;
    // A text of 5 units grows to 256, one of 300 keeps its length. What the library writes into
    // the copy is dropped on return.
    if (copy.size() < kDynTextUnits) copy.resize(kDynTextUnits, u'\0');
    f(param, car, copy.data(), document);
    return true;
}

std::optional<std::u16string> UserDynamicsLibrary::CallGetParamStr(uint16_t param, uint16_t car, void* document) const
{
    const auto f = m_lib.Find<ParamStrFunction>(DynLibNames::kParamStr);
    if (!f) return std::nullopt;
    char16_t buffer[kDynTextUnits] = {};
    f(param, car, buffer, document);
    // The search covers 255 units; if none is NUL, it ends at the last unit and the result is 255
    // units long.
    char16_t* end = std::find(buffer, buffer + kDynTextUnits - 1, u'\0');
    return std::u16string(buffer, end);
}

bool LoadDefaultDynamicsLibrary(const std::filesystem::path& programFolder)
{
    const std::filesystem::path path = programFolder / "Dynamics.so";
    // With a relative folder or no such file, the library already held stays loaded, because Load
    // is not reached.
    if (!path.is_absolute() || !std::filesystem::exists(path)) return false;
    return g_DynLib.Load(path);
}
