#pragma once
// The properties of a road or junction built by the road generator, which the
// drawing keeps under the road's group number. Street and junction kinds
// derive from it; Clone gives a new copy of the same kind.
#include "platform/util/RefBase.h"

#include <cstdint>

namespace Zeichna {

class RoadProps : public util::RefBase {
public:
    enum Kind : int { KindStreet = 0, KindCross = 1 };

    ~RoadProps() override = default;
    virtual int GetKind() const = 0;

    // The values of the project file's record (kProRecordValues of them) and
    // the number that tells the record's kind.
    static constexpr int kProRecordValues = 198;
    virtual int16_t GetProRecord(float* values) const = 0;

protected:
    RoadProps() = default;
    RoadProps(const RoadProps&) = default;
    RoadProps& operator=(const RoadProps&) = delete;
};

} // namespace Zeichna
