#pragma once
// The entities of the benches' site plan, in turn lines, polylines of eight
// points, texts and arcs at random places of a 1.5 km square; with wide set,
// every 40th polyline is a filled wide one. Drawing library alone.
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"

#include <cmath>
#include <random>
#include <string>

namespace bench_site {

// only: the one kind to make (0-3), or -1 for all in turn; the texts are
// numbered from firstMark. The places come from rng through at.
inline void AddSitePlanEntities(Zeichna::CDxfDraw& draw, std::mt19937& rng, std::uniform_real_distribution<float>& at,
                                int entities, int only = -1, int firstMark = 0, bool wide = true)
{
    using V3f = Tensa::Vector3f;
    for (int i = 0; i < entities; ++i) {
        const float x = at(rng), y = at(rng);
        switch (only >= 0 ? only : i % 4) {
        case 0:
            draw.AddEntityImpl(new Zeichna::CDxfLine(V3f(x, y, 0), V3f(x + 2.5f, y + 0.75f, 0), V3f(0, 0, 1), 0),
                               false);
            break;
        case 1: {
            Tensa::Vector2f pts[8];
            for (int k = 0; k < 8; ++k) pts[k] = Tensa::Vector2f(x + 0.5f * k, y + std::sin(0.3f * k));
            auto* line = new Zeichna::CDxfLine(pts, 8, 0.0f, false, V3f(0, 0, 1), 0);
            if (wide && i % 40 == 1) {
                line->SetLeftWidth(0.25f);
                line->SetRightWidth(0.25f);
                line->SetFilled(1);
            }
            draw.AddEntityImpl(line, false);
            break;
        }
        case 2:
            draw.AddEntityImpl(
                new Zeichna::CDxfText(V3f(x, y, 0), L"Mark " + std::to_wstring(firstMark + i), 0.35f, 0.1f, 0), false);
            break;
        default: draw.AddEntityImpl(new Zeichna::CDxfArc(V3f(x, y, 0), 1.25f, 0.2, 2.1, V3f(0, 0, 1), 0), false); break;
        }
    }
}

} // namespace bench_site
