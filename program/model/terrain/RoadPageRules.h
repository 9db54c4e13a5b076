#pragma once
// The arithmetic of the road pages: the slope triple of one side (angle,
// percent, ratio) and the lane widths that fill the road.

// One side's slope in three forms: angle [degree], gradient [%] and the
// ratio height : width.
struct SlopeTriple {
    double angle = 0.0;
    double percent = 0.0;
    double height = 0.0;
    double width = 100.0;
};

// The other two forms follow the one the user changed.
void SlopeFromAngle(SlopeTriple& slope);
void SlopeFromPercent(SlopeTriple& slope);
// Height and width are magnitudes; the slope keeps the direction of the
// percent it had.
void SlopeFromRatio(SlopeTriple& slope);

// The largest widths [m] the marking page accepts.
struct LaneLimits {
    float maxLeft = 0.0f;
    float maxRight = 0.0f;
    float maxLane[6] = {};
};

// The margins and the first count lanes fill the road width: each lane but
// the last is held to what is left, the last takes the rest. Lanes beyond
// count keep their widths and the page's own upper bound.
LaneLimits FitLanes(float width, float left, float right, int count, float lanes[6], float upperBound);
