/*
 * Derives the masses and sizes of a human model from height, weight and age, and groups, measures,
 * rescales and moves the models of a system. CalcPedestrianData fills the segment values;
 * ApplyPedestrianData writes them to bodies found by name and sets the joint anchors from the same
 * sizes. AssignSystemNumbers walks the joints and gives each connected model a number, and the
 * property methods use that number to choose their bodies. Body names therefore steer sizing,
 * classification and height alike, and renaming a body changes all three.
 */
#include "program/model/multibody/MBSystem.h"

#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <unordered_map>

namespace {

// Compares whole names without regard to case, so "foot right" finds "Foot right" but "foot" does
// not.
bool SameName(const std::wstring& a, const wchar_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    return i == a.size() && !b[i];
}

// The link wins over the index, so a joint or spring that has only its index set can still be
// resolved. Callers must expect null for an index outside the body list.
const CMultiBodyElement* BodyAt(const CMBSystem& s, const CMultiBodyElement* linked, int32_t index)
{
    if (linked) return linked;
    return index >= 0 && size_t(index) < s.BodyCount() ? &s.Body(size_t(index)) : nullptr;
}

const std::wstring& NameOf(const CMultiBodyElement* b)
{
    // The static string gives the returned reference something lasting to refer to; an empty name
    // matches no table entry.
    static const std::wstring none;
    return b ? b->m_strName : none;
}

// The reference weight of a body height [kg] and the overweight ratio.
double OverweightRatio(double h, double w)
{
    // At 1600 mm the 1615 band applies with 44 kg, so a weight of 55 kg gives (55 - 44) / 44 =
    // 0.25. A body lighter than the reference gives a negative ratio.
    struct Band {
        double upTo, weight;
    };
    // Each band includes its upper bound; 1161 mm belongs to the first.
    static constexpr Band kBands[] = {{1161, 16}, {1196, 17}, {1272, 22}, {1311, 26}, {1377, 29},
                                      {1440, 31}, {1459, 34}, {1533, 41}, {1615, 44}, {1665, 50}};
    for (const Band& b : kBands)
        if (h <= b.upTo) return (w - b.weight) / b.weight;
    if (h <= 1700) return (w - 52) / 52.2;
    // From 1789 mm the reference follows the height: 1800 mm gives 80 kg, and a weight of 88 kg a
    // ratio of 0.1.
    const double w0 = h < 1789 ? 72 : (h - 1000) / 10;
    return (w - w0) / w0;
}

// The ZYX angles of a body's initial pose as a rotation and its position.
Tensa::AffineTransformation3d InitialPose(const CMultiBodyElement& b)
{
    Tensa::Matrix3d r;
    r.Set(b.m_InitQuat);
    return Tensa::AffineTransformation3d(r, b.m_InitPos);
}

bool InScope(int32_t bodySystem, int32_t system)
{
    // System -1 stands for the whole model, whatever numbers the bodies carry.
    return system == -1 || bodySystem == system;
}

bool IsHumanNumber(int32_t system)
{
    // Only for these numbers does GetSystemProperties add up the height along the segments instead
    // of taking it from the box; the range from 20000 to 29999 keeps the box height.
    return system >= 30000 || (system >= 10000 && system < 20000);
}

} // namespace

// Works on local arrays and copies them into d only at the end, so a return of 0 leaves d as it
// was. Height is in millimetres and weight in kilograms.
int CMBSystem::CalcPedestrianData(MBPedestrianData& d) const
{
    const double H = d.m_dHeight, W = d.m_dWeight;
    const double A = d.m_nAge;
    const uint32_t age = d.m_nAge;
    if (!(H > 0) || !(W > 0) || !std::isfinite(H) || !std::isfinite(W)) return 0;
    const double beta = OverweightRatio(H, W);
    // Undoes the ratio: 55 kg at 1600 mm has beta 0.25, so e = 55 / 1.25 = 44 kg is the reference
    // weight and x = 11 kg the excess. The masses below give e and x different shares, so excess
    // weight settles mostly on torso and hip. For a light body x is negative.
    const double e = W / (1 + beta);
    const double x = W - e;

    // The divisor is linear in age within each band: e = 44 at age 10 gives 44 / (10.47 + 4.348),
    // about 2.97 kg. From age 20 the head no longer depends on weight.
    double head;
    if (age <= 3)
        head = e / (1.085 * A + 6.004);
    else if (age <= 6)
        head = e / (0.456 * A + 7.89);
    else if (age <= 10)
        head = e / (1.047 * A + 4.348);
    else if (age <= 19)
        head = e / (0.0163 * A + 14.651);
    else
        head = 5.0;
    const double neck = 0.6 * head;

    // Divisors for one femur and, below, one lower leg; a larger one makes a lighter segment. For
    // an adult with e = 44 they give 44 / 9 = 4.89 kg and 44 / 15 = 2.93 kg before the excess and
    // the final scaling.
    const double df = age <= 3    ? 13.81 - 1.27 * A
                      : age <= 6  ? 0.244 * A + 9.268
                      : age <= 10 ? 14.029 - 0.549 * A
                      : age <= 19 ? 0.111 * A + 7.424
                                  : 9.0;
    const double dl = age <= 3    ? 22.353 - 1.569 * A
                      : age <= 6  ? 22.35 - 1.569 * A
                      : age <= 10 ? 20.63 - 0.993 * A
                                  : 15.0;
    double m[kSegCount] = {};
    m[kSegTorso] = 0.24 * x + 0.25 * e;
    m[kSegHip] = 0.31 * x + e / 7;
    m[kSegKnee] = e / 80;
    m[kSegUpperArm] = 0.12 * x + e / 29;
    m[kSegLowerArm] = 0.08 * x + e / 41;
    m[kSegFoot] = e / 77;
    m[kSegFemur] = 0.15 * x + e / df;
    m[kSegLowerLeg] = 0.1 * x + e / dl;
    // One side of the body only; the sum is doubled where k is worked out, because each of these
    // segments exists left and right.
    const double limbs = m[kSegFemur] + m[kSegKnee] + m[kSegLowerLeg] + m[kSegUpperArm] + m[kSegLowerArm] + m[kSegFoot];
    // What torso, hip and both sets of limbs may weigh together: an adult of 55 kg has a 5 kg head
    // and a 3 kg neck, which leaves 55 - 5 - 3 - 1.2 = 45.8 kg.
    const double rest = W - head - neck - 1.2;
    // A light body whose head and neck take the whole weight would get
    // negative masses, which no integrator survives.
    if (!(rest > 0)) return 0;
    // The shares above do not add up to the weight by themselves; k makes torso, hip and twice the
    // limbs equal rest exactly.
    const double k = rest / (m[kSegTorso] + m[kSegHip] + 2 * limbs);
    // Head and neck are still 0 here and get their masses afterwards. Setting them earlier would
    // scale them by k and spoil the total that rest was worked out for.
    for (double& v : m) v *= k;
    m[kSegHead] = head;
    m[kSegNeck] = neck;
    // An extreme height can round 1 + beta to 0 and make e infinite. The masses then stop being
    // numbers and the method ends here, before anything reaches d.
    for (double v : m)
        if (!std::isfinite(v)) return 0;

    // Lengths are the height divided by these, in metres.
    const auto len = [H](double divisor) { return H / divisor / 1000.0; };
    // Half extents along the body's x, y and z axes. An adult of 1700 mm gets a head a of 1700 /
    // 18.2 / 1000, about 0.093 m.
    double a[kSegCount], b[kSegCount], c[kSegCount];
    if (age <= 6) {
        a[kSegHead] = len(0.702 * A + 9.157);
        b[kSegHead] = len(0.763 * A + 12.017);
        c[kSegHead] = len(0.591 * A + 9.84);
    } else if (age <= 10) {
        a[kSegHead] = len(0.442 * A + 10.721);
        b[kSegHead] = len(0.709 * A + 12.34);
        c[kSegHead] = len(0.426 * A + 10.83);
    } else if (age <= 19) {
        a[kSegHead] = len(0.34 * A + 11.736);
        b[kSegHead] = len(20.8 - 0.137 * A);
        c[kSegHead] = len(0.0078 * A + 15.018);
    } else {
        a[kSegHead] = len(18.2);
        b[kSegHead] = len(19.4);
        c[kSegHead] = len(15.2);
    }
    a[kSegNeck] = len(30), b[kSegNeck] = len(30), c[kSegNeck] = len(24);
    // Overweight widens a and b but not c, which makes a body thicker and not taller. With beta
    // 0.25 the torso's a grows by 25 % and its b by 12.5 %, and the hip's a by 50 %.
    a[kSegTorso] = len(17.5) * (1 + beta), b[kSegTorso] = len(10) * (1 + 0.5 * beta), c[kSegTorso] = len(9.1);
    a[kSegHip] = len(17.5) * (1 + 2 * beta), b[kSegHip] = len(10) * (1 + 0.5 * beta), c[kSegHip] = len(18);
    a[kSegFemur] = len(23) * (1 + beta), b[kSegFemur] = len(23) * (1 + 0.7 * beta);
    c[kSegFemur] = age <= 6    ? len(10.53 - 0.045 * A) + 0.03
                   : age <= 10 ? len(11.287 - 0.17 * A) + 0.03
                   : age <= 19 ? len(12.45 - 0.287 * A)
                               : len(7);
    a[kSegKnee] = b[kSegKnee] = c[kSegKnee] = len(30);
    a[kSegLowerLeg] = b[kSegLowerLeg] = len(31) * (1 + 0.3 * beta);
    c[kSegLowerLeg] = age <= 6    ? len(10.853 - 0.43 * A)
                      : age <= 10 ? len(9.094 - 0.137 * A)
                      : age <= 19 ? len(8.2 - 0.048 * A)
                                  : len(7.2);
    a[kSegUpperArm] = len(36.4) * (1 + 0.7 * beta), b[kSegUpperArm] = len(36.4) * (1 + 0.3 * beta);
    c[kSegUpperArm] = len(11.375);
    a[kSegLowerArm] = len(40.4) * (1 + 0.5 * beta), b[kSegLowerArm] = len(40.4) * (1 + 0.2 * beta);
    c[kSegLowerArm] = len(11.4);
    a[kSegFoot] = len(12.1), b[kSegFoot] = len(36.4), c[kSegFoot] = len(60.7);

    std::copy(std::begin(m), std::end(m), d.m_Masses);
    std::copy(std::begin(a), std::end(a), d.m_SemiA);
    std::copy(std::begin(b), std::end(b), d.m_SemiB);
    std::copy(std::begin(c), std::end(c), d.m_SemiC);
    return 1;
}

// Returns 0 at the first body or joint in scope that the tables do not know. Bodies and joints
// handled before that keep their new values, so a caller that needs all or nothing has to keep the
// old ones itself.
int CMBSystem::ApplyPedestrianData(MBPedestrianData& d, bool recalcInertia, bool wholeBlock, int32_t system)
{
    if (m_Bodies.empty() || !CalcPedestrianData(d)) return 0;
    // System 10023 gives block 10000, which covers 10000 to 19999. The 64-bit type keeps block +
    // 10000 from overflowing for numbers near the top of the 32-bit range.
    const int64_t block = int64_t(system / 10000) * 10000;
    const auto inScope = [&](const CMultiBodyElement* b) {
        if (!b) return false;
        return wholeBlock ? b->System >= block && b->System < block + 10000 : b->System == system;
    };

    // A segment, or for the dummies -1 - the segment whose b sizes the sphere.
    struct BodyName {
        const wchar_t* name;
        int segment;
    };
    // Each body in scope needs an entry here, since an unknown name ends the whole call. Case does
    // not matter in the comparison, but spaces and word order do.
    static constexpr BodyName kBodies[] = {
        {L"Torso", kSegTorso},
        {L"Hip", kSegHip},
        {L"Femur right", kSegFemur},
        {L"Femur left", kSegFemur},
        {L"lower leg right", kSegLowerLeg},
        {L"lower leg left", kSegLowerLeg},
        {L"Foot right", kSegFoot},
        {L"foot left", kSegFoot},
        {L"left upper arm", kSegUpperArm},
        {L"right upper arm", kSegUpperArm},
        {L"left lower arm", kSegLowerArm},
        {L"right lower arm", kSegLowerArm},
        {L"neck", kSegNeck},
        {L"head", kSegHead},
        {L"left knee", kSegKnee},
        {L"right knee", kSegKnee},
        {L"dummy lower leg left", -1 - kSegLowerLeg},
        {L"dummy lower leg right", -1 - kSegLowerLeg},
        {L"dummy femur left", -1 - kSegFemur},
        {L"dummy femur right", -1 - kSegFemur},
        {L"chest rifht", -1 - kSegFemur},
        {L"chest left", -1 - kSegFemur},
    };
    for (auto& p : m_Bodies) {
        CMultiBodyElement& b = *p;
        if (!inScope(&b)) continue;
        // The age is unsigned in the data and signed in the body; the cap stops a huge value from
        // turning negative.
        b.m_nAge = int32_t(std::min<uint32_t>(d.m_nAge, INT32_MAX));
        const BodyName* found = nullptr;
        for (const BodyName& n : kBodies)
            if (SameName(b.m_strName, n.name)) found = &n;
        if (!found) return 0;
        if (found->segment >= 0) {
            const int s = found->segment;
            b.m_dMass = d.m_Masses[s];
            b.SetSemiAxisA(d.m_SemiA[s]);
            b.SetSemiAxisB(d.m_SemiB[s]);
            b.SetSemiAxisC(d.m_SemiC[s]);
        } else {
            // The same expression encodes and decodes: segment 3 is stored as -4, and -1 - (-4) is
            // 3 again. Subtracting from -1 keeps even segment 0 negative and so apart from a plain
            // segment.
            const double r = d.m_SemiB[-1 - found->segment];
            b.m_dMass = 0.3;
            b.SetSemiAxisA(r);
            b.SetSemiAxisB(r);
            b.SetSemiAxisC(r);
        }
        // Comes after mass and semi-axes are set, so that the inertia belongs to the new body.
        // Without recalcInertia the old inertia stays beside the new mass.
        if (recalcInertia) b.CalcInertia();
    }

    // The height between the centres of head and foot, in metres. An adult of 1800 mm has 1.8 -
    // 0.118 - 0.030 = 1.652.
    const double h = d.m_dHeight / 1000.0 - d.m_SemiC[kSegHead] - d.m_SemiC[kSegFoot];
    // The offsets belong to a chain 1685 mm long, which is what the z offsets from head to foot
    // below add up to. With h = 1.652, z(240) becomes 240 * 1.652 / 1685 = 0.235 m. Changing one
    // offset of the chain changes the height the model ends up with.
    const auto z = [h](double mm) { return Tensa::Vector3d(0, 0, mm * h / 1685.0); };
    const double hipB = d.m_SemiB[kSegHip], torsoC = d.m_SemiC[kSegTorso];
    const double upperC = d.m_SemiC[kSegUpperArm], lowerC = d.m_SemiC[kSegLowerArm];
    const double footA = d.m_SemiA[kSegFoot];
    const Tensa::Vector3d zero;
    struct JointNames {
        const wchar_t* first;
        const wchar_t* second;
        // A second name that is accepted too: knees and dummies match under the name of either
        // side.
        const wchar_t* secondAlt;
        Tensa::Vector3d p1, p2;
    };
    // Each anchor is in the axes of its own body, with left parts at positive y. Shoulders, hips
    // and ankles also use the new semi-axes, so the sideways and forward offsets follow the build
    // as well as the height.
    const JointNames joints[] = {
        {L"Torso", L"Hip", nullptr, z(-180), z(80)},
        {L"Torso", L"neck", nullptr, z(180), z(-60)},
        {L"Torso", L"left upper arm", nullptr, {0, 1.2 * hipB, torsoC}, {0, 0, upperC}},
        {L"Torso", L"right upper arm", nullptr, {0, -1.2 * hipB, torsoC}, {0, 0, upperC}},
        {L"Hip", L"Femur left", nullptr, {0, hipB * 0.1 / 0.175, -60 * h / 1685}, z(240)},
        {L"Hip", L"Femur right", nullptr, {0, -hipB * 0.1 / 0.175, -60 * h / 1685}, z(240)},
        {L"Femur left", L"lower leg left", nullptr, z(-240), z(230)},
        {L"Femur right", L"lower leg right", nullptr, z(-240), z(230)},
        {L"lower leg left", L"foot left", nullptr, z(-240), {-footA * 0.1 / 0.15, 0, 15 * h / 1685}},
        {L"lower leg right", L"Foot right", nullptr, z(-240), {-footA * 0.1 / 0.15, 0, 15 * h / 1685}},
        {L"left upper arm", L"left lower arm", nullptr, {0, 0, -upperC * 0.13 / 0.16}, {0, 0, lowerC * 0.13 / 0.16}},
        {L"right upper arm", L"right lower arm", nullptr, {0, 0, -upperC * 0.13 / 0.16}, {0, 0, lowerC * 0.13 / 0.16}},
        {L"neck", L"head", nullptr, z(100), z(-60)},
        {L"Femur left", L"left knee", L"right knee", z(-240), zero},
        {L"Femur right", L"right knee", L"left knee", z(-240), zero},
        {L"lower leg left", L"dummy lower leg left", L"dummy lower leg right", zero, zero},
        {L"lower leg right", L"dummy lower leg right", L"dummy lower leg left", zero, zero},
        {L"Femur left", L"dummy femur left", L"dummy femur right", zero, zero},
        {L"Femur right", L"dummy femur right", L"dummy femur left", zero, zero},
    };
    for (auto& p : m_Joints) {
        CMBJoint& j = *p;
        const CMultiBodyElement* b1 = BodyAt(*this, j.m_pBody1, j.m_nBody1);
        // The first body alone decides whether a joint is in scope.
        if (!inScope(b1)) continue;
        const std::wstring& second = NameOf(BodyAt(*this, j.m_pBody2, j.m_nBody2));
        const JointNames* found = nullptr;
        // The order counts: a joint running from hip to torso does not match the torso to hip
        // entry, and the call then returns 0.
        for (const JointNames& n : joints)
            if (SameName(b1->m_strName, n.first) &&
                (SameName(second, n.second) || (n.secondAlt && SameName(second, n.secondAlt)))) {
                found = &n;
                break;
            }
        if (!found) return 0;
        j.JointPos1 = found->p1;
        j.JointPos2 = found->p2;
    }
    return 1;
}

namespace {

// The joints at each body index, ascending, so that a joint's neighbours
// come in list order without a pass over every joint.
using JointsAtBody = std::unordered_map<int32_t, std::vector<int>>;

// Joints are entered in rising order, so each list is sorted, as the set_union in WalkModel
// requires. A joint with the same body at both ends is entered once, which keeps the lists free of
// duplicates.
JointsAtBody MapJoints(const std::vector<std::unique_ptr<CMBJoint>>& joints)
{
    JointsAtBody at;
    for (size_t i = 0; i < joints.size(); ++i) {
        at[joints[i]->m_nBody1].push_back(int(i));
        if (joints[i]->m_nBody2 != joints[i]->m_nBody1) at[joints[i]->m_nBody2].push_back(int(i));
    }
    return at;
}

// The recursion's depth-first order on a stack of its own: no depth limit.
// seen marks the joints already in a model.
bool WalkModel(const CMBSystem& system, JointsAtBody& at, int start, std::vector<char>& seen, std::vector<int>& visited,
               int& kind)
{
    // Each match overwrites the kind, so the last one in visiting order decides, and within one
    // joint the front wheel beats the torso. Changing the order of the walk can therefore change
    // the kind. With no match the caller's value stays.
    const auto takeKind = [&](int i) {
        const CMBJoint& j = *system.m_Joints[size_t(i)];
        const std::wstring& n1 = NameOf(BodyAt(system, j.m_pBody1, j.m_nBody1));
        const std::wstring& n2 = NameOf(BodyAt(system, j.m_pBody2, j.m_nBody2));
        if (SameName(n1, L"Torso") || SameName(n2, L"Torso"))
            kind = (system.m_nFlags & CMBSystem::kFlagOccupant) ? kModelOccupant : kModelPedestrian;
        if (SameName(n1, L"Front Wheel") || SameName(n2, L"Front Wheel")) kind = kModelRider;
    };
    // MapJoints made an entry for both ends of every joint, so neither lookup adds one. The result
    // includes i itself, which the walk passes over because it is already marked.
    const auto neighbours = [&](int i) {
        const CMBJoint& j = *system.m_Joints[size_t(i)];
        const std::vector<int>& a = at[j.m_nBody1];
        const std::vector<int>& b = at[j.m_nBody2];
        std::vector<int> out;
        out.reserve(a.size() + b.size());
        std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
        return out;
    };
    struct Frame {
        std::vector<int> next;
        size_t pos;
    };
    std::vector<Frame> stack;
    // The start joint is marked but not put into visited; a caller that wants it in the list adds
    // it beforehand, as AssignSystemNumbers does.
    seen[size_t(start)] = 1;
    takeKind(start);
    stack.push_back({neighbours(start), 0});
    bool appended = false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        while (f.pos < f.next.size() && seen[size_t(f.next[f.pos])]) ++f.pos;
        if (f.pos == f.next.size()) {
            stack.pop_back();
            continue;
        }
        // The position moves on before the push below, which may reallocate the stack and leave f
        // dangling.
        const int i = f.next[f.pos++];
        seen[size_t(i)] = 1;
        visited.push_back(i);
        appended = true;
        takeKind(i);
        stack.push_back({neighbours(i), 0});
    }
    // True only if a joint besides the start was reached.
    return appended;
}

} // namespace

// The list works both ways: joints already in it count as seen and are not crossed, and newly
// reached ones are appended. The result is false for a start outside the list and for a joint with
// no unseen neighbours.
bool CMBSystem::ClassifyModel(int start, std::vector<int>& visited, int& kind) const
{
    const int n = int(m_Joints.size());
    if (start < 0 || start >= n) return false;
    JointsAtBody at = MapJoints(m_Joints);
    std::vector<char> seen(size_t(n), 0);
    for (int v : visited)
        if (v >= 0 && v < n) seen[size_t(v)] = 1;
    return WalkModel(*this, at, start, seen, visited, kind);
}

void CMBSystem::AssignSystemNumbers()
{
    // Indexed by kind, so the order has to follow the values of the kModel constants. Each kind
    // counts up from its own base: the third model of the kind that starts at 10000 gets 10002.
    int32_t counters[4] = {40000, 10000, 20000, 30000};
    // A model holds every joint connected to its first: one map and one set
    // of marks serve all of them.
    JointsAtBody at = MapJoints(m_Joints);
    std::vector<char> seen(m_Joints.size(), 0);
    for (size_t first = 0; first < m_Joints.size(); ++first) {
        // A joint already marked belongs to an earlier model, so each model is numbered once, from
        // its lowest joint.
        if (seen[first]) continue;
        std::vector<int> group{int(first)};
        int kind = kModelOther;
        WalkModel(*this, at, int(first), seen, group, kind);
        const int32_t number = counters[kind]++;
        // Numbers reach bodies only through joints; a body without one keeps the number it had.
        for (int i : group) {
            const CMBJoint& j = *m_Joints[size_t(i)];
            for (const int32_t k : {j.m_nBody1, j.m_nBody2})
                if (k >= 0 && size_t(k) < m_Bodies.size()) m_Bodies[size_t(k)]->System = number;
        }
    }
}

// Moves the vehicle end of a spring to where its body end lies at the start, so that the two
// anchors meet there. Springs between two bodies are left alone, and without allSprings only
// bodies with " SEAT" in their name count, in capitals and with the space.
void CMBSystem::AttachSeatSprings(bool allSprings)
{
    for (auto& p : m_SpringDampers) {
        CMBSpringDamper& s = *p;
        const CMultiBodyElement* b = BodyAt(*this, s.m_pBody1, s.m_nBody1);
        if (!b || s.m_nBody2 >= 0) continue;
        if (!allSprings && b->m_strName.find(L" SEAT") == std::wstring::npos) continue;
        // A stored -3 is vehicle 2. The 64-bit type keeps the negation valid even for the lowest
        // 32-bit value.
        const int64_t v = -int64_t(s.m_nBody2) - 1;
        if (v >= kCarTableSize) continue;
        Tensa::Vector3d p1;
        QuatRotate(b->m_InitQuat, s.JointPos1, p1);
        s.JointPos2 = g_Cars[v].m_DynParams.GetWorldToLocalTransform().Transform(b->m_InitPos + p1);
    }
}

// Contact values, age and start pose come from the first body in scope alone, while mass and box
// cover every body in scope. Bodies that differ from the first one are not reported, which
// SetSystemProperties allows for.
void CMBSystem::GetSystemProperties(CMBSystemProps& props, int32_t system) const
{
    // The box starts inside out so that the first corner replaces both limits. If no body is in
    // scope it stays that way and the three sizes come out negative.
    props.m_BoxMin = Tensa::Vector3d(1e30, 1e30, 1e30);
    props.m_BoxMax = Tensa::Vector3d(-1e30, -1e30, -1e30);
    props.m_nAge = 18;
    props.m_dWidth = props.m_dLength = props.m_dHeight = props.m_dMass = 0;
    props.m_dKFactor = props.m_dFrictionGround = props.m_dFrictionCars = 0;
    props.m_InitPhi = props.m_InitPos = Tensa::Vector3d();

    Tensa::AffineTransformation3d toHeading;
    bool first = true;
    for (const auto& p : m_Bodies) {
        const CMultiBodyElement& b = *p;
        if (!InScope(b.System, system)) continue;
        if (first) {
            first = false;
            props.m_dFrictionCars = b.m_dFrictionCars;
            props.m_dFrictionGround = b.m_dFrictionGround;
            props.m_dKFactor = b.m_dHysteresis;
            props.m_InitPhi = b.m_InitPhi;
            props.m_InitPos = b.m_InitPos;
            props.m_nAge = b.m_nAge;
            props.m_nTwoSidedContact = b.bFrontAndBackCarContact;
            // Puts the first body's start position at the origin and takes out its heading, so
            // that length runs along that heading and width across it, wherever the model stands.
            toHeading.Translate(-b.m_InitPos);
            toHeading.RotateZ(-b.m_InitPhi.z);
        }
        Tensa::AffineTransformation3d t = InitialPose(b);
        t.MulLeft(toHeading);
        for (int k = 0; k < 8; ++k) {
            // The three bits of k choose the signs: k = 5 gives +a, -b, +c. The corners belong to
            // the block around the ellipsoid, so a tilted body can make the box larger than the
            // ellipsoid itself.
            const Tensa::Vector3d corner((k & 1) ? b.m_dA : -b.m_dA, (k & 2) ? b.m_dB : -b.m_dB,
                                         (k & 4) ? b.m_dC : -b.m_dC);
            const Tensa::Vector3d q = t.Transform(corner);
            for (int i = 0; i < 3; ++i) {
                props.m_BoxMin[i] = std::min(props.m_BoxMin[i], q[i]);
                props.m_BoxMax[i] = std::max(props.m_BoxMax[i], q[i]);
            }
        }
        props.m_dMass += b.m_dMass;
    }
    props.m_dLength = props.m_BoxMax.x - props.m_BoxMin.x;
    props.m_dWidth = props.m_BoxMax.y - props.m_BoxMin.y;
    props.m_dHeight = props.m_BoxMax.z - props.m_BoxMin.z;

    // The box would give a seated or bent figure too little height, so it is summed along the
    // segments: the half heights of head and right foot plus the joint offsets between them. For a
    // model from ApplyPedestrianData the offsets add up to its h, and the sum returns the height
    // that was put in.
    if (IsHumanNumber(system)) {
        double height = 0;
        for (const auto& p : m_Bodies)
            if (p->System == system && (SameName(p->m_strName, L"head") || SameName(p->m_strName, L"foot right")))
                height += p->m_dC;
        // Only the right leg is listed, so that the legs count once.
        static constexpr const wchar_t* kChain[][2] = {{L"head", L"neck"},
                                                       {L"neck", L"torso"},
                                                       {L"torso", L"hip"},
                                                       {L"hip", L"femur right"},
                                                       {L"femur right", L"lower leg right"},
                                                       {L"lower leg right", L"foot right"}};
        for (const auto& p : m_Joints) {
            const CMultiBodyElement* b1 = BodyAt(*this, p->m_pBody1, p->m_nBody1);
            const CMultiBodyElement* b2 = BodyAt(*this, p->m_pBody2, p->m_nBody2);
            if (!b1 || !b2 || b1->System != system || b2->System != system) continue;
            for (const auto& pair : kChain)
                if ((SameName(b1->m_strName, pair[0]) && SameName(b2->m_strName, pair[1])) ||
                    (SameName(b1->m_strName, pair[1]) && SameName(b2->m_strName, pair[0]))) {
                    // An anchor on the lower side of its body has a negative z, so the sizes are
                    // added without their signs.
                    height += std::fabs(p->JointPos1.z) + std::fabs(p->JointPos2.z);
                    break;
                }
        }
        props.m_dHeight = height;
    }
    props.m_nDrawingContact = (m_nFlags & kFlagDrawingContact) ? 1 : 0;
    props.m_nOccupant = (m_nFlags & kFlagOccupant) ? 1 : 0;
    props.m_nEllipsoidContact = (m_nFlags & kFlagEllipsoidContact) ? 1 : 0;
    props.m_nUseODE = m_bUseODE ? 1 : 0;
}

// Rescales the bodies in scope by the ratio of wanted to present height and mass. The flags and
// the engine choice belong to the whole system and change whatever the scope is.
void CMBSystem::SetSystemProperties(const CMBSystemProps& props, int32_t system)
{
    m_bUseODE = props.m_nUseODE != 0;
    CMBSystemProps present;
    // Has to be read before any body changes, since both ratios and the comparisons below are made
    // against these values.
    GetSystemProperties(present, system);
    // The floor keeps the division valid when the present height is 0, or negative because no body
    // is in scope.
    const double s = props.m_dHeight / std::max(present.m_dHeight, 0.001);
    const double m = props.m_dMass / std::max(present.m_dMass, 0.001);

    m_nFlags &= ~uint32_t(kFlagDrawingContact | 2u | kFlagOccupant | kFlagEllipsoidContact);
    if (props.m_nDrawingContact) m_nFlags |= kFlagDrawingContact;
    if (props.m_nOccupant) m_nFlags |= kFlagOccupant;
    if (props.m_nEllipsoidContact) m_nFlags |= kFlagEllipsoidContact;

    // A value is written only if it was changed against the first body's. Otherwise each body
    // keeps its own, and settings that differ between bodies survive a mere change of height.
    const auto differs = [](double a, double b) { return std::fabs(a - b) > 1e-4; };
    for (auto& p : m_Bodies) {
        CMultiBodyElement& b = *p;
        if (!InScope(b.System, system)) continue;
        b.m_dMass *= m;
        if (differs(props.m_dFrictionCars, present.m_dFrictionCars)) b.m_dFrictionCars = props.m_dFrictionCars;
        if (differs(props.m_dFrictionGround, present.m_dFrictionGround)) b.m_dFrictionGround = props.m_dFrictionGround;
        if (differs(props.m_dKFactor, present.m_dKFactor)) b.m_dHysteresis = props.m_dKFactor;
        if (props.m_nTwoSidedContact != present.m_nTwoSidedContact)
            b.bFrontAndBackCarContact = props.m_nTwoSidedContact;
        b.SetSemiAxisA(b.m_dA * s);
        b.SetSemiAxisB(b.m_dB * s);
        b.SetSemiAxisC(b.m_dC * s);
        // Scaled about the world origin, so the distances between bodies grow in step with the
        // joint anchors below and the joints still meet.
        b.SetInitPos(b.m_InitPos * s);
        // Inertia goes with mass times length squared: m = 1.2 and s = 1.2 give a factor of 1.728.
        // The inverse has to be renewed after it, because the force code works with m_InvInertia.
        for (auto& row : b.m_Inertia.m)
            for (double& v : row) v *= m * s * s;
        b.m_InvInertia.Invert(b.m_Inertia);
    }
    for (auto& p : m_Joints) {
        const CMultiBodyElement* b1 = BodyAt(*this, p->m_pBody1, p->m_nBody1);
        const CMultiBodyElement* b2 = BodyAt(*this, p->m_pBody2, p->m_nBody2);
        // A joint is scaled only if both its bodies were; for the whole system every joint is
        // scaled, even one whose bodies cannot be found.
        if (system != -1 && (!b1 || !b2 || b1->System != system || b2->System != system)) continue;
        p->JointPos1 = p->JointPos1 * s;
        p->JointPos2 = p->JointPos2 * s;
    }
    // A running system is started again from time 0, because its current state still belongs to
    // the old sizes.
    if (!m_Bodies.empty() && IsActive()) InitSimulation(0);
}

void CMBSystem::GetSubsystemBodyIndices(int32_t system, std::vector<int>& indices) const
{
    indices.clear();
    for (size_t i = 0; i < m_Bodies.size(); ++i)
        if (InScope(m_Bodies[i]->System, system)) indices.push_back(int(i));
}

void CMBSystem::SaveInitialStates(std::vector<MBInitialState>& states) const
{
    states.resize(m_Bodies.size());
    for (size_t i = 0; i < m_Bodies.size(); ++i) {
        const CMultiBodyElement& b = *m_Bodies[i];
        states[i] = {b.m_InitPos, b.m_InitPhi, b.m_InitVel, b.m_InitOmega};
    }
}

// States are matched by position in the list, so bodies must not be added, removed or reordered
// between saving and restoring. If the counts differ, the surplus on either side is ignored.
void CMBSystem::RestoreInitialStates(const std::vector<MBInitialState>& states)
{
    const size_t n = std::min(states.size(), m_Bodies.size());
    for (size_t i = 0; i < n; ++i) m_Bodies[i]->SetInitialState(states[i]);
}

// Every body gets the same transform whatever its system number, so the bodies keep their places
// relative to each other and the joint anchors, held in body axes, stay valid.
void CMBSystem::TransformBodies(const Tensa::AffineTransformation3d& t)
{
    for (auto& b : m_Bodies) b->TransformInit(t);
}

void CMultiBodyElement::SetInitialState(const MBInitialState& s)
{
    // All four values are in place before the calls below, so that the reset works from the
    // complete new state and not from a mix with the old one.
    m_InitPos = s.m_Pos;
    m_InitPhi = s.m_Phi;
    m_InitVel = s.m_Vel;
    m_InitOmega = s.m_Omega;
    ResetToInitial();
    UpdateRotation(false);
    ModelToUser();
}
