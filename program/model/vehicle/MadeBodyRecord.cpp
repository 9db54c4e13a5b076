/*
 * Flattens a drawing into a run of 64-bit words, so that two states of it can be compared without
 * keeping a second drawing. One walk serves both uses: main block and counts, then the kept
 * symbols, then the solids in order. WordSink decides whether the words are appended to a new
 * capture or checked against an earlier one. The walk also returns false for a drawing that may
 * not be kept, so refusal and difference look the same to the caller.
 */
#include "program/model/vehicle/MadeBodyRecord.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/entities/DxfSolid.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace {

// Pointers enter as addresses: the comparison asks for the same object, not for an equal one.
uint64_t Word(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// The bit pattern is compared, not the value: 0.0 and -0.0 differ, while a NaN matches itself when
// its bits are the same.
uint64_t Word(float v)
{
    return std::bit_cast<uint32_t>(v);
}

uint64_t Word(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// Where the words of a drawing go: appended, or compared as they come with
// those of an earlier capture, which stops at the first difference.
class WordSink {
public:
    explicit WordSink(std::vector<uint64_t>& out) : m_out(&out) {}
    explicit WordSink(const std::vector<uint64_t>& earlier) : m_earlier(&earlier) {}

    bool Put(std::initializer_list<uint64_t> words) { return Put(words.begin(), words.size()); }
    bool Put(const uint64_t* words, size_t n)
    {
        // m_pos never exceeds the earlier size, so the unsigned subtraction cannot wrap. On a
        // mismatch m_pos stays put, and callers give up at the first false.
        if (m_out) {
            m_out->insert(m_out->end(), words, words + n);
            return true;
        }
        if (m_earlier->size() - m_pos < n || std::memcmp(m_earlier->data() + m_pos, words, n * sizeof(uint64_t)) != 0)
            return false;
        m_pos += n;
        return true;
    }
    // When comparing, the earlier capture must also be used up; otherwise a drawing that is only a
    // leading part of it would pass.
    bool Complete() const { return m_out || m_pos == m_earlier->size(); }

private:
    std::vector<uint64_t>* m_out = nullptr;
    const std::vector<uint64_t>* m_earlier = nullptr;
    size_t m_pos = 0;
};

// The table entries that ClearAll keeps and every made entity points to.
bool PutKeptSymbols(const Zeichna::CDxfDraw& d, WordSink& sink)
{
    const Zeichna::Layer* zero = d.GetDefaultLayer();
    if (!zero || zero->HasListeners()) return false;
    // The name's length goes in before its characters, so that names of different length cannot
    // shift the words behind them into a false match.
    if (!sink.Put({Word(zero), zero->GetFlags(), zero->GetColor(), uint64_t{zero->IsOff()},
                   uint64_t{zero->IsNotPrinted()}, Word(zero->GetLinetype()),
                   static_cast<uint64_t>(zero->GetReferenceCount()), zero->GetName().size()}))
        return false;
    for (const wchar_t c : zero->GetName())
        if (!sink.Put({static_cast<uint64_t>(c)})) return false;
    // Reference counts are among the words, so an extra user of a kept linetype counts as a
    // change.
    for (size_t i = 0; i < Zeichna::CDxfDraw::kLinetypeHead && i < d.GetNumLinetypes(); ++i) {
        const Zeichna::Linetype* linetype = d.GetLinetype(i);
        if (!sink.Put({Word(linetype), linetype->GetFlags(), static_cast<uint64_t>(linetype->GetReferenceCount())}))
            return false;
    }
    return true;
}

// Only an exact CDxfSolid passes: the words below cover no other class, and the cast to it relies
// on this test.
bool PutSolid(const Zeichna::Entity& e, const Zeichna::Block* owner, WordSink& sink)
{
    if (e.GetRuntimeClass() != Zeichna::CDxfSolid::GetThisClass() || e.HasListeners()) return false;
    const auto& s = static_cast<const Zeichna::CDxfSolid&>(e);
    // Exactly filled: 12 words of properties, 24 for four points and four normals, 8 texture
    // coordinates and 4 further texture words make 48. Another field needs a larger array.
    uint64_t words[48];
    uint64_t* w = words;
    *w++ = static_cast<uint64_t>(s.GetRefCount());
    // Bounds that are valid are the corners' own; whether they are is a cache.
    *w++ = s.GetFlags() & ~static_cast<uint32_t>(Zeichna::Entity::FlagBoundsValid);
    *w++ = s.GetColor();
    *w++ = Word(s.GetLayer());
    *w++ = Word(s.GetLinetype());
    *w++ = Word(s.GetLinetypeScale());
    *w++ = s.GetFlags2();
    *w++ = uint64_t{s.GetParent() == owner};
    *w++ = Word(s.GetNextSelected());
    *w++ = Word(s.GetPrevSelected());
    *w++ = s.GetGroupNr() | uint64_t{s.GetLayerNr()} << 16 | uint64_t{s.GetStyle()} << 32 |
           uint64_t{s.GetFillStyle()} << 48;
    *w++ = s.GetFillColor();
    for (const Tensa::Vector3f* v : {s.GetPoints(), s.GetNormals()})
        for (int i = 0; i < 4; ++i) {
            *w++ = Word(v[i].x);
            *w++ = Word(v[i].y);
            *w++ = Word(v[i].z);
        }
    for (int i = 0; i < 4; ++i) {
        *w++ = Word(s.GetTextureCoord(i).x);
        *w++ = Word(s.GetTextureCoord(i).y);
    }
    *w++ = Word(s.GetTextureTileX());
    *w++ = Word(s.GetTextureTileY());
    *w++ = s.GetStoredTextureNumber() | uint64_t{s.GetFlagWord()} << 16;
    *w++ = Word(s.GetTextureEntry());
    return sink.Put(words, static_cast<size_t>(w - words));
}

bool PutBodyDrawing(const Zeichna::CDxfDraw& d, WordSink& sink)
{
    const Zeichna::Block* main = d.GetMainBlock();
    // Handlers, selection, listeners and references to the main block lie outside the words, so a
    // drawing that has them is refused instead of recorded.
    if (!main || d.GetFirstDrawHandler() || d.HasSelection() || main->HasListeners() || main->GetFirstReference())
        return false;
    const Tensa::Vector3d& origin = main->GetOrigin();
    // The drawing's own address comes first, which ties a capture to this one object. The entity
    // count is included, so an added or removed solid already fails here, before the walk over the
    // solids.
    if (!sink.Put({Word(&d), static_cast<uint64_t>(static_cast<uint32_t>(d.m_nState)), Word(d.GetLinetypeScale()),
                   Word(d.GetLinetypeScaleForNewObjects()), d.GetNumBlocks(), d.GetNumLayers(), d.GetNumLinetypes(),
                   Word(d.GetCurrentLayer()), Word(d.GetCurrentLinetype()), Word(d.GetBlocks()->GetActive()),
                   d.GetTextures().GetNrOfTextures(), d.GetNumRoadProps(), Word(main), main->GetFlags(),
                   static_cast<uint64_t>(main->GetReferenceCount()), Word(origin.x), Word(origin.y), Word(origin.z),
                   d.GetNumEntities()}))
        return false;
    if (!PutKeptSymbols(d, sink)) return false;
    for (const auto& e : d.GetEntities())
        if (!PutSolid(*e, main, sink)) return false;
    return sink.Complete();
}

} // namespace

bool CaptureBodyDrawing(const Zeichna::CDxfDraw& drawing, std::vector<uint64_t>& out)
{
    // After a false return, out may hold the words put before the refusal and is not a usable
    // capture.
    out.clear();
    WordSink sink(out);
    return PutBodyDrawing(drawing, sink);
}

void MadeBodyRecord::Take(std::vector<uint64_t> inputs, const Zeichna::CDxfDraw& drawing)
{
    // A refused capture can leave words in m_state; m_bKept is what bars their use, and the inputs
    // are dropped with it.
    m_bKept = CaptureBodyDrawing(drawing, m_state);
    m_inputs = m_bKept ? std::move(inputs) : std::vector<uint64_t>();
}

void MadeBodyRecord::Forget()
{
    m_bKept = false;
    m_inputs.clear();
    m_state.clear();
}

bool MadeBodyRecord::StillHolds(const std::vector<uint64_t>& inputs, const Zeichna::CDxfDraw& drawing) const
{
    // The inputs are compared first because that is cheap; the walk over the whole drawing runs
    // only when they match.
    if (!m_bKept || inputs != m_inputs) return false;
    WordSink sink(m_state);
    return PutBodyDrawing(drawing, sink);
}
