/*
 * Collects lines and filled faces as window points and sends them to a GDI device in batches,
 * keeping track of the pen, brush and font selected there. A pass runs from BeginDraw, which saves
 * the device's old objects, to EndDraw, which flushes, puts them back and deletes what the pass
 * created. In between, SetPen and SetBrush choose the colour pair new points are filed under, and
 * flush when pending figures still need the old object. Text measures are kept in the caller's
 * TextMemo, filled singly by GetStrSize or in bulk by QueueText and then MakeQueuedTexts.
 */
#include "zeichna/render/DrawContextGDI.h"

#include "platform/fw/DeviceMetrics.h"
#include "platform/gdi/TextLayout.h"
#include "zeichna/render/HatchBitmaps.h"

#include <algorithm>

namespace Zeichna {

namespace {

// Lies outside the 24-bit colours that SetPen and SetBrush mask out, so it cannot be mistaken for
// a real one. In a batch key it means that the selected object brings its own colour.
constexpr uint32_t kNotDeviceColour = 0xFF000000u;
constexpr int32_t kLineLimit = 32000;

// The whole faceName array is copied, so it must not be longer than lfFaceName.
gdi::LOGFONTW ToLogFont(const FontStyle& f)
{
    gdi::LOGFONTW lf;
    lf.lfHeight = f.height;
    lf.lfWidth = f.width;
    lf.lfEscapement = f.escapement;
    lf.lfOrientation = f.orientation;
    lf.lfWeight = f.weight;
    lf.lfItalic = f.italic;
    lf.lfUnderline = f.underline;
    lf.lfStrikeOut = f.strikeOut;
    lf.lfCharSet = f.charSet;
    lf.lfOutPrecision = f.outPrecision;
    lf.lfClipPrecision = f.clipPrecision;
    lf.lfQuality = f.quality;
    lf.lfPitchAndFamily = f.pitchAndFamily;
    std::copy(std::begin(f.faceName), std::end(f.faceName), lf.lfFaceName);
    return lf;
}

// Whether a font style asks for nothing beyond a stock font: its sizes and
// weight are the stock font's or left open, and nothing is turned or styled.
bool IsStockFont(const FontStyle& f, const gdi::LOGFONTW& stock)
{
    auto same = [](int32_t v, int32_t s) { return v == s || v == 0; };
    return same(f.height, stock.lfHeight) && same(f.width, stock.lfWidth) && same(f.weight, stock.lfWeight) &&
           f.escapement == 0 && f.orientation == 0 && f.charSet == 0 && f.italic == 0 && f.underline == 0 &&
           f.strikeOut == 0;
}

} // namespace

// Packs the low three bits of style and width above the colour: style 1, width 3, colour 0x0000FF
// gives 0x130000FF. Widths 3 and 11 share a hash, so the map has to tell them apart by comparing
// the keys.
uint64_t DrawContextGDI::PenHash::operator()(const PenStyle& p) const
{
    return ((((p.style & 7u) << 4) | (static_cast<uint32_t>(p.width) & 7u)) << 24) | p.color;
}

uint64_t DrawContextGDI::BrushHash::operator()(const BrushStyle& b) const
{
    return ((((b.style & 7u) << 4) | (static_cast<uint32_t>(b.hatch) & 7u)) << 24) | b.color;
}

// Stock objects belong to the system and are not deleted by this class. The two font descriptions
// are read once, for SetFont to compare styles with; m_lfVar also serves to measure text when
// there is no device.
DrawContextGDI::DrawContextGDI()
    : m_hNullPen(static_cast<gdi::HPEN>(gdi::GetStockObject(gdi::NULL_PEN))),
      m_hDCPen(static_cast<gdi::HPEN>(gdi::GetStockObject(gdi::DC_PEN))),
      m_hNullBrush(static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::NULL_BRUSH))),
      m_hDCBrush(static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::DC_BRUSH))),
      m_hVarFont(static_cast<gdi::HFONT>(gdi::GetStockObject(gdi::ANSI_VAR_FONT))),
      m_hFixedFont(static_cast<gdi::HFONT>(gdi::GetStockObject(gdi::ANSI_FIXED_FONT)))
{
    gdi::GetObject(m_hVarFont, &m_lfVar);
    gdi::GetObject(m_hFixedFont, &m_lfFixed);
}

DrawContextGDI::~DrawContextGDI()
{
    // A pass still open is ended first, so that the device lets go of the cached objects before
    // they are deleted.
    if (m_pDC) EndDraw();
    for (auto& e : m_penCache) gdi::DeleteObject(e.value);
    for (auto& e : m_brushCache) gdi::DeleteObject(e.value);
    for (auto& e : m_fontCache) gdi::DeleteObject(e.value);
}

// The output and the attribute device must hold the same object, or text measures and drawing
// could differ. When both are one device it is selected once.
void DrawContextGDI::SelectIntoBoth(gdi::HGDIOBJ object)
{
    if (m_hDC && m_hDC != m_hAttribDC) m_hDC->SelectObject(object);
    if (m_hAttribDC) m_hAttribDC->SelectObject(object);
}

void DrawContextGDI::SetTextColorOnBoth(uint32_t color)
{
    if (m_hDC && m_hDC != m_hAttribDC) m_hDC->SetTextColor(color & 0xFFFFFF);
    if (m_hAttribDC) m_hAttribDC->SetTextColor(color & 0xFFFFFF);
}

// Must be paired with EndDraw: a second call in between would overwrite the saved objects with
// those of this class. A null dc leaves everything as it was.
void DrawContextGDI::BeginDraw(CDC* dc)
{
    if (!dc) return;
    m_pDC = dc;
    m_hDC = dc->m_hDC;
    m_hAttribDC = dc->m_hAttribDC;
    m_crPen = m_crBrush = m_crText = 0;
    m_crPenColor = 0;
    m_pCurBatch = nullptr;
    m_ptCurrent = {0, 0};

    auto prepare = [this](gdi::HDC handle, gdi::HGDIOBJ& oldPen, gdi::HGDIOBJ& oldBrush) {
        m_hPen = m_hDCPen;
        oldPen = handle->SelectObject(m_hDCPen);
        m_hBrush = m_hNullBrush;
        oldBrush = handle->SelectObject(m_hNullBrush);
        // The device colours start at 0 to agree with m_crPen, m_crBrush and m_crText, which were
        // set to 0 above.
        handle->SetDCPenColor(0);
        handle->SetDCBrushColor(0);
        handle->SetTextColor(0);
        handle->SetBkMode(gdi::TRANSPARENT);
        handle->SetPolyFillMode(gdi::WINDING);
    };
    // When output and attribute device are one, only the second call runs and the old objects land
    // in the attribute members. EndDraw makes the same distinction when it restores them.
    if (m_hDC && m_hDC != m_hAttribDC) prepare(m_hDC, m_hOldPen, m_hOldBrush);
    if (m_hAttribDC) prepare(m_hAttribDC, m_hOldAttribPen, m_hOldAttribBrush);

    m_hOldFont = dc->SelectObject(m_hVarFont);
    m_hFont = m_hVarFont;
    m_hLastStyleFont = nullptr;

    const CDC& caps = *dc;
    m_nHorzRes = caps.GetDeviceCaps(fw::HORZRES);
    m_nVertRes = caps.GetDeviceCaps(fw::VERTRES);
    m_nHorzSize = caps.GetDeviceCaps(fw::HORZSIZE);
    m_nVertSize = caps.GetDeviceCaps(fw::VERTSIZE);
}

void DrawContextGDI::EndDraw()
{
    if (!m_pDC) return;
    // Pending figures go out while their pen and brush are still selected. The old objects are
    // then put back before the cached ones are deleted, since GDI does not delete an object that
    // is selected into a device.
    Flush();
    if (m_hOldFont) m_pDC->SelectObject(m_hOldFont);
    if (m_hDC && m_hDC != m_hAttribDC) {
        if (m_hOldPen) m_hDC->SelectObject(m_hOldPen);
        if (m_hOldBrush) m_hDC->SelectObject(m_hOldBrush);
    }
    if (m_hAttribDC) {
        if (m_hOldAttribPen) m_hAttribDC->SelectObject(m_hOldAttribPen);
        if (m_hOldAttribBrush) m_hAttribDC->SelectObject(m_hOldAttribBrush);
    }
    m_hPen = nullptr;
    m_hBrush = nullptr;
    m_hFont = nullptr;
    m_hLastStyleFont = nullptr;
    m_hOldPen = m_hOldAttribPen = m_hOldBrush = m_hOldAttribBrush = m_hOldFont = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    m_pDC = nullptr;
    m_batches.Clear();
    m_pCurBatch = nullptr;
    // Clearing the map destroyed its batches, so pointers to them must go too, or the next pass
    // would write into freed memory.
    for (auto& r : m_recentBatches) r.batch = nullptr;
    for (auto& e : m_penCache) gdi::DeleteObject(e.value);
    m_penCache.Clear();
    for (auto& e : m_brushCache) gdi::DeleteObject(e.value);
    m_brushCache.Clear();
    for (auto& e : m_fontCache) gdi::DeleteObject(e.value);
    m_fontCache.Clear();
}

void DrawContextGDI::SetPen(const PenStyle& style)
{
    if (!m_pDC) return;
    m_crPenColor = style.color & 0xFFFFFF;
    gdi::HPEN pen;
    // A solid pen of width 0 or 1 is the device pen, whose colour can change without a new object.
    // Style 5 is GDI's null pen; the rest are created once per style and kept until EndDraw.
    if (style.style == 0 && style.width <= 1) {
        pen = m_hDCPen;
    } else if (style.style == 5) {
        pen = m_hNullPen;
    } else {
        bool inserted = false;
        auto it = m_penCache.Insert(style, nullptr, &inserted);
        if (inserted)
            it->value = gdi::CreatePen(static_cast<int32_t>(style.style), style.width, style.color & 0xFFFFFF);
        pen = it->value;
    }
    // Pending figures were meant for the old pen, so they are drawn before the new one is
    // selected.
    if (pen != m_hPen) {
        Flush();
        SelectIntoBoth(pen);
        m_hPen = pen;
    }
    // With a pen of its own the batch key holds the marker, not a colour. Coming back to the
    // device pen therefore always differs from m_crPen and sets the colour afresh.
    if (m_hPen != m_hDCPen) {
        m_crPen = kNotDeviceColour;
    } else if ((style.color & 0xFFFFFF) != m_crPen) {
        // Lines of another colour go to another batch: nothing to flush.
        m_crPen = style.color & 0xFFFFFF;
        m_pCurBatch = nullptr;
    }
}

void DrawContextGDI::SetBrush(const BrushStyle& style)
{
    if (!m_pDC) return;
    gdi::HBRUSH brush;
    // Style 0 fills through the device brush and style 1 fills nothing. Other styles get a cached
    // brush: hatches up to 5 are GDI's own, higher ones come from a bitmap.
    if (style.style == 0) {
        brush = m_hDCBrush;
    } else if (style.style == 1) {
        brush = m_hNullBrush;
    } else {
        bool inserted = false;
        auto it = m_brushCache.Insert(style, nullptr, &inserted);
        if (inserted) {
            it->value = style.hatch <= 5 ? gdi::CreateHatchBrush(style.hatch, style.color & 0xFFFFFF)
                                         : gdi::CreatePatternBrush(GetHatchBitmap(style.hatch));
        }
        brush = it->value;
    }
    if (brush != m_hBrush) {
        Flush();
        SelectIntoBoth(brush);
        m_hBrush = brush;
    }
    // Runs after the flush above, so figures waiting for the former brush have gone out before the
    // text colour changes.
    if (m_hBrush != m_hDCBrush) {
        m_crBrush = kNotDeviceColour;
        // Pattern bitmaps are drawn in the text colour.
        if (m_hBrush != m_hNullBrush && style.hatch >= 6) {
            m_crText = style.color & 0xFFFFFF;
            SetTextColorOnBoth(m_crText);
        }
    } else if ((style.color & 0xFFFFFF) != m_crBrush) {
        // Filled faces are never reordered across brush colours.
        Flush();
        m_crBrush = style.color & 0xFFFFFF;
    }
}

// A font change needs no flush, since pending lines and faces do not depend on it. The shortcut
// also asks that the last style's font is still the selected one; BeginDraw clears
// m_hLastStyleFont, so the first call of a pass takes the full way.
void DrawContextGDI::SetFont(const FontStyle& style)
{
    if (!m_pDC) return;
    if (m_hLastStyleFont && m_hLastStyleFont == m_hFont && style == m_lastFontStyle) return;
    gdi::HFONT font;
    if ((style.pitchAndFamily == 2 || style.pitchAndFamily == 0) && IsStockFont(style, m_lfVar)) {
        font = m_hVarFont;
    } else if (style.pitchAndFamily == 1 && IsStockFont(style, m_lfFixed)) {
        font = m_hFixedFont;
    } else {
        bool inserted = false;
        auto it = m_fontCache.Insert(style, nullptr, &inserted);
        if (inserted) {
            const gdi::LOGFONTW lf = ToLogFont(style);
            it->value = gdi::CreateFontIndirectW(&lf);
        }
        font = it->value;
    }
    if (font != m_hFont) {
        m_hFont = font;
        m_pDC->SelectObject(font);
    }
    m_lastFontStyle = style;
    m_hLastStyleFont = font;
}

// Returns what the device returns, which in GDI is the former alignment, or 0 outside a pass.
int DrawContextGDI::SetTextAlign(int align)
{
    if (!m_pDC) return 0;
    return static_cast<int>(m_pDC->SetTextAlign(static_cast<uint32_t>(align)));
}

void DrawContextGDI::SetPointSize(float size, bool)
{
    m_fPointSize = size;
}

// Nothing is flushed here: pending points are already window coordinates, so a new matrix does not
// move them.
D3DXMATRIX& DrawContextGDI::ChangeWorldMatrix()
{
    return ReleaseWorldMatrix();
}

POINT* DrawContextGDI::GetBufferFor(uint32_t n)
{
    return GetBufferFor(1, n);
}

// Reserves k figures of n points and returns where to write them. Grow takes bytes: 3 triangles
// add the counts 3, 3, 3 and room for 9 points. The caller must fill every point, or take figures
// back with DropLast, and must see that the matching pending flag is set, since Flush and
// ClearBatches go by the flags.
POINT* DrawContextGDI::GetBufferFor(uint32_t k, uint32_t n)
{
    if (!m_pCurBatch) m_pCurBatch = FindBatch();
    for (uint32_t i = 0; i < k; ++i) m_pCurBatch->counts.PushBack(n);
    return m_pCurBatch->points.Grow(static_cast<size_t>(k) * n * sizeof(POINT));
}

// The top four bits of the hash pick one of 16 slots. A slot holding another key is simply
// overwritten after the map lookup, so a collision costs time but never yields the wrong batch.
DrawContextGDI::Batch* DrawContextGDI::FindBatch()
{
    const BatchKey key(m_crPen, m_crBrush);
    const uint64_t hash = ((static_cast<uint64_t>(key.first) << 32) | key.second) * 0x9E3779B97F4A7C15u;
    static_assert(kRecentBatches == 16, "the slot is the hash's top four bits");
    RecentBatch& slot = m_recentBatches[hash >> 60];
    if (slot.batch && slot.key == key) return slot.batch;
    slot = RecentBatch{key, &m_batches.Insert(key).first->value};
    return slot.batch;
}

// Undoes the tail of GetBufferFor and must see the same current batch. With k = 2 and n = 3 on 5
// triangles, the counts from index 3 and the points from index 9 go. Unlike Grow, Erase is given
// points, not bytes.
void DrawContextGDI::DropLast(uint32_t k, uint32_t n)
{
    if (!m_pCurBatch) return;
    m_pCurBatch->counts.Erase(m_pCurBatch->counts.Size() - k, k);
    m_pCurBatch->points.Erase(m_pCurBatch->points.Size() - static_cast<size_t>(k) * n, static_cast<size_t>(k) * n);
}

// Lines and faces share the same batches, and only the pending flags tell which they hold. Faces
// still waiting are therefore drawn and cleared before lines are added, which also keeps them
// below the lines.
void DrawContextGDI::BeginLines()
{
    if (m_bFacesPending) {
        DrawPendingFaces();
        ClearBatches();
    }
}

void DrawContextGDI::BeginFaces()
{
    if (m_bLinesPending) {
        DrawPendingLines();
        ClearBatches();
    }
}

// Batches go out in the order of their keys, not of the calls that filled them. Clamping pulls far
// points in, x = 40000 to 32000, and changes the stored points, which ClearBatches discards
// afterwards.
void DrawContextGDI::DrawPendingLines()
{
    if (!m_hDC) return;
    for (auto& node : m_batches) {
        Batch& b = node.value;
        if (!b.counts.Size()) continue;
        for (POINT& p : b.points) {
            p.x = std::clamp(p.x, -kLineLimit, kLineLimit);
            p.y = std::clamp(p.y, -kLineLimit, kLineLimit);
        }
        const uint32_t pen = node.key.first;
        if (pen != kNotDeviceColour) {
            if (m_hDC != m_hAttribDC) m_hDC->SetDCPenColor(pen);
            if (m_hAttribDC) m_hAttribDC->SetDCPenColor(pen);
        }
        m_hDC->PolyPolyline(b.points.Data(), b.counts.Data(), b.counts.Size());
    }
}

// Unlike lines, each figure is a call of its own. p moves on by each count: with counts 3 and 4
// the second polygon starts at point 3.
void DrawContextGDI::DrawPendingFaces()
{
    if (!m_hDC) return;
    for (auto& node : m_batches) {
        Batch& b = node.value;
        if (!b.counts.Size()) continue;
        const uint32_t brush = node.key.second, pen = node.key.first;
        if (brush != kNotDeviceColour) {
            if (m_hDC != m_hAttribDC) m_hDC->SetDCBrushColor(brush);
            if (m_hAttribDC) m_hAttribDC->SetDCBrushColor(brush);
        }
        if (pen != kNotDeviceColour) {
            if (m_hDC != m_hAttribDC) m_hDC->SetDCPenColor(pen);
            if (m_hAttribDC) m_hAttribDC->SetDCPenColor(pen);
        }
        const POINT* p = b.points.Data();
        for (uint32_t n : b.counts) {
            m_hDC->Polygon(p, static_cast<int32_t>(n));
            p += n;
        }
    }
}

// Empties the batches but keeps them in the map, so the pointers in m_recentBatches stay valid.
// Dropping m_pCurBatch makes the next figure look up its batch by the colours then set.
void DrawContextGDI::ClearBatches()
{
    if (m_bLinesPending || m_bFacesPending) {
        for (auto& node : m_batches) {
            node.value.counts.Clear();
            node.value.points.Clear();
        }
        m_bLinesPending = m_bFacesPending = false;
    }
    m_pCurBatch = nullptr;
}

// Each draw step checks its own flag; the batches are cleared even if there was no output device
// to draw on.
void DrawContextGDI::Flush()
{
    if (m_bLinesPending) DrawPendingLines();
    if (m_bFacesPending) DrawPendingFaces();
    ClearBatches();
}

void DrawContextGDI::FlushLines()
{
    if (m_bLinesPending) Flush();
}

void DrawContextGDI::FlushFaces()
{
    if (m_bFacesPending) Flush();
}

// A null text or a length below 1 measures as zero. Without a device the stock variable font
// stands in for the selected one.
Tensa::Vector2f DrawContextGDI::GetStrSize(const wchar_t* text, int length)
{
    if (!text || length < 1) return {0.0f, 0.0f};
    gdi::SIZE size;
    if (m_hAttribDC) {
        m_hAttribDC->GetTextExtentPoint32W(text, length, &size);
    } else {
        const gdi::TextMetrics m = gdi::MeasureText(m_lfVar, std::wstring_view(text, static_cast<size_t>(length)));
        size = {m.width, m.height};
    }
    return {static_cast<float>(size.cx), static_cast<float>(size.cy)};
}

Tensa::Vector2f DrawContextGDI::GetStrSize(const std::wstring& text, TextMemo& memo)
{
    const uint64_t generation = gdi::MeasureGeneration();
    if (text.empty() || generation == 0) return GetStrSize(text);
    // The font the measure is taken in, as the plain call takes it.
    const gdi::LOGFONTW& font = m_hAttribDC ? MeasuringFont(m_hAttribDC) : m_lfVar;
    // A memo holds only for the generation and font it was measured in; a change of either leads
    // to a new measure. A generation of 0 bypasses memos altogether.
    if (memo.generation == generation && SameFont(memo.font, font)) return memo.size;
    memo.Forget();
    // Measured as the plain call measures, and found again for the drawing.
    gdi::SIZE measured{};
    const Tensa::Vector2f size =
        m_hAttribDC && m_hAttribDC->GetTextExtentPoint32W(text.c_str(), static_cast<int32_t>(text.size()), &measured,
                                                          memo.kept)
            ? Tensa::Vector2f(static_cast<float>(measured.cx), static_cast<float>(measured.cy))
            : GetStrSize(text);
    // The memo is filled last, so if measuring throws it stays forgotten and is not taken for
    // valid.
    memo.font = font;
    memo.generation = generation;
    memo.size = size;
    return size;
}

// Measured and drawn on the one device, so that the memo holds for both.
bool DrawContextGDI::QueuesTexts() const
{
    return m_hDC && m_hAttribDC == m_hDC && gdi::MeasureGeneration() != 0 && m_hDC->MakesKeptTexts();
}

void DrawContextGDI::QueueText(const std::wstring& text, TextMemo& memo)
{
    const uint64_t generation = gdi::MeasureGeneration();
    if (text.empty() || generation == 0 || !m_hDC || m_hAttribDC != m_hDC) return;
    const gdi::LOGFONTW& font = MeasuringFont(m_hDC);
    if (memo.generation == generation && SameFont(memo.font, font)) return;
    // Jobs point to their font inside this deque, whose elements stay put when more are added at
    // the end. Runs share an entry: fonts A, A, B, A make three.
    if (m_queuedFonts.empty() || !SameFont(m_queuedFonts.back(), font)) m_queuedFonts.push_back(font);
    // Both lists grow together or not at all.
    m_queuedMemos.push_back(&memo);
    try {
        m_queuedTexts.emplace_back();
    } catch (...) {
        m_queuedMemos.pop_back();
        throw;
    }
    memo.Forget();
    gdi::KeptTextJob& job = m_queuedTexts.back();
    job.text.font = &m_queuedFonts.back();
    job.text.text = text;
    // The job keeps a pointer into the memo, so the memo must stay alive and in place until the
    // queue is made or dropped.
    job.text.ref = &memo.kept;
    // Alignment and raster operation are taken from the device as they stand now, not when the
    // texts are made.
    job.align = m_hDC->GetTextAlign();
    job.rop2 = m_hDC->GetROP2();
    // Queued once: two makers would write the one memo.
    memo.generation = kQueuedMemo;
}

// Memos that were filled carry a real generation by now and are left alone; those still marked as
// queued are reset.
void DrawContextGDI::DropQueuedTexts()
{
    // A memo not filled holds nothing.
    for (TextMemo* memo : m_queuedMemos)
        if (memo->generation == kQueuedMemo) memo->Forget();
    m_queuedTexts.clear();
    m_queuedMemos.clear();
    m_queuedFonts.clear();
}

void DrawContextGDI::MakeQueuedTexts()
{
    if (m_queuedTexts.empty()) return;
    // Empties the queue on every way out, be it success, a refusal by the device or an exception.
    // It runs after the loop below, which still reads the queued fonts and memos.
    struct Drop {
        DrawContextGDI& dc;
        ~Drop() { dc.DropQueuedTexts(); }
    } drop{*this};
    // Read before the texts are made: if the generation moves on meanwhile, the memos carry the
    // older number and are measured again later.
    const uint64_t generation = gdi::MeasureGeneration();
    if (!m_hDC || !m_hDC->MakeKeptTexts(m_queuedTexts.data(), m_queuedTexts.size())) return;
    // As GetStrSize keeps it.
    for (size_t i = 0; i < m_queuedTexts.size(); ++i) {
        const gdi::KeptTextLookup& text = m_queuedTexts[i].text;
        TextMemo& memo = *m_queuedMemos[i];
        // Replacing the queued mark with the real generation is what keeps the guard above from
        // forgetting this memo.
        memo.font = *text.font;
        memo.generation = generation;
        memo.size = {static_cast<float>(text.metrics.width), static_cast<float>(text.metrics.height)};
    }
}

} // namespace Zeichna
