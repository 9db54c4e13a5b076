/*
 * Tests stored steps against the step's own flag, a time increment and a way increment, as the
 * refresh mask selects, and hands those that pass to the caller. Each direction starts with new
 * cursors, which hold a fixed base and the offset of the last mark from it. Marks arrive
 * interleaved by vehicle, and the walks begin at the neighbours of the current step, not at that
 * step.
 */
#include "program/model/vehicle/StepPositions.h"

#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/DataSet.h"

#include <cmath>
#include <vector>

void WalkStepPositions(const CRefreshParams& refresh, int cars, const std::function<const CCar*(int)>& car,
                       const std::function<void(int, const CDataSet&)>& mark)
{
    const int mask = refresh.m_nWhen2Save;
    const double tIncr = refresh.m_dTIncr, sIncr = refresh.m_dSIncr;
    const double tAlign = tIncr > 0.001 ? tIncr : 0.001, sAlign = sIncr > 0.001 ? sIncr : 0.001;
    struct Walk {
        const CDataSet* step = nullptr;
        double baseTime = 0, baseWay = 0, lastTime = 0, lastWay = 0;
    };
    if (cars <= 0) return;
    for (const bool backward : {true, false}) {
        std::vector<Walk> walks(static_cast<size_t>(cars));
        for (int i = 0; i < cars; ++i) {
            const CCar* c = car(i);
            const CDataSet* current = c ? c->GetCurrentPos() : nullptr;
            if (!current) continue;
            Walk& w = walks[static_cast<size_t>(i)];
            w.step = backward ? current->prev : current->next;
            w.baseTime = c->GetLocalTime();
            w.baseWay = c->GetLocalWay();
            if (refresh.m_bAlignPosMarks) {
                const auto align = [backward](double v, double s) {
                    return backward ? std::ceil(v / s) : std::floor(v / s);
                };
                // Backward rounds up and forward rounds down, so marks fall on whole multiples: at
                // time 2.3 with increment 0.5 the bases are 2.5 and 2.0, and the first marks are
                // due at 2.0 and 2.5.
                w.baseTime = align(w.baseTime, tAlign) * tIncr;
                w.baseWay = align(w.baseWay, sAlign) * sIncr;
            }
        }
        for (int iteration = 0; iteration < 10000; ++iteration) {
            bool advanced = false;
            for (int i = 0; i < cars; ++i) {
                Walk& w = walks[static_cast<size_t>(i)];
                if (!w.step) continue;
                advanced = true;
                const CDataSet& step = *w.step;
                const CDataSet* next = backward ? step.prev : step.next;
                // The last step of either direction is marked whatever the mask says.
                bool hit = !next;
                // A step of zero or less would mark every step with a mark that is not a number.
                if ((mask & 2) && tIncr > 0 && std::fabs(step.time - w.baseTime - w.lastTime) >= tIncr) {
                    hit = true;
                    // Truncation keeps an overshoot from shifting later marks: from base 2.5, a
                    // hit at 1.97 stores -0.5, so the next is due at 1.5, not 1.47.
                    w.lastTime = std::trunc((step.time - w.baseTime) / tIncr) * tIncr;
                }
                if ((mask & 4) && sIncr > 0 && std::fabs(step.way - w.baseWay - w.lastWay) >= sIncr) {
                    hit = true;
                    w.lastWay = std::trunc((step.way - w.baseWay) / sIncr) * sIncr;
                }
                if ((mask & 1) && step.carFlag) hit = true;
                if (hit) mark(i, step);
                w.step = next;
            }
            if (!advanced) break;
        }
    }
}
