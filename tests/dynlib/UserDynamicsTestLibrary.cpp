// A user dynamics library for the program's tests (built as the module
// test_user_dynamics): it records every call it gets and answers the run-loop
// functions in a way the tests can check. Parameters are kept per (number,
// vehicle); the text of number 9 fills the whole buffer without a terminator.
#include "platform/gdi/MemDC.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

struct Call {
    const void* car;
    int number;
};

Call g_log[1024];
int g_count = 0;

void Record(const void* car, int number)
{
    if (g_count < 1024) g_log[g_count++] = {car, number};
}

using Key = std::pair<uint16_t, uint16_t>;
std::map<Key, double> g_values;
std::map<Key, std::u16string> g_texts;
constexpr uint16_t kFullTextParam = 9;
// The last parameter call as the library saw it.
uint16_t g_lastParam = 0, g_lastCar = 0;
const void* g_lastDocument = nullptr;
std::u16string g_lastConfig;

void Remember(uint16_t param, uint16_t car, const void* document)
{
    g_lastParam = param;
    g_lastCar = car;
    g_lastDocument = document;
}

} // namespace

extern "C" {

void ColvexDynStep1(void* car, double)
{
    Record(car, 1);
}
void ColvexDynStep2(void* car, double)
{
    Record(car, 2);
}
void ColvexDynStep3(void* car, double)
{
    Record(car, 3);
}
void ColvexDynStep4(void* car, double)
{
    Record(car, 4);
}
void ColvexDynStep5(void* car, double)
{
    Record(car, 5);
}

// The vehicle count at offset 0 comes back as the drawings-changed answer at 800.
int ColvexDynEnvironment(unsigned char* data)
{
    int32_t count;
    std::memcpy(&count, data, 4);
    std::memcpy(data + 800, &count, 4);
    Record(nullptr, 7);
    return 1;
}

// Logged with the document. Slot 1 echoes the project path, slot 2 stays empty, slot 3 is filled to its
// end without a terminator, slot 5 holds a command.
void ColvexDynCommands(char* buffer, void* document)
{
    std::strcpy(buffer + 256, "[Echo(");
    std::strncat(buffer + 256, buffer, 200);
    std::strcat(buffer + 256, ")]");
    std::memset(buffer + 768, 'x', 256);
    std::strcpy(buffer + 1280, "[Last()]");
    Record(document, 6);
}

void ColvexDynSetParam(uint16_t param, uint16_t car, double value, void* document)
{
    Remember(param, car, document);
    g_values[{param, car}] = value;
}

double ColvexDynGetParam(uint16_t param, uint16_t car, void* document)
{
    Remember(param, car, document);
    const auto at = g_values.find({param, car});
    return at == g_values.end() ? -1.0 : at->second;
}

// Answers the path's length in units, so an empty path gives 0.
int32_t ColvexDynLoadSystemConfig(const char16_t* path)
{
    g_lastConfig = path;
    return static_cast<int32_t>(g_lastConfig.size());
}

// Stores the text it is given; a zeroed buffer (the getter's) gets the text
// stored for the pair, or for number 9 256 units without a terminator.
void ColvexDynParamStr(uint16_t param, uint16_t car, char16_t* text, void* document)
{
    Remember(param, car, document);
    if (text[0] != 0) {
        g_texts[{param, car}] = text;
        return;
    }
    if (param == kFullTextParam) {
        for (int i = 0; i < 256; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
        return;
    }
    const std::u16string& stored = g_texts[{param, car}];
    std::memcpy(text, stored.data(), std::min<size_t>(stored.size(), 255) * sizeof(char16_t));
}

uint16_t TestDynLastParam()
{
    return g_lastParam;
}
uint16_t TestDynLastCar()
{
    return g_lastCar;
}
const void* TestDynLastDocument()
{
    return g_lastDocument;
}
const char16_t* TestDynLastConfig()
{
    return g_lastConfig.c_str();
}

int TestDynCallCount()
{
    return g_count;
}
const void* TestDynCallCar(int i)
{
    return g_log[i].car;
}
int TestDynCallNumber(int i)
{
    return g_log[i].number;
}
void TestDynReset()
{
    g_count = 0;
}
}

extern "C" {

// Function 12: a red square of 30 pixels at (10, 10) of the frame, drawn with
// cairo on the bitmap of the frame's memory context.
void ColvexDynAnimFrame(void* memDC)
{
    Record(memDC, 12);
    const gdi::HDC device = static_cast<Zeichna::CMemDC*>(memDC)->GetSafeHdc();
    const gdi::HBITMAP bitmap = device ? device->GetCurrentBitmap() : nullptr;
    if (!bitmap) return;
    cairo_t* cr = cairo_create(bitmap->Surface());
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_rectangle(cr, 10, 10, 30, 30);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(bitmap->Surface());
}
}
