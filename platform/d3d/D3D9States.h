/*
 * Holds numbers only: the states a caller names in the device's Set calls, the values that go with
 * them, and the bits a device reports as its capabilities. They are Direct3D 9's own numbers, so
 * callers and devices agree on them only while none is renumbered. The COUNT constants give sizes
 * for arrays indexed directly by state number. Capability masks are often derived from the
 * matching enum, with value v at bit v - 1.
 */
#pragma once
// The state numbers, state values and capability bits of the 3D device
// interface beyond the few D3D9Types.h names, with their published numbers:
// the drawing device turns them into its own state.
#include <cstdint>

// Render states.
inline constexpr uint32_t D3DRS_SHADEMODE = 9;
// Alpha testing takes this switch, the reference in ALPHAREF (0 to 255) and the comparison in
// ALPHAFUNC; a pixel that fails writes neither colour nor depth.
inline constexpr uint32_t D3DRS_ALPHATESTENABLE = 15;
inline constexpr uint32_t D3DRS_LASTPIXEL = 16;
inline constexpr uint32_t D3DRS_ZFUNC = 23;
inline constexpr uint32_t D3DRS_ALPHAREF = 24;
inline constexpr uint32_t D3DRS_ALPHAFUNC = 25;
inline constexpr uint32_t D3DRS_DITHERENABLE = 26;
inline constexpr uint32_t D3DRS_SPECULARENABLE = 29;
inline constexpr uint32_t D3DRS_FOGCOLOR = 34;
inline constexpr uint32_t D3DRS_FOGTABLEMODE = 35;
// A float state, as are FOGEND and FOGDENSITY. Linear fog uses start and end, the exponential
// modes use the density.
inline constexpr uint32_t D3DRS_FOGSTART = 36;
inline constexpr uint32_t D3DRS_FOGEND = 37;
inline constexpr uint32_t D3DRS_FOGDENSITY = 38;
inline constexpr uint32_t D3DRS_RANGEFOGENABLE = 48;
inline constexpr uint32_t D3DRS_STENCILENABLE = 52;
// Applies when the stencil test fails; ZFAIL when it passes but the depth test fails; PASS when
// both pass.
inline constexpr uint32_t D3DRS_STENCILFAIL = 53;
inline constexpr uint32_t D3DRS_STENCILZFAIL = 54;
inline constexpr uint32_t D3DRS_STENCILPASS = 55;
inline constexpr uint32_t D3DRS_STENCILFUNC = 56;
inline constexpr uint32_t D3DRS_STENCILREF = 57;
// Applied to both the reference and the stored value before they are compared: under 0x0F, 0x13
// and 0x03 are equal.
inline constexpr uint32_t D3DRS_STENCILMASK = 58;
inline constexpr uint32_t D3DRS_STENCILWRITEMASK = 59;
inline constexpr uint32_t D3DRS_TEXTUREFACTOR = 60;
// The first of eight consecutive states, one for each texture coordinate set: set n is 128 + n, up
// to 135.
inline constexpr uint32_t D3DRS_WRAP0 = 128;
inline constexpr uint32_t D3DRS_CLIPPING = 136;
inline constexpr uint32_t D3DRS_FOGVERTEXMODE = 140;
inline constexpr uint32_t D3DRS_COLORVERTEX = 141;
inline constexpr uint32_t D3DRS_LOCALVIEWER = 142;
inline constexpr uint32_t D3DRS_NORMALIZENORMALS = 143;
inline constexpr uint32_t D3DRS_DIFFUSEMATERIALSOURCE = 145;
inline constexpr uint32_t D3DRS_SPECULARMATERIALSOURCE = 146;
inline constexpr uint32_t D3DRS_AMBIENTMATERIALSOURCE = 147;
inline constexpr uint32_t D3DRS_EMISSIVEMATERIALSOURCE = 148;
inline constexpr uint32_t D3DRS_VERTEXBLEND = 151;
// One bit for each plane, not a yes or no: 0x5 enables planes 0 and 2.
inline constexpr uint32_t D3DRS_CLIPPLANEENABLE = 152;
inline constexpr uint32_t D3DRS_POINTSIZE = 154;
inline constexpr uint32_t D3DRS_POINTSIZE_MIN = 155;
inline constexpr uint32_t D3DRS_POINTSPRITEENABLE = 156;
inline constexpr uint32_t D3DRS_POINTSCALEENABLE = 157;
// The size is divided by the square root of A + B * d + C * d * d at distance d. With A and B 0
// and C 1, twice the distance halves the point.
inline constexpr uint32_t D3DRS_POINTSCALE_A = 158;
inline constexpr uint32_t D3DRS_POINTSCALE_B = 159;
inline constexpr uint32_t D3DRS_POINTSCALE_C = 160;
inline constexpr uint32_t D3DRS_MULTISAMPLEANTIALIAS = 161;
inline constexpr uint32_t D3DRS_MULTISAMPLEMASK = 162;
inline constexpr uint32_t D3DRS_POINTSIZE_MAX = 166;
inline constexpr uint32_t D3DRS_INDEXEDVERTEXBLENDENABLE = 167;
inline constexpr uint32_t D3DRS_COLORWRITEENABLE = 168;
inline constexpr uint32_t D3DRS_TWEENFACTOR = 170;
inline constexpr uint32_t D3DRS_BLENDOP = 171;
inline constexpr uint32_t D3DRS_SCISSORTESTENABLE = 174;
// A float multiplied by the polygon's depth slope; DEPTHBIAS, also a float, is then added.
inline constexpr uint32_t D3DRS_SLOPESCALEDEPTHBIAS = 175;
inline constexpr uint32_t D3DRS_ANTIALIASEDLINEENABLE = 176;
// When on, the CCW states serve counter-clockwise triangles and the plain ones clockwise
// triangles; the reference and masks are shared.
inline constexpr uint32_t D3DRS_TWOSIDEDSTENCILMODE = 185;
inline constexpr uint32_t D3DRS_CCW_STENCILFAIL = 186;
inline constexpr uint32_t D3DRS_CCW_STENCILZFAIL = 187;
inline constexpr uint32_t D3DRS_CCW_STENCILPASS = 188;
inline constexpr uint32_t D3DRS_CCW_STENCILFUNC = 189;
inline constexpr uint32_t D3DRS_BLENDFACTOR = 193;
inline constexpr uint32_t D3DRS_SRGBWRITEENABLE = 194;
inline constexpr uint32_t D3DRS_DEPTHBIAS = 195;
// While this is off, alpha is blended like colour and the three alpha states that follow have no
// effect.
inline constexpr uint32_t D3DRS_SEPARATEALPHABLENDENABLE = 206;
inline constexpr uint32_t D3DRS_SRCBLENDALPHA = 207;
inline constexpr uint32_t D3DRS_DESTBLENDALPHA = 208;
inline constexpr uint32_t D3DRS_BLENDOPALPHA = 209;
// One past the highest state, 209, so that an array of this size can be indexed by state number;
// the gaps in the numbering leave entries unused.
inline constexpr uint32_t D3DRS_COUNT = 210;

// Render state values.
enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
// Names the winding that is removed, not the one kept: D3DCULL_CCW leaves the clockwise triangles.
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
// Less 1, each value is a set of three bits: 1 for less, 2 for equal, 4 for greater. LESSEQUAL is
// 4, so 3 = less and equal; NOTEQUAL is 6, so 5 = less and greater.
enum : uint32_t {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
// Factors for the new and the stored colour. SRCALPHA with INVSRCALPHA at alpha 0.25 adds a
// quarter of the new to three quarters of the old.
enum : uint32_t {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};
enum : uint32_t {
    D3DBLENDOP_ADD = 1,
    // Source minus destination; REVSUBTRACT is destination minus source.
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};
enum : uint32_t {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    // Stops at the top of the range, where INCR wraps: with 8 stencil bits, 255 stays 255 here and
    // becomes 0 there.
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};
enum : uint32_t { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum : uint32_t { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };
// With n stored weights, n + 1 matrices are blended and the last weight is what remains to 1:
// weights 0.5 and 0.3 leave 0.2 for the third.
enum : uint32_t {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_TWEENING = 255,
    D3DVBF_0WEIGHTS = 256,
};
inline constexpr uint32_t D3DCOLORWRITEENABLE_RED = 1;
inline constexpr uint32_t D3DCOLORWRITEENABLE_GREEN = 2;
inline constexpr uint32_t D3DCOLORWRITEENABLE_BLUE = 4;
inline constexpr uint32_t D3DCOLORWRITEENABLE_ALPHA = 8;

// Texture stage states.
inline constexpr uint32_t D3DTSS_COLOROP = 1;
inline constexpr uint32_t D3DTSS_COLORARG1 = 2;
inline constexpr uint32_t D3DTSS_COLORARG2 = 3;
inline constexpr uint32_t D3DTSS_ALPHAOP = 4;
inline constexpr uint32_t D3DTSS_ALPHAARG1 = 5;
inline constexpr uint32_t D3DTSS_ALPHAARG2 = 6;
inline constexpr uint32_t D3DTSS_BUMPENVMAT00 = 7;
// The low 16 bits hold a coordinate set and the high 16 bits a D3DTSS_TCI mode: 0x10002 is the
// camera-space normal mode with set 2.
inline constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;
inline constexpr uint32_t D3DTSS_TEXTURETRANSFORMFLAGS = 24;
// The third argument, used by the three-input operations MULTIPLYADD and LERP.
inline constexpr uint32_t D3DTSS_COLORARG0 = 26;
inline constexpr uint32_t D3DTSS_ALPHAARG0 = 27;
inline constexpr uint32_t D3DTSS_RESULTARG = 28;
inline constexpr uint32_t D3DTSS_CONSTANT = 32;
inline constexpr uint32_t D3DTSS_COUNT = 33;

enum : uint32_t {
    // As a colour operation this ends the chain: the later stages are not used either.
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
};
// The capability bit of a stage operation.
constexpr uint32_t TextureOpCap(uint32_t op)
{
    // Operations count from 1 and bits from 0: DISABLE gives 0x1 and LERP 1 << 25 = 0x02000000.
    // The operation must be 1 to 32, since 0 would wrap to a shift count that is undefined.
    return 1u << (op - 1);
}

// The low four bits choose the source, and the flags above them are ORed in: TEXTURE with
// COMPLEMENT is 0x12 and reads 1 minus the texture.
inline constexpr uint32_t D3DTA_SELECTMASK = 0x0F;
inline constexpr uint32_t D3DTA_DIFFUSE = 0;
inline constexpr uint32_t D3DTA_CURRENT = 1;
inline constexpr uint32_t D3DTA_TEXTURE = 2;
inline constexpr uint32_t D3DTA_TFACTOR = 3;
inline constexpr uint32_t D3DTA_SPECULAR = 4;
inline constexpr uint32_t D3DTA_TEMP = 5;
inline constexpr uint32_t D3DTA_CONSTANT = 6;
inline constexpr uint32_t D3DTA_COMPLEMENT = 0x10;
inline constexpr uint32_t D3DTA_ALPHAREPLICATE = 0x20;

inline constexpr uint32_t D3DTSS_TCI_PASSTHRU = 0x00000;
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACENORMAL = 0x10000;
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACEPOSITION = 0x20000;
inline constexpr uint32_t D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR = 0x30000;
inline constexpr uint32_t D3DTSS_TCI_SPHEREMAP = 0x40000;

enum : uint32_t {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    // A flag ORed onto a count: COUNT3 with it is 259, which divides by the third coordinate.
    D3DTTFF_PROJECTED = 256,
};

// Sampler states.
inline constexpr uint32_t D3DSAMP_ADDRESSU = 1;
inline constexpr uint32_t D3DSAMP_ADDRESSV = 2;
inline constexpr uint32_t D3DSAMP_ADDRESSW = 3;
inline constexpr uint32_t D3DSAMP_BORDERCOLOR = 4;
inline constexpr uint32_t D3DSAMP_MAGFILTER = 5;
inline constexpr uint32_t D3DSAMP_MINFILTER = 6;
inline constexpr uint32_t D3DSAMP_MIPFILTER = 7;
inline constexpr uint32_t D3DSAMP_MIPMAPLODBIAS = 8;
// Index of the largest image that may be used: 0 allows the full-size one, 2 keeps levels 0 and 1
// out.
inline constexpr uint32_t D3DSAMP_MAXMIPLEVEL = 9;
inline constexpr uint32_t D3DSAMP_MAXANISOTROPY = 10;
inline constexpr uint32_t D3DSAMP_SRGBTEXTURE = 11;
// More than one past the last state named here, 11: an array of this size also has entries for 12
// and 13.
inline constexpr uint32_t D3DSAMP_COUNT = 14;

// For a coordinate of 1.25, WRAP reads at 0.25, MIRROR at 0.75 and CLAMP at the edge.
enum : uint32_t {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

// Present flags.
inline constexpr uint32_t D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x00000001;
inline constexpr uint32_t D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x00000002;

// Capability bits.
inline constexpr uint32_t D3DCAPS2_CANAUTOGENMIPMAP = 0x40000000;
inline constexpr uint32_t D3DCAPS2_DYNAMICTEXTURES = 0x20000000;
inline constexpr uint32_t D3DCAPS2_FULLSCREENGAMMA = 0x00020000;

inline constexpr uint32_t D3DDEVCAPS_EXECUTESYSTEMMEMORY = 0x00000010;
inline constexpr uint32_t D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x00000040;
inline constexpr uint32_t D3DDEVCAPS_TLVERTEXVIDEOMEMORY = 0x00000080;
inline constexpr uint32_t D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x00000200;
inline constexpr uint32_t D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400;
inline constexpr uint32_t D3DDEVCAPS_CANRENDERAFTERFLIP = 0x00000800;
inline constexpr uint32_t D3DDEVCAPS_DRAWPRIMITIVES2 = 0x00002000;
inline constexpr uint32_t D3DDEVCAPS_DRAWPRIMITIVES2EX = 0x00008000;
inline constexpr uint32_t D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x00010000;
inline constexpr uint32_t D3DDEVCAPS_HWRASTERIZATION = 0x00080000;
inline constexpr uint32_t D3DDEVCAPS_PUREDEVICE = 0x00100000;

inline constexpr uint32_t D3DPMISCCAPS_MASKZ = 0x00000002;
inline constexpr uint32_t D3DPMISCCAPS_CULLNONE = 0x00000010;
inline constexpr uint32_t D3DPMISCCAPS_CULLCW = 0x00000020;
inline constexpr uint32_t D3DPMISCCAPS_CULLCCW = 0x00000040;
inline constexpr uint32_t D3DPMISCCAPS_COLORWRITEENABLE = 0x00000080;
inline constexpr uint32_t D3DPMISCCAPS_CLIPTLVERTS = 0x00000200;
inline constexpr uint32_t D3DPMISCCAPS_TSSARGTEMP = 0x00000400;
inline constexpr uint32_t D3DPMISCCAPS_BLENDOP = 0x00000800;
inline constexpr uint32_t D3DPMISCCAPS_SEPARATEALPHABLEND = 0x00020000;
inline constexpr uint32_t D3DPMISCCAPS_PERSTAGECONSTANT = 0x00008000;

inline constexpr uint32_t D3DPRASTERCAPS_DITHER = 0x00000001;
inline constexpr uint32_t D3DPRASTERCAPS_ZTEST = 0x00000010;
inline constexpr uint32_t D3DPRASTERCAPS_FOGVERTEX = 0x00000080;
inline constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x00000100;
inline constexpr uint32_t D3DPRASTERCAPS_MIPMAPLODBIAS = 0x00002000;
inline constexpr uint32_t D3DPRASTERCAPS_ZFOG = 0x00200000;
inline constexpr uint32_t D3DPRASTERCAPS_FOGRANGE = 0x00010000;
inline constexpr uint32_t D3DPRASTERCAPS_ANISOTROPY = 0x00020000;
inline constexpr uint32_t D3DPRASTERCAPS_SCISSORTEST = 0x01000000;
inline constexpr uint32_t D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS = 0x02000000;
inline constexpr uint32_t D3DPRASTERCAPS_DEPTHBIAS = 0x04000000;

// Minification bits start at bit 8, mip bits at 16 and magnification bits at 24, so matching
// filters lie 16 bits apart: MINFLINEAR 0x200, MAGFLINEAR 0x02000000.
inline constexpr uint32_t D3DPTFILTERCAPS_MINFPOINT = 0x00000100;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFLINEAR = 0x00000200;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFANISOTROPIC = 0x00000400;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFPYRAMIDALQUAD = 0x00000800;
inline constexpr uint32_t D3DPTFILTERCAPS_MINFGAUSSIANQUAD = 0x00001000;
inline constexpr uint32_t D3DPTFILTERCAPS_MIPFPOINT = 0x00010000;
inline constexpr uint32_t D3DPTFILTERCAPS_MIPFLINEAR = 0x00020000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFPOINT = 0x01000000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFLINEAR = 0x02000000;
inline constexpr uint32_t D3DPTFILTERCAPS_MAGFANISOTROPIC = 0x04000000;

inline constexpr uint32_t D3DPCMPCAPS_ALL = 0xFF;
// Fourteen bits for blend values 1 to 14. The last, 0x2000, stands for BLENDFACTOR and its inverse
// together.
inline constexpr uint32_t D3DPBLENDCAPS_ALL = 0x3FFF;
inline constexpr uint32_t D3DPSHADECAPS_COLORGOURAUDRGB = 0x00000008;
inline constexpr uint32_t D3DPSHADECAPS_SPECULARGOURAUDRGB = 0x00000200;
inline constexpr uint32_t D3DPSHADECAPS_ALPHAGOURAUDBLEND = 0x00004000;
inline constexpr uint32_t D3DPSHADECAPS_FOGGOURAUD = 0x00080000;
inline constexpr uint32_t D3DPTADDRESSCAPS_ALL = 0x3F;
inline constexpr uint32_t D3DLINECAPS_ALL = 0x3F;
// Eight bits for the stencil operations and 0x100 for two-sided stencil.
inline constexpr uint32_t D3DSTENCILCAPS_ALL = 0x1FF;
inline constexpr uint32_t D3DFVFCAPS_PSIZE = 0x00100000;
inline constexpr uint32_t D3DVTXPCAPS_TEXGEN = 0x00000001;
inline constexpr uint32_t D3DVTXPCAPS_MATERIALSOURCE7 = 0x00000002;
inline constexpr uint32_t D3DVTXPCAPS_DIRECTIONALLIGHTS = 0x00000008;
inline constexpr uint32_t D3DVTXPCAPS_POSITIONALLIGHTS = 0x00000010;
inline constexpr uint32_t D3DVTXPCAPS_LOCALVIEWER = 0x00000020;
inline constexpr uint32_t D3DVTXPCAPS_TEXGEN_SPHEREMAP = 0x00000100;
// Texture bits reuse the values of the vertex processing bits above: 0x1 is TEXGEN there and
// PERSPECTIVE here, so each must be tested against its own capability field.
inline constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x00000001;
inline constexpr uint32_t D3DPTEXTURECAPS_ALPHA = 0x00000004;
inline constexpr uint32_t D3DPTEXTURECAPS_PROJECTED = 0x00000400;
