#pragma once
// Shared functions of the main program that belong to no window: the static
// distribution of a vehicle's weight over its axles, an 8-bit to wide text
// conversion, the stream callbacks of rich text files and the storage of the
// 3D window's sky texture path.
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int kAxleLoadSlots = 21;

// Static axle loads [N] of n axles at positions x [m from the centre of
// gravity] under the weight W [N] at 0 and an extra force F at s. loads needs
// room for 21 values, all of which are cleared; counts above 21 are cut to 21.
// With closedForm set, 3 and 4 axles have the first axle alone and the others
// sharing equally.
void CalcAxleLoads(int n, double weight, const double* x, double force, double forcePos, double* loads, int closedForm);

constexpr int32_t kS_OK = 0;
constexpr int32_t kE_INVALIDARG = static_cast<int32_t>(0x80070057);
constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005);

// The 8-bit text in the system's code page into the buffer of length
// characters, always terminated in its last character. kE_FAIL when the text
// does not fit.
int32_t AnsiToWide(wchar_t* buffer, const char* text, int length);

extern std::wstring* g_pSkyTexturePath;
// Constructs an empty string in the storage and publishes it.
void InitSkyTexturePath(void* storage);
void ReleaseSkyTexturePath(std::wstring* path);

// The rich text stream callbacks; the cookie is the open file. Both always
// return 0 (go on); the counts tell the caller when the file ends.
uint32_t FileStreamInCallback(uintptr_t cookie, uint8_t* buffer, int32_t count, int32_t* read);
uint32_t FileStreamOutCallback(uintptr_t cookie, const uint8_t* buffer, int32_t count, int32_t* written);
