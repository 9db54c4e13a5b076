#include "platform/gdi/TextLayout.h"

#include "platform/gdi/GlyphRuns.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cwctype>
#include <functional>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gdi {

std::string ToUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string MapFontFamily(const LOGFONTW& lf)
{
    std::wstring face;
    for (size_t i = 0; i < 32 && lf.lfFaceName[i]; ++i)
        face += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(lf.lfFaceName[i])));
    static const std::map<std::wstring, const char*> known = {
        {L"arial", "Liberation Sans"},
        {L"helvetica", "Liberation Sans"},
        {L"ms sans serif", "Liberation Sans"},
        {L"ms shell dlg", "Liberation Sans"},
        {L"ms shell dlg 2", "Liberation Sans"},
        {L"microsoft sans serif", "Liberation Sans"},
        {L"system", "Liberation Sans"},
        {L"tahoma", "Liberation Sans"},
        {L"verdana", "Liberation Sans"},
        {L"segoe ui", "Liberation Sans"},
        {L"calibri", "Liberation Sans"},
        {L"arial narrow", "Liberation Sans Narrow"},
        {L"times new roman", "Liberation Serif"},
        {L"times", "Liberation Serif"},
        {L"ms serif", "Liberation Serif"},
        {L"georgia", "Liberation Serif"},
        {L"courier new", "Liberation Mono"},
        {L"courier", "Liberation Mono"},
        {L"terminal", "Liberation Mono"},
        {L"fixedsys", "Liberation Mono"},
        {L"consolas", "Liberation Mono"},
        {L"lucida console", "Liberation Mono"},
    };
    if (!face.empty()) {
        const auto it = known.find(face);
        if (it != known.end()) return it->second;
        std::wstring original(lf.lfFaceName, lf.lfFaceName + face.size());
        return ToUtf8(original);
    }
    const uint8_t family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN) return "Liberation Mono";
    if (family == FF_ROMAN) return "Liberation Serif";
    return "Liberation Sans";
}

namespace {

// One per thread: texts are also measured on the threads that make a
// paint's texts ahead of it.
cairo_t* MeasuringContext()
{
    struct Context {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Context()
        {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    thread_local Context context;
    return context.cr;
}

PangoFontDescription* Describe(const LOGFONTW& lf, double emPixels)
{
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, MapFontFamily(lf).c_str());
    pango_font_description_set_absolute_size(d, emPixels * PANGO_SCALE);
    const int weight = lf.lfWeight <= 0 ? 400 : std::clamp(static_cast<int>(lf.lfWeight), 100, 1000);
    pango_font_description_set_weight(d, static_cast<PangoWeight>(weight));
    pango_font_description_set_style(d, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Cell height (ascent + descent) of a family per pixel of em size.
double CellPerEm(const std::string& family)
{
    thread_local std::map<std::string, double> cache;
    const auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    PangoContext* context = pango_cairo_create_context(MeasuringContext());
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family.c_str());
    pango_font_description_set_absolute_size(d, 1000.0 * PANGO_SCALE);
    PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
    double ratio = 1.15;
    if (m) {
        const double cell = pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m);
        if (cell > 0) ratio = cell / (1000.0 * PANGO_SCALE);
        pango_font_metrics_unref(m);
    }
    pango_font_description_free(d);
    g_object_unref(context);
    cache.emplace(family, ratio);
    return ratio;
}

double EmPixels(const LOGFONTW& lf)
{
    if (lf.lfHeight < 0) return -static_cast<double>(lf.lfHeight);
    const double cell = lf.lfHeight == 0 ? 16.0 : static_cast<double>(lf.lfHeight);
    return cell / CellPerEm(MapFontFamily(lf));
}

// Pixel ascent, descent and line height of the layout's font. Pango works
// them out from a sample text each time, which costs more than laying out
// most texts: they are kept per font and font options.
struct FontMetrics {
    bool known = false;
    int ascent = 0;
    int descent = 0;
    int lineHeight = 0;
};

FontMetrics MetricsOf(PangoLayout* layout)
{
    // Kept per thread, as the threads that make a paint's texts ahead of it
    // would otherwise wait for each other here.
    thread_local std::map<std::tuple<std::string, unsigned long>, FontMetrics> cache;
    PangoContext* context = pango_layout_get_context(layout);
    const PangoFontDescription* d = pango_layout_get_font_description(layout);
    const cairo_font_options_t* options = pango_cairo_context_get_font_options(context);
    char* name = pango_font_description_to_string(d);
    auto key = std::make_tuple(std::string(name), options ? cairo_font_options_hash(options) : 0ul);
    g_free(name);
    const bool cached = TextCaching();
    if (cached) {
        const auto it = cache.find(key);
        if (it != cache.end()) return it->second;
    }
    FontMetrics metrics;
    if (PangoFontMetrics* fm = pango_context_get_metrics(context, d, nullptr)) {
        metrics.known = true;
        metrics.ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(fm));
        metrics.descent = PANGO_PIXELS(pango_font_metrics_get_descent(fm));
        metrics.lineHeight = PANGO_PIXELS(pango_font_metrics_get_height(fm));
        pango_font_metrics_unref(fm);
    }
    if (cached) {
        if (cache.size() >= 4096) cache.clear();
        cache.emplace(std::move(key), metrics);
    }
    return metrics;
}

} // namespace

TextRun::TextRun(cairo_t* cr, const LOGFONTW& lf, std::wstring_view text, int32_t wrapWidth, int alignment)
{
    m_layout = pango_cairo_create_layout(cr);
    LayOut(lf, text, wrapWidth, alignment);
}

TextRun::TextRun(PangoContext* context, const LOGFONTW& lf, std::wstring_view text, bool measured)
{
    m_layout = pango_layout_new(context);
    LayOut(lf, text, -1, 0, measured);
}

void TextRun::LayOut(const LOGFONTW& lf, std::wstring_view text, int32_t wrapWidth, int alignment, bool measured)
{
    PangoFontDescription* d = Describe(lf, EmPixels(lf));
    pango_layout_set_font_description(m_layout, d);
    pango_font_description_free(d);
    if (lf.lfUnderline || lf.lfStrikeOut) {
        PangoAttrList* attrs = pango_attr_list_new();
        if (lf.lfUnderline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (lf.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
        pango_layout_set_attributes(m_layout, attrs);
        pango_attr_list_unref(attrs);
    }
    if (wrapWidth >= 0) {
        pango_layout_set_width(m_layout, wrapWidth * PANGO_SCALE);
        pango_layout_set_wrap(m_layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(m_layout, alignment == 1   ? PANGO_ALIGN_CENTER
                                         : alignment == 2 ? PANGO_ALIGN_RIGHT
                                                          : PANGO_ALIGN_LEFT);
    const std::string utf8 = ToUtf8(text);
    pango_layout_set_text(m_layout, utf8.data(), static_cast<int>(utf8.size()));
    if (!measured) return;

    PangoRectangle logical;
    pango_layout_get_pixel_extents(m_layout, nullptr, &logical);
    const FontMetrics fm = MetricsOf(m_layout);
    const int ascent = fm.known ? fm.ascent : logical.height;
    const int descent = fm.known ? fm.descent : 0;
    const int lineHeight = fm.known ? fm.lineHeight : 0;
    m_metrics.externalLeading = std::max(lineHeight - ascent - descent, 0);
    m_metrics.width = logical.width;
    m_metrics.ascent = PANGO_PIXELS(pango_layout_get_baseline(m_layout));
    m_metrics.height = std::max(ascent + descent, 1);
    if (text.empty()) m_metrics.ascent = ascent;
    m_layoutHeight = logical.height;
}

TextRun::~TextRun()
{
    g_object_unref(m_layout);
}

void TextRun::Show(cairo_t* cr) const
{
    pango_cairo_update_layout(cr, m_layout);
    pango_cairo_show_layout(cr, m_layout);
}

void TextKey(std::string& key, const LOGFONTW& lf, std::wstring_view text)
{
    // The numbers, the face name up to its end (nothing after it counts) and
    // a zero byte, then the text. Characters below 255 but 0 take a byte,
    // the others 255 and their four bytes: no zero byte comes from a
    // character, and a site plan's quarter of a million keys stay short.
    constexpr size_t kNumbers = 28;
    static_assert(offsetof(LOGFONTW, lfFaceName) == kNumbers, "the font numbers come first");
    size_t face = 0;
    while (face < 32 && lf.lfFaceName[face]) ++face;
    key.resize(kNumbers + 5 * (face + text.size()) + 1);
    char* out = key.data();
    std::memcpy(out, &lf, kNumbers);
    char* at = out + kNumbers;
    const auto put = [&at](wchar_t wc) {
        const auto c = static_cast<uint32_t>(wc);
        if (c != 0 && c < 0xFF) {
            *at++ = static_cast<char>(c);
            return;
        }
        *at++ = static_cast<char>(0xFF);
        std::memcpy(at, &c, sizeof c);
        at += sizeof c;
    };
    for (size_t i = 0; i < face; ++i) put(lf.lfFaceName[i]);
    *at++ = 0;
    for (wchar_t wc : text) put(wc);
    key.resize(static_cast<size_t>(at - out));
}

namespace {

bool g_textCaching = true;
std::atomic<uint64_t> g_measureGeneration{1};

TextMetrics LayOutAndMeasure(const LOGFONTW& lf, std::wstring_view text)
{
    TextRun run(MeasuringContext(), lf, text);
    return run.Metrics();
}

// What is kept of a text in a font: its measure and what devices drew of it
// (most texts are drawn in one way only: the first drawing beside it).
struct KeptText {
    bool measured = false;
    TextMetrics metrics;
    uint32_t firstVariant = 0;
    std::shared_ptr<const void> first;
    std::vector<std::pair<uint32_t, std::shared_ptr<const void>>> more;
    // When it was last used, and the bytes counted for it.
    uint64_t used = 0;
    size_t bytes = 0;

    std::shared_ptr<const void> RenderingOf(uint32_t variant) const
    {
        if (first && firstVariant == variant) return first;
        for (const auto& [v, rendering] : more)
            if (v == variant) return rendering;
        return nullptr;
    }
    const void* Add(uint32_t variant, std::shared_ptr<const void> rendering)
    {
        if (!first) {
            firstVariant = variant;
            first = std::move(rendering);
            return first.get();
        }
        more.emplace_back(variant, std::move(rendering));
        return more.back().second.get();
    }
};

// Grown past its size, it keeps what was used last, down to three quarters
// of its size, and lets the rest go: a repaint finds what the paint before it
// kept, however late in that paint the size was passed, while the texts of a
// plan closed long ago go first. A site plan opened afresh brings a quarter
// of a million texts in one paint: the entries lie in blocks that never move
// (refs point into them), found through an open table of their hashes, and
// short keys are held in the entries themselves.
class KeptTexts {
public:
    std::mutex lock;

    // With the lock held.
    KeptText* Find(const std::string& key)
    {
        const uint64_t hash = std::hash<std::string>{}(key);
        const uint32_t index = Lookup(key, hash);
        if (index == kNone) return nullptr;
        KeptText& k = At(index).text;
        k.used = ++m_uses;
        return &k;
    }
    // With the lock held: the entry a ref points at; null when it may have gone.
    KeptText* Held(const KeptTextRef& ref)
    {
        if (!ref.entry || ref.generation != m_generation) return nullptr;
        auto* k = static_cast<KeptText*>(ref.entry);
        k->used = ++m_uses;
        return k;
    }
    // With the lock held; more: the bytes the caller adds.
    KeptText& Make(const std::string& key, size_t more)
    {
        const uint64_t hash = std::hash<std::string>{}(key);
        uint32_t index = Lookup(key, hash);
        if (index == kNone) {
            index = Add(key, hash);
            more += key.size() + sizeof(KeptText) + 64;
        }
        KeptText& k = At(index).text;
        Grow(k, more);
        return k;
    }
    // With the lock held: more bytes counted for an entry, which is used.
    void Grow(KeptText& k, size_t more)
    {
        k.bytes += more;
        k.used = ++m_uses;
        m_bytes += more;
        if (m_bytes > kMaxBytes) Trim(k);
    }
    // With the lock held: changes whenever entries go.
    uint64_t Generation() const { return m_generation; }
    // With the lock held: room for that many entries more without a rehash.
    void Reserve(size_t more)
    {
        if (2 * (m_live + more) > m_slots.size()) Rehash(m_live + more);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr size_t kShortKey = 56;
    static constexpr size_t kBlock = 4096;

    struct Entry {
        KeptText text;
        uint64_t hash = 0;
        uint32_t length = 0;
        bool live = false;
        char shortKey[kShortKey];
        std::unique_ptr<char[]> longKey;

        const char* Key() const { return longKey ? longKey.get() : shortKey; }
    };

    Entry& At(uint32_t index) { return m_blocks[index / kBlock][index % kBlock]; }

    // A slot holds the upper half of its entry's hash and its index plus
    // one; 0 is empty.
    static uint64_t SlotOf(uint64_t hash, uint32_t index)
    {
        return (hash & ~uint64_t{0xFFFFFFFF}) | (index + uint64_t{1});
    }

    uint32_t Lookup(const std::string& key, uint64_t hash)
    {
        if (m_slots.empty()) return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const uint64_t slot = m_slots[i];
            if (!slot) return kNone;
            if ((slot ^ hash) >> 32) continue;
            const auto index = static_cast<uint32_t>((slot & 0xFFFFFFFF) - 1);
            const Entry& e = At(index);
            if (e.length == key.size() && std::memcmp(e.Key(), key.data(), key.size()) == 0) return index;
        }
    }

    void Place(uint64_t hash, uint32_t index)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i]) i = (i + 1) & mask;
        m_slots[i] = SlotOf(hash, index);
    }

    // The slots for every live entry again, at least twice as many.
    void Rehash(size_t size)
    {
        size_t n = 1024;
        while (n < 2 * size) n *= 2;
        m_slots.assign(n, 0);
        for (uint32_t i = 0; i < m_count; ++i)
            if (At(i).live) Place(At(i).hash, i);
    }

    uint32_t Add(const std::string& key, uint64_t hash)
    {
        uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else {
            if (m_count % kBlock == 0) m_blocks.push_back(std::make_unique<Entry[]>(kBlock));
            index = m_count++;
        }
        Entry& e = At(index);
        e.hash = hash;
        e.length = static_cast<uint32_t>(key.size());
        e.live = true;
        if (key.size() <= kShortKey) {
            std::memcpy(e.shortKey, key.data(), key.size());
        } else {
            e.longKey = std::make_unique<char[]>(key.size());
            std::memcpy(e.longKey.get(), key.data(), key.size());
        }
        ++m_live;
        if (2 * m_live > m_slots.size())
            Rehash(m_live);
        else
            Place(hash, index);
        return index;
    }

    // Keeps the entries used last, and keep itself, within three quarters of
    // the size. Uses are told apart in ranges first, and only the entries of
    // the range where the size runs out are put in order.
    void Trim(const KeptText& keep)
    {
        const size_t limit = kMaxBytes / 4 * 3;
        constexpr size_t kRanges = 1 << 16;
        uint64_t newest = 0, oldest = UINT64_MAX;
        for (uint32_t i = 0; i < m_count; ++i) {
            const Entry& e = At(i);
            if (!e.live) continue;
            newest = std::max(newest, e.text.used);
            oldest = std::min(oldest, e.text.used);
        }
        const uint64_t span = newest - oldest + 1, width = (span + kRanges - 1) / kRanges;
        std::vector<size_t> bytes(kRanges, 0);
        const auto range = [&](uint64_t used) { return static_cast<size_t>((newest - used) / width); };
        for (uint32_t i = 0; i < m_count; ++i)
            if (At(i).live) bytes[range(At(i).text.used)] += At(i).text.bytes;
        // The newest ranges that fit whole, then the range's own entries in order.
        size_t kept = 0, r = 0;
        while (r < kRanges && kept + bytes[r] <= limit) kept += bytes[r++];
        uint64_t cut = 0; // entries used before this go; 0: all but keep
        if (r > 0) cut = newest - r * width + 1;
        if (r < kRanges) {
            std::vector<std::pair<uint64_t, size_t>> uses;
            for (uint32_t i = 0; i < m_count; ++i)
                if (At(i).live && range(At(i).text.used) == r) uses.emplace_back(At(i).text.used, At(i).text.bytes);
            std::sort(uses.begin(), uses.end(), std::greater<>());
            for (const auto& [used, b] : uses) {
                if (kept + b > limit) break;
                kept += b;
                cut = used;
            }
        }
        m_bytes = 0;
        for (uint32_t i = 0; i < m_count; ++i) {
            Entry& e = At(i);
            if (!e.live) continue;
            if (&e.text != &keep && (cut == 0 || e.text.used < cut)) {
                e.text = KeptText{};
                e.longKey.reset();
                e.live = false;
                m_free.push_back(i);
                --m_live;
                continue;
            }
            m_bytes += e.text.bytes;
        }
        Rehash(m_live);
        ++m_generation;
    }

    // Some hundred thousand texts of a site plan with room to spare.
    static constexpr size_t kMaxBytes = size_t{192} << 20;
    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    uint32_t m_count = 0; // entries made, live or free
    size_t m_live = 0;
    std::vector<uint32_t> m_free;
    std::vector<uint64_t> m_slots;
    size_t m_bytes = 0;
    uint64_t m_uses = 0;
    uint64_t m_generation = 1;
};

KeptTexts& Kept()
{
    static KeptTexts kept;
    return kept;
}

// With the lock held: the rendering k keeps for variant, else the one given
// (none: nothing), added beside the others. Counted before a ref is pointed
// at it: the count may let entries go.
const void* KeepBeside(KeptTexts& kept, KeptText& k, uint32_t variant, std::shared_ptr<const void>&& rendering,
                       size_t bytes)
{
    if (const std::shared_ptr<const void> found = k.RenderingOf(variant)) return found.get();
    if (!rendering) return nullptr;
    kept.Grow(k, bytes);
    return k.Add(variant, std::move(rendering));
}

// With the lock held.
void PointRef(KeptTextRef& ref, KeptText* k, uint64_t generation, uint32_t variant, const void* rendering)
{
    ref = KeptTextRef{k, generation, rendering, variant};
}

// A plan view measures every text it draws, at every repaint; a site plan
// opened afresh brings a quarter of a million texts at once, each searched
// for once: its entry is made right away and measured outside the lock. A
// ref that holds a measured entry answers without a search; otherwise it is
// pointed at the entry.
TextMetrics MeasureKept(const LOGFONTW& lf, std::wstring_view text, KeptTextRef* ref)
{
    if (!g_textCaching) return LayOutAndMeasure(lf, text);
    KeptTexts& kept = Kept();
    thread_local std::string key;
    KeptText* entry = nullptr;
    uint64_t generation = 0;
    {
        const std::lock_guard<std::mutex> guard(kept.lock);
        if (ref)
            if (const KeptText* k = kept.Held(*ref); k && k->measured) return k->metrics;
        TextKey(key, lf, text);
        entry = &kept.Make(key, 0);
        generation = kept.Generation();
        if (entry->measured) {
            if (ref) PointRef(*ref, entry, generation, 0, nullptr);
            return entry->metrics;
        }
    }
    const TextMetrics m = MeasureUnkeptText(lf, text);
    const std::lock_guard<std::mutex> guard(kept.lock);
    // Entries may have gone meanwhile.
    if (kept.Generation() != generation) entry = &kept.Make(key, 0);
    entry->measured = true;
    entry->metrics = m;
    if (ref) PointRef(*ref, entry, kept.Generation(), 0, nullptr);
    return m;
}

TextMetrics MeasureWithPango(const LOGFONTW& lf, std::wstring_view text)
{
    return MeasureKept(lf, text, nullptr);
}

MeasureTextFn g_measure = &MeasureWithPango;

} // namespace

TextMetrics MeasureText(const LOGFONTW& lf, std::wstring_view text)
{
    return g_measure(lf, text);
}

TextMetrics MeasureText(const LOGFONTW& lf, std::wstring_view text, KeptTextRef& ref)
{
    return g_measure == &MeasureWithPango ? MeasureKept(lf, text, &ref) : g_measure(lf, text);
}

bool MeasuresWithPango()
{
    return g_measure == &MeasureWithPango;
}

bool SetTextCaching(bool on)
{
    const bool previous = g_textCaching;
    g_textCaching = on;
    ++g_measureGeneration;
    return previous;
}

bool TextCaching()
{
    return g_textCaching;
}

uint64_t MeasureGeneration()
{
    // A test's measuring function may count its calls or change its answers.
    return g_textCaching && MeasuresWithPango() ? g_measureGeneration.load(std::memory_order_relaxed) : 0;
}

std::shared_ptr<const void> FindKeptRendering(const LOGFONTW& lf, std::wstring_view text, uint32_t variant,
                                              KeptTextRef* ref)
{
    if (!g_textCaching) return nullptr;
    KeptTexts& kept = Kept();
    if (ref && ref->entry) {
        const std::lock_guard<std::mutex> guard(kept.lock);
        if (KeptText* k = kept.Held(*ref)) {
            std::shared_ptr<const void> found = k->RenderingOf(variant);
            PointRef(*ref, k, kept.Generation(), variant, found.get());
            return found;
        }
    }
    thread_local std::string key;
    TextKey(key, lf, text);
    const std::lock_guard<std::mutex> guard(kept.lock);
    KeptText* k = kept.Find(key);
    std::shared_ptr<const void> found = k ? k->RenderingOf(variant) : nullptr;
    if (ref) PointRef(*ref, k, kept.Generation(), variant, found.get());
    return found;
}

const void* HeldRendering(KeptTextRef& ref, uint32_t variant, std::unique_lock<std::mutex>& guard)
{
    if (!g_textCaching || !ref.rendering || ref.variant != variant) return nullptr;
    KeptTexts& kept = Kept();
    guard = std::unique_lock<std::mutex>(kept.lock);
    // Renderings go only with their entry.
    if (kept.Held(ref)) return ref.rendering;
    guard.unlock();
    return nullptr;
}

void KeepRendering(const LOGFONTW& lf, std::wstring_view text, uint32_t variant, std::shared_ptr<const void> rendering,
                   size_t bytes, KeptTextRef* ref)
{
    if (!g_textCaching) return;
    KeptTexts& kept = Kept();
    thread_local std::string key;
    const std::lock_guard<std::mutex> guard(kept.lock);
    KeptText* k = ref ? kept.Held(*ref) : nullptr;
    if (!k) {
        TextKey(key, lf, text);
        k = kept.Find(key);
    }
    const void* added = nullptr;
    if (k) {
        added = KeepBeside(kept, *k, variant, std::move(rendering), bytes);
    } else {
        k = &kept.Make(key, bytes);
        added = k->Add(variant, std::move(rendering));
    }
    if (ref) PointRef(*ref, k, kept.Generation(), variant, added);
}

TextMetrics MeasureUnkeptText(const LOGFONTW& lf, std::wstring_view text)
{
    TextMetrics m;
    if (!ShapeShortText(lf, GlyphRendering::Measured, text, &m, nullptr)) m = LayOutAndMeasure(lf, text);
    return m;
}

namespace {

// With the lock held: the entry the text's ref holds, else the one of its
// font and text, made when there is none.
KeptText& EntryOf(KeptTexts& kept, const KeptTextLookup& t)
{
    if (KeptText* k = t.ref ? kept.Held(*t.ref) : nullptr) return *k;
    thread_local std::string key;
    TextKey(key, *t.font, t.text);
    return kept.Make(key, 0);
}

} // namespace

void LookUpKeptTexts(size_t count, const KeptTextAt& at)
{
    if (!g_textCaching || !MeasuresWithPango() || count == 0) return;
    KeptTexts& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.Reserve(count);
    for (size_t i = 0; i < count; ++i) {
        KeptTextLookup& t = at(i);
        KeptText* k = &EntryOf(kept, t);
        t.measured = k->measured;
        if (k->measured) t.metrics = k->metrics;
        t.rendering = k->RenderingOf(t.variant);
        if (t.ref) PointRef(*t.ref, k, kept.Generation(), t.variant, t.rendering.get());
    }
}

void KeepTexts(size_t count, const KeptTextAt& at)
{
    if (!g_textCaching || !MeasuresWithPango() || count == 0) return;
    KeptTexts& kept = Kept();
    const std::lock_guard<std::mutex> guard(kept.lock);
    for (size_t i = 0; i < count; ++i) {
        KeptTextLookup& t = at(i);
        KeptText* k = &EntryOf(kept, t);
        k->measured = true;
        k->metrics = t.metrics;
        const void* rendering = KeepBeside(kept, *k, t.variant, std::move(t.rendering), t.bytes);
        t.rendering.reset();
        if (t.ref) PointRef(*t.ref, k, kept.Generation(), t.variant, rendering);
    }
}

MeasureTextFn SetMeasureText(MeasureTextFn fn)
{
    const MeasureTextFn previous = g_measure;
    g_measure = fn ? fn : &MeasureWithPango;
    ++g_measureGeneration;
    return previous;
}

PangoContext* DrawingContext(cairo_t* cr)
{
    struct Kept {
        PangoContext* context = nullptr;
        ~Kept()
        {
            if (context) g_object_unref(context);
        }
    };
    thread_local Kept kept;
    if (!kept.context)
        kept.context = pango_cairo_create_context(cr);
    else
        pango_cairo_update_context(cr, kept.context);
    return kept.context;
}

void TextRun::AppendPath(cairo_t* cr) const
{
    pango_cairo_update_layout(cr, m_layout);
    pango_cairo_layout_path(cr, m_layout);
}

void AppendTextPath(cairo_t* cr, const LOGFONTW& lf, std::wstring_view text)
{
    TextRun run(cr, lf, text);
    run.AppendPath(cr);
}

} // namespace gdi
