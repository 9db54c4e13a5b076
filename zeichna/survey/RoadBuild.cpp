/*
 * Turns road properties into one group of entities, and replaces an earlier road by dropping its
 * group, building anew around the origin and moving the selected result into place.
 */
#include "zeichna/survey/RoadBuild.h"

#include "zeichna/document/Block.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/survey/StreetProps.h"

namespace Zeichna {

uint16_t BuildRoad(CDxfDraw& draw, RoadProps& props)
{
    // Taken before generating, since the entities from this index on are what forms the group.
    const size_t start = draw.GetMainBlock()->GetNumEntities();
    props.Generate(draw);
    const uint16_t group = draw.GroupNewObjects(start, 1);
    draw.AddRoadPropsImpl(group, &props);
    return group;
}

uint16_t ApplyRoad(CDxfDraw& draw, uint16_t oldGroup, RoadProps& props, const Tensa::Vector2f& location, float angle)
{
    // The old group may hold the last other reference to these properties, so this one keeps them
    // alive across DeleteGroup.
    const util::ref_ptr<RoadProps> keep(&props);
    if (oldGroup) draw.DeleteGroup(oldGroup);
    const uint16_t group = BuildRoad(draw, props);
    draw.SelectNone();
    draw.SelectGroup(group, 0);
    const Tensa::Vector2f origin(0.0f, 0.0f);
    const auto* street = props.GetKind() == RoadProps::KindStreet ? static_cast<const StreetProps*>(&props) : nullptr;
    if (street && !street->m_bStraight) {
        // The start marker of a curved section points along +y from (-T/2, 0).
        const float half = street->m_fTotalWidth / 2;
        draw.RotateSelected(angle - 1.5707964f, Tensa::Vector2f(-half, 0.0f));
        // The turn left the marker at (-half, 0). With a width of 8, shifting by (x + 4, y) puts
        // it on (x, y).
        draw.ShiftSelected(origin, Tensa::Vector2f(location.x + half, location.y), 0.0f);
    } else {
        if (street) draw.ShiftSelected(origin, Tensa::Vector2f(street->m_fLength / 2, 0.0f), 0.0f);
        draw.RotateSelected(angle, origin);
        draw.ShiftSelected(origin, location, 0.0f);
    }
    draw.GetMainBlock()->Redraw(true);
    return group;
}

} // namespace Zeichna
