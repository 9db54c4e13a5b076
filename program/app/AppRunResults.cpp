/*
 * Answers run-result queries by passing each call on to the collision list, the main frame link or
 * the stored result times. It holds no data of its own, so an answer reflects the state at the
 * moment of the call.
 */
#include "program/app/AppRunResults.h"

#include "program/core/AppFrameLink.h"
#include "program/model/collision/RurovList.h"
#include "program/project/ProjectSupport.h"

namespace {

// The frame's scroll code of a finished move.
constexpr int kScrollEnd = 8;

class StoredRunResults : public RunResultsLink {
public:
    // Leaves time untouched when the list is empty, so the returned flag must be tested before
    // time is read.
    bool FirstCollisionTime(double& time) const override
    {
        const CRurovData* first = g_RurovList.GetFirst();
        if (!first) return false;
        time = first->time;
        return true;
    }
    bool HasMainFrame() const override { return FrameLink().HasMainFrame(); }
    double DisplayTime() const override { return FrameLink().GetTimeEdit(false); }
    double LastResultTime() const override
    {
        double earliest = 0.0, latest = 0.0;
        GetResultTimeRange(earliest, latest);
        return latest;
    }
    void SetTimeSlider(double t) override { FrameLink().SetTimeSlider(t); }
    void GotoTime() override { FrameLink().GotoTime(kScrollEnd, false); }
};

} // namespace

RunResultsLink& ApplicationRunResults()
{
    static StoredRunResults results;
    return results;
}
