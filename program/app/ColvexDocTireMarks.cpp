/*
 * Lets automation clients add, change, count, read and delete the tire mark targets among the
 * entities of the drawing. The drawing itself is the only store: a target's index is its position
 * among the targets found by walking all entities, so it is worked out afresh on each call. An
 * index that finds no target makes the call do nothing.
 */
#include "program/app/ColvexDoc.h"

#include "program/core/SceneDrawing.h"
#include "zeichna/entities/OptTireMarkInfo.h"

namespace {

using Zeichna::COptTireMarkInfo;

bool IsTireMark(const util::ref_ptr<Zeichna::Entity>& entity)
{
    // Exactly the class: kinds derived from it are not targets.
    return entity && entity->GetRuntimeClass() == COptTireMarkInfo::GetThisClass();
}

// The target at that place among all targets of the drawing, whatever their
// vehicle; held, so that it outlives the notifications of its setters.
util::ref_ptr<COptTireMarkInfo> TireMarkAt(int index)
{
    if (index < 0) return {};
    for (const util::ref_ptr<Zeichna::Entity>& entity : g_DxfDraw.GetEntities()) {
        if (!IsTireMark(entity)) continue;
        // The index counts down on targets only, so index 1 passes the first target and returns
        // the second.
        if (index-- == 0) return util::ref_ptr<COptTireMarkInfo>(static_cast<COptTireMarkInfo*>(entity.get()));
    }
    return {};
}

void SetValues(COptTireMarkInfo& mark, int car, double x, double y, int wheel, double dir, double weighting,
               double threshold, double penalty)
{
    // Positions are kept in single precision, so coordinates read back can differ slightly from
    // those set. The target always lies at height 0.
    mark.SetPosition(Tensa::Vector3f(static_cast<float>(x), static_cast<float>(y), 0.0f));
    mark.SetVehicleIndex(car);
    mark.SetWheelIndex(wheel);
    mark.SetDirection(dir);
    mark.SetWeighting(weighting);
    mark.SetThreshold(threshold);
    mark.SetPenalty(penalty);
}

} // namespace

void CColvexDoc::AddOptTireMarkInfo(int16_t car, double x, double y, int16_t wheel, double dir, double weighting,
                                    double threshold, double penalty)
{
    util::ref_ptr<COptTireMarkInfo> mark(new COptTireMarkInfo());
    SetValues(*mark, car, x, y, wheel, dir, weighting, threshold, penalty);
    // Added only after its values are set, so the drawing never holds a half-filled target.
    g_DxfDraw.AddEntityImpl(mark.get(), false);
}

void CColvexDoc::ChangeOptTireMarkInfo(int16_t car, int16_t index, double x, double y, int16_t wheel, double dir,
                                       double weighting, double threshold, double penalty)
{
    if (const util::ref_ptr<COptTireMarkInfo> mark = TireMarkAt(index))
        SetValues(*mark, car, x, y, wheel, dir, weighting, threshold, penalty);
}

// The vehicle argument is ignored because the indices run over the targets of all vehicles; valid
// ones go from 0 to this count minus 1.
int16_t CColvexDoc::GetNrOfOptTireMarkInfo(int16_t)
{
    int count = 0;
    for (const util::ref_ptr<Zeichna::Entity>& entity : g_DxfDraw.GetEntities())
        if (IsTireMark(entity)) ++count;
    return static_cast<int16_t>(count);
}

void CColvexDoc::GetOptTireMarkInfo(int16_t, int16_t index, double& x, double& y, int16_t& wheel, double& dir,
                                    double& weighting, double& threshold, double& penalty)
{
    const util::ref_ptr<COptTireMarkInfo> mark = TireMarkAt(index);
    // The outputs keep what the caller put in them when there is no such target.
    if (!mark) return;
    x = mark->GetPosition().x;
    y = mark->GetPosition().y;
    wheel = static_cast<int16_t>(mark->GetWheelIndex());
    dir = mark->GetDirection();
    weighting = mark->GetWeighting();
    threshold = mark->GetThreshold();
    penalty = mark->GetPenalty();
}

void CColvexDoc::DeleteTireMarkInfo(int16_t, int16_t index)
{
    // Removal moves each later target down by one, so a client deleting several should start from
    // the highest index.
    if (const util::ref_ptr<COptTireMarkInfo> mark = TireMarkAt(index)) g_DxfDraw.RemoveEntity(mark.get());
}
