/*
 * Packs colour indices into GIF's LZW sub-blocks and unpacks them again. GifLzwDecodeImage feeds
 * bytes into a bit buffer, cuts codes off its low end and hands them to a Decoder, which grows its
 * table and writes the indices. GifLzwEncode lets an Encoder find the longest known string and
 * sends its code through a BlockWriter to the file. Both directions must widen their codes at the
 * same point in the stream, although the decoder's table runs one entry behind the encoder's.
 */
#include "rastex/GifLzw.h"

#include "platform/fw/ProgressReport.h"
#include "rastex/Dib.h"
#include "rastex/DibAccess.h"

#include <cstring>
#include <memory>
#include <new>

namespace rastex {

namespace {

constexpr uint32_t kCodes = 4096;
constexpr uint32_t kNone = 4096;
constexpr int kChildSlots = 12;

// A string is stored as a chain: suffix holds its last byte and prefix the code of the rest, down
// to a root below clear. The code clear + 1 ends the data, so new strings start at clear + 2.
struct Decoder {
    uint16_t prefix[kCodes];
    uint8_t suffix[kCodes];
    // A string is at most 4096 bytes; one more for the pushed first byte.
    uint8_t stack[kCodes + 2];
    uint32_t clear = 0, next = 0, width = 0, mask = 0, previous = kNone;
    uint8_t first = 0;
    int minCodeSize = 0;
    uint8_t* out = nullptr;
    uint64_t capacity = 0, produced = 0;

    void Reset()
    {
        width = uint32_t(minCodeSize) + 1;
        mask = (1u << width) - 1;
        next = clear + 2;
        previous = kNone;
    }

    // produced goes on counting past capacity, so surplus data can be told from a picture of the
    // right size.
    void Put(uint8_t byte)
    {
        if (produced < capacity) out[produced] = byte;
        ++produced;
    }

    // False for a code the table does not have yet.
    bool Code(uint32_t code)
    {
        if (code == clear) {
            Reset();
            return true;
        }
        if (code > next) return false;
        // The first code after a clear has no predecessor, so it yields one byte and adds no table
        // entry.
        if (previous == kNone) {
            first = suffix[code];
            Put(first);
            previous = code;
            return true;
        }
        const uint32_t kept = code;
        size_t sp = 0;
        // The code about to be defined can already arrive: it is the previous string plus that
        // string's own first byte. With a minimum size of 2, codes 4, 1, 6 give 1 and then 1 1,
        // because 6 is still undefined and is built from code 1.
        if (code == next) {
            stack[sp++] = first;
            code = previous;
        }
        while (code > clear && code < kCodes && sp < kCodes) {
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        first = suffix[code < kCodes ? code : 0];
        stack[sp++] = first;
        if (next < kCodes) {
            prefix[next] = uint16_t(previous);
            suffix[next] = first;
            ++next;
            // With a minimum size of 2 the width goes from 3 to 4 bits when next reaches 8. At
            // 4096 the table is full: next and the 12-bit width stay put until a clear.
            if ((next & mask) == 0 && next < kCodes) {
                ++width;
                mask = 2 * mask + 1;
            }
        }
        previous = kept;
        while (sp > 0) Put(stack[--sp]);
        return true;
    }
};

class BlockWriter {
public:
    explicit BlockWriter(std::FILE* file) : m_file(file) {}

    void Reset()
    {
        m_bits = 0;
        m_held = 0;
    }

    // Fewer than 8 bits are held on entry and a code has at most 12, so the 32-bit buffer cannot
    // overflow.
    void Put(uint32_t code, uint32_t width)
    {
        m_bits |= code << m_held;
        m_held += width;
        while (m_held >= 8) {
            Byte(uint8_t(m_bits));
            m_bits >>= 8;
            m_held -= 8;
        }
    }

    // The last partial byte, the last block and the terminator; true when
    // everything reached the file.
    bool Finish()
    {
        if (m_held > 0) Byte(uint8_t(m_bits));
        Reset();
        // An empty block must not be flushed, since its zero length would read as the terminator.
        if (m_used > 0) Flush();
        m_ok = std::fputc(0, m_file) != EOF && m_ok;
        return m_ok;
    }

private:
    // Byte 0 of m_block is kept for the length, so data starts at 1 and a block goes out when it
    // holds 255 bytes.
    void Byte(uint8_t b)
    {
        m_block[1 + m_used++] = b;
        if (m_used == 255) Flush();
    }
    void Flush()
    {
        m_block[0] = uint8_t(m_used);
        m_ok = std::fwrite(m_block, 1, m_used + 1, m_file) == m_used + 1 && m_ok;
        m_used = 0;
    }

    std::FILE* m_file;
    uint32_t m_bits = 0, m_held = 0;
    uint8_t m_block[256] = {};
    size_t m_used = 0;
    bool m_ok = true;
};

// Takes the code just assigned, not the next free one, since the decoder adds that entry one code
// later: 7 still gives 3 bits, 8 gives 4.
uint32_t CodeWidth(uint32_t code)
{
    for (uint32_t bit = 11; bit >= 3; --bit)
        if (code & (1u << bit)) return bit + 1;
    return 3;
}

struct Encoder {
    uint32_t prefix[kCodes];
    uint8_t suffix[kCodes];
    uint16_t children[kCodes][kChildSlots];
    // Codes whose prefix had all its slots taken, by prefix and suffix.
    static constexpr uint32_t kOverflow = 8192;
    uint16_t overflow[kOverflow];
    uint32_t clear = 0, next = 0, width = 0;
    int minCodeSize = 0;

    void ResetTable()
    {
        next = clear + 2;
        for (uint32_t c = 0; c < next; ++c) {
            prefix[c] = kNone;
            suffix[c] = uint8_t(c);
        }
        std::memset(children, 0xff, sizeof children);
        std::memset(overflow, 0xff, sizeof overflow);
    }

    static uint32_t Hash(uint32_t w, uint8_t c) { return ((w << 8 | c) * 2654435761u) >> 19; }

    // The code of the string w + c, or kNone.
    uint32_t Find(uint32_t w, uint8_t c) const
    {
        const uint16_t* slot = children[w];
        for (int i = 0; i < kChildSlots; ++i) {
            // Adopt fills the slots in order, so a free one proves that no further child exists,
            // here or in the overflow table.
            if (slot[i] == 0xffff) return kNone;
            if (suffix[slot[i]] == c) return slot[i];
        }
        for (uint32_t h = Hash(w, c);; h = (h + 1) % kOverflow) {
            const uint16_t k = overflow[h];
            if (k == 0xffff) return kNone;
            if (prefix[k] == w && suffix[k] == c) return k;
        }
    }

    void Adopt(uint32_t w, uint32_t code)
    {
        for (uint16_t& slot : children[w])
            if (slot == 0xffff) {
                slot = uint16_t(code);
                return;
            }
        uint32_t h = Hash(w, suffix[code]);
        while (overflow[h] != 0xffff) h = (h + 1) % kOverflow;
        overflow[h] = uint16_t(code);
    }
};

} // namespace

int GifLzwDecodeImage(std::FILE* file, uint8_t* out, uint32_t width, uint32_t height, uint64_t* produced,
                      fw::ProgressReport* progress)
{
    const uint64_t pixels = uint64_t(width) * height;
    const int m = std::fgetc(file);
    auto dec = std::make_unique<Decoder>();
    bool failed = m < 0 || m > 11;
    if (!failed) {
        dec->minCodeSize = m;
        dec->clear = 1u << m;
        std::memset(dec->prefix, 0, sizeof dec->prefix);
        std::memset(dec->suffix, 0, sizeof dec->suffix);
        for (uint32_t c = 0; c < dec->clear; ++c) dec->suffix[c] = uint8_t(c);
        dec->out = out;
        dec->capacity = pixels + 256;
        dec->Reset();
    }
    const uint32_t end = dec->clear + 1;
    uint32_t bits = 0, held = 0;
    uint8_t block[255];
    for (uint64_t blocks = 0;; ++blocks) {
        if (progress && blocks % 64 == 0 && progress->Step(dec->produced, pixels)) {
            if (produced) *produced = dec->produced;
            return 0;
        }
        const int length = std::fgetc(file);
        if (length <= 0) break;
        if (std::fread(block, 1, size_t(length), file) != size_t(length)) break;
        // After a bad code the remaining sub-blocks are still read, which leaves the file behind
        // this image's terminator unless the file ends first.
        if (failed) continue;
        for (int i = 0; i < length && !failed; ++i) {
            bits |= uint32_t(block[i]) << held;
            held += 8;
            while (held >= dec->width) {
                const uint32_t code = bits & dec->mask;
                bits >>= dec->width;
                held -= dec->width;
                // The end code counts as success even when fewer or more indices came than the
                // picture needs; produced tells the caller. Without an end code the count must
                // match exactly.
                if (code == end) {
                    if (produced) *produced = dec->produced;
                    return 1;
                }
                if (!dec->Code(code)) {
                    failed = true;
                    break;
                }
            }
        }
    }
    if (produced) *produced = dec->produced;
    if (failed || dec->produced != pixels) {
        Warn(L"Fehler im LZW-Teil des GIF-Bildes!");
        return 0;
    }
    return 1;
}

int GifLzwEncode(std::FILE* file, const uint8_t* indices, uint32_t width, uint32_t height, int minCodeSize)
{
    std::unique_ptr<Encoder> enc(new (std::nothrow) Encoder);
    if (!enc) {
        Warn(L"Zu wenig Speicher für Präfixtabelle vorhanden!");
        return 0;
    }
    enc->minCodeSize = minCodeSize;
    enc->clear = 1u << minCodeSize;
    const uint32_t end = enc->clear + 1;
    // An index too large for the code size loses its high bits; otherwise it could pass for the
    // clear or end code.
    const uint8_t valueMask = uint8_t(enc->clear - 1);
    enc->ResetTable();
    BlockWriter out(file);
    enc->width = uint32_t(minCodeSize) + 1;
    out.Put(enc->clear, enc->width);
    uint32_t w = kNone;
    int shown = 0;
    for (uint32_t line = 0; line < height; ++line) {
        const int percent = int(float(line) * 100.0f / float(height));
        // Cancel is looked at when the percentage grows, not on each line; leaving here writes
        // neither an end code nor a terminator.
        if (percent > shown) {
            shown = percent;
            SetConversionProgress(g_hProgressDlg, kDlgGIFConversion.progressId, percent);
            if (ConversionCancelled(g_hProgressDlg)) return 0;
        }
        const uint8_t* row = indices + uint64_t(line) * width;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t c = row[x] & valueMask;
            if (w == kNone) {
                w = c;
                continue;
            }
            const uint32_t found = enc->Find(w, c);
            if (found != kNone) {
                w = found;
                continue;
            }
            // w + c is unknown, so w goes out and c starts the next string; the pair gets a code
            // unless the table is full.
            out.Put(w, enc->width);
            if (enc->next == kCodes) {
                // A full table starts over; the clear goes at the old width.
                enc->ResetTable();
                out.Put(enc->clear, enc->width);
                enc->width = uint32_t(minCodeSize) + 1;
            } else {
                const uint32_t code = enc->next++;
                enc->prefix[code] = w;
                enc->suffix[code] = c;
                enc->Adopt(w, code);
                enc->width = CodeWidth(code);
            }
            w = c;
        }
    }
    if (w != kNone) out.Put(w, enc->width);
    out.Put(end, enc->width);
    return out.Finish() ? 1 : 0;
}

} // namespace rastex
