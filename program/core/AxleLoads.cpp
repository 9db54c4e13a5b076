/*
 * Spreads a vehicle's weight and one extra force over its axles, copies 8-bit text into fixed wide
 * buffers and moves rich text between streams and C files. The functions do not call each other.
 * The one shared state is the sky texture path pointer, which is null until InitSkyTexturePath and
 * again after ReleaseSkyTexturePath.
 */
#include "program/core/AxleLoads.h"

#include "platform/fw/CodePage.h"

#include <algorithm>
#include <cmath>
#include <new>

std::wstring* g_pSkyTexturePath = nullptr;

// Weight and force are merged into one load at c. The axles are split at c into two groups, each
// treated as a support at its mean position, and moments give the group loads. Axles at 1.5 and
// -1.5 with 10000 at 0 and 2000 at 1.5 give c = 0.25, so the front axle carries 1.75 * 12000 / 3 =
// 7000 and the rear one 5000.
void CalcAxleLoads(int n, double weight, const double* x, double force, double forcePos, double* loads, int closedForm)
{
    if (!loads) return;
    const double total = weight + force;
    const double c = total != 0.0 ? force * forcePos / total : 0.0;
    std::fill(loads, loads + kAxleLoadSlots, 0.0);
    if (n <= 1 || !x) {
        loads[0] = total;
        return;
    }
    n = std::min(n, kAxleLoadSlots);

    int nA = 0, nB = 0;
    double sumA = 0.0, sumB = 0.0;
    for (int k = 0; k < n; ++k) {
        if (x[k] > c) {
            ++nB;
            sumB += x[k];
        } else {
            ++nA;
            sumA += x[k];
        }
    }
    // With all axles on one side of the load no balance of two supports exists, so they share
    // equally.
    if (nA == 0 || nB == 0) {
        for (int k = 0; k < n; ++k) loads[k] = total / n;
    } else {
        const double xA = sumA / nA, xB = sumB / nB;
        const double d = xB - xA;
        double loadB = total / 2.0, loadA = total / 2.0;
        if (std::fabs(d) > 1e-5) {
            loadB = (c - xA) * total / d;
            loadA = total - loadB;
        }
        for (int k = 0; k < n; ++k) loads[k] = x[k] > c ? loadB / nB : loadA / nA;
    }

    // Replaces the result above by solving force and moment balance for one first load and one
    // common load. Axles at 2, -1 and -3 with 12000 at 0 give w = 8, so 6000 and twice 3000. When
    // w is near zero, the grouped result stays.
    if (closedForm && (n == 3 || n == 4)) {
        const int m = n - 1;
        double rest = 0.0;
        for (int k = 1; k <= m; ++k) rest += x[k];
        const double w = m * x[0] - rest;
        if (std::fabs(w) > 1e-6) {
            loads[0] = -(rest - m * c) * total / w;
            for (int k = 1; k <= m; ++k) loads[k] = (x[0] - c) * total / w;
        }
    }
}

int32_t AnsiToWide(wchar_t* buffer, const char* text, int length)
{
    if (!buffer || !text || length < 1) return kE_INVALIDARG;
    const std::wstring wide = fw::DecodeCodePage(text, fw::GetAnsiCodePage());
    const size_t room = static_cast<size_t>(length) - 1;
    // One place is kept for the terminator: length 4 takes three characters, and a longer text is
    // cut and reported as kE_FAIL.
    const size_t n = std::min(wide.size(), room);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = L'\0';
    buffer[length - 1] = L'\0';
    return wide.size() > room ? kE_FAIL : kS_OK;
}

void InitSkyTexturePath(void* storage)
{
    g_pSkyTexturePath = new (storage) std::wstring();
}

// Ends the string's lifetime without freeing its memory, because it was constructed in storage
// that the caller provides.
void ReleaseSkyTexturePath(std::wstring* path)
{
    g_pSkyTexturePath = nullptr;
    if (path) path->~basic_string();
}

uint32_t FileStreamInCallback(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* read)
{
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    size_t got = 0;
    if (file && buffer && count > 0) got = std::fread(buffer, 1, static_cast<size_t>(count), file);
    if (read) *read = static_cast<int32_t>(got);
    return 0;
}

uint32_t FileStreamOutCallback(uintptr_t cookie, const uint8_t* buffer, int32_t count, int32_t* written)
{
    auto* file = reinterpret_cast<std::FILE*>(cookie);
    size_t put = 0;
    if (file && buffer && count > 0) put = std::fwrite(buffer, 1, static_cast<size_t>(count), file);
    if (written) *written = static_cast<int32_t>(put);
    return 0;
}
