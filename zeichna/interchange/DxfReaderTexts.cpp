/*
 * Turns TEXT and MTEXT entities into drawing texts. Each parser gathers the entity's groups into
 * locals and the shared work strings m_text and m_text2, then builds texts, runs Apply on them and
 * sets their alignment before StoreEntity takes them. A TEXT gives one text, while an MTEXT string
 * is walked once and cut by its inline codes into runs stored as separate texts, side by side and
 * line under line.
 */
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/interchange/DxfEntityLoop.h"

#include "zeichna/document/ColorHelpers.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/entities/DxfText.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

namespace Zeichna {

namespace {

using V3f = Tensa::Vector3f;

using Tensa::kDegToRad;
// Line advance as a multiple of the tallest piece on the line: height 2.5 at spacing 1 moves down
// 4.15.
constexpr float kLineStep = 1.66f;

// A rotation given in degrees as a float angle [rad]; one beyond the float
// range is reduced to its part of a turn first.
float Rotation(double degrees)
{
    double radians = degrees * kDegToRad;
    if (!(std::fabs(radians) <= std::numeric_limits<float>::max())) radians = std::fmod(degrees, 360.0) * kDegToRad;
    return static_cast<float>(radians);
}

// Packs the vertical place into the high four bits (3 top, 2 middle, 1 bottom) and the horizontal
// one into the low four (0 left, 1 centre, 2 right). Attachment 5 gives 0x21; a value outside 1 to
// 9 gives 0.
int MTextAlignment(int32_t attachment)
{
    static constexpr int kWords[9] = {0x30, 0x31, 0x32, 0x20, 0x21, 0x22, 0x10, 0x11, 0x12};
    return attachment >= 1 && attachment <= 9 ? kWords[attachment - 1] : 0;
}

} // namespace

void DxfReader::ParseText()
{
    m_text.clear();
    bool first = true;
    V3f p1(0, 0, 0), p2(0, 0, 0);
    float height = 0, rotation = 0;
    int32_t h = 0, v = 0;
    DXF_ENTITY_LOOP(false, {
        switch (m_code) {
        case 1:
            if (first) {
                GetText(m_text);
                first = false;
            } else {
                GetText(m_text2);
                m_text += m_text2;
            }
            break;
        case 10: p1.x = GetFloat(); break;
        case 20: p1.y = GetFloat(); break;
        case 30: p1.z = GetFloat(); break;
        case 11: p2.x = GetFloat(); break;
        case 21: p2.y = GetFloat(); break;
        case 31: p2.z = GetFloat(); break;
        case 40: height = GetFloat(); break;
        case 50: rotation = Rotation(GetDouble()); break;
        case 72: h = GetInt(); break;
        case 73: v = GetInt(); break;
        default: break;
        }
    })
    const V3f& at = (h != 0 || v != 0) ? p2 : p1;
    // Aligned (3) and fit (5) texts become right-aligned at the second point, middle (4) becomes
    // centred. With h = 1 and v = 2 the two steps below set the bits to 0x21 and keep the others.
    const int horizontal = (h == 1 || h == 4) ? 1 : (h == 2 || h == 3 || h == 5) ? 2 : 0;
    const int vertical = (v >= 1 && v <= 3) ? v : 0;
    util::ref_ptr<CDxfText> text(new CDxfText(at, m_text, height, rotation, 0));
    Apply(text.get(), true, false, false);
    text->SetAlignment((text->GetAlignment() & ~0x0F) | horizontal);
    text->SetAlignment((text->GetAlignment() & ~0xF0) | (vertical << 4));
    StoreEntity(text.get());
}

void DxfReader::ParseMText()
{
    m_text.clear();
    V3f at(0, 0, 0);
    float height = 0, spacing = 1, rotation = 0;
    int alignment = 0;
    DXF_ENTITY_LOOP(false, {
        switch (m_code) {
        case 1:
        case 3:
            GetText(m_text2);
            m_text += m_text2;
            break;
        case 10: at.x = GetFloat(); break;
        case 20: at.y = GetFloat(); break;
        case 30: at.z = GetFloat(); break;
        case 40: height = GetFloat(); break;
        case 44: spacing = GetFloat(); break;
        case 50: rotation = Rotation(GetDouble()); break;
        case 71: alignment = MTextAlignment(GetInt()); break;
        case 210:
        case 220:
        case 230: GetFloat(); break;
        default: break;
        }
    })

    const std::wstring& s = m_text;
    const size_t len = s.size();
    // The run reuses m_text2, which is free once the groups are read; m_text must stay unchanged
    // during the walk.
    std::wstring& run = m_text2;
    run.clear();
    // Offsets and heights are computed in double and checked before they
    // become a text's floats: a large height or spacing carries the next
    // line beyond the float range, and a piece placed there is left out.
    double dx = 0, dy = 0, lineHeight = 0;
    double curHeight = height;
    float curRotation = rotation;
    int curAlignment = alignment;
    uint32_t curColor = m_color;
    bool leftOut = false;
    // Stores the gathered run as one text at the current offset and moves dx past it. An empty run
    // does nothing, so every code may call it.
    const auto emit = [&] {
        if (run.empty()) return;
        const Tensa::Vector3d place(at.x + dx, at.y + dy, at.z);
        if (!FitsFloat(place) || !FitsFloat(curHeight)) {
            leftOut = true;
            run.clear();
            return;
        }
        util::ref_ptr<CDxfText> text(new CDxfText(V3f(static_cast<float>(place.x), static_cast<float>(place.y), at.z),
                                                  run, static_cast<float>(curHeight), curRotation, 0));
        Apply(text.get(), true, false, false);
        if (!FitsFloat(text->GetWidth())) {
            leftOut = true;
            run.clear();
            return;
        }
        text->SetColor(curColor);
        text->SetFillColor(curColor);
        text->SetAlignment(curAlignment);
        StoreEntity(text.get());
        lineHeight = std::max(lineHeight, static_cast<double>(text->GetHeight()));
        dx += text->GetWidth();
        run.clear();
    };
    // The position after the next `stop` from i on, or the end of the text.
    const auto after = [&](size_t i, wchar_t stop) {
        const size_t at = s.find(stop, i);
        return at == std::wstring::npos ? len : at + 1;
    };
    size_t i = 0;
    while (i < len) {
        const wchar_t ch = s[i];
        if (ch == L'{') {
            ++i;
            continue;
        }
        if (ch == L'}') {
            // The run goes out first, with the values in force inside the braces; then height and
            // alignment return to the entity's own.
            emit();
            curHeight = height;
            curAlignment = alignment;
            ++i;
            continue;
        }
        if (ch != L'\\') {
            run.push_back(ch);
            ++i;
            continue;
        }
        // A backslash at the very end reads as zero, fails the range test below and leaves i past
        // len, which ends the loop.
        const wchar_t c = i + 1 < len ? s[i + 1] : L'\0';
        i += 2;
        if (c < L'A' || c > L'~') continue;
        switch (c) {
        case L'~': run.push_back(L' '); break;
        case L'\\':
        case L'{':
        case L'}': run.push_back(c); break;
        // Stacked text is kept as written: \S1/2; adds 1/2. Without a semicolon the rest of the
        // text is taken.
        case L'S': {
            const size_t semicolon = std::min(s.find(L';', i), len);
            run.append(s, i, semicolon - i);
            i = after(i, L';');
            break;
        }
        // These codes are skipped with their values and do not end the run.
        case L'F':
        case L'Q':
        case L'T':
        case L'W':
        case L'f': i = after(i, L';'); break;
        case L'A':
        case L'C':
        case L'H':
        case L'P':
            // Pieces are laid out along the unrotated axes, so a code that splits gathered text
            // drops the rotation from this piece on. In \H2;abc the run is still empty at the code
            // and the rotation stays.
            if (!run.empty()) curRotation = 0;
            emit();
            if (c == L'P') {
                dy -= lineHeight * kLineStep * spacing;
                dx = 0;
                lineHeight = 0;
            } else if (c == L'A') {
                if (i < len) {
                    if (s[i] == L'0')
                        curAlignment = 0x30;
                    else if (s[i] == L'1')
                        curAlignment = 0x20;
                    else if (s[i] == L'2')
                        curAlignment = 0x10;
                }
                i = after(i, L';');
            } else if (c == L'C') {
                const size_t end = after(i, L';');
                const std::wstring number(s, i, end - i);
                // Parsing stops at the semicolon. A number outside 0 to 256 falls back to colour
                // 7; no digits count as 0, by block.
                const long index = std::wcstol(number.c_str(), nullptr, 10);
                curColor = index == 0     ? Entity::ColorByBlock
                           : index == 256 ? Entity::ColorByLayer
                                          : GetColormod(index >= 1 && index <= 255 ? static_cast<int>(index) : 7);
                i = end;
            } else {
                size_t end = i;
                while (end < len && s[end] != L';' && s[end] != L'x') ++end;
                const std::wstring number(s, i, end - i);
                // With an x the number scales the current height, otherwise it replaces it: from
                // height 5, \H0.5x; gives 2.5 and \H3; gives 3.
                const double value = std::wcstod(number.c_str(), nullptr);
                if (end < len && s[end] == L'x') {
                    curHeight *= value;
                    ++end;
                    // The relative form ends at the semicolon after its x.
                    if (end < len && s[end] == L';') ++end;
                } else {
                    curHeight = value;
                    if (end < len) ++end;
                }
                i = end;
            }
            break;
        default: break;
        }
    }
    emit();
    // Counted once per MTEXT, however many pieces were left out.
    if (leftOut) ++m_dropped.outOfRange;
}

} // namespace Zeichna
