/*
 * Builds two lists that pair parameter names with their numbers. Small helpers expand a stem and
 * its suffixes into full names, and each builder runs once, on the first call of its accessor,
 * which then hands out the same list by reference. The double parameters are entered by subject
 * and sorted by number at the end, while the impact parameters take their numbers from their
 * order. The two lists overlap in number, so a number has a meaning only together with its list:
 * 100 is QUALWEIGHTDIST_FINAL in one and IMP_CAR1 in the other.
 */
#include "program/automation/ParameterNames.h"

#include <algorithm>
#include <string>
#include <vector>

namespace automation {

namespace {

void Add(EnumValues& out, const char* name, int32_t number)
{
    out.emplace_back(name, number);
}

// Names that share a stem and differ by a suffix, each with its own number.
void AddSeries(EnumValues& out, const std::string& stem, const std::vector<const char*>& suffixes,
               const std::vector<int32_t>& numbers)
{
    // Pairs suffix and number by position and stops at the shorter list, so a missing number drops
    // a name without any error.
    for (size_t i = 0; i < suffixes.size() && i < numbers.size(); ++i) out.emplace_back(stem + suffixes[i], numbers[i]);
}

// Suffixes 1 ... count on consecutive numbers from first.
void AddNumbered(EnumValues& out, const std::string& stem, int count, int32_t first)
{
    // With count 10 and first 470, INTERPOSVALID_1 gets 470 and INTERPOSVALID_10 gets 479.
    for (int k = 1; k <= count; ++k) out.emplace_back(stem + std::to_string(k), first + k - 1);
}

// Intermediate positions 1 ... 10: the first two on their own numbers, the
// rest on a run of consecutive numbers.
void AddTenIntermediate(EnumValues& out, const std::string& stem, int32_t first, int32_t second, int32_t third)
{
    out.emplace_back(stem + "1", first);
    out.emplace_back(stem + "2", second);
    // Position 3 takes the number third itself and position 10 takes third + 7; with 350 the run
    // is 350 to 357.
    for (int k = 3; k <= 10; ++k) out.emplace_back(stem + std::to_string(k), third + k - 3);
}

// Wheel names: side then axle, axle then side, and five axles left then right.
const std::vector<const char*> kSideAxle = {"L1", "L2", "L3", "R1", "R2", "R3"};
// The order decides the numbers: with a run from 224, STIFFNESS_A1L is 224 and STIFFNESS_A1R is
// 225.
const std::vector<const char*> kAxleSide = {"A1L", "A1R", "A2L", "A2R", "A3L", "A3R"};
// All left wheels come before the right ones, so with a run from 308 TYRE_FX_A5L is 312 and
// TYRE_FX_A1R is 313.
const std::vector<const char*> kFiveAxles = {"A1L", "A2L", "A3L", "A4L", "A5L", "A1R", "A2R", "A3R", "A4R", "A5R"};

// Run(165, 6) gives 165 to 170. The count has to match the suffix list it is paired with, or
// AddSeries leaves out the names at the end.
std::vector<int32_t> Run(int32_t first, int count)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(first + i);
    return numbers;
}

// Entries are grouped by subject, not by number, so look for a number across the whole function
// before giving it to a new name.
EnumValues BuildParameterDoubleNames()
{
    EnumValues v;
    // Optimiser weights, targets and modes.
    Add(v, "QUALWEIGHTDIST_FINAL", 100);
    Add(v, "QUALWEIGHTROT_FINAL", 101);
    Add(v, "QUALWEIGHTEES", 102);
    AddTenIntermediate(v, "QUALWEIGHTDIST_INTER_", 103, 107, 350);
    // The runs of the two weights adjoin: distance positions 3 to 10 end at 357 and rotation
    // starts at 358.
    AddTenIntermediate(v, "QUALWEIGHTROT_INTER_", 104, 108, 358);
    Add(v, "TAR_EES", 261);
    Add(v, "FULLROTMODE_REST", 128);
    AddTenIntermediate(v, "FULLROTMODE_INTER_", 129, 130, 450);

    // Target positions.
    AddSeries(v, "TAR_POS_", {"X", "Y", "Z", "PITCH", "ROLL", "YAW"}, {109, 110, 111, 112, 113, 114});
    Add(v, "STOPPOSVALID", 230);
    // First number of each intermediate position's block of six. The first two blocks adjoin, at
    // 115 and 121; from the third on they start ten apart, at 370, 380 and so on up to 440.
    const int32_t interFirst[10] = {115, 121, 370, 380, 390, 400, 410, 420, 430, 440};
    for (int k = 1; k <= 10; ++k) {
        // Names count from 1 and the array from 0: k = 3 reads 370, so INTER_3_POS_X is 370 and
        // INTER_3_POS_YAW is 375.
        const int32_t f = interFirst[k - 1];
        AddSeries(v, "INTER_" + std::to_string(k) + "_POS_", {"X", "Y", "Z", "PITCH", "ROLL", "YAW"},
                  {f, f + 1, f + 2, f + 3, f + 4, f + 5});
    }
    Add(v, "INTERPOSVALID", 205);
    // These ten are separate from the plain INTERPOSVALID above, which has its own number, 205.
    AddNumbered(v, "INTERPOSVALID_", 10, 470);
    AddTenIntermediate(v, "INTERMEDIATE_VEL_", 131, 132, 460);
    AddTenIntermediate(v, "INTERMEDIATE_TIME_", 304, 305, 480);
    Add(v, "STOPPOS_TIME", 306);
    AddSeries(v, "TARGET_", {"X", "Y", "Z"}, {340, 341, 342});
    Add(v, "STOPCRIT_VMIN", 127);

    // Start values and state.
    AddSeries(v, "COG_", {"X", "Y", "Z"}, {155, 156, 157});
    // Roll is listed first but pitch has the lower number, and yaw lies apart at 141, so the
    // numbers are written out.
    AddSeries(v, "ANGLE_", {"ROLL", "PITCH", "YAW"}, {134, 133, 141});
    Add(v, "VEL", 295);
    Add(v, "VEL_PRE_IMP", 298);
    Add(v, "VEL_DIR", 296);
    Add(v, "VEL_Z", 301);
    // The numbers skip 298, which belongs to VEL_PRE_IMP, so a run would not fit here.
    AddSeries(v, "VEL_", {"ROLL", "PITCH", "YAW"}, {299, 297, 300});
    Add(v, "INIT_STEERING", 511);
    AddSeries(v, "ACC_GLOB_", {"X", "Y", "Z"}, {519, 520, 521});
    Add(v, "VEH_STATE", 576);

    // Body, masses and dimensions.
    Add(v, "WEIGHT", 302);
    Add(v, "OCC_FRONT", 216);
    Add(v, "OCC_REAR", 217);
    Add(v, "ROOF_CARGO", 219);
    Add(v, "TRUNK_CARGO", 262);
    AddSeries(v, "MOMENT_", {"ROLL", "PITCH", "YAW"}, {213, 212, 214});
    // As in the series above, pitch has the lowest number, one below roll.
    AddSeries(v, "MOMENT_", {"ROLL_L", "PITCH_L", "YAW_L"}, {600, 599, 601});
    Add(v, "COG_HEIGHT", 154);
    Add(v, "COG_HEIGHT_2", 598);
    Add(v, "COG_AXLE", 153);
    Add(v, "COG_AXLE_2", 510);
    Add(v, "WHEELBASE", 303);
    Add(v, "WHEELBASE_2_3", 578);
    Add(v, "WHEELBASE_3_4", 579);
    // Takes 514 to 518, right up to ACC_GLOB_X at 519, so a sixth track width could not follow on.
    AddNumbered(v, "TRACKWIDTH_", 5, 514);
    // FRONTOVERHANG has 505, after COGPOS and TYPE, so the suffix order is not the number order.
    AddSeries(v, "VEH_", {"LENGTH", "WIDTH", "HEIGHT", "FRONTOVERHANG", "COGPOS", "TYPE"},
              {500, 501, 502, 505, 503, 504});
    Add(v, "NROFWHEELS", 609);
    Add(v, "ABS_ON", 574);
    Add(v, "ABS_CYCLETIME", 575);
    Add(v, "USETMEASY", 294);
    Add(v, "USE_ROLLSTIFFNESS", 610);

    // Wheels.
    AddSeries(v, "FX0P_", kSideAxle, Run(165, 6));
    AddSeries(v, "FXMAX_", kSideAxle, Run(171, 6));
    AddSeries(v, "FXSLIP_", kSideAxle, Run(177, 6));
    // L1 has the last number of its block, 242, while L2 to R3 take 237 to 241. SXSLIP_, SYMAX_
    // and SYSLIP_ follow the same pattern, so Run would number these four series wrongly.
    AddSeries(v, "SXMAX_", kSideAxle, {242, 237, 238, 239, 240, 241});
    AddSeries(v, "SXSLIP_", kSideAxle, {248, 243, 244, 245, 246, 247});
    AddSeries(v, "FY0P_", kSideAxle, Run(183, 6));
    AddSeries(v, "FYMAX_", kSideAxle, Run(189, 6));
    AddSeries(v, "FYSLIP_", kSideAxle, Run(195, 6));
    AddSeries(v, "SYMAX_", kSideAxle, {254, 249, 250, 251, 252, 253});
    AddSeries(v, "SYSLIP_", kSideAxle, {260, 255, 256, 257, 258, 259});
    AddSeries(v, "IWHEEL_", kSideAxle, Run(206, 6));
    AddSeries(v, "STIFFNESS_", kAxleSide, Run(224, 6));
    AddSeries(v, "DAMPING_", kAxleSide, Run(158, 6));
    AddSeries(v, "ANGLE_SLIP_", kAxleSide, Run(135, 6));
    // The four tyre series that follow use separate blocks of six: width from 586, TYRE_DUEL_ from
    // 603, TYRE_DUELSP_ from 592 and diameter from 580.
    AddNumbered(v, "TYRE_WIDTH_", 6, 586);
    AddNumbered(v, "TYRE_DUEL_", 6, 603);
    AddNumbered(v, "TYRE_DUELSP_", 6, 592);
    AddNumbered(v, "TYRE_DIAM_", 6, 580);
    AddSeries(v, "BRAKING_", kSideAxle, Run(142, 6));
    AddNumbered(v, "STEERING_", 3, 221);
    AddSeries(v, "SUSPTRAVEL_", {"1L", "1R", "2L", "2R", "3L", "3R"}, Run(231, 6));
    // This stem has no closing underscore, so the names read TYRE_PHI1 to TYRE_PHI6; the same
    // holds for TYRE_SA and the TYRE_WC stems.
    AddNumbered(v, "TYRE_PHI", 6, 263);
    AddNumbered(v, "TYRE_SA", 6, 269);
    AddSeries(v, "TYRE_FX_", kFiveAxles, Run(308, 10));
    AddSeries(v, "TYRE_FY_", kFiveAxles, Run(318, 10));
    AddSeries(v, "TYRE_FZ_", kFiveAxles, Run(328, 10));
    AddNumbered(v, "TYRE_WCX", 6, 275);
    AddNumbered(v, "TYRE_WCY", 6, 281);
    AddNumbered(v, "TYRE_WCZ", 6, 287);

    // Current impact and collision settings.
    Add(v, "COEFF_FRICT", 149);
    Add(v, "COEFF_FRICTION", 150);
    Add(v, "COEFF_REST", 151);
    Add(v, "COEFF_REST2", 152);
    Add(v, "IMPACT_ANGLE", 201);
    AddSeries(v, "IMPACT_", {"X", "Y", "Z"}, {202, 203, 204});
    Add(v, "PENETRATION_DEPTH", 105);
    Add(v, "OVERALL_EES", 307);
    AddSeries(v, "IMP_",
              {"FIXEDCONTPLANE", "FIXEDRESTITUTION", "FIXEDFRICTION", "FIXEDCONTSLOPEANGLE", "FIXEDPOIHEIGHT"},
              {620, 621, 622, 623, 624});
    // Runs in the same order as the FIXED names above, five numbers higher: IMP_FIXEDRESTITUTION
    // is 621 and IMP_RESTITUTION is 626.
    AddSeries(v, "IMP_", {"CONTPLANEANGLE", "RESTITUTION", "CONTFRICTION", "CONTPLANESLOPEANGLE", "POIHEIGHT"},
              {625, 626, 627, 628, 629});
    AddSeries(v, "CHASSIS_", {"FRICTION", "RESTITUTION", "STIFFNESS"}, {630, 631, 632});
    Add(v, "IMPACTMODEL", 527);
    Add(v, "CRASHDETECTION", 570);
    Add(v, "AUTOCALCSECCOLL", 571);

    // Simulation, screen and driver settings.
    Add(v, "INTEGRATIONSTEP", 106);
    Add(v, "NROFCARS", 215);
    Add(v, "SAVEEACHINTSTEP", 525);
    Add(v, "SIMMODEL", 526);
    Add(v, "LOCKFORWARDSPATH", 572);
    Add(v, "LOCKBACKWARDSPATH", 573);
    Add(v, "SIMSTOPCRIT", 577);
    Add(v, "SCREENREFRESH", 220);
    Add(v, "UPDATESCREEN", 293);
    // The numbers are scattered, and LOOKAHEAD at 645 is the highest in this list.
    AddSeries(v, "DRIVERMOD_", {"TMIN", "TMAX", "STOPATFIRSTCOLL", "LOOKAHEAD"}, {512, 513, 602, 645});
    Add(v, "PROJECTNAME", 218);

    // Wind.
    AddSeries(v, "",
              {"CWAFRONT", "CWASIDE", "CWAREAR", "CWATOP", "PROZHFRONT", "PROZHSIDE", "PROZHREAR", "PROZHTOP",
               "PROZVFRONT", "PROZVSIDE", "PROZVREAR"},
              {540, 541, 542, 543, 544, 545, 546, 547, 548, 549, 550});
    AddSeries(v, "WIND_", {"TON", "TOFF", "VWIND_X", "VWIND_Y", "VWIND_Z", "USEWIND", "VWINDRES", "VWINDDIR"},
              {551, 552, 553, 554, 555, 556, 557, 558});

    // Indexed parameters.
    Add(v, "TIREFRICTION", 522);
    Add(v, "FOLLOWPOINT_X", 523);
    Add(v, "FOLLOWPOINT_Y", 524);
    Add(v, "ROLLSTIFFNESS", 611);
    AddSeries(v, "PSLOPE_",
              {"ZREF", "SANGLE_X", "SANGLE_Y", "USESOFTSOIL", "SS_VK", "SS_VN", "SS_Z0", "SS_FRICT_MIN", "SS_FRICT_MAX",
               "SS_FRICT_K"},
              {633, 634, 635, 636, 637, 638, 639, 640, 641, 642});
    Add(v, "ROAD3D_DITCHSLOPE_LEFT", 643);
    Add(v, "ROAD3D_DITCHSLOPE_RIGHT", 644);

    // Puts the subject groups into number order, so QUALWEIGHTROT_INTER_1 (104) is followed by
    // PENETRATION_DEPTH (105) and INTEGRATIONSTEP (106). Entries with equal numbers would keep the
    // order in which they were added.
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return v;
}

// The list needs no sorting, as the numbers rise with the names.
EnumValues BuildImpactParameterNames()
{
    EnumValues v;
    const char* const names[] = {
        "IMP_CAR1",
        "IMP_CAR2",
        "IMP_TIME1",
        "IMP_TIME2",
        "IMP_V1PRE",
        "IMP_V1POST",
        "IMP_DELTAV1",
        "IMP_EES1",
        "IMP_DEF1",
        "IMP_V2PRE",
        "IMP_V2POST",
        "IMP_DELTAV2",
        "IMP_EES2",
        "IMP_DEF2",
        "IMP_REST",
        "IMP_VSEP",
        "IMP_MY",
        "IMP_PIMPX",
        "IMP_PIMPY",
        "IMP_PIMPZ",
        "IMP_PHI",
        "IMP_PSI",
        "IMP_DEFENERGY",
        "IMP_IMPFORCE",
        "IMP_IMPFORCE_X",
        "IMP_IMPFORCE_Y",
        "IMP_IMPFORCE_Z",
        "IMP_IMPFORCE_PHI",
        "IMP_RELCOLLANGLE",
        "IMP_PIMPX_LOC_1",
        "IMP_PIMPY_LOC_1",
        "IMP_PIMPZ_LOC_1",
        "IMP_PIMPX_LOC_2",
        "IMP_PIMPY_LOC_2",
        "IMP_PIMPZ_LOC_2",
        "IMP_IMPFORCE_X_LOC_1",
        "IMP_IMPFORCE_Y_LOC_1",
        "IMP_IMPFORCE_Z_LOC_1",
        "IMP_IMPFORCE_X_LOC_2",
        "IMP_IMPFORCE_Y_LOC_2",
        "IMP_IMPFORCE_Z_LOC_2",
        "IMP_DELTAV1_LONG",
        "IMP_DELTAV1_LAT",
        "IMP_DELTAV2_LONG",
        "IMP_DELTAV2_LAT",
    };
    // Each name's number is 100 plus its place in the array: IMP_CAR1 is 100, IMP_REST 114 and
    // IMP_DELTAV2_LAT 144. A name put in the middle would renumber all names after it, so
    // additions belong at the end.
    int32_t number = 100;
    for (const char* name : names) Add(v, name, number++);
    return v;
}

} // namespace

const EnumValues& ParameterDoubleNames()
{
    // A local static is built on the first call, once even if several threads arrive together, and
    // the returned reference stays valid until the program ends.
    static const EnumValues names = BuildParameterDoubleNames();
    return names;
}

const EnumValues& ImpactParameterNames()
{
    // Held the same way but built independently, so asking for one list does not build the other.
    static const EnumValues names = BuildImpactParameterNames();
    return names;
}

} // namespace automation
