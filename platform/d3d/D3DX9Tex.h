/*
 * Declares calls that fill Direct3D 9 surfaces with converted pixels and make flat, volume and
 * cube textures, either empty or from an image file. Each texture shape has a check call, a create
 * call and a load-from-file call, so a change to one shape's parameters usually has to be matched
 * in the other two. The sentinel sizes, the sentinel format and the filter codes defined first are
 * the values these calls take in place of concrete ones.
 */
#pragma once
// The processor-side part of the 3D helper library: vertex declarations from
// vertex format codes, pixel conversion and filtering between surfaces and
// memory, texture creation with its size and format checks, and textures read
// from image files (BMP, PNG, JPEG, TGA, DDS). File names are wide strings,
// opened as UTF-8.
#include "platform/d3d/D3D9.h"

enum D3DXIMAGE_FILEFORMAT : uint32_t {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

// Reaches the caller through a pointer, from D3DXGetImageInfoFromFileW or the srcInfo of the file
// loaders. It describes the image in the file, which can differ in size or format from the texture
// made of it.
struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// The three sentinels sit at the very top of the UINT range, where no real texture size or level
// count can collide with them.
inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
inline constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;
// Same bits as D3DX_FROM_FILE, but typed as D3DFORMAT so that it can be passed as a format without
// a cast.
inline constexpr D3DFORMAT D3DFMT_FROM_FILE = D3DFORMAT(0xFFFFFFFDu);

// The codes 1 to 5 are alternatives, not bits: POINT | NONE would read as LINEAR, since 2 | 1 = 3.
inline constexpr DWORD D3DX_FILTER_NONE = 1;
inline constexpr DWORD D3DX_FILTER_POINT = 2;
inline constexpr DWORD D3DX_FILTER_LINEAR = 3;
inline constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
inline constexpr DWORD D3DX_FILTER_BOX = 5;
// A real flag above the codes, to be or-ed with one of them: BOX | DITHER is 0x00080005.
inline constexpr DWORD D3DX_FILTER_DITHER = 0x00080000;

// An array parameter is only a pointer in C++, so the compiler does not check its length; the
// caller must provide room for MAX_FVF_DECL_SIZE elements.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declarator[MAX_FVF_DECL_SIZE]);

// srcRect is required for memory. Pixels equal to colorKey (as A8R8G8B8) become
// transparent black; 0 turns the key off.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                  const void* src, D3DFORMAT srcFormat, UINT srcPitch, const PALETTEENTRY* srcPalette,
                                  const RECT* srcRect, DWORD filter, D3DCOLOR colorKey);
// Format and pitch are not parameters here because the source surface carries its own.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const PALETTEENTRY* destPalette, const RECT* destRect,
                                   IDirect3DSurface9* src, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey);

// Sizes, level count and format are passed by pointer because they are corrected in place to
// values the device can take; usage and pool are fixed inputs.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* mipLevels, DWORD usage,
                                     D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXCheckVolumeTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* depth,
                                           UINT* mipLevels, DWORD usage, D3DFORMAT* format, D3DPOOL pool);
// One size is enough, as cube faces are square and all alike.
HRESULT D3DXCheckCubeTextureRequirements(IDirect3DDevice9* device, UINT* size, UINT* mipLevels, DWORD usage,
                                         D3DFORMAT* format, D3DPOOL pool);

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
HRESULT D3DXCreateVolumeTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT mipLevels,
                                DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture);
HRESULT D3DXCreateCubeTexture(IDirect3DDevice9* device, UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture);

HRESULT D3DXGetImageInfoFromFileW(const wchar_t* file, D3DXIMAGE_INFO* info);
// filter governs fitting the file's image to the texture's top level, mipFilter the making of the
// smaller levels from it.
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                           PALETTEENTRY* palette, IDirect3DVolumeTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, const wchar_t* file, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture9** texture);
