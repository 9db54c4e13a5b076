/*
 * Converts the display time between text, slider milliseconds and seconds, and puts vehicles and
 * diagram cursors at it. UpdateTimeSlider compares with the caller's TimeSliderState and reports
 * only what has to be sent to the control, so that state must live on from one call to the next.
 * PositionCarsAtTime works on the shared vehicle list, while the followers record is a single
 * static object whose cursor slot is filled on first use.
 */
#include "program/windows/frame/DisplayTime.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/NotifyCodes.h"
#include "program/core/RefreshParams.h"
#include "program/project/diagrams/DiaWindowList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"

#include <algorithm>
#include <cmath>
#include <climits>

std::wstring FormatTimeText(double t)
{
    const std::string text = KZVLib::FormatC("%.3f s", t);
    return std::wstring(text.begin(), text.end());
}

double ParseTimeText(const std::wstring& text)
{
    std::wstring dotted = text;
    std::replace(dotted.begin(), dotted.end(), L',', L'.');
    // The first number of the text, wherever it starts.
    for (size_t i = 0; i < dotted.size(); ++i) {
        const wchar_t c = dotted[i];
        const bool digit = c >= L'0' && c <= L'9';
        const bool next = i + 1 < dotted.size() && dotted[i + 1] >= L'0' && dotted[i + 1] <= L'9';
        // A sign or point starts a number only with a digit right behind it, so "t = -1,5 s" gives
        // -1.5 and a lone dash is passed over.
        if (digit || ((c == L'-' || c == L'+' || c == L'.') && next))
            return KZVLib::LeadingDouble(std::wstring_view(dotted).substr(i));
    }
    return 0;
}

int TimeToSliderUnits(double t)
{
    // Adding a half before floor rounds to the nearest: 1.2346 s becomes 1235.1 and then 1235.
    const double ms = std::floor(t * 1000.0 + 0.5);
    // Written as a negation so that NaN ends here too; the cast below then sees only values an int
    // can hold.
    if (!(ms > INT_MIN)) return INT_MIN;
    return ms < INT_MAX ? static_cast<int>(ms) : INT_MAX;
}

TimeSliderUpdate UpdateTimeSlider(TimeSliderState& state, double t, double tmin, double tmax)
{
    TimeSliderUpdate update;
    if (t < tmin) t = tmin;
    if (t > tmax) t = tmax;
    update.t = t;
    const int min = TimeToSliderUnits(tmin), max = TimeToSliderUnits(tmax), pos = TimeToSliderUnits(t);
    if (min != state.min || max != state.max) {
        state.min = min;
        state.max = max;
        update.setRange = true;
        // Forgets the old position, so the comparison below reports it again even when the number
        // itself stayed the same.
        state.pos = INT_MAX;
    }
    if (pos != state.pos) {
        state.pos = pos;
        update.setPos = true;
    }
    return update;
}

DisplayTimeFollowers& GetDisplayTimeFollowers()
{
    static DisplayTimeFollowers followers = [] {
        DisplayTimeFollowers f;
        // The diagrams' time cursor, with the drag phase as its kind.
        f.setDiagramCursors = [](double t, int phase) { g_DiaWindows.SetCursorAll(t, phase, 1, nullptr); };
        return f;
    }();
    return followers;
}

CarsAtTime PositionCarsAtTime(double t)
{
    CDataSet scratch;
    CarsAtTime result;
    const bool updateInactive = g_pRefreshParams && g_pRefreshParams->m_bUpdateInactiveCars;
    for (int i = 0; i < ListedCarCount(); ++i) {
        CCar* car = ListedCar(i);
        // Without refresh parameters updateInactive is false, and deactivated vehicles stay where
        // they are.
        if (!car || (car->GetSimStatus() != CCar::Active && !updateInactive)) continue;
        result.positioned = true;
        if (car->ReadCarDataForTime(t, scratch, nullptr)) result.moved = true;
    }
    return result;
}

int DiagramCursorPhase(int scrollCode, bool tracking, bool firstMove)
{
    if (!tracking || (scrollCode != SB_THUMBTRACK && scrollCode != ui::SB_ENDSCROLL)) return -1;
    // The first move wins over the scroll code, so a drag that ends at once still reports 0 and
    // not 2.
    if (firstMove) return 0;
    return scrollCode == ui::SB_ENDSCROLL ? 2 : 1;
}
