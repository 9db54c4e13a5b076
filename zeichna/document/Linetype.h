#pragma once
// A linetype: a description and a dash pattern in drawing units (a positive
// element is a dash, a negative one a gap of its length, 0 a dot; empty is a
// continuous line). It keeps the chains of the live layers and entities that
// use it.
#include "zeichna/document/Symbol.h"
#include "platform/util/PodVector.h"

#include <cstddef>

namespace Zeichna {

class Entity;
class Layer;

class Linetype : public Symbol {
    FW_DECLARE_SERIAL(Linetype)

public:
    Linetype() = default;
    explicit Linetype(const std::wstring& name) : Symbol(name) {}
    // Name, flags, description and pattern; no users.
    Linetype(const Linetype& other);
    ~Linetype() override;

    static const std::wstring& GetByLayerName();
    static const std::wstring& GetByBlockName();
    static const std::wstring& GetDefaultName();

    const std::wstring& GetDescription() const { return m_strDescription; }
    void SetDescription(const std::wstring& description);

    const util::PodVector<double>& GetPattern() const { return m_pattern; }
    double GetPatternLength() const { return m_dPatternLength; }
    void SetPattern(const double* values, size_t count);
    void SetPattern(const util::PodVector<double>& pattern) { SetPattern(pattern.Data(), pattern.Size()); }

    Layer* GetFirstLayer() const { return m_pFirstLayer; }
    Entity* GetFirstEntity() const { return m_pFirstEntity; }

    void Serialize(fw::CArchive& ar) override;

private:
    friend class Entity;
    friend class Layer;

    void CalcPatternLength();

    Layer* m_pFirstLayer = nullptr;
    Entity* m_pFirstEntity = nullptr;
    std::wstring m_strDescription;
    util::PodVector<double> m_pattern;
    double m_dPatternLength = 0.0;
};

} // namespace Zeichna
