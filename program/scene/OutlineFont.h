#pragma once
// Geometric text: each glyph's outline flattened into contours and turned
// into triangles (fill) or closed line strips (outline) by the engine's
// tessellator, once per glyph and mode; drawing hands the stored primitives,
// moved by the pen, to a sink the caller sets. No device objects are held.
#include "platform/d3d/D3D9Types.h"
#include "platform/util/HashMap.h"
#include "program/scene/SceneText.h"

#include <cstdint>
#include <vector>

namespace dx {

struct OutlineGlyph {
    // Byte offsets into the primitive data, per mode (fill, outline).
    uint64_t m_nStart[2] = {0, 0};
    uint64_t m_nEnd[2] = {0, 0};
    // Offsets of 0 are a real start (the first glyph built), so built is kept apart.
    bool m_bBuilt[2] = {false, false};
    uint16_t m_nWidth = 0, m_nHeight = 0;
    int16_t m_nOriginX = 0, m_nOriginY = 0;
    int32_t m_nAdvance = 0;
    // The fill primitives once more as one triangle list, so that drawing
    // need not unfold strips and fans every time: vertices (x, y pairs) from
    // m_nListStart on, and the box round them. Not listed when a primitive
    // cannot be unfolded.
    uint32_t m_nListStart = 0, m_nListCount = 0;
    bool m_bListed = false;
    float m_fListBox[4] = {0, 0, 0, 0}; // lowest x, y, highest x, y
};

// The contours of a native outline, each curve segment flattened into
// `steps` straight lines: x, y pairs [pixels] and the index of each
// contour's first pair. False when a record reaches past the bytes given.
bool FlattenOutline(const uint8_t* data, size_t size, uint32_t steps, std::vector<double>& xy,
                    std::vector<size_t>& contours);

class OutlineFont : public Font {
public:
    enum Mode { MODE_FILL = 0, MODE_OUTLINE = 1, MODE_METRICS = 2 };
    // context, Direct3D primitive type, vertex count, vertices as x, y, z.
    using PrimitiveSink = void (*)(void* context, D3DPRIMITIVETYPE type, uint32_t count, const float* vertices);

    OutlineFont(const NameKey& key, const FontParameters& parameters);
    ~OutlineFont() override;

    const OutlineGlyph& BuildGlyph(wchar_t ch, int mode);
    void PrepareString(const wchar_t* text, size_t length, int mode);
    bool HasGlyphs(const wchar_t* text, size_t length, int mode) const;
    // Modes 0 and 1 only; characters are not built here.
    void DrawText(void* context, const wchar_t* text, size_t length, int mode);
    // The lowest y of the primitives between two offsets; the largest float for none.
    float GetLowestY(uint64_t start, uint64_t end) const;

    void PrepareGlyphs(wchar_t first, wchar_t last) override;
    void PrepareText(const wchar_t* text, size_t length) override { PrepareString(text, length, MODE_FILL); }
    int32_t GetTextWidth(const wchar_t* text, size_t length) override;

    void SetPrimitiveSink(PrimitiveSink sink) { m_pSink = sink; }
    const OutlineGlyph& GetDefaultGlyph() const { return m_DefaultGlyph; }
    const OutlineGlyph* FindGlyph(wchar_t ch) const;
    const std::vector<uint32_t>& GetPrimitiveData() const { return m_Primitives; }
    // The triangle lists of the glyphs' fills, x, y pairs.
    const float* GetListVertices() const { return m_Lists.data(); }
    // Below the baseline, as the y reaches below the x.
    int32_t GetDescent() const { return m_TextMetrics.tmDescent; }

protected:
    void LoadImpl() override {}
    void UnloadImpl() override {}

private:
    struct Tess;
    void Tessellate(OutlineGlyph& glyph, int mode, const std::vector<double>& xy, const std::vector<size_t>& contours);
    void ListFill(OutlineGlyph& glyph);

    util::HashMap<uint16_t, OutlineGlyph> m_Glyphs;
    OutlineGlyph m_DefaultGlyph;
    static constexpr uint32_t m_nCurveSteps = 4; // line steps per outline curve, the same for every font
    uint64_t m_nCurrentPrimitive = ~uint64_t(0); // byte offset of the header being filled
    std::vector<uint32_t> m_Primitives;
    std::vector<float> m_Lists;
    std::vector<double> m_Coords;  // x, y, z of the glyph being tessellated
    std::vector<float> m_Vertices; // scratch of DrawText
    PrimitiveSink m_pSink = nullptr;
};

} // namespace dx
