#pragma once
// Text through pango. The Windows font names the drawing code asks for are
// served by the metric-compatible Liberation fonts; logical-font heights keep
// their meaning (negative: character height, positive: cell height).
#include "platform/gdi/Gdi.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace gdi {

struct TextMetrics {
    int32_t width = 0;  // advance of the text, pixels
    int32_t height = 0; // cell height of the font (ascent + descent)
    int32_t ascent = 0;
    int32_t externalLeading = 0; // the font's line gap beyond the cell
};

std::string ToUtf8(std::wstring_view text);

// The family that stands for a face name (and pitch and family when empty).
std::string MapFontFamily(const LOGFONTW& lf);

// Through the measuring function in force (pango unless a test put a stub
// in its place).
TextMetrics MeasureText(const LOGFONTW& lf, std::wstring_view text);

// Tests replace the measurement where a figure needs an exact width; null
// puts pango back. Returns the function that was in force.
using MeasureTextFn = TextMetrics (*)(const LOGFONTW& lf, std::wstring_view text);
MeasureTextFn SetMeasureText(MeasureTextFn fn);

// Whether MeasureText measures through pango, no test stub in force.
bool MeasuresWithPango();

// Laid-out texts are costly: what depends on the font and the text alone is
// kept from call to call. Tests turn that off to compare with the uncached
// path. Returns the setting that was in force.
bool SetTextCaching(bool on);
bool TextCaching();

// Changes whenever a measure could come out differently (another measuring
// function, keeping turned on or off); 0 while nothing is kept. A caller that
// keeps a measure of its own keeps this beside it.
uint64_t MeasureGeneration();

// A text's entry in the store, held by whoever draws that text in that font
// again and again, so a repaint finds it without a search. It holds while
// the store keeps the entry.
struct KeptTextRef {
    void* entry = nullptr;
    uint64_t generation = 0;
    // The entry's rendering for variant as last found (null: none), so a
    // repaint reaches it without walking the entry.
    const void* rendering = nullptr;
    uint32_t variant = 0;
};

// What a device drew of a text in a font (variant: its own choices such as
// smoothing and alignment), kept with the text's measure: a device looks for
// it right after measuring, with the entry at hand. Null when none is kept.
// With a ref, the entry it holds is taken without a search (the caller
// vouches that it is the entry of lf and text), and a ref that no longer
// holds is pointed at the entry found.
std::shared_ptr<const void> FindKeptRendering(const LOGFONTW& lf, std::wstring_view text, uint32_t variant,
                                              KeptTextRef* ref = nullptr);
void KeepRendering(const LOGFONTW& lf, std::wstring_view text, uint32_t variant, std::shared_ptr<const void> rendering,
                   size_t bytes, KeptTextRef* ref = nullptr);

// MeasureText for a caller that draws the text next through ref: measured
// through pango, a ref that holds the text's measured entry answers without
// a search, and any other is pointed at the entry (the caller vouches that
// the ref is one of lf and text).
TextMetrics MeasureText(const LOGFONTW& lf, std::wstring_view text, KeptTextRef& ref);

// The rendering ref was last pointed at, when the ref still holds and it was
// made for variant; null otherwise. The entry counts as used, and the ref
// is kept pointing at it. Nothing kept is dropped while guard holds the lock
// it is given, so the rendering may be read without taking a share of it.
const void* HeldRendering(KeptTextRef& ref, uint32_t variant, std::unique_lock<std::mutex>& guard);

// The texts a device is about to draw, looked up in the store and kept in it
// with one taking of the store's lock for each call: a site plan's quarter
// of a million texts are made on several threads in between. Both do
// nothing unless texts are measured through pango and kept.
struct KeptTextLookup {
    const LOGFONTW* font = nullptr;
    std::wstring_view text;
    // Pointed at the text's entry.
    KeptTextRef* ref = nullptr;
    uint32_t variant = 0;
    // Out of the lookup: whether the store knew the measure, and the measure.
    // Into the keeping: the measure.
    bool measured = false;
    TextMetrics metrics;
    // Out of the lookup: what is kept for variant, if anything. Into the
    // keeping: what to keep beside those kept before, and its bytes.
    std::shared_ptr<const void> rendering;
    size_t bytes = 0;
};
// at(i) gives the i-th of count texts.
using KeptTextAt = std::function<KeptTextLookup&(size_t)>;
void LookUpKeptTexts(size_t count, const KeptTextAt& at);
void KeepTexts(size_t count, const KeptTextAt& at);

// The measure the store takes of a text, measured through pango; nothing is
// looked up or kept.
TextMetrics MeasureUnkeptText(const LOGFONTW& lf, std::wstring_view text);

class ScopedMeasureText {
public:
    explicit ScopedMeasureText(MeasureTextFn fn) : m_previous(SetMeasureText(fn)) {}
    ~ScopedMeasureText() { SetMeasureText(m_previous); }
    ScopedMeasureText(const ScopedMeasureText&) = delete;
    ScopedMeasureText& operator=(const ScopedMeasureText&) = delete;

private:
    MeasureTextFn m_previous;
};

// A map key for a font and a text, written into key (its memory is kept:
// lookups come by the thousand).
void TextKey(std::string& key, const LOGFONTW& lf, std::wstring_view text);

// A context that lays out texts as drawn on cr as it stands now (its turn,
// its font options), kept per thread: a text laid out on it is not laid out
// again when shown on cr.
PangoContext* DrawingContext(cairo_t* cr);

// The outline of a laid-out line of text appended to the context's path,
// its top-left corner at the current point.
void AppendTextPath(cairo_t* cr, const LOGFONTW& lf, std::wstring_view text);

// One laid-out text on a cairo context, unrotated; wrapWidth below 0 for one
// line, alignment 0 left, 1 centre, 2 right.
class TextRun {
public:
    TextRun(cairo_t* cr, const LOGFONTW& lf, std::wstring_view text, int32_t wrapWidth = -1, int alignment = 0);
    // On a pango context of the caller's, one line; unmeasured, it is laid
    // out only when drawn, and its metrics stay empty.
    TextRun(PangoContext* context, const LOGFONTW& lf, std::wstring_view text, bool measured = true);
    ~TextRun();
    TextRun(const TextRun&) = delete;
    TextRun& operator=(const TextRun&) = delete;

    const TextMetrics& Metrics() const { return m_metrics; }
    int32_t LayoutHeight() const { return m_layoutHeight; }
    // Draws with the layout's top-left corner at the context's current origin.
    void Show(cairo_t* cr) const;
    // Its outline appended to the context's path instead.
    void AppendPath(cairo_t* cr) const;
    PangoLayout* Layout() const { return m_layout; }

private:
    void LayOut(const LOGFONTW& lf, std::wstring_view text, int32_t wrapWidth, int alignment, bool measured = true);

    PangoLayout* m_layout = nullptr;
    TextMetrics m_metrics;
    int32_t m_layoutHeight = 0;
};

} // namespace gdi
