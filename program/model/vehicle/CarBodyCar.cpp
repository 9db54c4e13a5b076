/*
 * Turns one shape record and one body frame into the faces of a car body and hands each face to
 * the writer as soon as it is built; nothing is stored or returned. The stations along x are
 * worked out first, and adjoining side, roof and bonnet panels reuse the same corner expressions,
 * so they close without gaps. The body is symmetric about y = 0, with half the width being 25.5 *
 * W. There is no branch, so a dimension of zero gives flattened faces, not fewer of them.
 */
#include "program/model/vehicle/CarBodyBuilder.h"

// The shape record's fifteen dimensions in the order it stores them.
void AppendCarBody(const VehShapeParams& shape, const BodyFrame& b, const BodyFaceWriter& f)
{
    // Distances are lengths along x, while heights are used directly as z values. Nothing is
    // checked here: the stations must come out in the order R, XK, XC, XW, XB, F, or panels fold
    // over each other.
    const double dF = shape.dist[0], Ls = shape.dist[1], bonnet = shape.dist[2], windscreen = shape.dist[3];
    const double dR = shape.dist[4], boot = shape.dist[5], rearWindow = shape.dist[6];
    const double zF1 = shape.height[0], zF2 = shape.height[1], zB1 = shape.height[2], zB2 = shape.height[3];
    const double zR1 = shape.height[4], zR2 = shape.height[5], zK = shape.height[6], zS = shape.height[7];
    const double L = b.L, W = b.W, H = b.H, h = b.h, F = b.F, R = b.R, A1 = b.A1, A2 = b.A2;
    // The front stations are counted back from F and the rear ones forward from R. With F = 2, Ls
    // = 0.1, bonnet = 0.9 and windscreen = 0.7, XB is 1.0 and XW 0.3; with R = -2, boot = 0.4 and
    // rearWindow = 0.5, XK is -1.6, XC -1.1 and M -0.4.
    const double XB = F - Ls - bonnet; // bonnet's rear edge, windscreen foot
    const double XW = XB - windscreen; // windscreen top, roof front
    const double XK = R + boot;        // boot lid's front edge, rear window foot
    const double XC = XK + rearWindow; // rear window top, roof rear
    const double M = (XC + XW) / 2;    // middle pillar

    // Underbody and wheel arches.
    f(253, {R, 25.5 * W, zS + 0.02}, {A2 - 12 * L, 25.5 * W, zS + 0.02}, {A2 - 12 * L, -25.5 * W, zS + 0.02},
      {R, -25.5 * W, zS + 0.02});
    // The floor leaves 12 * L open on either side of an axle for the arch. For a length of 4.11 m,
    // L is 0.03 and the opening reaches 0.36 m each way. Lying 0.02 above zS keeps the floor just
    // inside the lower edge of the side panels.
    f(253, {A2 + 12 * L, 25.5 * W, zS + 0.02}, {A1 - 12 * L, 25.5 * W, zS + 0.02}, {A1 - 12 * L, -25.5 * W, zS + 0.02},
      {A2 + 12 * L, -25.5 * W, zS + 0.02});
    f(253, {A1 + 12 * L, 25.5 * W, zS + 0.02}, {F - L, 25.5 * W, zS + 0.02}, {F - L, -25.5 * W, zS + 0.02},
      {A1 + 12 * L, -25.5 * W, zS + 0.02});
    // An arch is two sloping flanks and a ceiling, narrowing from 12 * L at the floor to 7 * L at
    // the top. Its ceiling is 0.1 above the cut-out in the side panels: with H = 0.035 the cut-out
    // ends at 0.63 and the ceiling lies at 0.73.
    f(254, {A2 - 12 * L, 25.5 * W, zS + 0.02}, {A2 - 7 * L, 25.5 * W, 18 * H + 0.1},
      {A2 - 7 * L, -25.5 * W, 18 * H + 0.1}, {A2 - 12 * L, -25.5 * W, zS + 0.02});
    f(254, {A2 + 12 * L, -25.5 * W, zS + 0.02}, {A2 + 7 * L, -25.5 * W, 18 * H + 0.1},
      {A2 + 7 * L, 25.5 * W, 18 * H + 0.1}, {A2 + 12 * L, 25.5 * W, zS + 0.02});
    f(254, {A1 - 12 * L, 25.5 * W, zS + 0.02}, {A1 - 7 * L, 25.5 * W, 18 * H + 0.1},
      {A1 - 7 * L, -25.5 * W, 18 * H + 0.1}, {A1 - 12 * L, -25.5 * W, zS + 0.02});
    f(254, {A1 + 12 * L, -25.5 * W, zS + 0.02}, {A1 + 7 * L, -25.5 * W, 18 * H + 0.1},
      {A1 + 7 * L, 25.5 * W, 18 * H + 0.1}, {A1 + 12 * L, 25.5 * W, zS + 0.02});
    f(254, {A2 - 7 * L, 25.5 * W, 18 * H + 0.1}, {A2 + 7 * L, 25.5 * W, 18 * H + 0.1},
      {A2 + 7 * L, -25.5 * W, 18 * H + 0.1}, {A2 - 7 * L, -25.5 * W, 18 * H + 0.1});
    f(254, {A1 - 7 * L, 25.5 * W, 18 * H + 0.1}, {A1 + 7 * L, 25.5 * W, 18 * H + 0.1},
      {A1 + 7 * L, -25.5 * W, 18 * H + 0.1}, {A1 - 7 * L, -25.5 * W, 18 * H + 0.1});
    // Rear face, rear lamps, boot lid, rear pillars, roof.
    f(0, {R, -25.5 * W, zS}, {R, -25.5 * W, zK}, {R, 25.5 * W, zK}, {R, 25.5 * W, zS});
    // Lamps stand 0.02 behind the rear face, because in the same plane the two would fight for
    // visibility. Their size is in plain metres, so it does not scale with the body; only their
    // position does.
    f(20, {R - 0.02, -25.5 * W + 0.2, 17 * H + 0.05}, {R - 0.02, -25.5 * W + 0.2, 17 * H + 0.15},
      {R - 0.02, -25.5 * W + 0.4, 17 * H + 0.15}, {R - 0.02, -25.5 * W + 0.4, 17 * H + 0.05});
    f(40, {R - 0.02, -25.5 * W + 0.1, 17 * H + 0.05}, {R - 0.02, -25.5 * W + 0.1, 17 * H + 0.15},
      {R - 0.02, -25.5 * W + 0.2, 17 * H + 0.15}, {R - 0.02, -25.5 * W + 0.2, 17 * H + 0.05});
    f(20, {R - 0.02, 25.5 * W - 0.4, 17 * H + 0.05}, {R - 0.02, 25.5 * W - 0.4, 17 * H + 0.15},
      {R - 0.02, 25.5 * W - 0.2, 17 * H + 0.15}, {R - 0.02, 25.5 * W - 0.2, 17 * H + 0.05});
    f(41, {R - 0.02, 25.5 * W - 0.2, 17 * H + 0.05}, {R - 0.02, 25.5 * W - 0.2, 17 * H + 0.15},
      {R - 0.02, 25.5 * W - 0.1, 17 * H + 0.15}, {R - 0.02, 25.5 * W - 0.1, 17 * H + 0.05});
    f(0, {R, -25.5 * W, zK}, {XK, -25.5 * W, zK}, {XK, 25.5 * W, zK}, {R, 25.5 * W, zK});
    // Each pillar is 2 * W wide, and both its edges move inwards by 3 * W between foot and roof.
    // The rear window ends on the inner edges, 23.5 * W and 20.5 * W, so these figures must change
    // together.
    f(0, {XK, -25.5 * W, zK}, {XC, -22.5 * W, h}, {XC, -20.5 * W, h}, {XK, -23.5 * W, zK});
    f(0, {XK, 23.5 * W, zK}, {XC, 20.5 * W, h}, {XC, 22.5 * W, h}, {XK, 25.5 * W, zK});
    f(0, {XC, -22.5 * W, h}, {XW, -22.5 * W, h}, {XW, 22.5 * W, h}, {XC, 22.5 * W, h});
    // Bonnet, bulkhead, front slope, front lamps, windscreen pillars.
    f(0, {XB, -25.5 * W, zB2}, {F - Ls, -25.5 * W, zB1}, {F - Ls, 25.5 * W, zB1}, {XB, 25.5 * W, zB2});
    // Closes the body below the windscreen foot, down to the height of the wheel cut-outs.
    f(254, {XB, -25.5 * W, zB2}, {XB, -25.5 * W, 18 * H}, {XB, 25.5 * W, 18 * H}, {XB, 25.5 * W, zB2});
    f(0, {F - Ls, -25.5 * W, zB1}, {F, -25.5 * W, zS}, {F, 25.5 * W, zS}, {F - Ls, 25.5 * W, zB1});
    // The front lamps share one vertical plane ahead of F, which keeps them clear of the front
    // panel leaning back from there. The outer lamps use group 40 on the -y side and 41 on the +y
    // side, as at the rear.
    f(50, {F + 0.02, -25.5 * W + 0.4, 17 * H}, {F + 0.02, -25.5 * W + 0.4, 17 * H + 0.1},
      {F + 0.02, -25.5 * W + 0.2, 17 * H + 0.1}, {F + 0.02, -25.5 * W + 0.2, 17 * H});
    f(40, {F + 0.02, -25.5 * W + 0.2, 17 * H}, {F + 0.02, -25.5 * W + 0.2, 17 * H + 0.1},
      {F + 0.02, -25.5 * W + 0.1, 17 * H + 0.1}, {F + 0.02, -25.5 * W + 0.1, 17 * H});
    f(50, {F + 0.02, 25.5 * W - 0.2, 17 * H}, {F + 0.02, 25.5 * W - 0.2, 17 * H + 0.1},
      {F + 0.02, 25.5 * W - 0.4, 17 * H + 0.1}, {F + 0.02, 25.5 * W - 0.4, 17 * H});
    f(41, {F + 0.02, 25.5 * W - 0.1, 17 * H}, {F + 0.02, 25.5 * W - 0.1, 17 * H + 0.1},
      {F + 0.02, 25.5 * W - 0.2, 17 * H + 0.1}, {F + 0.02, 25.5 * W - 0.2, 17 * H});
    f(0, {XW, -22.5 * W, h}, {XB, -25.5 * W, zB2}, {XB, -23.5 * W, zB2}, {XW, -20.5 * W, h});
    f(0, {XW, 20.5 * W, h}, {XB, 23.5 * W, zB2}, {XB, 25.5 * W, zB2}, {XW, 22.5 * W, h});
    // Rear window, windscreen, side windows.
    f(151, {XK, -23.5 * W, zK}, {XC, -20.5 * W, h}, {XC, 20.5 * W, h}, {XK, 23.5 * W, zK});
    f(151, {XB, 23.5 * W, zB2}, {XW, 20.5 * W, h}, {XW, -20.5 * W, h}, {XB, -23.5 * W, zB2});
    // Side windows stop at 40 * H, leaving 2 * H below the roof for the edge strip. The 0.08
    // offset at the foot leaves room for the pillar strip beside the glass.
    f(151, {M - 0.04, -25.5 * W, zB2}, {M - 0.06, -22.5 * W, 40 * H}, {XC, -22.5 * W, 40 * H},
      {XK + 0.08, -25.5 * W, zK});
    f(151, {XK + 0.08, 25.5 * W, zK}, {XC, 22.5 * W, 40 * H}, {M - 0.06, 22.5 * W, 40 * H}, {M - 0.04, 25.5 * W, zB2});
    f(151, {XB - 0.08, -25.5 * W, zB2}, {XW, -22.5 * W, 40 * H}, {M + 0.02, -22.5 * W, 40 * H},
      {M + 0.04, -25.5 * W, zB2});
    f(151, {M + 0.04, 25.5 * W, zB2}, {M + 0.02, 22.5 * W, 40 * H}, {XW, 22.5 * W, 40 * H}, {XB - 0.08, 25.5 * W, zB2});
    // Front and rear bumpers.
    f(253, {F + dF, 25.5 * W, zF1}, {F + dF, 25.5 * W, zF2}, {F + dF, -25.5 * W, zF2}, {F + dF, -25.5 * W, zF1});
    // The front bumper starts at F - L, behind the front end, so no slit opens against the body.
    // Its inner edge is 0.02 taller both ways: zF1 = 0.3 and zF2 = 0.5 give 0.28 to 0.52 there.
    f(254, {F + dF, 25.5 * W, zF2}, {F - L, 25.5 * W, zF2 + 0.02}, {F - L, -25.5 * W, zF2 + 0.02},
      {F + dF, -25.5 * W, zF2});
    f(254, {F - L, 25.5 * W, zF1 - 0.02}, {F + dF, 25.5 * W, zF1}, {F + dF, -25.5 * W, zF1},
      {F - L, -25.5 * W, zF1 - 0.02});
    f(254, {F - L, 25.5 * W, zF1 - 0.02}, {F - L, 25.5 * W, zF2 + 0.02}, {F + dF, 25.5 * W, zF2},
      {F + dF, 25.5 * W, zF1});
    f(254, {F + dF, -25.5 * W, zF1}, {F + dF, -25.5 * W, zF2}, {F - L, -25.5 * W, zF2 + 0.02},
      {F - L, -25.5 * W, zF1 - 0.02});
    f(253, {R - dR, 25.5 * W, zR1}, {R - dR, 25.5 * W, zR2}, {R - dR, -25.5 * W, zR2}, {R - dR, -25.5 * W, zR1});
    // The rear bumper reaches a fixed 0.02 into the body instead of one L.
    f(254, {R - dR, 25.5 * W, zR2 - 0.02}, {R + 0.02, 25.5 * W, zR2}, {R + 0.02, -25.5 * W, zR2},
      {R - dR, -25.5 * W, zR2 - 0.02});
    f(254, {R + 0.02, 25.5 * W, zR1}, {R - dR, 25.5 * W, zR1 + 0.02}, {R - dR, -25.5 * W, zR1 + 0.02},
      {R + 0.02, -25.5 * W, zR1});
    f(254, {R - dR, 25.5 * W, zR1 + 0.02}, {R - dR, 25.5 * W, zR2 - 0.02}, {R + 0.02, 25.5 * W, zR2},
      {R + 0.02, 25.5 * W, zR1});
    f(254, {R + 0.02, -25.5 * W, zR1}, {R + 0.02, -25.5 * W, zR2}, {R - dR, -25.5 * W, zR2 - 0.02},
      {R - dR, -25.5 * W, zR1 + 0.02});
    // Body sides around the wheel cut-outs, -y then +y.
    f(0, {R, -25.5 * W, zS}, {A2 - 12 * L, -25.5 * W, zS}, {A2 - 7 * L, -25.5 * W, 18 * H}, {R, -25.5 * W, zK});
    // As a face has exactly four corners, the side is cut into pieces that meet at the arch tops,
    // 7 * L before and behind each axle. Moving such a point means moving it in each neighbouring
    // piece.
    f(0, {A2 - 7 * L, -25.5 * W, 18 * H}, {A2 + 7 * L, -25.5 * W, 18 * H}, {XK, -25.5 * W, zK}, {R, -25.5 * W, zK});
    f(0, {XK, -25.5 * W, zK}, {A2 + 7 * L, -25.5 * W, 18 * H}, {A1 - 7 * L, -25.5 * W, 18 * H}, {XB, -25.5 * W, zB2});
    f(0, {A2 + 12 * L, -25.5 * W, zS}, {A1 - 12 * L, -25.5 * W, zS}, {A1 - 7 * L, -25.5 * W, 18 * H},
      {A2 + 7 * L, -25.5 * W, 18 * H});
    // The front edge follows the slope from F at zS to F - Ls at zB1, the same corners the front
    // panel uses.
    f(0, {A1 + 12 * L, -25.5 * W, zS}, {F, -25.5 * W, zS}, {F - Ls, -25.5 * W, zB1}, {A1 + 7 * L, -25.5 * W, 18 * H});
    f(0, {A1 - 7 * L, -25.5 * W, 18 * H}, {A1 + 7 * L, -25.5 * W, 18 * H}, {F - Ls, -25.5 * W, zB1},
      {XB, -25.5 * W, zB2});
    // Corners run the other way round than on the -y side, so both sides wind counter-clockwise
    // when seen from outside.
    f(0, {R, 25.5 * W, zS}, {R, 25.5 * W, zK}, {A2 - 7 * L, 25.5 * W, 18 * H}, {A2 - 12 * L, 25.5 * W, zS});
    f(0, {A2 + 7 * L, 25.5 * W, 18 * H}, {A2 - 7 * L, 25.5 * W, 18 * H}, {R, 25.5 * W, zK}, {XK, 25.5 * W, zK});
    f(0, {A1 - 7 * L, 25.5 * W, 18 * H}, {A2 + 7 * L, 25.5 * W, 18 * H}, {XK, 25.5 * W, zK}, {XB, 25.5 * W, zB2});
    f(0, {A2 + 12 * L, 25.5 * W, zS}, {A2 + 7 * L, 25.5 * W, 18 * H}, {A1 - 7 * L, 25.5 * W, 18 * H},
      {A1 - 12 * L, 25.5 * W, zS});
    f(0, {A1 + 12 * L, 25.5 * W, zS}, {A1 + 7 * L, 25.5 * W, 18 * H}, {F - Ls, 25.5 * W, zB1}, {F, 25.5 * W, zS});
    f(0, {A1 + 7 * L, 25.5 * W, 18 * H}, {A1 - 7 * L, 25.5 * W, 18 * H}, {XB, 25.5 * W, zB2}, {F - Ls, 25.5 * W, zB1});
    // Roof edge strips and pillar strips.
    f(0, {XC, -22.5 * W, 40 * H}, {XW, -22.5 * W, 40 * H}, {XW, -22.5 * W, h}, {XC, -22.5 * W, h});
    f(0, {XC, 22.5 * W, 40 * H}, {XC, 22.5 * W, h}, {XW, 22.5 * W, h}, {XW, 22.5 * W, 40 * H});
    // At the foot this strip is 0.08 long in x; at the top it ends in an upright edge from 40 * H
    // to the roof.
    f(0, {XW, -22.5 * W, 40 * H}, {XB - 0.08, -25.5 * W, zB2}, {XB, -25.5 * W, zB2}, {XW, -22.5 * W, h});
    // Fills the gap between the side windows. With M = -0.4 it runs from -0.44 to -0.36 at the
    // foot and from -0.46 to -0.38 at the top, so it keeps its width and leans 0.02 backwards.
    f(0, {M - 0.04, -25.5 * W, zB2}, {M + 0.04, -25.5 * W, zB2}, {M + 0.02, -22.5 * W, 40 * H},
      {M - 0.06, -22.5 * W, 40 * H});
    f(0, {XK + 0.08, -25.5 * W, zK}, {XC, -22.5 * W, 40 * H}, {XC, -22.5 * W, h}, {XK, -25.5 * W, zK});
    f(0, {XK + 0.08, 25.5 * W, zK}, {XK, 25.5 * W, zK}, {XC, 22.5 * W, h}, {XC, 22.5 * W, 40 * H});
    f(0, {XW, 22.5 * W, 40 * H}, {XW, 22.5 * W, h}, {XB, 25.5 * W, zB2}, {XB - 0.08, 25.5 * W, zB2});
    f(0, {M - 0.04, 25.5 * W, zB2}, {M - 0.06, 22.5 * W, 40 * H}, {M + 0.02, 22.5 * W, 40 * H},
      {M + 0.04, 25.5 * W, zB2});
}
