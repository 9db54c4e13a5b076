/*
 * Builds a truck as two bodies that meet in the plane 42 * L behind the front end: a load box on
 * its chassis, then a narrower cab. The box part walks over the rear axles from the rear end
 * forwards, once for each side and once for the underside, carrying the previous axle along to
 * know where the next piece starts. One rear axle gives 14 faces and a second adds 6; the cab adds
 * a fixed 26. Faces go straight to the writer, and no state is kept between calls.
 */
#include "program/model/vehicle/CarBodyBuilder.h"

#include <algorithm>
#include <vector>

// Chassis and cab heights grow with the vehicle only up to this unit, the
// single-precision value nearest to 4/73.
constexpr double kTruckUnitCap = static_cast<double>(0.05479452f);

namespace {

// Cab underbody, front wheel arch, cab, windscreen and side windows.
void AppendCab(const BodyFrame& b, double zS, double U, const BodyFaceWriter& f)
{
    // The cab is 23.5 * W to each side, 2 * W less than the load box. Lengths are counted back
    // from F in L, heights in the capped unit U, with levels at 18 (arch top), 40 (window foot)
    // and 60 (roof).
    const double L = b.L, W = b.W, F = b.F, A1 = b.A1;
    f(253, {F - 42 * L, 23.5 * W, zS}, {A1 - 10 * L, 23.5 * W, zS}, {A1 - 10 * L, -23.5 * W, zS},
      {F - 42 * L, -23.5 * W, zS});
    // The front arch reaches 10 * L from the axle at the bottom and 6 * L at the top. The lower
    // side panels repeat these points, so the opening and the arch have to be changed together.
    f(254, {A1 - 10 * L, 23.5 * W, zS}, {A1 - 6 * L, 23.5 * W, 18 * U}, {A1 - 6 * L, -23.5 * W, 18 * U},
      {A1 - 10 * L, -23.5 * W, zS});
    f(254, {A1 - 6 * L, 23.5 * W, 18 * U}, {A1 + 6 * L, 23.5 * W, 18 * U}, {A1 + 6 * L, -23.5 * W, 18 * U},
      {A1 - 6 * L, -23.5 * W, 18 * U});
    f(254, {A1 + 6 * L, 23.5 * W, 18 * U}, {A1 + 10 * L, 23.5 * W, zS}, {A1 + 10 * L, -23.5 * W, zS},
      {A1 + 6 * L, -23.5 * W, 18 * U});
    f(253, {A1 + 10 * L, 23.5 * W, zS}, {F - 2 * L, 23.5 * W, zS}, {F - 2 * L, -23.5 * W, zS},
      {A1 + 10 * L, -23.5 * W, zS});
    f(0, {F - 42 * L, -23.5 * W, zS}, {A1 - 10 * L, -23.5 * W, zS}, {A1 - 6 * L, -23.5 * W, 18 * U},
      {F - 42 * L, -23.5 * W, 18 * U});
    f(0, {A1 + 10 * L, -23.5 * W, zS}, {F - 2 * L, -23.5 * W, zS}, {F - 2 * L, -23.5 * W, 18 * U},
      {A1 + 6 * L, -23.5 * W, 18 * U});
    // From here upwards the cab tapers: the side moves in by one W per level, and the front edge
    // moves back from F - 2 * L to F - 4 * L.
    f(0, {F - 42 * L, -23.5 * W, 18 * U}, {F - 2 * L, -23.5 * W, 18 * U}, {F - 4 * L, -22.5 * W, 40 * U},
      {F - 42 * L, -22.5 * W, 40 * U});
    f(0, {F - 42 * L, -22.5 * W, 40 * U}, {F - 32 * L, -22.5 * W, 40 * U}, {F - 32 * L, -21.5 * W, 60 * U},
      {F - 42 * L, -21.5 * W, 60 * U});
    // Post between windscreen and side window. It keeps its width of 3 * L while leaning back by 2
    // * L.
    f(0, {F - 7 * L, -22.5 * W, 40 * U}, {F - 4 * L, -22.5 * W, 40 * U}, {F - 6 * L, -21.5 * W, 60 * U},
      {F - 9 * L, -21.5 * W, 60 * U});
    // Closes the strip between the top of the side window at 58 * U and the roof.
    f(0, {F - 32 * L, -21.5 * W, 58 * U}, {F - 9 * L, -21.5 * W, 58 * U}, {F - 9 * L, -21.5 * W, 60 * U},
      {F - 32 * L, -21.5 * W, 60 * U});
    f(0, {F - 42 * L, 23.5 * W, zS}, {F - 42 * L, 23.5 * W, 18 * U}, {A1 - 6 * L, 23.5 * W, 18 * U},
      {A1 - 10 * L, 23.5 * W, zS});
    f(0, {A1 + 10 * L, 23.5 * W, zS}, {A1 + 6 * L, 23.5 * W, 18 * U}, {F - 2 * L, 23.5 * W, 18 * U},
      {F - 2 * L, 23.5 * W, zS});
    f(0, {F - 42 * L, 23.5 * W, 18 * U}, {F - 42 * L, 22.5 * W, 40 * U}, {F - 4 * L, 22.5 * W, 40 * U},
      {F - 2 * L, 23.5 * W, 18 * U});
    f(0, {F - 42 * L, 22.5 * W, 40 * U}, {F - 42 * L, 21.5 * W, 60 * U}, {F - 32 * L, 21.5 * W, 60 * U},
      {F - 32 * L, 22.5 * W, 40 * U});
    f(0, {F - 7 * L, 22.5 * W, 40 * U}, {F - 9 * L, 21.5 * W, 60 * U}, {F - 6 * L, 21.5 * W, 60 * U},
      {F - 4 * L, 22.5 * W, 40 * U});
    f(0, {F - 32 * L, 21.5 * W, 58 * U}, {F - 32 * L, 21.5 * W, 60 * U}, {F - 9 * L, 21.5 * W, 60 * U},
      {F - 9 * L, 21.5 * W, 58 * U});
    f(0, {F - 42 * L, -21.5 * W, 60 * U}, {F - 6 * L, -21.5 * W, 60 * U}, {F - 6 * L, 21.5 * W, 60 * U},
      {F - 42 * L, 21.5 * W, 60 * U});
    f(0, {F - 42 * L, -21.5 * W, 60 * U}, {F - 42 * L, 21.5 * W, 60 * U}, {F - 42 * L, 23.5 * W, zS},
      {F - 42 * L, -23.5 * W, zS});
    f(0, {F - 2 * L, -23.5 * W, zS}, {F - 2 * L, 23.5 * W, zS}, {F - 4 * L, 22.5 * W, 40 * U},
      {F - 4 * L, -22.5 * W, 40 * U});
    f(0, {F - 4 * L, -22.5 * W, 40 * U}, {F - 4 * L, -20.5 * W, 40 * U}, {F - 6 * L, -19.5 * W, 60 * U},
      {F - 6 * L, -21.5 * W, 60 * U});
    f(0, {F - 4 * L, 20.5 * W, 40 * U}, {F - 4 * L, 22.5 * W, 40 * U}, {F - 6 * L, 21.5 * W, 60 * U},
      {F - 6 * L, 19.5 * W, 60 * U});
    // The strip over the windscreen starts at 57 * U, where the glass ends, with its lower edge
    // 0.15 * L ahead of the glass.
    f(0, {F - 5.85 * L, -19.5 * W, 57 * U}, {F - 5.85 * L, 19.5 * W, 57 * U}, {F - 6 * L, 19.5 * W, 60 * U},
      {F - 6 * L, -19.5 * W, 60 * U});
    f(151, {F - 4 * L, -20.5 * W, 40 * U}, {F - 4 * L, 20.5 * W, 40 * U}, {F - 6 * L, 19.5 * W, 57 * U},
      {F - 6 * L, -19.5 * W, 57 * U});
    f(151, {F - 7 * L, 22.5 * W, 40 * U}, {F - 32 * L, 22.5 * W, 40 * U}, {F - 32 * L, 21.5 * W, 58 * U},
      {F - 9 * L, 21.5 * W, 58 * U});
    f(151, {F - 9 * L, -21.5 * W, 58 * U}, {F - 32 * L, -21.5 * W, 58 * U}, {F - 32 * L, -22.5 * W, 40 * U},
      {F - 7 * L, -22.5 * W, 40 * U});
}

} // namespace

// Expects A3 behind A2, and A2 behind the cab. Neighbouring rear axles need more than 20 * L
// between them, or the lower edge of the piece between their arches runs backwards.
void AppendTruckBody(const VehShapeParams& shape, const BodyFrame& b, bool threeAxles, const BodyFaceWriter& f)
{
    const double zS = shape.height[7];
    // Chassis and cab heights derive from the length unit, not from H. At 5.48 m, L and U are both
    // 0.04 and the cab roof is at 2.4 m; at 10.96 m, L is 0.08 but U stays near 0.0548, so the
    // roof stops at about 3.29 m.
    const double U = std::min(b.L, kTruckUnitCap);
    // Without a usable height the load box still gets a top, at 2.5 m.
    const double h = b.h > 0 ? b.h : 2.5;
    const double L = b.L, W = b.W, F = b.F, R = b.R, A2 = b.A2, A3 = b.A3;
    // Load box and chassis with cut-outs and arches at the rear axles, rearmost first.
    std::vector<double> axles{A2};
    // The third axle goes to the front of the list because the loops below move from R towards the
    // cab.
    if (threeAxles) axles.insert(axles.begin(), A3);
    // The cab code spells out the same F - 42 * L for its rear wall; changing only one of them
    // would open a gap or make the bodies overlap.
    const double front = F - 42 * L;
    f(0, {R, -25.5 * W, 18 * U}, {front, -25.5 * W, 18 * U}, {front, -25.5 * W, h}, {R, -25.5 * W, h});
    double from = R;
    for (size_t i = 0; i < axles.size(); ++i) {
        const double a = axles[i];
        // The first piece begins at the straight rear end, later ones at the sloping edge of the
        // previous arch. With L = 0.08, A3 = -3.2 and A2 = -1.4, the piece between them runs from
        // -2.4 to -2.2 at the bottom and from -2.72 to -1.88 at the top.
        if (i == 0)
            f(0, {R, -25.5 * W, zS}, {a - 10 * L, -25.5 * W, zS}, {a - 6 * L, -25.5 * W, 18 * U},
              {R, -25.5 * W, 18 * U});
        else
            f(0, {from + 10 * L, -25.5 * W, zS}, {a - 10 * L, -25.5 * W, zS}, {a - 6 * L, -25.5 * W, 18 * U},
              {from + 6 * L, -25.5 * W, 18 * U});
        from = a;
    }
    // After the loop, from holds the foremost rear axle, so this piece closes the side up to the
    // cab.
    f(0, {from + 10 * L, -25.5 * W, zS}, {front, -25.5 * W, zS}, {front, -25.5 * W, 18 * U},
      {from + 6 * L, -25.5 * W, 18 * U});
    // Each walk has to start again at the rear end, as the last one left from at an axle.
    from = R;
    for (size_t i = 0; i < axles.size(); ++i) {
        const double a = axles[i];
        // Only the first floor piece starts at R; the others start where the previous arch ends.
        const double start = i == 0 ? R : from + 10 * L;
        f(253, {start, 25.5 * W, zS}, {a - 10 * L, 25.5 * W, zS}, {a - 10 * L, -25.5 * W, zS}, {start, -25.5 * W, zS});
        f(254, {a - 10 * L, 25.5 * W, zS}, {a - 6 * L, 25.5 * W, 18 * U}, {a - 6 * L, -25.5 * W, 18 * U},
          {a - 10 * L, -25.5 * W, zS});
        f(254, {a - 6 * L, 25.5 * W, 18 * U}, {a + 6 * L, 25.5 * W, 18 * U}, {a + 6 * L, -25.5 * W, 18 * U},
          {a - 6 * L, -25.5 * W, 18 * U});
        f(254, {a + 6 * L, 25.5 * W, 18 * U}, {a + 10 * L, 25.5 * W, zS}, {a + 10 * L, -25.5 * W, zS},
          {a + 6 * L, -25.5 * W, 18 * U});
        from = a;
    }
    f(253, {from + 10 * L, 25.5 * W, zS}, {front, 25.5 * W, zS}, {front, -25.5 * W, zS},
      {from + 10 * L, -25.5 * W, zS});
    f(0, {R, 25.5 * W, 18 * U}, {R, 25.5 * W, h}, {front, 25.5 * W, h}, {front, 25.5 * W, 18 * U});
    from = R;
    for (size_t i = 0; i < axles.size(); ++i) {
        const double a = axles[i];
        if (i == 0)
            f(0, {R, 25.5 * W, zS}, {R, 25.5 * W, 18 * U}, {a - 6 * L, 25.5 * W, 18 * U}, {a - 10 * L, 25.5 * W, zS});
        else
            f(0, {from + 10 * L, 25.5 * W, zS}, {from + 6 * L, 25.5 * W, 18 * U}, {a - 6 * L, 25.5 * W, 18 * U},
              {a - 10 * L, 25.5 * W, zS});
        from = a;
    }
    f(0, {from + 10 * L, 25.5 * W, zS}, {from + 6 * L, 25.5 * W, 18 * U}, {front, 25.5 * W, 18 * U},
      {front, 25.5 * W, zS});
    // End walls and roof are single faces; the walls span from zS to the full height, covering
    // chassis and box together.
    f(0, {R, -25.5 * W, zS}, {R, -25.5 * W, h}, {R, 25.5 * W, h}, {R, 25.5 * W, zS});
    f(0, {R, -25.5 * W, h}, {front, -25.5 * W, h}, {front, 25.5 * W, h}, {R, 25.5 * W, h});
    f(0, {front, -25.5 * W, zS}, {front, 25.5 * W, zS}, {front, 25.5 * W, h}, {front, -25.5 * W, h});
    AppendCab(b, zS, U, f);
}
