/*
 * Fills one car's kinematics record and the shared pedestrian record from the application profile,
 * with a default for each key. Key lists are paired with record arrays by position, so the order
 * of the names is the layout of the record. The templates take their count from the key list, and
 * the pedestrian speeds are converted to m/s on the way in.
 */
#include "program/model/kinematics/KinematicsSettings.h"

#include "kzvlib/CLocaleText.h"
#include "kzvlib/KZVWinApp.h"
#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/model/vehicle/Car.h"

#include <algorithm>
#include <iterator>
#include <string>

// Not tied to a vehicle: each call of LoadKinematicsSettings overwrites it, whatever index is
// passed.
KinPedData g_KinPedData;

namespace {

struct IntKey {
    const wchar_t* key;
    int32_t def;
};

// N comes from the key list alone, so values must have room for N entries from where it points.
template <size_t N>
void LoadDoubles(const wchar_t* section, const wchar_t* const (&keys)[N], double* values, double def = 0)
{
    for (size_t i = 0; i < N; ++i) values[i] = KZVLib::CKZVWinApp::GetProfileDouble(section, keys[i], def);
}

template <size_t N>
void LoadInts(const wchar_t* section, const IntKey (&keys)[N], int32_t* values)
{
    for (size_t i = 0; i < N; ++i) values[i] = fw::AppProfile().GetInt(section, keys[i].key, keys[i].def);
}

double KinPedDouble(const wchar_t* key, double def)
{
    return KZVLib::CKZVWinApp::GetProfileDouble(L"KINPED", key, def);
}

// The pedestrian page keeps its indices as texts; anything but a number gives 0.
int32_t KinPedIndex(const wchar_t* key, const wchar_t* def)
{
    return KZVLib::LeadingInt(fw::AppProfile().GetString(L"KINPED", key, def));
}

} // namespace

// index must name an existing element of g_Cars, even when only the pedestrian record is wanted.
int LoadKinematicsSettings(int index)
{
    CarKinParams& k = g_Cars[index].m_KinParams;

    static const wchar_t* const preDoubles[] = {L"DA",  L"DS",  L"DSB", L"DSR",  L"DSS", L"DTB", L"DTR",   L"DTS",
                                                L"DV0", L"DV1", L"DAV", L"DTRV", L"DVV", L"DSV", L"DV2ZUL"};
    // Stops the build when the number of keys and the array size drift apart; a changed order is
    // not noticed.
    static_assert(std::size(preDoubles) == std::size(CarKinParams{}.preValues));
    LoadDoubles(L"KINPREIMPACT", preDoubles, k.preValues);
    static const IntKey preFirst[] = {{L"BA", 0}, {L"BS", 0}, {L"BSB", 0}};
    static const IntKey preLast[] = {{L"BTB", 0}, {L"BTR", 0}, {L"BTS", 0}, {L"BV0", 0}, {L"BV1", 0}};
    LoadInts(L"KINPREIMPACT", preFirst, k.preFlags);
    // Slots 3 and 4 belong to DSR and DSS, which have no flag in the profile, so the flags are
    // read in two runs around them.
    k.preFlags[3] = 0;
    k.preFlags[4] = 0;
    LoadInts(L"KINPREIMPACT", preLast, k.preFlags + 5);

    static const wchar_t* const postDoubles[] = {L"DA", L"DSB", L"DV0", L"DV1", L"DTGES"};
    LoadDoubles(L"KINPOSTIMPACT", postDoubles, k.postValues);
    static const IntKey postFlags[] = {{L"BA", 1}, {L"SB", 0}, {L"V0", 1}, {L"V1", 1}, {L"TGES", 0}};
    LoadInts(L"KINPOSTIMPACT", postFlags, k.postFlags);

    static const wchar_t* const accFirst[] = {L"AA", L"AB", L"S",  L"SA", L"SB", L"TA",
                                              L"TB", L"TR", L"TS", L"V0", L"V1"};
    static const wchar_t* const accLast[] = {L"VR", L"VS", L"VB", L"TK", L"SR", L"SS", L"SK"};
    static_assert(std::size(accFirst) + 1 + std::size(accLast) == std::size(CarKinParams{}.accStopValues));
    LoadDoubles(L"KINACCSTOP", accFirst, k.accStopValues);
    // Slot 11 is read by itself because its default is 300 where the rest of the block defaults to
    // 0; the list goes on at slot 12.
    k.accStopValues[11] = KZVLib::CKZVWinApp::GetProfileDouble(L"KINACCSTOP", L"VMAX", 300);
    LoadDoubles(L"KINACCSTOP", accLast, k.accStopValues + 12);
    static const IntKey accFlags[] = {{L"BVMAX", 0}, {L"BAA", 0}, {L"BACCONLY", 0}, {L"BS", 0},
                                      {L"BV0", 0},   {L"BV1", 0}, {L"BT", 0}};
    LoadInts(L"KINACCSTOP", accFlags, k.accStopFlags);

    static const wchar_t* const collDoubles[] = {L"DS",   L"DA",    L"DV",   L"DVP", L"DDELTAV",
                                                 L"DPHI", L"DPHIP", L"DEES", L"DK"};
    LoadDoubles(L"KINCOLL", collDoubles, k.collValues);
    static const IntKey collFlags[] = {{L"BEES", 0}, {L"BAUTOGETS", 1}};
    LoadInts(L"KINCOLL", collFlags, k.collFlags);

    k.preImpactMode = fw::AppProfile().GetInt(L"KINPREIMPACT", L"TYPE", 2);

    KinPedData& p = g_KinPedData;
    p.aFactor = KinPedDouble(L"AFKT", 0.7);
    p.am = KinPedDouble(L"AM", 7.5);
    p.avoidDecel = KinPedDouble(L"AVERM", 7.5);
    p.sBE = KinPedDouble(L"SBE", 30);
    p.sF1 = KinPedDouble(L"SF1", 5);
    p.sF2 = KinPedDouble(L"SF2", 1);
    p.sKE = KinPedDouble(L"SKE", 10);
    p.tr = KinPedDouble(L"TR", 0.8);
    p.ts = KinPedDouble(L"TS", 0.2);
    // The profile keeps these speeds in km/h.
    p.vE = KinPedDouble(L"VE", 0) / Tensa::kMsToKmh;
    p.vF = KinPedDouble(L"VF", 5) / Tensa::kMsToKmh;
    // The default is in km/h like the stored value, so 50 becomes about 13.9 m/s.
    p.permittedSpeed = KinPedDouble(L"VZUL", 50) / Tensa::kMsToKmh;
    // The indices are taken as stored; limiting them to the vehicles there are is left to
    // KinPedVehicle.
    p.carIndex = KinPedIndex(L"ICAR", L"0");
    p.pedIndex = KinPedIndex(L"IPED", L"1");
    // Earlier results would not belong to the inputs just loaded.
    std::fill(std::begin(p.results), std::end(p.results), 0.0);

    return k.preImpactMode;
}
