/*
 * Declares Windows and Direct3D 9 names as plain C++ constants and records, so that code can use
 * the vocabulary of the interface without its system headers. Nothing here holds state, and the
 * few functions are constexpr calculations on their arguments. Failure travels as the sign of a
 * 32-bit result, options travel as bits or packed fields in a DWORD, and larger answers travel in
 * structs. The static_asserts after many of the structs pin sizes and offsets, so a field added,
 * dropped or moved there stops the build instead of shifting the data behind it.
 */
#pragma once
// The values and records of the 3D device interface that the scene engine and
// the 3D view read: enumerations, flag bits and result codes with their
// published numbers, and records with their published layout (64-bit). Every
// 32-bit word of the interface is 32 bits here too, whatever long is.
#include "platform/d3d/D3DXMath.h"
#include "platform/fw/BitmapInfo.h"
#include "platform/util/PointRect.h"

#include <cstddef>
#include <cstdint>

using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using HRESULT = int32_t;
using D3DCOLOR = uint32_t;
using HWND = void*;
using HMONITOR = void*;

// Macros, as the other C libraries that name them (the JPEG library) have them.
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// The two halves overlay the 64-bit value, and LowPart comes first because the layout is
// little-endian. With LowPart 5 and HighPart 1, QuadPart reads 0x100000005. The 64-bit member also
// gives the union 8-byte alignment, which D3DADAPTER_IDENTIFIER9 depends on for its size.
union LARGE_INTEGER {
    struct {
        uint32_t LowPart;
        int32_t HighPart;
    };
    int64_t QuadPart;
};

// The fields add up to 4 + 2 + 2 + 8 = 16 bytes with no padding, and the alignment is only 4.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// A long has 64 bits on some 64-bit platforms, so an alias changed back to long would break every
// record below. This stops the build first.
static_assert(sizeof(DWORD) == 4 && sizeof(HRESULT) == 4 && sizeof(D3DCOLOR) == 4 && sizeof(LONG) == 4);

// Success is a clear top bit, not the value zero: S_FALSE (1) and D3DOK_NOAUTOGEN also pass. Code
// that compares with S_OK treats those two as failures.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
// Failure codes are written as unsigned hex and do not fit a signed 32-bit value, so the cast has
// to be explicit. 0x80004005 becomes -2147467259, which is below zero and therefore what FAILED
// looks for.
constexpr HRESULT MakeResult(uint32_t code)
{
    return static_cast<HRESULT>(code);
}

// Result codes.
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_FAIL = MakeResult(0x80004005);
inline constexpr HRESULT E_INVALIDARG = MakeResult(0x80070057);
inline constexpr HRESULT E_OUTOFMEMORY = MakeResult(0x8007000E);
inline constexpr HRESULT E_NOTIMPL = MakeResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeResult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeResult(0x80004004);
inline constexpr HRESULT E_UNEXPECTED = MakeResult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeResult(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeResult(0x80070006);
// The file-not-found code of the system, as a result code.
inline constexpr HRESULT HRESULT_FILE_NOT_FOUND = MakeResult(0x80070002);
inline constexpr HRESULT HRESULT_PATH_NOT_FOUND = MakeResult(0x80070003);

inline constexpr HRESULT D3D_OK = S_OK;
// The leading digit is 0 where the errors below have 8, so the top bit is clear and SUCCEEDED
// accepts this code.
inline constexpr HRESULT D3DOK_NOAUTOGEN = MakeResult(0x0876086F);
// The Direct3D codes share the upper half 0x8876 and differ in the lower half, which holds the
// published decimal number: 0x0818 is 2072. The numbers have gaps, so a new code needs its own
// value and not the previous one plus one.
inline constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeResult(0x88760818);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeResult(0x88760819);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeResult(0x8876081A);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeResult(0x8876081B);
inline constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeResult(0x8876081C);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeResult(0x8876081D);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeResult(0x8876081E);
inline constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeResult(0x8876081F);
inline constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeResult(0x88760821);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeResult(0x88760822);
inline constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeResult(0x88760826);
inline constexpr HRESULT D3DERR_DRIVERINTERNALERROR = MakeResult(0x88760827);
inline constexpr HRESULT D3DERR_NOTFOUND = MakeResult(0x88760866);
inline constexpr HRESULT D3DERR_MOREDATA = MakeResult(0x88760867);
inline constexpr HRESULT D3DERR_DEVICELOST = MakeResult(0x88760868);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = MakeResult(0x88760869);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = MakeResult(0x8876086A);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = MakeResult(0x8876017C);
inline constexpr HRESULT D3DERR_INVALIDDEVICE = MakeResult(0x8876086B);
inline constexpr HRESULT D3DERR_INVALIDCALL = MakeResult(0x8876086C);
inline constexpr HRESULT D3DERR_DRIVERINVALIDCALL = MakeResult(0x8876086D);
inline constexpr HRESULT D3DERR_WASSTILLDRAWING = MakeResult(0x8876021C);

// The codes of the D3DX helper library use the same upper half but start at 0x0B54, decimal 2900,
// which keeps them apart from the device codes above.
inline constexpr HRESULT D3DXERR_CANNOTMODIFYINDEXBUFFER = MakeResult(0x88760B54);
inline constexpr HRESULT D3DXERR_INVALIDMESH = MakeResult(0x88760B55);
inline constexpr HRESULT D3DXERR_CANNOTATTRSORT = MakeResult(0x88760B56);
inline constexpr HRESULT D3DXERR_SKINNINGNOTSUPPORTED = MakeResult(0x88760B57);
inline constexpr HRESULT D3DXERR_TOOMANYINFLUENCES = MakeResult(0x88760B58);
inline constexpr HRESULT D3DXERR_INVALIDDATA = MakeResult(0x88760B59);
inline constexpr HRESULT D3DXERR_LOADEDMESHASNODATA = MakeResult(0x88760B5A);
inline constexpr HRESULT D3DXERR_DUPLICATENAMEDFRAGMENT = MakeResult(0x88760B5B);
inline constexpr HRESULT D3DXERR_CANNOTREMOVELASTITEM = MakeResult(0x88760B5C);

enum D3DDEVTYPE : uint32_t { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3, D3DDEVTYPE_NULLREF = 4 };

// The letters name the channels from the highest bit down. A D3DFMT_A8R8G8B8 pixel is therefore
// 0xAARRGGBB as a 32-bit number, but lies in little-endian memory as the bytes B, G, R, A. The
// numbers have gaps, so they do not serve as indices into a dense table.
enum D3DFORMAT : uint32_t {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_L16 = 81,
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    // The compressed formats are four-character codes with the first character in the lowest byte:
    // 0x44 'D', 0x58 'X', 0x54 'T', 0x31 '1' give 0x31545844.
    D3DFMT_DXT1 = 0x31545844,
    D3DFMT_DXT3 = 0x33545844,
    D3DFMT_DXT5 = 0x35545844,
    // The largest positive 32-bit value is no real format. The enum is 32 bits wide even without
    // it, because its underlying type is fixed.
    D3DFMT_FORCE_DWORD = 0x7FFFFFFF,
};

enum D3DPOOL : uint32_t { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

enum D3DRESOURCETYPE : uint32_t {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

// Because the underlying type is fixed, the enum can hold any 32-bit number, so a sample count
// such as 4 can be cast to it although it has no name here.
enum D3DMULTISAMPLE_TYPE : uint32_t { D3DMULTISAMPLE_NONE = 0, D3DMULTISAMPLE_NONMASKABLE = 1 };
enum D3DSWAPEFFECT : uint32_t { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };
enum D3DBACKBUFFER_TYPE : uint32_t { D3DBACKBUFFER_TYPE_MONO = 0 };
// The faces go in pairs by axis, positive before negative, so face / 2 is the axis and face % 2
// the sign. Face 3 gives axis 1 and remainder 1, which is negative Y. Loops over the six faces
// rely on this order.
enum D3DCUBEMAP_FACES : uint32_t {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};
// Numbers 4 and 5 have no name here, so a table indexed by filter needs eight places, not six.
enum D3DTEXTUREFILTERTYPE : uint32_t {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};
// The type decides how many vertices n primitives take: a triangle list needs 3n, a strip or fan n
// + 2. Ten triangles take 30 vertices as a list and 12 as a strip.
enum D3DPRIMITIVETYPE : uint32_t {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};
enum D3DLIGHTTYPE : uint32_t { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

// Render states, texture stage and sampler states are plain numbers here: the
// device keeps whatever the engine sets, by number.
using D3DRENDERSTATETYPE = uint32_t;
using D3DTEXTURESTAGESTATETYPE = uint32_t;
using D3DSAMPLERSTATETYPE = uint32_t;
using D3DTRANSFORMSTATETYPE = uint32_t;
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_VIEW = 2;
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_PROJECTION = 3;
// The texture transforms of the later stages follow this number one by one, so stage 2 is 18.
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_TEXTURE0 = 16;
// World matrices have a range of their own starting at 256, clear of the view, projection and
// texture numbers. Index 0 gives 256, the same as D3DTS_WORLD, and index 3 gives 259.
constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLDMATRIX(uint32_t index)
{
    return index + 256;
}
inline constexpr D3DTRANSFORMSTATETYPE D3DTS_WORLD = 256;
inline constexpr D3DRENDERSTATETYPE D3DRS_ZENABLE = 7;
inline constexpr D3DRENDERSTATETYPE D3DRS_FILLMODE = 8;
inline constexpr D3DRENDERSTATETYPE D3DRS_ZWRITEENABLE = 14;
inline constexpr D3DRENDERSTATETYPE D3DRS_SRCBLEND = 19;
inline constexpr D3DRENDERSTATETYPE D3DRS_DESTBLEND = 20;
inline constexpr D3DRENDERSTATETYPE D3DRS_CULLMODE = 22;
inline constexpr D3DRENDERSTATETYPE D3DRS_ALPHABLENDENABLE = 27;
inline constexpr D3DRENDERSTATETYPE D3DRS_FOGENABLE = 28;
inline constexpr D3DRENDERSTATETYPE D3DRS_LIGHTING = 137;
inline constexpr D3DRENDERSTATETYPE D3DRS_AMBIENT = 139;

// Usage bits.
inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x00000008;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x00000010;
inline constexpr DWORD D3DUSAGE_DONOTCLIP = 0x00000020;
inline constexpr DWORD D3DUSAGE_POINTS = 0x00000040;
inline constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;
inline constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x00000400;

// Lock bits.
inline constexpr DWORD D3DLOCK_READONLY = 0x00000010;
inline constexpr DWORD D3DLOCK_DISCARD = 0x00002000;
inline constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000;
inline constexpr DWORD D3DLOCK_NOSYSLOCK = 0x00000800;
inline constexpr DWORD D3DLOCK_DONOTWAIT = 0x00004000;
inline constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x00008000;

// Clear bits.
inline constexpr DWORD D3DCLEAR_TARGET = 1;
// The three clear bits are independent and can be joined: target, depth and stencil together are 1
// | 2 | 4 = 7.
inline constexpr DWORD D3DCLEAR_ZBUFFER = 2;
inline constexpr DWORD D3DCLEAR_STENCIL = 4;

// Flexible vertex format bits.
inline constexpr DWORD D3DFVF_RESERVED0 = 0x001;
// The position kind is a number inside these bits, not a set of flags. D3DFVF_XYZB1 (0x006)
// contains the bits of both D3DFVF_XYZ and D3DFVF_XYZRHW, so a test has to mask first and then
// compare for equality.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
inline constexpr DWORD D3DFVF_XYZ = 0x002;
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_XYZB1 = 0x006;
inline constexpr DWORD D3DFVF_XYZB2 = 0x008;
inline constexpr DWORD D3DFVF_XYZB3 = 0x00A;
inline constexpr DWORD D3DFVF_XYZB4 = 0x00C;
inline constexpr DWORD D3DFVF_XYZB5 = 0x00E;
// This shares bit 0x002 with D3DFVF_XYZ and differs only in 0x4000, which is why the mask has to
// include that high bit.
inline constexpr DWORD D3DFVF_XYZW = 0x4002;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_PSIZE = 0x020;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
// The number of texture coordinate sets is a 4-bit count, read as (fvf & mask) >> shift: 0x200
// gives 2. The D3DFVF_TEXn values must not be joined with each other, since 0x100 | 0x200 would
// mean three sets.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
inline constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
inline constexpr DWORD D3DFVF_TEX0 = 0x000;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TEX2 = 0x200;
inline constexpr DWORD D3DFVF_LASTBETA_UBYTE4 = 0x1000;
inline constexpr DWORD D3DFVF_LASTBETA_D3DCOLOR = 0x8000;
// Texture coordinate set i has 1 to 4 components: two bits each from bit 16.
constexpr DWORD D3DFVF_TEXCOORDSIZE1(int i)
{
    return 3u << (i * 2 + 16);
}
// Two components have code 0, so a set whose size is never stated has two. The unused index keeps
// the call the same as for the other sizes.
constexpr DWORD D3DFVF_TEXCOORDSIZE2(int /*i*/)
{
    return 0;
}
// Set 1 with three components gives 1 << 18, or 0x40000. The result is joined to the other format
// bits with a bitwise or.
constexpr DWORD D3DFVF_TEXCOORDSIZE3(int i)
{
    return 1u << (i * 2 + 16);
}
constexpr DWORD D3DFVF_TEXCOORDSIZE4(int i)
{
    return 2u << (i * 2 + 16);
}

// One byte wide, like the Type field of D3DVERTEXELEMENT9 that stores it. The same holds for the
// method and usage enums below.
enum D3DDECLTYPE : uint8_t {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_UNUSED = 17,
};
enum D3DDECLMETHOD : uint8_t { D3DDECLMETHOD_DEFAULT = 0 };
enum D3DDECLUSAGE : uint8_t {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};
// Room for 64 elements and the closing D3DDECL_END. An array sized without that last place could
// not hold the end mark of a full declaration.
inline constexpr int MAX_FVF_DECL_SIZE = 65;

// Check-format answers use these usage queries beside the usage bits.
inline constexpr DWORD D3DUSAGE_QUERY_FILTER = 0x00020000;

// Capability bits the engine reads.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x00000002;
// Several of these bits are limits, not abilities: a set bit here or in the POW2 kinds means that
// fewer texture sizes are allowed. Read them the opposite way from bits such as
// D3DPTEXTURECAPS_MIPMAP.
inline constexpr DWORD D3DPTEXTURECAPS_SQUAREONLY = 0x00000020;
// This qualifies D3DPTEXTURECAPS_POW2: with both set, other sizes are still allowed under
// restrictions, so the two bits have to be read together.
inline constexpr DWORD D3DPTEXTURECAPS_NONPOW2CONDITIONAL = 0x00000100;
inline constexpr DWORD D3DPTEXTURECAPS_MIPMAP = 0x00004000;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP = 0x00002000;
inline constexpr DWORD D3DPTEXTURECAPS_MIPVOLUMEMAP = 0x00008000;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP = 0x00000800;
inline constexpr DWORD D3DPTEXTURECAPS_MIPCUBEMAP = 0x00010000;
inline constexpr DWORD D3DPTEXTURECAPS_CUBEMAP_POW2 = 0x00020000;
inline constexpr DWORD D3DPTEXTURECAPS_VOLUMEMAP_POW2 = 0x00040000;

inline constexpr DWORD D3DCREATE_FPU_PRESERVE = 0x00000002;
inline constexpr DWORD D3DCREATE_PUREDEVICE = 0x00000010;
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x00000020;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x00000040;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;
// Only the top bit is set, so the value needs an unsigned field and would turn negative in an INT.
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

// Four floats, 16 bytes, and not interchangeable with D3DCOLOR, which packs the four channels into
// one 32-bit number.
struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DVECTOR {
    float x, y, z;
};

using D3DMATRIX = D3DXMATRIX;

// The colours come as diffuse, specular, ambient, while D3DMATERIAL9 has ambient before specular.
// Copying one to the other by position would swap the two, so copy by name.
struct D3DLIGHT9 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;
    D3DVECTOR Direction;
    float Range;
    float Falloff;
    // Direct3D divides the light by a0 + a1 * d + a2 * d * d at distance d. With 1, 0 and 0.25, a
    // point 2 units away gets 1 / 2 of it. All three at zero would leave nothing to divide by.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;
    float Phi;
};
// The sum is 4 for the type, 3 * 16 for the colours, 2 * 12 for the vectors and 7 * 4 for the
// remaining floats: 104 bytes without padding.
static_assert(sizeof(D3DLIGHT9) == 104 && offsetof(D3DLIGHT9, Diffuse) == 4 && offsetof(D3DLIGHT9, Ambient) == 36 &&
              offsetof(D3DLIGHT9, Position) == 52 && offsetof(D3DLIGHT9, Direction) == 64 &&
              offsetof(D3DLIGHT9, Range) == 76 && offsetof(D3DLIGHT9, Phi) == 100);

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};
static_assert(sizeof(D3DMATERIAL9) == 68 && offsetof(D3DMATERIAL9, Emissive) == 48 &&
              offsetof(D3DMATERIAL9, Power) == 64);

// One field of a vertex: which stream it comes from, its byte offset there, how it is stored and
// what it means. The enums are kept as plain bytes so that an element is exactly 8 bytes.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
static_assert(sizeof(D3DVERTEXELEMENT9) == 8 && offsetof(D3DVERTEXELEMENT9, Type) == 4 &&
              offsetof(D3DVERTEXELEMENT9, UsageIndex) == 7);
// A declaration is an array without a count, so readers walk it until they meet this element.
// Stream 0xFF marks the end, and a list without it would be read past its last element.
inline constexpr D3DVERTEXELEMENT9 D3DDECL_END = {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};

struct D3DVSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
};

struct D3DPSHADERCAPS2_0 {
    DWORD Caps;
    INT DynamicFlowControlDepth;
    INT NumTemps;
    INT StaticFlowControlDepth;
    INT NumInstructionSlots;
};

// Each member is 4 bytes wide or built from such words, so there is no padding and a single
// missing field would move everything after it by 4.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD Caps2;
    DWORD Caps3;
    DWORD PresentationIntervals;
    DWORD CursorCaps;
    DWORD DevCaps;
    DWORD PrimitiveMiscCaps;
    DWORD RasterCaps;
    DWORD ZCmpCaps;
    DWORD SrcBlendCaps;
    DWORD DestBlendCaps;
    DWORD AlphaCmpCaps;
    DWORD ShadeCaps;
    DWORD TextureCaps;
    DWORD TextureFilterCaps;
    DWORD CubeTextureFilterCaps;
    DWORD VolumeTextureFilterCaps;
    DWORD TextureAddressCaps;
    DWORD VolumeTextureAddressCaps;
    DWORD LineCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxVolumeExtent;
    DWORD MaxTextureRepeat;
    DWORD MaxTextureAspectRatio;
    DWORD MaxAnisotropy;
    float MaxVertexW;
    float GuardBandLeft;
    float GuardBandTop;
    float GuardBandRight;
    float GuardBandBottom;
    float ExtentsAdjust;
    DWORD StencilCaps;
    DWORD FVFCaps;
    DWORD TextureOpCaps;
    DWORD MaxTextureBlendStages;
    DWORD MaxSimultaneousTextures;
    DWORD VertexProcessingCaps;
    DWORD MaxActiveLights;
    DWORD MaxUserClipPlanes;
    DWORD MaxVertexBlendMatrices;
    // This is the highest usable index, not a count like the field above: 255 would mean 256
    // matrices.
    DWORD MaxVertexBlendMatrixIndex;
    float MaxPointSize;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD MaxStreams;
    DWORD MaxStreamStride;
    // The lower half holds the major version in its upper byte and the minor in its lower one, so
    // 3.0 ends in 0x0300. The upper half differs between vertex and pixel shaders, so the two
    // version fields cannot be compared with each other.
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
    float PixelShader1xMaxValue;
    DWORD DevCaps2;
    float MaxNpatchTessellationLevel;
    DWORD Reserved5;
    UINT MasterAdapterOrdinal;
    UINT AdapterOrdinalInGroup;
    UINT NumberOfAdaptersInGroup;
    DWORD DeclTypes;
    DWORD NumSimultaneousRTs;
    DWORD StretchRectFilterCaps;
    D3DVSHADERCAPS2_0 VS20Caps;
    D3DPSHADERCAPS2_0 PS20Caps;
    DWORD VertexTextureFilterCaps;
    DWORD MaxVShaderInstructionsExecuted;
    DWORD MaxPShaderInstructionsExecuted;
    DWORD MaxVertexShader30InstructionSlots;
    DWORD MaxPixelShader30InstructionSlots;
};
// The offsets checked are spread over the record, which narrows down where a field went wrong. At
// the end, 248 + 16 is 264, 264 + 20 is 284, and five more words make 304.
static_assert(sizeof(D3DCAPS9) == 304 && offsetof(D3DCAPS9, TextureCaps) == 60 &&
              offsetof(D3DCAPS9, MaxTextureWidth) == 88 && offsetof(D3DCAPS9, GuardBandLeft) == 116 &&
              offsetof(D3DCAPS9, MaxActiveLights) == 160 && offsetof(D3DCAPS9, MaxVertexBlendMatrices) == 168 &&
              offsetof(D3DCAPS9, MaxPointSize) == 176 && offsetof(D3DCAPS9, VS20Caps) == 248 &&
              offsetof(D3DCAPS9, PS20Caps) == 264 && offsetof(D3DCAPS9, VertexTextureFilterCaps) == 284);

// The seven fields before the window handle take 28 bytes, and 4 bytes of padding bring the 8-byte
// handle to offset 32.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};
static_assert(sizeof(D3DPRESENT_PARAMETERS) == 64 && offsetof(D3DPRESENT_PARAMETERS, SwapEffect) == 24 &&
              offsetof(D3DPRESENT_PARAMETERS, hDeviceWindow) == 32 && offsetof(D3DPRESENT_PARAMETERS, Windowed) == 40 &&
              offsetof(D3DPRESENT_PARAMETERS, PresentationInterval) == 60);

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};
static_assert(sizeof(D3DSURFACE_DESC) == 32 && offsetof(D3DSURFACE_DESC, Width) == 24);

// The first four fields match D3DSURFACE_DESC, but there are no multisample fields, so Width is at
// 16 here and at 24 there. The records cannot be cast to each other.
struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    // The size is in bytes, so the number of indices depends on Format: 600 bytes hold 300 indices
    // of 16 bits or 150 of 32 bits.
    UINT Size;
};

// Row y starts at pBits plus y * Pitch bytes. Pitch can be larger than the pixels of a row need,
// so copy row by row and not as one block. For the DXT formats a row is a row of 4 by 4 blocks.
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};
static_assert(sizeof(D3DLOCKED_RECT) == 16 && offsetof(D3DLOCKED_RECT, pBits) == 8);

// Texel row y of slice z starts at z * SlicePitch + y * RowPitch. The two pitches fill the first 8
// bytes, so the pointer needs no padding before it.
struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

// Right, Bottom and Back lie just outside the box, so the width is Right - Left: 0 to 4 covers
// four texels. Front and Back come last, which matters when the box is filled by position.
struct D3DBOX {
    UINT Left, Top, Right, Bottom, Front, Back;
};

struct D3DVIEWPORT9 {
    DWORD X, Y, Width, Height;
    float MinZ, MaxZ;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};
static_assert(sizeof(D3DDISPLAYMODE) == 16 && offsetof(D3DDISPLAYMODE, Format) == 12);

// The three names take 1056 bytes, a multiple of 8, so DriverVersion follows without a gap. The
// last field ends at 1100, and the 8-byte alignment pads the record to 1104.
struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    char DeviceName[32];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};
static_assert(sizeof(D3DADAPTER_IDENTIFIER9) == 1104 && offsetof(D3DADAPTER_IDENTIFIER9, DriverVersion) == 1056 &&
              offsetof(D3DADAPTER_IDENTIFIER9, VendorId) == 1064 &&
              offsetof(D3DADAPTER_IDENTIFIER9, DeviceIdentifier) == 1080 &&
              offsetof(D3DADAPTER_IDENTIFIER9, WHQLLevel) == 1096);

// The handle sits at offset 8 after two words, and 4 bytes of padding after the flags round the
// record up to 24 bytes.
struct D3DDEVICE_CREATION_PARAMETERS {
    UINT AdapterOrdinal;
    D3DDEVTYPE DeviceType;
    HWND hFocusWindow;
    DWORD BehaviorFlags;
};
#include "platform/d3d/D3D9States.h"
