#pragma once
// Text through pango. The Windows font names the drawing code asks for are
// served by the metric-compatible Liberation fonts; logical-font heights keep
// their meaning (negative: character height, positive: cell height).
#include "platform/gdi/Gdi.h"

#include <string>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace gdi {

struct TextMetrics {
    int32_t width = 0;   // advance of the text, pixels
    int32_t height = 0;  // cell height of the font (ascent + descent)
    int32_t ascent = 0;
};

std::string ToUtf8(std::wstring_view text);

// The family that stands for a face name (and pitch and family when empty).
std::string MapFontFamily(const LOGFONTW& lf);

TextMetrics MeasureText(const LOGFONTW& lf, std::wstring_view text);

// One laid-out text on a cairo context, unrotated; wrapWidth below 0 for one
// line, alignment 0 left, 1 centre, 2 right.
class TextRun {
public:
    TextRun(cairo_t* cr, const LOGFONTW& lf, std::wstring_view text, int32_t wrapWidth = -1, int alignment = 0);
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    const TextMetrics& Metrics() const { return m_metrics; }
    int32_t LayoutHeight() const { return m_layoutHeight; }
    // Draws with the layout's top-left corner at the context's current origin.
    void Show(cairo_t* cr) const;

private:
    PangoLayout* m_layout = nullptr;
    TextMetrics m_metrics;
    int32_t m_layoutHeight = 0;
};

} // namespace gdi
