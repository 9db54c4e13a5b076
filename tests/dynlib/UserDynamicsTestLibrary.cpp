// A user dynamics library for the program's tests (built as the module
// test_user_dynamics): it records every call it gets and answers the run-loop
// functions in a way the tests can check.
#include "platform/gdi/MemDC.h"

#include <cairo.h>

#include <cstdint>
#include <cstring>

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

} // namespace

extern "C" {

void ColvexDynStep1(void* car, double) { Record(car, 1); }
void ColvexDynStep2(void* car, double) { Record(car, 2); }
void ColvexDynStep3(void* car, double) { Record(car, 3); }
void ColvexDynStep4(void* car, double) { Record(car, 4); }
void ColvexDynStep5(void* car, double) { Record(car, 5); }

// The vehicle count at offset 0 comes back as the drawings-changed answer at 800.
int ColvexDynEnvironment(unsigned char* data)
{
    int32_t count;
    std::memcpy(&count, data, 4);
    std::memcpy(data + 800, &count, 4);
    Record(nullptr, 7);
    return 1;
}

// Slot 1 echoes the project path, slot 2 stays empty, slot 3 is filled to its
// end without a terminator, slot 5 holds a command.
void ColvexDynCommands(char* buffer, void*)
{
    std::strcpy(buffer + 256, "[Echo(");
    std::strncat(buffer + 256, buffer, 200);
    std::strcat(buffer + 256, ")]");
    std::memset(buffer + 768, 'x', 256);
    std::strcpy(buffer + 1280, "[Last()]");
    Record(nullptr, 6);
}

int TestDynCallCount() { return g_count; }
const void* TestDynCallCar(int i) { return g_log[i].car; }
int TestDynCallNumber(int i) { return g_log[i].number; }
void TestDynReset() { g_count = 0; }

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
