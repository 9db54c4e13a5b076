/*
 * Builds the list texts for bodies, joints and spring-dampers, and moves values between those
 * elements and the plain structures an editor works on. List entries carry the element index as
 * data, or a negative number for a vehicle, and the same coding is used for the body ends in the
 * values. Storing sets index and body pointer of an end together. Changing a point also makes the
 * system adjust itself to the new geometry.
 */
#include "program/model/multibody/MBElementEdits.h"

#include "program/model/multibody/MBSystem.h"

#include <cwchar>
#include <memory>

namespace {

// A format with a single %ls leaves b unused, which the printf family permits.
std::wstring Text(const wchar_t* format, int number, const std::wstring& a, const std::wstring& b = {})
{
    wchar_t buffer[640];
    std::swprintf(buffer, sizeof buffer / sizeof buffer[0], format, number, a.c_str(), b.c_str());
    return buffer;
}

// Any index outside the list gives null, including the negative numbers of vehicles. The cast is
// there because Body returns a const reference while the elements hold pointers to mutable bodies.
CMultiBodyElement* BodyAt(const CMBSystem& system, int32_t index)
{
    if (index < 0 || size_t(index) >= system.BodyCount()) return nullptr;
    return const_cast<CMultiBodyElement*>(&system.Body(size_t(index)));
}

const std::wstring& BodyName(const CMBSystem& system, const CMultiBodyElement* linked, int32_t index)
{
    // Static, so the reference returned for a missing body stays valid after the call.
    static const std::wstring none;
    // The linked body takes precedence; the index serves only when no pointer is set.
    if (linked) return linked->m_strName;
    const CMultiBodyElement* body = BodyAt(system, index);
    return body ? body->m_strName : none;
}

// The name and the two ends every two-ended element carries.
template <class Element, class Values>
void GetEnds(const Element& element, Values& values)
{
    values.name = element.m_strName;
    values.body1 = element.m_nBody1;
    values.body2 = element.m_nBody2;
}

template <class Element, class Values>
void StoreEnds(const CMBSystem& system, Element& element, const Values& values)
{
    // A vehicle end keeps its negative index beside a null pointer. MBSpringDamperEntries
    // recognises it by that pair.
    element.m_strName = values.name;
    element.m_nBody1 = values.body1;
    element.m_pBody1 = BodyAt(system, values.body1);
    element.m_nBody2 = values.body2;
    element.m_pBody2 = BodyAt(system, values.body2);
}

// One point coordinate of element index of the list; false for an index or
// axis outside.
template <class Element>
bool SetPoint(std::vector<std::unique_ptr<Element>>& list, int index, int which, int axis, double value)
{
    // Only index and axis are checked. A which of 0 means the first point, and any other value
    // means the second.
    if (index < 0 || size_t(index) >= list.size() || axis < 0 || axis > 2) return false;
    Element& e = *list[size_t(index)];
    (which == 0 ? e.JointPos1 : e.JointPos2)[axis] = value;
    return true;
}

bool InSubsystem(const CMultiBodyElement* first, int32_t filter)
{
    // Without a filter even an element with no first body passes.
    if (filter == -1) return true;
    return first && first->System == filter;
}

} // namespace

std::vector<MBListEntry> MBBodyEntries(const CMBSystem& system, int32_t filter, int vehicleCount)
{
    std::vector<MBListEntry> entries;
    for (size_t i = 0; i < system.BodyCount(); ++i) {
        const CMultiBodyElement& body = system.Body(i);
        if (filter != -1 && body.System != filter) continue;
        // The number is the position in the whole system, so a filtered list may show 2, 5, 7. The
        // data is that position counted from 0.
        entries.push_back({Text(L"%d - %ls", int(i) + 1, body.m_strName), int32_t(i)});
    }
    for (int v = 0; v < vehicleCount; ++v) {
        wchar_t buffer[32];
        std::swprintf(buffer, 32, L"Vehicle %d", v + 1);
        // Vehicle 1 gets -1 and vehicle 2 gets -2, which cannot collide with a body index.
        entries.push_back({buffer, -(v + 1)});
    }
    return entries;
}

std::vector<MBListEntry> MBJointEntries(const CMBSystem& system, int32_t filter)
{
    std::vector<MBListEntry> entries;
    for (size_t i = 0; i < system.m_Joints.size(); ++i) {
        const CMBJoint& j = *system.m_Joints[i];
        if (!InSubsystem(j.m_pBody1, filter)) continue;
        entries.push_back({Text(L"%d - (%ls - %ls)", int(i) + 1, BodyName(system, j.m_pBody1, j.m_nBody1),
                                BodyName(system, j.m_pBody2, j.m_nBody2)),
                           int32_t(i)});
    }
    return entries;
}

std::vector<MBListEntry> MBSpringDamperEntries(const CMBSystem& system, int32_t filter)
{
    static const std::wstring vehicle = L"Vehicle";
    std::vector<MBListEntry> entries;
    for (size_t i = 0; i < system.m_SpringDampers.size(); ++i) {
        const CMBSpringDamper& s = *system.m_SpringDampers[i];
        if (!InSubsystem(s.m_pBody1, filter)) continue;
        // A negative index without a body is shown as "Vehicle", without its number.
        const bool onVehicle = !s.m_pBody2 && s.m_nBody2 < 0;
        entries.push_back({Text(L"%d - (%ls - %ls)", int(i) + 1, BodyName(system, s.m_pBody1, s.m_nBody1),
                                onVehicle ? vehicle : BodyName(system, s.m_pBody2, s.m_nBody2)),
                           int32_t(i)});
    }
    return entries;
}

MBJointValues MBGetJointValues(const CMBJoint& joint)
{
    MBJointValues v;
    GetEnds(joint, v);
    v.friction = joint.m_dFriction;
    v.stiffness = joint.m_dStiffness;
    v.loLimit = joint.m_dLoLimit;
    v.hiLimit = joint.m_dHiLimit;
    v.type = int32_t(joint.m_nType);
    return v;
}

MBSpringDamperValues MBGetSpringDamperValues(const CMBSpringDamper& element)
{
    MBSpringDamperValues v;
    GetEnds(element, v);
    // Only the first branch of each characteristic is read, while storing writes both. An element
    // with m_dC1 = 1000 and m_dC2 = 2000 therefore has 1000 in both after being read and stored
    // back.
    v.stiffness = element.m_dC1;
    v.damping = element.m_dD1;
    v.maxForce = element.m_dMaxForce;
    v.preload = element.m_dInitForce;
    v.tensionOnly = element.m_nStrainOnly;
    v.rotStiffness = element.m_RotC1;
    v.rotDamping = element.m_RotD1;
    return v;
}

void MBStoreJointValues(const CMBSystem& system, CMBJoint& joint, const MBJointValues& values)
{
    StoreEnds(system, joint, values);
    joint.m_dFriction = values.friction;
    joint.m_dStiffness = values.stiffness;
    joint.m_dLoLimit = values.loLimit;
    joint.m_dHiLimit = values.hiLimit;
    // A type outside the known range leaves the joint with the type it had; the other values are
    // stored all the same.
    if (values.type >= int32_t(CMBJointType::BALL_SOCKET) && values.type <= int32_t(CMBJointType::PRJOINT))
        joint.m_nType = CMBJointType(values.type);
}

void MBStoreSpringDamperValues(const CMBSystem& system, CMBSpringDamper& element, const MBSpringDamperValues& values)
{
    StoreEnds(system, element, values);
    element.m_RotD1 = element.m_RotD2 = values.rotDamping;
    element.m_RotC1 = element.m_RotC2 = values.rotStiffness;
    element.m_dD1 = element.m_dD2 = values.damping;
    element.m_dC1 = element.m_dC2 = values.stiffness;
    element.m_nStrainOnly = values.tensionOnly;
    element.m_dMaxForce = values.maxForce;
    element.m_dInitForce = values.preload;
}

void MBSetJointPoint(CMBSystem& system, int index, int which, int axis, double value)
{
    // The joints are assembled only after a coordinate was really written, so a rejected index or
    // axis moves nothing.
    if (SetPoint(system.m_Joints, index, which, axis, value)) system.AssembleJoints(true);
}

void MBSetSpringDamperPoint(CMBSystem& system, int index, int which, int axis, double value)
{
    // Bodies stay where they are; only the spring-dampers are initialised again from the new
    // point.
    if (SetPoint(system.m_SpringDampers, index, which, axis, value)) system.InitSpringDampers();
}

MBListPick MBPickAfterDelete(const std::vector<MBListEntry>& entries, int position)
{
    MBListPick pick;
    // Deleting the only entry, or a position outside the list, gives the default pick of -1 and
    // -1.
    if (position < 0 || size_t(position) >= entries.size() || entries.size() == 1) return pick;
    const int32_t deleted = entries[size_t(position)].data;
    // The next entry moves up into the freed position, so the position stays; after deleting the
    // last entry it goes back by one.
    pick.entry = size_t(position) + 1 < entries.size() ? position : position - 1;
    const int32_t data = entries[size_t(position + 1 < int(entries.size()) ? position + 1 : position - 1)].data;
    // Elements behind the deleted one have moved down by one index. With data 2, 5, 7 and position
    // 1 deleted, the pick is entry 1 and element 6; with position 2 deleted, it is entry 1 and
    // element 5.
    pick.element = data > deleted ? data - 1 : data;
    return pick;
}
