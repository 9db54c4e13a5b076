#pragma once
// A vehicle table of the worked example car, the display options the plan
// view reads (restored afterwards) and a recording context with a device.
#include "platform/gdi/DC.h"
#include "program/core/RefreshParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>
#include <vector>

class PlanViewTest : public CarTest {
protected:
    PlanViewTest() : m_saved(Refresh())
    {
        CRefreshParams& r = Refresh();
        r.m_RefreshMode = 0;
        r.m_bShowInactiveCars = 1;
        r.m_bDrawWheelCross = 0;
        r.m_bNoRedraw = 0;
        r.m_bShowRurovDetectShape = 0;
        r.m_bDrawSensorPos = 0;
        r.m_dTireMarkLimit = 0.95;
        m_dc.SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0);
        m_dc.BeginDraw(&m_cdc);
    }
    ~PlanViewTest() override
    {
        m_dc.EndDraw();
        m_saved.Restore(Refresh());
    }

    CRefreshParams& Refresh() { return g_pRefreshParams ? *g_pRefreshParams : m_own; }

    // 4.5 m long, 1.8 m wide, 1.5 m high; wheels 0 and 1 at x = 1.35, 2 and
    // 3 at x = -1.35, 0.75 m to either side; front overhang 0.9 m (front at
    // 2.25, rear at -2.25); centre of gravity 0.5 m high.
    static CCar& WorkedExample(int index)
    {
        CCar& car = g_Cars[index];
        MakeCar(car);
        car.m_nWheels = 4;
        car.m_dHeight = 1.5;
        const double x[4] = {1.35, 1.35, -1.35, -1.35}, y[4] = {0.75, -0.75, 0.75, -0.75};
        for (int i = 0; i < 4; ++i) {
            car.m_dWheelX[i] = x[i];
            car.m_dWheelY[i] = y[i];
            car.m_WheelData[i].tireWidth = 0.2;
        }
        car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
        car.m_dCogHeight = 0.5;
        car.m_Colors[0] = 0x0000FF; // front
        car.m_Colors[1] = 0x00FF00; // background
        car.m_Colors[2] = 0xFF0000; // impact
        car.m_Colors[3] = 0x111111; // centre-of-gravity trace
        car.m_Colors[4] = 0x222222; // corners and path
        car.m_TargetLabelColor = 0x404040;
        car.m_RestTargetLabelColor = 0x808080;
        if (g_nCars <= index) g_nCars = static_cast<int16_t>(index + 1);
        return car;
    }

    // The unclosed polylines of many points that DrawLogicCircle leaves: centre and radius.
    struct Circle {
        Tensa::Vector3d centre;
        double radius;
        uint32_t color;
    };
    std::vector<Circle> Circles() const
    {
        std::vector<Circle> found;
        for (const auto& [c, pen] : WithPens("DrawPolyline")) {
            const size_t n = c->model.size() - 1;
            if (c->closed || n < 4 || (c->model[0] - c->model[n]).Length() > 1e-6) continue;
            Tensa::Vector3d centre;
            for (size_t k = 0; k < n; ++k) centre += c->model[k];
            centre /= double(n);
            found.push_back({centre, (c->model[0] - centre).Length(), pen});
        }
        return found;
    }
    // The calls named op with the colour of the pen in force (RGB).
    std::vector<std::pair<const Zeichna::RecordingDrawContext::Call*, uint32_t>> WithPens(const std::string& op) const
    {
        std::vector<std::pair<const Zeichna::RecordingDrawContext::Call*, uint32_t>> found;
        uint32_t pen = 0;
        for (const auto& c : m_dc.calls) {
            if (c.op == "SetPen") pen = c.pen.color & 0xFFFFFF;
            if (c.op == op) found.emplace_back(&c, pen);
        }
        return found;
    }
    // Closed four-point polylines: wheel rectangles (and a photograph's outline).
    size_t Rectangles() const
    {
        size_t n = 0;
        for (const auto* c : m_dc.Find("DrawPolyline")) n += c->closed && c->model.size() == 4;
        return n;
    }
    bool HasLine(const Tensa::Vector3d& a, const Tensa::Vector3d& b, double tol = 1e-6) const
    {
        for (const auto* c : m_dc.Find("DrawLine"))
            if (c->model.size() == 2 && ((c->model[0] - a).Length() < tol && (c->model[1] - b).Length() < tol))
                return true;
        return false;
    }
    // Any recorded call passing through p.
    bool Touched(const Tensa::Vector3d& p) const
    {
        for (const auto& c : m_dc.calls)
            for (const auto& q : c.model)
                if ((q - p).Length() < 1e-5) return true;
        return false;
    }

    struct Saved {
        explicit Saved(const CRefreshParams& r)
            : mode(r.m_RefreshMode), inactive(r.m_bShowInactiveCars), cross(r.m_bDrawWheelCross),
              noRedraw(r.m_bNoRedraw), shape(r.m_bShowRurovDetectShape), sensor(r.m_bDrawSensorPos),
              limit(r.m_dTireMarkLimit)
        {}
        void Restore(CRefreshParams& r) const
        {
            r.m_RefreshMode = mode;
            r.m_bShowInactiveCars = inactive;
            r.m_bDrawWheelCross = cross;
            r.m_bNoRedraw = noRedraw;
            r.m_bShowRurovDetectShape = shape;
            r.m_bDrawSensorPos = sensor;
            r.m_dTireMarkLimit = limit;
        }
        uint32_t mode;
        int32_t inactive, cross, noRedraw, shape, sensor;
        double limit;
    };

    CRefreshParams m_own; // the options while the program has none
    Saved m_saved;
    CDC m_cdc;
    Zeichna::RecordingDrawContext m_dc;
};
