// Writes the samples a newcomer starts from into the folder given (the
// tree's resources/samples/), made by the running program itself: the
// vehicles through the vehicle writer and their body drawings as the program
// draws them, the crossing with the drawing library's entities, the two
// projects built, run and saved as a user would, and a standing pedestrian
// as a multibody model through the model's own writer. Run it under a display:
//   xvfb-run -a build-test/bin/make_samples resources/samples
#include "tests/program/windows/app/WindowedProgram.h"
#include "tests/support/TestHome.h"

#include "platform/fw/MessageService.h"
#include "platform/tensa/Units.h"
#include "platform/ui/Modal.h"
#include "program/app/AppDocuments.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/multibody/MBSystem.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/VehicleFiles.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/OptTireMarkInfo.h"

#include <wx/event.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Tensa::kDegToRad;
constexpr int kCmdRunToEnd = 32790;
constexpr int kCmdLastStoredTime = 32794;

struct VehicleSample {
    const wchar_t* name;
    int type;                                    // vehicle type code
    double length, width, height, frontOverhang; // [m]
    double wheelbase, track;                     // [m]
    double mass;                                 // empty [kg]
    double cogHeight;                            // [m]
    double cogPos;                               // behind the front axle, % of the wheelbase
    double roll, pitch, yaw;                     // moments of inertia [kg m²]
    double tyreRadius, tyreWidth;                // [m]
    double power;                                // [PS]
    double maxSpeed;                             // [km/h]
    int maxRpm, ratedRpm;                        // [1/min]
    int gears;
    double finalDrive;
    int abs;
    double drawbar, hitchHeight, hitchOverhang; // [m]
};

// Round figures of ordinary vehicles of each class.
const std::vector<VehicleSample> kVehicles = {
    {L"Compact car", 0,    4.05,  1.75, 1.45, 0.85, 2.55, 1.50, 1200, 0.55, 40, 450, 1800,
     2000,           0.31, 0.195, 90,   185,  6500, 5500, 5,    3.9,  1,    0,  0,   0},
    {L"Estate car", 0,    4.75,  1.83, 1.50, 0.90, 2.80, 1.58, 1550, 0.57, 45, 550, 2700,
     3000,          0.32, 0.225, 150,  215,  6000, 5000, 6,    3.5,  1,    0,  0,   0},
    {L"Van", 1,    5.90,  2.00, 2.50, 0.95, 3.66, 1.72, 2200, 0.80, 45, 1200, 7500,
     8000,   0.35, 0.235, 150,  160,  4500, 3800, 6,    4.2,  1,    0,  0,    0},
    {L"Lorry with trailer",
     1,
     9.50,
     2.55,
     3.60,
     1.40,
     5.30,
     2.05,
     9000,
     1.10,
     35,
     8000,
     60000,
     65000,
     0.53,
     0.315,
     320,
     90,
     2300,
     1900,
     12,
     3.2,
     1,
     0,
     0.90,
     1.00},
    {L"Lorry with trailer - trailer",
     6,
     8.00,
     2.55,
     3.60,
     1.20,
     5.00,
     2.05,
     4000,
     1.10,
     50,
     4000,
     30000,
     32000,
     0.45,
     0.385,
     0,
     90,
     0,
     0,
     1,
     1.0,
     1,
     2.50,
     0.90,
     0},
    {L"Motorcycle", 4,    2.15, 0.85, 1.20, 0.35, 1.45, 0.10, 200, 0.60, 50, 20, 90,
     100,           0.30, 0.16, 70,   200,  9500, 8500, 6,    3.0, 1,    0,  0,  0},
    {L"Bicycle", 4,    1.75, 0.60, 1.10, 0.30, 1.10, 0.10, 15,  0.50, 55, 1, 10,
     10,         0.35, 0.04, 0,    30,   0,    0,    1,    1.0, 0,    0,  0, 0},
    {L"Pedestrian", 11,   0.30, 0.50, 1.75, 0.10, 0.20, 0.30, 75, 1.00, 50, 12, 12, 2,
     0.05,          0.10, 0,    10,   0,    0,    1,    1.0,  0,  0,    0,  0},
};

void ChooseMenu(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(g_pMainFrame);
    g_pMainFrame->GetEventHandler()->ProcessEvent(event);
    for (int i = 0; i < 5; ++i) ui::RunPendingEvents();
}

std::wstring Wide(const fs::path& p)
{
    return fw::FromUtf8(p.string());
}

bool Fail(const char* what)
{
    std::fprintf(stderr, "make_samples: %s\n", what);
    return false;
}

void SetVehicle(CCar& car, const VehicleSample& v)
{
    CarAxleData& ax = car.m_AxleData;
    car.m_nType = static_cast<int16_t>(v.type);
    ax.axles = 2;
    car.m_nWheels = 4;
    car.m_dLength = v.length;
    car.m_dWidth = v.width;
    car.m_dHeight = v.height;
    car.m_dFrontOverhang = v.frontOverhang;
    ax.axleDist[0] = v.wheelbase;
    ax.track[0] = ax.track[1] = v.track;
    ax.emptyMass = v.mass;
    car.SetCOGHeight(v.cogHeight);
    ax.cogPos = v.cogPos;
    ax.inertia[0] = v.roll;
    ax.inertia[1] = v.pitch;
    ax.inertia[2] = v.yaw;
    car.m_bABS = v.abs;
    ax.absCycleTime = 0.1;
    car.m_dTireRadius[0] = car.m_dTireRadius[1] = v.tyreRadius;
    for (int w = 0; w < 4; ++w) car.m_WheelData[w].tireWidth = v.tyreWidth;
    CarEngineData& e = car.m_Engine;
    e.power = v.power;
    e.maxSpeed = v.maxSpeed;
    e.maxRpm = v.maxRpm;
    e.ratedRpm = v.ratedRpm;
    e.gearCount = v.gears;
    e.ratio[0] = v.finalDrive;
    // Ratios stepping down to an overdrive-like top gear.
    for (int g = 1; g <= v.gears; ++g)
        e.ratio[g] = v.gears == 1 ? 1.0 : 3.6 * std::pow(0.8 / 3.6, (g - 1.0) / (v.gears - 1.0));
    car.m_dDrawbarLength = v.drawbar;
    car.m_dHitchHeight = v.hitchHeight;
    car.m_dHitchOverhang = v.hitchOverhang;
    // Springs and dampers from the static wheel loads of this mass, as a
    // vehicle of the program's own defaults gets them.
    car.UpdateCarDaempfElast();
    car.InitBrakeForceDist();
    car.UserToModel();
    car.InitVehicleShape_(true);
}

bool WriteVehicles(const fs::path& out)
{
    std::fprintf(stderr, "make_samples: vehicles\n");
    fs::create_directories(out / "vehicles");
    fs::create_directories(out / "vehicle-drawings");
    for (const VehicleSample& v : kVehicles) {
        if (!NewProject()) return Fail("no new project");
        if (!g_pCarList || !g_pCarList->AddCar(true)) return Fail("no vehicle added");
        CCar& car = g_Cars[0];
        SetVehicle(car, v);
        const fs::path xml = out / "vehicles" / (fw::ToUtf8(v.name) + ".xml");
        if (!WriteVehicleXml(Wide(xml), 0)) return Fail("vehicle file not written");
        if (!car.m_pDxfCar || car.m_pDxfCar->GetNumEntities() == 0) return Fail("no body drawing");
        const fs::path dxf = out / "vehicle-drawings" / (fw::ToUtf8(v.name) + ".dxf");
        if (!TheFileOpeners().DxfFileIO(kDxfWrite, car.m_pDxfCar.get(), Wide(dxf), kPlainDrawing, -1, false))
            return Fail("body drawing not written");
    }
    return true;
}

// Two roads of 7 m crossing at right angles: kerbs rounded at the corners,
// dashed centre lines, stop lines and the name of the place.
void DrawCrossing(Zeichna::CDxfDraw& d)
{
    const Tensa::Vector3f up(0, 0, 1);
    const float half = 3.5f, reach = 40.0f, r = 6.0f;
    auto line = [&](float x0, float y0, float x1, float y1) {
        d.AddEntityImpl(new Zeichna::CDxfLine(Tensa::Vector3f(x0, y0, 0), Tensa::Vector3f(x1, y1, 0), up, 0.0f), false);
    };
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
            // Kerb along x, kerb along y and the rounded corner between them.
            const float cx = sx * (half + r), cy = sy * (half + r);
            line(sx * (half + r), sy * half, sx * reach, sy * half);
            line(sx * half, sy * (half + r), sx * half, sy * reach);
            const double mid = std::atan2(-sy, -sx);
            d.AddEntityImpl(new Zeichna::CDxfArc(Tensa::Vector3f(cx, cy, 0), r, mid - 45 * kDegToRad,
                                                 mid + 45 * kDegToRad, up, 0.0f),
                            false);
        }
    // Centre lines, 3 m dashes with 3 m gaps, outside the crossing.
    for (int s : {-1, 1})
        for (float a = half + r + 1.0f; a + 3.0f <= reach; a += 6.0f) {
            line(s * a, 0, s * (a + 3.0f), 0);
            line(0, s * a, 0, s * (a + 3.0f));
        }
    // Stop lines of the side road.
    line(0, -(half + 1.0f), half, -(half + 1.0f));
    line(-half, half + 1.0f, 0, half + 1.0f);
    d.AddEntityImpl(
        new Zeichna::CDxfText(Tensa::Vector3f(half + r + 2.0f, half + r + 2.0f, 0), L"Crossing", 1.5f, 0.0f, 0), false);
}

bool WriteScene(const fs::path& out)
{
    if (!NewProject()) return Fail("no new project");
    DrawCrossing(g_DxfDraw);
    fs::create_directories(out / "projects");
    return TheFileOpeners().DxfFileIO(kDxfWrite, &g_DxfDraw, Wide(out / "projects" / "Crossing.dxf"), kPlainDrawing, -1,
                                      false)
               ? true
               : Fail("scene not written");
}

// A vehicle from its sample file and its body drawing, at (x, y) heading yaw
// [rad] at speed [km/h], running free for `free` metres and then braking at
// `braking` m/s² to a standstill.
bool AddVehicle(const fs::path& out, const wchar_t* name, double x, double y, double yaw, double kmh, double free,
                double braking)
{
    const int slot = g_nCars;
    const float start[2] = {float(x), float(y)};
    const std::wstring file = Wide(out / "vehicles" / (fw::ToUtf8(name) + ".xml"));
    if (!ObjectFileIO(nullptr, kObjectLoad, file, slot, start)) return Fail("vehicle not loaded");
    CCar& car = g_Cars[slot];
    if (!TheFileOpeners().DxfFileIO(kDxfRead, car.m_DxfTime.GetDrawing(0),
                                    Wide(out / "vehicle-drawings" / (fw::ToUtf8(name) + ".dxf")), kVehicleBodyDrawing,
                                    slot, true))
        return Fail("body drawing not read");
    CarAxleData& ax = car.m_AxleData;
    ax.startPos.x = x;
    ax.startPos.y = y;
    ax.startPhi = Tensa::Vector3d(0, 0, yaw);
    const double v = kmh / Tensa::kMsToKmh;
    ax.startVel = Tensa::Vector3d(v * std::cos(yaw), v * std::sin(yaw), 0);
    // The braking phase after the start point, then a phase without braking
    // put in front of it.
    car.SetPostImpactSequences(-braking, 200.0);
    CNewSeq50 rolling;
    rolling.type = SeqType::Braking;
    rolling.values[28] = free;
    car.AddSequence(car.GetNrOfSequences() - 1, rolling);
    car.UserToModel();
    car.InitStartPosNewSim();
    car.SetSeqDuration(0);
    car.ReplaceDataSets();
    return true;
}

// The rest position of every vehicle, and tyre-mark targets where its front
// wheels ran at the given shares of its run, from the run just made.
void SetTargetsFromRun(const std::vector<double>& shares)
{
    ChooseMenu(kCmdLastStoredTime);
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        car.SetTargetPos(car.GetCOGPos(), car.GetOrient(), kTargetRest, 0);
        car.ValidateTargetPos(1, kTargetRest, 0);
    }
    for (int i = 0; i < g_nCars; ++i) {
        CCar& car = g_Cars[i];
        const double end = car.GetLocalTime();
        for (double share : shares)
            for (int wheel : {0, 1}) {
                CDataSet state;
                if (!car.GetCarDataForTime(share * end, state)) continue;
                Tensa::Vector3d pos;
                double time = 0;
                car.GetClosestWheelPosition(wheel, state.pos, pos, &time, nullptr, nullptr);
                util::ref_ptr<Zeichna::COptTireMarkInfo> mark(
                    new Zeichna::COptTireMarkInfo(Tensa::Vector3f(float(pos.x), float(pos.y), 0.0f)));
                mark->SetVehicleIndex(i);
                mark->SetWheelIndex(wheel);
                mark->SetDirection(state.phi.z);
                g_DxfDraw.AddEntityImpl(mark.get(), false);
            }
    }
}

bool RunAndSave(const fs::path& path, const std::vector<double>& shares)
{
    g_bSimStopCriterion = 0;
    ChooseMenu(kCmdRunToEnd);
    SetTargetsFromRun(shares);
    if (!TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVEAS, Wide(path), 0, kProVersionCurrent))
        return Fail("project not saved");
    return true;
}

bool WriteBrakingRun(const fs::path& out)
{
    if (!NewProject()) return Fail("no new project");
    g_bCollisionDetection = 0;
    if (!TheFileOpeners().DxfFileIO(kDxfRead, &g_DxfDraw, Wide(out / "projects" / "Crossing.dxf"), kPlainDrawing, -1,
                                    false))
        return Fail("scene not read");
    // From 80 km/h, braking after 15 m (the driver's reaction) at 7.5 m/s²:
    // about 33 m more to rest.
    if (!AddVehicle(out, L"Estate car", -45.0, -1.75, 0.0, 80.0, 15.0, 7.5)) return false;
    return RunAndSave(out / "projects" / "Braking run.pro", {0.5, 0.8});
}

bool WriteCrossingCollision(const fs::path& out)
{
    if (!NewProject()) return Fail("no new project");
    g_bCollisionDetection = 1;
    if (!TheFileOpeners().DxfFileIO(kDxfRead, &g_DxfDraw, Wide(out / "projects" / "Crossing.dxf"), kPlainDrawing, -1,
                                    false))
        return Fail("scene not read");
    // The compact car on the main road at 50 km/h, the estate car from the
    // side road at 30 km/h: after about 1.3 s the estate car's front meets
    // the compact car's right side. Both brake hard once past the impact.
    if (!AddVehicle(out, L"Compact car", -16.5, -1.75, 0.0, 50.0, 20.0, 7.0)) return false;
    if (!AddVehicle(out, L"Estate car", 1.75, -15.5, 90 * kDegToRad, 30.0, 12.0, 7.0)) return false;
    return RunAndSave(out / "projects" / "Crossing collision.pro", {0.6, 0.9});
}

// A standing adult of 30 years, 1.75 m and about 75 kg, facing along x with
// the feet on the ground: the bodies carry the names the program's pedestrian
// sizing knows, so that it sizes them (and the user may size them again for
// another person from the multibody sheet). Masses, semi-axes and joint
// points come from that sizing; the joints get the stiffness and, for the
// hinges, the ranges of a relaxed adult.
struct PedestrianBody {
    const wchar_t* name;
    uint32_t colour; // 0x00BBGGRR
};

constexpr uint32_t kSkin = 0x8cb4e6, kShirt = 0xb45a28, kTrousers = 0x503c32, kShoes = 0x202020;

const PedestrianBody kPedestrianBodies[] = {
    {L"head", kSkin},
    {L"neck", kSkin},
    {L"Torso", kShirt},
    {L"Hip", kTrousers},
    {L"left upper arm", kShirt},
    {L"left lower arm", kSkin},
    {L"right upper arm", kShirt},
    {L"right lower arm", kSkin},
    {L"Femur left", kTrousers},
    {L"lower leg left", kTrousers},
    {L"foot left", kShoes},
    {L"Femur right", kTrousers},
    {L"lower leg right", kTrousers},
    {L"Foot right", kShoes},
};

struct PedestrianJoint {
    const wchar_t* name;
    int first, second; // each joint's first body is nearer the torso
    CMBJointType type;
    double lo, hi;    // hinge range [rad], the turn of the first body against the second
    double stiffness; // [N m/rad]
    double friction;  // [N m]
};

constexpr double kFree = 1e30;
const PedestrianJoint kPedestrianJoints[] = {
    {L"lower neck", 2, 1, CMBJointType::BALL_SOCKET, -kFree, kFree, 60, 1},
    {L"upper neck", 1, 0, CMBJointType::BALL_SOCKET, -kFree, kFree, 40, 1},
    {L"lumbar spine", 2, 3, CMBJointType::BALL_SOCKET, -kFree, kFree, 300, 2},
    {L"left shoulder", 2, 4, CMBJointType::BALL_SOCKET, -kFree, kFree, 15, 0.5},
    {L"left elbow", 4, 5, CMBJointType::HINGE_Y, 0.0, 2.5, 5, 0.5},
    {L"right shoulder", 2, 6, CMBJointType::BALL_SOCKET, -kFree, kFree, 15, 0.5},
    {L"right elbow", 6, 7, CMBJointType::HINGE_Y, 0.0, 2.5, 5, 0.5},
    {L"left hip", 3, 8, CMBJointType::BALL_SOCKET, -kFree, kFree, 150, 2},
    {L"left knee", 8, 9, CMBJointType::HINGE_Y, -2.4, 0.0, 80, 2},
    {L"left ankle", 9, 10, CMBJointType::HINGE_Y, -0.85, 0.35, 60, 1},
    {L"right hip", 3, 11, CMBJointType::BALL_SOCKET, -kFree, kFree, 150, 2},
    {L"right knee", 11, 12, CMBJointType::HINGE_Y, -2.4, 0.0, 80, 2},
    {L"right ankle", 12, 13, CMBJointType::HINGE_Y, -0.85, 0.35, 60, 1},
};

// The sizing shares a person's weight among the bodies of its fullest model,
// knee spheres and small dummies included, which this one leaves out: a
// person of 78 kg gives bodies of about 75 kg.
constexpr double kPedestrianWeight = 78; // [kg]

bool WritePedestrianModel(const fs::path& out)
{
    std::fprintf(stderr, "make_samples: multibody\n");
    CMBSystem model;
    for (const PedestrianBody& p : kPedestrianBodies) {
        CMultiBodyElement& b = *model.AddBody();
        b.m_strName = p.name;
        b.m_Colour1 = p.colour;
        // A 750 N person sinks about 8 mm into the ground on two feet.
        b.m_dStiffness = 50000;
        b.m_dHysteresis = 0.1;
        b.m_dFrictionGround = 0.6;
        b.m_dFrictionCars = 0.3;
    }
    for (const PedestrianJoint& p : kPedestrianJoints) {
        CMBJoint& j = *model.AddJoint();
        j.m_strName = p.name;
        j.m_nBody1 = p.first;
        j.m_nBody2 = p.second;
        j.m_pBody1 = &model.Body(size_t(p.first));
        j.m_pBody2 = &model.Body(size_t(p.second));
        j.m_nType = p.type;
        j.m_dLoLimit = p.lo;
        j.m_dHiLimit = p.hi;
        j.m_dStiffness = p.stiffness;
        j.m_dFriction = p.friction;
    }
    model.AssignSystemNumbers();
    MBPedestrianData person;
    person.m_nAge = 30;
    person.m_dHeight = 1750;
    person.m_dWeight = kPedestrianWeight;
    if (!model.ApplyPedestrianData(person, true, false, model.Body(0).System)) return Fail("pedestrian not sized");

    // Upright, every body at zero angles: each joint puts its second body
    // where the two joint points meet, the torso first.
    std::vector<Tensa::Vector3d> at(model.BodyCount());
    for (const auto& j : model.m_Joints)
        at[size_t(j->m_nBody2)] = at[size_t(j->m_nBody1)] + j->JointPos1 - j->JointPos2;
    double ground = 1e30;
    for (size_t i = 0; i < at.size(); ++i) ground = std::min(ground, at[i].z - model.Body(i).m_dC);
    for (size_t i = 0; i < at.size(); ++i) model.Body(i).SetInitPos(at[i] - Tensa::Vector3d(0, 0, ground));

    // Bodies that touch as the person stands (a joint's two, the arms at the
    // trunk) would push each other apart from the first step.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            const CMultiBodyElement& a = model.Body(i);
            const CMultiBodyElement& b = model.Body(j);
            const Tensa::Vector3d d = a.m_InitPos - b.m_InitPos;
            const bool apart =
                std::abs(d.x) > a.m_dA + b.m_dA || std::abs(d.y) > a.m_dB + b.m_dB || std::abs(d.z) > a.m_dC + b.m_dC;
            if (!apart) model.SetContact(int(i), int(j), false);
        }
    model.InitSimulation(0);

    fs::create_directories(out / "multibody");
    return model.WriteDefinitionFile(Wide(out / "multibody" / "Pedestrian model.mbdef"))
               ? true
               : Fail("multibody model not written");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_samples <folder>\n");
        return 2;
    }
    const fs::path out = fs::absolute(argv[1]);
    // A home of its own, so that the user's profile and data stay out of it.
    test_support::EnterTestHome();
    if (!ui::StartApp()) {
        std::fprintf(stderr, "make_samples: no display: run under xvfb-run\n");
        return 1;
    }
    test_support::TempFolder config;
    fw::Profile profile(config / "KZV.ini");
    profile.WriteInt(L"PARAMETERS", L"AUTOCHECKFORUPDATES", 0);
    profile.WriteInt(L"PARAMETERS", L"DOLANGUAGESEL", 0);
    bool done = false;
    RunWindowedProgram(profile, [&] {
        std::fprintf(stderr, "make_samples: started\n");
        fw::ScopedRecordingMessages messages;
        messages.service.answers = {fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO,
                                    fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO, fw::IDNO};
        done = WriteVehicles(out) && WriteScene(out) && WriteBrakingRun(out) && WriteCrossingCollision(out) &&
               WritePedestrianModel(out);
        for (const fw::MessageRecord& m : messages.service.shown)
            std::fprintf(stderr, "message: %s\n", fw::ToUtf8(m.text).c_str());
        g_bModified = 0;
    });
    return done ? 0 : 1;
}
