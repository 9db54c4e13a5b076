/*
 * Keeps the collisions of a run in a singly linked list and moves them between it and the globals
 * of the current impact. StoreRurov fills a record from the globals, files it and renews the
 * vehicles' EES totals; RestoreRurov goes the other way and can also reposition the vehicles. A
 * quantity that must survive the round trip has to be copied in both. The list owns its nodes, but
 * the data sets they point to belong to the vehicles' histories.
 */
#include "program/model/collision/RurovList.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <new>
#include <string>

using Tensa::Vector3d;

CRurovList g_RurovList;
ImpactParamTable g_ImpactParams;

CRurovList::~CRurovList()
{
    RemoveAll();
}

int CRurovList::SetRurov(int no, const CRurovData* record, int origin)
{
    if (!record) return 0;
    CRurovData* last = nullptr;
    for (CRurovData* node = m_pHead; node; node = node->next) {
        if (node->no == no) {
            // The assignment below also copies the record's own next pointer, which would cut the
            // list here, so the node's link is saved and put back.
            CRurovData* const link = node->next;
            *node = *record;
            node->next = link;
            node->no = no;
            node->origin = origin;
            return 1;
        }
        last = node;
    }
    // Reached only when no node has this number. Nodes therefore stand in the order in which their
    // numbers were first stored, not sorted. A failed allocation leaves the list unchanged.
    CRurovData* node = new (std::nothrow) CRurovData(*record);
    if (!node) return 0;
    node->next = nullptr;
    node->no = no;
    node->origin = origin;
    (last ? last->next : m_pHead) = node;
    return 1;
}

int CRurovList::GetRurov(int no, CRurovData* out) const
{
    if (!out) return 0;
    // The copy handed out carries the node's next pointer too, which is good only while the list
    // keeps that following node.
    for (const CRurovData* node = m_pHead; node; node = node->next) {
        if (node->no == no) {
            *out = *node;
            return 1;
        }
    }
    return 0;
}

int CRurovList::GetCount() const
{
    int n = 0;
    for (const CRurovData* node = m_pHead; node; node = node->next) ++n;
    return n;
}

void CRurovList::RemoveAll()
{
    while (m_pHead) {
        // Read before the delete, since the node is gone afterwards. The head ends as null, so the
        // list can be filled again.
        CRurovData* next = m_pHead->next;
        delete m_pHead;
        m_pHead = next;
    }
}

namespace {

bool IsPairIndex(int car)
{
    return car >= 0 && car < g_nCars && car < kMaxCars;
}

void CopyVector(double out[3], const double in[3])
{
    std::copy(in, in + 3, out);
}

double Magnitude(const double v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

const CDataSet* LiveDataSet(const CCar& car, const CDataSet* stored, uint64_t serial)
{
    // Serial 0 is what StoreRurov writes when there was no data set.
    if (!stored || serial == 0) return nullptr;
    // The stored pointer may dangle, so it is only compared by address and never followed itself.
    // A match must also carry the serial: if 7 was stored and the record now there has 12, it was
    // reused and null is returned.
    for (const CDataSet* s = car.GetFirstPos(); s; s = s->next)
        if (s == stored) return s->serial.Get() == serial ? s : nullptr;
    return nullptr;
}

namespace {

// The text whose first floating-point conversion receives value, formatted
// apart in the C locale with the conversion's precision; the rest of the text
// is never read as a format.
std::wstring PutNumber(const std::wstring& text, double value)
{
    for (size_t k = 0; k + 1 < text.size(); ++k) {
        if (text[k] != L'%') continue;
        size_t e = k + 1;
        while (e < text.size() && std::wcschr(L"-+ #0", text[e])) ++e;
        while (e < text.size() && std::iswdigit(text[e])) ++e;
        // Six decimals is printf's default when no precision is given; a dot without digits means
        // 0.
        int precision = 6;
        if (e < text.size() && text[e] == L'.') {
            precision = 0;
            // The cap is applied at each digit, so a long digit string cannot overflow: "%.25f"
            // goes 2, then 25, cut to 15.
            for (++e; e < text.size() && std::iswdigit(text[e]); ++e)
                precision = std::min(precision * 10 + (text[e] - L'0'), 15);
        }
        if (e < text.size() && text[e] == L'l') ++e;
        if (e < text.size() && std::wcschr(L"fFgGeE", text[e])) {
            // The output is in fixed notation for each accepted letter, and flags and width are
            // dropped: "%5.1lf" with 12.34 gives "12.3".
            const std::string number = KZVLib::FormatC("%.*f", precision, value);
            return text.substr(0, k) + std::wstring(number.begin(), number.end()) + text.substr(e + 1);
        }
    }
    return text;
}

void ShowSeparationSpeed(RurovDialogView& dlg, double speed)
{
    // Stays as the text when there is no application object to look it up.
    std::wstring text = L"ID_209";
    if (KZVLib::CKZVWinApp* app = AppObject()) app->GetResourceHandler().ReplaceLanguage(nullptr, L"ID_209", text);
    ReplaceVelUnitStringBr(text);
    dlg.ShowSeparationSpeedText(PutNumber(text, speed * g_Mps2Vel));
}

void ReadStoredState(CCar& car, const CDataSet* stored, uint64_t serial, double t)
{
    if (const CDataSet* set = LiveDataSet(car, stored, serial))
        car.ReadDataSet(set);
    else
        car.ReadCarDataForTime(t);
    car.ModelToUser();
}

} // namespace

void StoreRurov(int no)
{
    CRurovData r;
    r.car1 = g_RurovCar1;
    r.car2 = g_RurovCar2;
    r.contactPlaneDir[0] = g_ContactPlaneDir.x;
    r.contactPlaneDir[1] = g_ContactPlaneDir.y;
    r.contactPlanePsi = g_ContactPlanePsi;
    r.impactPoint[0] = g_ImpactPoint.x;
    r.impactPoint[1] = g_ImpactPoint.y;
    r.impactPoint[2] = g_ImpactPoint.z;
    r.coeffRest = g_CoeffRest;
    r.coeffFriction = g_CoeffFriction;
    double speed1 = 0, speed2 = 0;
    Vector3d vel1, vel2;
    // Taken from the state the calculation has left, so the impact must be calculated before it is
    // stored.
    r.separationSpeed = CalcImpactPointVel(&speed1, &speed2, nullptr, 1, &vel1, &vel2);
    for (int i = 0; i < 3; ++i) {
        r.impactPointVel1[i] = vel1[i];
        r.impactPointVel2[i] = vel2[i];
    }
    CopyVector(r.impulse, g_ImpactImpulse);
    CopyVector(r.preVel1, g_PreImpactVel1);
    CopyVector(r.preVel2, g_PreImpactVel2);
    CopyVector(r.postVel1, g_PostImpactVel1);
    CopyVector(r.postVel2, g_PostImpactVel2);
    r.deltaV1 = g_DeltaV1;
    r.deltaV2 = g_DeltaV2;
    r.eesInput1 = g_EESInput1;
    r.eesInput2 = g_EESInput2;
    r.deformation1 = g_Deformation1;
    r.deformation2 = g_Deformation2;
    r.ees1 = g_EES1;
    r.ees2 = g_EES2;
    r.deformationEnergy = g_DeformationEnergy;
    // Without a valid vehicle the data set stays null with serial 0, and the time stays 0.
    if (IsPairIndex(g_RurovCar1)) {
        const CCar& car = g_Cars[g_RurovCar1];
        r.dataSet1 = car.GetCurrentPos();
        r.dataSetSerial1 = r.dataSet1 ? r.dataSet1->serial.Get() : 0;
        r.time = car.GetLocalTime();
    }
    if (IsPairIndex(g_RurovCar2)) {
        r.dataSet2 = g_Cars[g_RurovCar2].GetCurrentPos();
        r.dataSetSerial2 = r.dataSet2 ? r.dataSet2->serial.Get() : 0;
    }
    r.yawRate1 = g_PostImpactAVel1[2];
    r.yawRate2 = g_PostImpactAVel2[2];
    g_RurovList.SetRurov(no, &r, 1);
    // Has to follow SetRurov, because the totals are summed from the list and must include this
    // record.
    CalcTotalEESPerCar(no);
}

void RestoreRurov(RurovDialogView* dlg, int no, bool moveOthers)
{
    CRurovData r;
    if (!g_RurovList.GetRurov(no, &r)) return;
    g_ContactPlaneDir.x = r.contactPlaneDir[0];
    g_ContactPlaneDir.y = r.contactPlaneDir[1];
    g_ContactPlanePsi = r.contactPlanePsi;
    g_ImpactPoint.Set(r.impactPoint[0], r.impactPoint[1], r.impactPoint[2]);
    g_CoeffRest = r.coeffRest;
    g_CoeffFriction = r.coeffFriction;
    if (dlg) ShowSeparationSpeed(*dlg, r.separationSpeed);

    CopyVector(g_ImpactImpulse, r.impulse);
    g_DeltaV1 = r.deltaV1;
    g_DeltaV2 = r.deltaV2;
    g_EESInput1 = r.eesInput1;
    g_EESInput2 = r.eesInput2;
    g_EES1 = r.ees1;
    g_EES2 = r.ees2;
    g_DeformationEnergy = r.deformationEnergy;
    g_Deformation1 = r.deformation1;
    g_Deformation2 = r.deformation2;
    CopyVector(g_PreImpactVel1, r.preVel1);
    CopyVector(g_PreImpactVel2, r.preVel2);
    CopyVector(g_PostImpactVel1, r.postVel1);
    CopyVector(g_PostImpactVel2, r.postVel2);
    // Scalar speeds are not in the record; they are rebuilt from the vectors in display units. (3,
    // 4, 0) m/s has magnitude 5, which a factor of 3.6 turns into 18.
    g_PreImpactSpeed1 = Magnitude(r.preVel1) * g_Mps2Vel;
    g_PreImpactSpeed2 = Magnitude(r.preVel2) * g_Mps2Vel;
    g_PostImpactSpeed1 = Magnitude(r.postVel1) * g_Mps2Vel;
    g_PostImpactSpeed2 = Magnitude(r.postVel2) * g_Mps2Vel;
    g_RurovCar1 = r.car1;
    g_RurovCar2 = r.car2;
    g_PostImpactAVel1[2] = r.yawRate1;
    g_PostImpactAVel2[2] = r.yawRate2;

    if (moveOthers && IsPairIndex(r.car1) && IsPairIndex(r.car2)) {
        CCar& first = g_Cars[r.car1];
        // The record holds the first vehicle's local time; adding its offset gives the time used
        // for the others. 1.5 s with an offset of 0.2 s becomes 1.7 s.
        const double t = r.time + first.m_dTimeOffset;
        for (int i = 0; i < ListedCarCount(); ++i) {
            // The colliding pair is read below, from its own stored data sets where they still
            // exist.
            if (i == r.car1 || i == r.car2) continue;
            if (CCar* car = ListedCar(i)) car->ReadCarDataForTime(t);
        }
        // A data set the history has discarded since is never read: the
        // vehicle then goes to the collision's time like the others.
        ReadStoredState(first, r.dataSet1, r.dataSetSerial1, t);
        ReadStoredState(g_Cars[r.car2], r.dataSet2, r.dataSetSerial2, t);
    }
    // Comes after g_RurovCar1 and g_RurovCar2 are set, and concerns the open forward window even
    // when dlg is null.
    if (g_hwndRurovFwdDlg) FillRurovCarCombos(g_hwndRurovFwdDlg);
}

void CalcTotalEESPerCar(int lastNo)
{
    const int n = std::min<int>(g_nCars, kMaxCars);
    double sum[kMaxCars] = {};
    CRurovData r;
    for (int no = 0; no <= lastNo; ++no) {
        // Gaps in the numbering are skipped, and records above lastNo do not count.
        if (!g_RurovList.GetRurov(no, &r)) continue;
        // Squaring drops the sign. Two collisions with 3 and 4 m/s give a total of 5 m/s; a
        // vehicle in no collision gets 0.
        if (r.car1 >= 0 && r.car1 < n) sum[r.car1] += r.ees1 * r.ees1;
        if (r.car2 >= 0 && r.car2 < n) sum[r.car2] += r.ees2 * r.ees2;
    }
    for (int i = 0; i < n; ++i) g_Cars[i].m_dEES = std::sqrt(std::fabs(sum[i]));
}

// The constructor calls this as well, so a value changed here also changes what a new table starts
// with.
void ImpactParamTable::Reset()
{
    fromPathBackwards = 1;
    std::fill(std::begin(postSpeed), std::end(postSpeed), 0.0);
    std::fill(std::begin(postCourse), std::end(postCourse), 0.0);
    std::fill(std::begin(postYaw), std::end(postYaw), 0.0);
    std::fill(std::begin(postYawRate), std::end(postYawRate), 0.0);
    std::fill(std::begin(ees), std::end(ees), 0.0);
    std::fill(std::begin(preCourse), std::end(preCourse), 0.0);
    mode = 0;
    coeffRest = 0.1;
}
