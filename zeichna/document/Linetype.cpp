/*
 * Edits, stores and releases linetypes. An edit through SetPattern refreshes the cached pattern
 * length, then notifies listeners and redraws users; loading through Serialize refreshes the
 * length but notifies nobody. Layers and entities are linked into chains that run through their
 * own members, so the destructor has to take each user off before the linetype goes.
 */
#include "zeichna/document/Linetype.h"

#include "platform/fw/Archive.h"
#include "zeichna/document/Layer.h"
#include "zeichna/entities/Entity.h"

#include <cmath>
#include <cstring>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(Linetype, Symbol, fw::VERSIONABLE_SCHEMA | 0)

Linetype::Linetype(const Linetype& other)
    : Symbol(other), m_strDescription(other.m_strDescription), m_pattern(other.m_pattern),
      m_dPatternLength(other.m_dPatternLength)
{}

Linetype::~Linetype()
{
    // Users still linked lose the linetype instead of keeping a dangling
    // pointer (a damaged archive can link them to one only it held).
    for (Entity* e = m_pFirstEntity; e;) {
        // The link is read first because the user's chain members are cleared just below.
        Entity* next = e->m_pNextOnLinetype;
        e->m_pLinetype = nullptr;
        e->m_pNextOnLinetype = e->m_pPrevOnLinetype = nullptr;
        e = next;
    }
    for (Layer* l = m_pFirstLayer; l;) {
        Layer* next = l->m_pNextLayer;
        l->m_pLinetype = nullptr;
        l->m_pNextLayer = l->m_pPrevLayer = nullptr;
        l = next;
    }
}

const std::wstring& Linetype::GetByLayerName()
{
    static const std::wstring name = L"ByLayer";
    return name;
}

const std::wstring& Linetype::GetByBlockName()
{
    static const std::wstring name = L"ByBlock";
    return name;
}

const std::wstring& Linetype::GetDefaultName()
{
    static const std::wstring name = L"Continuous";
    return name;
}

void Linetype::SetDescription(const std::wstring& description)
{
    if (description == m_strDescription) return;
    m_strDescription = description;
    FirePropertyChange(LinetypePropDescription, &m_strDescription, nullptr);
}

void Linetype::SetPattern(const double* values, size_t count)
{
    // The comparison is bytewise, so 0.0 and -0.0 count as different. The test for count 0 keeps
    // memcmp from being handed null pointers.
    if (count == m_pattern.Size() && (count == 0 || std::memcmp(values, m_pattern.Data(), count * sizeof(double)) == 0))
        return;
    if (count)
        m_pattern.Assign(values, values + count);
    else
        m_pattern.Clear();
    // Comes before the notification, so a listener that asks for the pattern length gets the new
    // one.
    CalcPatternLength();
    FirePropertyChange(LinetypePropPattern, &m_pattern, nullptr);
    // The walk ends at the first entity whose Redraw returns true.
    for (Entity* e = m_pFirstEntity; e; e = e->GetNextOnLinetype())
        if (e->Redraw(false)) break;
}

// Gaps count by magnitude and dots add nothing: {0.5, -0.25, 0, -0.25} gives 1.0, an empty pattern
// 0.
void Linetype::CalcPatternLength()
{
    double sum = 0.0;
    for (double v : m_pattern) sum += std::fabs(v);
    m_dPatternLength = sum;
}

// After the base part come tagged fields, 1 for the description and 2 for the pattern, closed by
// tag 0. Empty fields are not written, so on reading the member keeps the value it had.
void Linetype::Serialize(fw::CArchive& ar)
{
    Symbol::Serialize(ar);
    if (ar.IsStoring()) {
        if (!m_strDescription.empty()) ar << static_cast<uint8_t>(1) << m_strDescription;
        if (!m_pattern.Empty()) {
            ar << static_cast<uint8_t>(2) << static_cast<int32_t>(m_pattern.Size());
            for (double v : m_pattern) ar << v;
        }
        ar << static_cast<uint8_t>(0);
        return;
    }
    for (;;) {
        uint8_t tag = 0;
        ar >> tag;
        if (tag == 0) return;
        if (tag == 1) {
            ar >> m_strDescription;
        } else if (tag == 2) {
            int32_t count = 0;
            ar >> count;
            // Checked before the buffer is sized, so a damaged count cannot ask for a huge
            // allocation. Dividing avoids an overflowing product: 20 bytes left allow at most 2
            // values.
            if (count < 0 || static_cast<uint64_t>(count) > ar.BytesRemaining() / sizeof(double))
                ar.Fail(fw::ArchiveException::genericException);
            util::PodVector<double> values;
            values.Resize(static_cast<size_t>(count));
            for (double& v : values) ar >> v;
            m_pattern = std::move(values);
            CalcPatternLength();
        } else {
            // A field carries no length of its own, so an unknown tag cannot be skipped.
            ar.Fail(fw::ArchiveException::genericException);
        }
    }
}

} // namespace Zeichna
