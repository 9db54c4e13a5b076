#pragma once
// The vehicles' stored steps that the stepped-position display marks: two
// walks from each vehicle's current step, first towards the beginning of its
// history, then towards the end, in sweeps over all vehicles with one cursor
// each. The plan view and the 3D view mark the same steps.
#include <functional>

class CCar;
class CRefreshParams;
struct CDataSet;

// car(i) gives vehicle i when it takes part, else null; mark is called for each
// marked step with the vehicle's index.
void WalkStepPositions(const CRefreshParams& refresh, int cars, const std::function<const CCar*(int)>& car,
                       const std::function<void(int, const CDataSet&)>& mark);
