/*
 * Turns bytes into PackBits or LZW strips and back, and undoes horizontal differencing, all in
 * buffers the caller owns. PackRow chooses between runs and literals and PackBitsWriter lays them
 * down; the LZW encoder hands its codes to TifBitWriter. Neither writer checks for room, so the
 * output must first be sized by the matching worst-case function. The decoders take a capacity
 * instead, and input that ends early leaves them with what was decoded so far.
 */
#include "rastex/TifCodecs.h"

#include "rastex/LzwEncoder.h"

#include <algorithm>
#include <cstring>

namespace rastex {

namespace {

class PackBitsWriter {
public:
    explicit PackBitsWriter(uint8_t* out) : m_out(out) {}
    void Literal(const uint8_t* bytes, size_t k)
    {
        m_out[m_n++] = uint8_t(k - 1);
        std::memcpy(m_out + m_n, bytes, k);
        m_n += k;
    }
    void Run(size_t k, uint8_t b)
    {
        // The count is stored negative: three equal bytes give -2 (0xFE). A run of one gives 0,
        // which reads back as a literal of one byte; PackRow relies on that when a single byte is
        // left after a cut run. k must be 1 to 128.
        m_out[m_n++] = uint8_t(1 - int(k));
        m_out[m_n++] = b;
    }
    size_t Count() const { return m_n; }

private:
    uint8_t* m_out;
    size_t m_n = 0;
};

// Holds back the last count bytes, ending at b[i], until it is known whether they form a run or a
// literal. A B B B C becomes 00 A, FE B, 00 C: the second B turns A into a literal, and C closes
// the run of three.
void PackRow(const uint8_t* b, size_t length, PackBitsWriter& w)
{
    if (length == 0) return;
    uint8_t prev = b[0];
    size_t count = 1;
    bool run = false;
    for (size_t i = 1; i < length; ++i) {
        const uint8_t c = b[i];
        ++count;
        if (run) {
            if (c == prev) {
                // The 129th equal byte forces out a full run and becomes the first byte of the
                // next one, so run stays true.
                if (count > 128) {
                    w.Run(128, prev);
                    count = 1;
                }
            } else {
                w.Run(count - 1, prev);
                prev = c;
                count = 1;
                run = false;
            }
        } else if (c == prev) {
            // The last two pending bytes open the run; only those before them are literal. With
            // count 2 nothing precedes the pair, and an empty literal has no valid header.
            if (count > 2) w.Literal(b + i - (count - 1), count - 2);
            count = 2;
            run = true;
        } else {
            // With 129 bytes pending, the 128 before c go out and c starts the next literal.
            if (count > 128) {
                w.Literal(b + i - 128, 128);
                count = 1;
            }
            prev = c;
        }
    }
    if (run)
        w.Run(count, prev);
    else
        w.Literal(b + length - count, count);
}

// Codes packed from the top bit down into a zero-filled buffer.
class TifBitWriter {
public:
    explicit TifBitWriter(uint8_t* out) : m_out(out) {}
    // The code is placed behind the m_used bits already in the current byte. Only that byte is
    // OR-ed; the two after it are assigned, so they are ready for the next code. Three bytes hold
    // 24 bits, so with up to 7 used a code may have at most 17, and it must have no bits above
    // width.
    void PutCode(uint32_t code, int width)
    {
        const uint32_t v = code << (32 - m_used - width);
        m_out[m_pos] |= uint8_t(v >> 24);
        m_out[m_pos + 1] = uint8_t(v >> 16);
        m_out[m_pos + 2] = uint8_t(v >> 8);
        const int total = m_used + width;
        m_pos += size_t(total / 8);
        m_used = total % 8;
    }
    size_t Count() const { return m_pos + (m_used ? 1 : 0); }

private:
    uint8_t* m_out;
    size_t m_pos = 0;
    int m_used = 0;
};

} // namespace

size_t TifPackBitsWorstCase(size_t rows, size_t rowLength)
{
    return rows * (rowLength + rowLength / 3 + 2);
}

size_t TifPackBitsEncode(const uint8_t* data, size_t rows, size_t rowLength, uint8_t* out)
{
    PackBitsWriter w(out);
    for (size_t r = 0; r < rows; ++r) PackRow(data + r * rowLength, rowLength, w);
    return w.Count();
}

size_t TifLzwWorstCase(size_t n)
{
    // For n = 0 this counts 3 codes: 36 bits, rounded up to 5 bytes, plus 3 makes 8.
    const size_t codes = n + 2 + n / (kLzwResetAt - kLzwFirstFree) + 1;
    return (codes * 12 + 7) / 8 + 3; // the bit writer touches two bytes beyond its position
}

size_t TifLzwEncode(const uint8_t* data, size_t n, uint8_t* out)
{
    TifBitWriter bits(out);
    LzwEncoder<TifBitWriter> encoder(bits);
    encoder.Start();
    encoder.Put(data, n);
    encoder.Finish();
    return bits.Count();
}

// Rebuilds the string table while reading. A new entry is the previous string plus the first byte
// of the current one, and those bytes already lie side by side in the output, so atOf, length and
// firstOf describe it without storing it. Entries from next upward are uninitialised and must not
// be read; the check of code against next ensures that.
TifDecodeResult TifLzwDecodeStrip(const uint8_t* in, size_t n, uint8_t* out, size_t capacity)
{
    // Each code keeps its string's length, first byte and where the string
    // stands whole in the output already, so that a string is copied from
    // there.
    // On the stack, not thread-local: the compiler takes a thread-local
    // address again where it runs short of registers, and from a shared
    // library each of those is a call.
    uint8_t firstOf[4096];
    uint16_t length[4096];
    size_t atOf[4096];
    for (uint32_t c = 0; c < 256; ++c) {
        firstOf[c] = uint8_t(c);
        length[c] = 1;
    }
    TifDecodeResult result;
    int width = 9;
    uint32_t next = kLzwFirstFree;
    uint32_t previous = kLzwNone;
    size_t previousAt = 0; // where the previous code's string was written
    uint32_t accumulator = 0;
    int bits = 0;
    size_t at = 0;
    for (;;) {
        // Unread bits sit at the top of the accumulator. At most 11 are left before a refill, so a
        // whole byte always fits below them.
        while (bits < width && at < n) {
            accumulator |= uint32_t(in[at++]) << (24 - bits);
            bits += 8;
        }
        if (bits < width) break;
        const uint32_t code = accumulator >> (32 - width);
        accumulator <<= width;
        bits -= width;
        if (code == kLzwEnd) break;
        if (code == kLzwClear) {
            width = 9;
            next = kLzwFirstFree;
            previous = kLzwNone;
            continue;
        }
        // Without a previous string only the single bytes stand for something.
        if (code > next || (previous == kLzwNone && code > 255)) {
            result.invalidCode = int(code);
            break;
        }
        if (previous == kLzwNone) {
            if (result.written < capacity) out[result.written] = uint8_t(code);
            previousAt = result.written;
            ++result.written;
            previous = code;
            continue;
        }
        // A code equal to the next free one is the previous string and its own first byte.
        const bool fresh = code == next;
        const uint32_t start = fresh ? previous : code;
        const uint8_t first = firstOf[start];
        const size_t len = size_t(length[start]) + (fresh ? 1 : 0);
        if (result.written < capacity) {
            // Nothing before was cut, so every earlier string stands whole
            // before this one; bytes past the buffer are dropped.
            const size_t room = capacity - result.written;
            uint8_t* o = out + result.written;
            if (start < 256) {
                o[0] = uint8_t(start);
            } else {
                const uint8_t* from = out + (fresh ? previousAt : atOf[start]);
                const size_t whole = std::min<size_t>(length[start], room);
                for (size_t i = 0; i < whole; ++i) o[i] = from[i];
            }
            if (fresh && len <= room) o[len - 1] = first;
        }
        const size_t here = result.written;
        // Counts the full length even when bytes were dropped, so once the buffer is full no later
        // string is copied from a place that was never written. The excess is cut off after the
        // loop.
        result.written += len;
        // A full table stays in use without new entries until a Clear.
        if (next < 4096) {
            firstOf[next] = firstOf[previous];
            length[next] = uint16_t(length[previous] + 1);
            atOf[next] = previousAt;
            ++next;
        }
        // The width grows one code early, as TIFF requires: filling entry 510 makes next 511, and
        // the following code is read with 10 bits.
        if (next == (1u << width) - 1 && width < 12) ++width;
        previous = code;
        previousAt = here;
    }
    if (result.written > capacity) result.written = capacity;
    return result;
}

TifDecodeResult TifPackBitsDecode(const uint8_t* in, size_t n, uint8_t* out, size_t capacity)
{
    TifDecodeResult result;
    size_t at = 0;
    while (at < n) {
        const int header = int8_t(in[at]);
        if (header == -128) {
            at += 1;
        } else if (header < 0) {
            // A repeat header without its value byte ends the strip.
            if (at + 1 >= n) break;
            const size_t k = size_t(1 - header);
            const size_t fit = result.written < capacity ? std::min(k, capacity - result.written) : 0;
            std::memset(out + result.written, in[at + 1], fit);
            result.written += fit;
            at += 2;
        } else {
            // A literal cut off by the end of input yields the bytes that are there; at then
            // passes n and the loop ends.
            const size_t k = std::min(size_t(header) + 1, n - at - 1);
            const size_t fit = result.written < capacity ? std::min(k, capacity - result.written) : 0;
            std::memcpy(out + result.written, in + at + 1, fit);
            result.written += fit;
            at += size_t(header) + 2;
        }
    }
    return result;
}

bool TifPredictorSupported(uint32_t predictor, uint32_t bitsPerSample)
{
    return predictor == 1 || (predictor == 2 && (bitsPerSample == 8 || bitsPerSample == 16));
}

void TifUndoHorizontalDifferencing(uint8_t* row, size_t width, unsigned samplesPerPixel, unsigned bitsPerSample,
                                   bool bigEndian)
{
    const size_t samples = width * samplesPerPixel;
    if (bitsPerSample == 8) {
        // Runs left to right because each sample needs its neighbour already restored. Sums wrap:
        // 10, 5, 250 with one sample per pixel become 10, 15, 9.
        for (size_t i = samplesPerPixel; i < samples; ++i) row[i] = uint8_t(row[i] + row[i - samplesPerPixel]);
        return;
    }
    if (bitsPerSample != 16) return;
    const auto get = [&](size_t i) {
        const uint8_t* p = row + 2 * i;
        return bigEndian ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[0] | p[1] << 8);
    };
    for (size_t i = samplesPerPixel; i < samples; ++i) {
        const uint32_t v = (get(i) + get(i - samplesPerPixel)) & 0xFFFF;
        uint8_t* p = row + 2 * i;
        p[bigEndian ? 0 : 1] = uint8_t(v >> 8);
        p[bigEndian ? 1 : 0] = uint8_t(v);
    }
}

} // namespace rastex
