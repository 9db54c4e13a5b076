/*
 * Serves automation calls for commands and queries, friction values, the optimizer, driver
 * settings, project and drawing files, map coordinates and file checksums. Much of the work is
 * passed on to shared global objects, so changes take effect for the whole program and not just
 * for the calling client. Numbers are checked in small helpers before a table is touched, and a
 * bad one is ignored or answered with a fixed value such as 0.0 or -1.0. Some methods depend on
 * earlier calls: CalcCollision needs its dialog to be visible, and the answer to Request waits in
 * a member.
 */
#include "program/app/ColvexDoc.h"

#include "kzvlib/FileVersionInfo.h"
#include "kzvlib/KZVGPSInterpreter.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/app/AppDocuments.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AutomationLinks.h"
#include "program/app/ColvexApp.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/RurovForwards.h"
#include "program/model/collision/RurovList.h"
#include "program/project/ProjectFileOp.h"
#include "program/project/QuietObjectFiles.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicledata/RenumberFiles.h"
#include "zeichna/document/DxfDraw.h"

#include <array>
#include <cstdio>
#include <fstream>

namespace {

// One stored data set per g_SaveInter steps of this fixed length [s].
constexpr double kStoredStepUnit = 0.015;
// Longest command text the interpreter takes.
constexpr size_t kMaxCommand = 255;
// The save format automation writes.
constexpr int32_t kAutomationSaveVersion = 0x13131442;
constexpr int kObjectLoad = 100;
constexpr int kDxfRead = 0;
constexpr int kDxfWrite = 1;

// Driver settings live in every slot of the table, whether a vehicle uses it or not.
bool IsDriverSlot(int car)
{
    return car >= 0 && car < kMaxCars;
}

// The index is not checked here, so a caller passing a client's number must test it with
// IsDriverSlot first.
CPIDCtrl& SteeringPID(int car)
{
    return g_Cars[car].m_PID[1];
}

// Null for an index outside the list. The count and the access must pass the same flag, or the
// limit would belong to a different selection of polygons.
SlopePolygon* FrictionPolygon(int which)
{
    if (which < 0 || which >= g_FrictionPolygons.GetPolygonCount(false)) return nullptr;
    return g_FrictionPolygons.GetPolygon(which, false);
}

std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Eight steps, one per bit, of the CRC-32 with its polynomial in reflected form. Entry 128
        // is shifted seven times down to 1, and the eighth step turns it into 0xEDB88320.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

KZVLib::CKZVGPSInterpreter Utm(double longitude, double latitude)
{
    KZVLib::CKZVGPSInterpreter gps;
    gps.LongLatToUTM(longitude, latitude);
    return gps;
}

} // namespace

void CColvexDoc::ShowWindow()
{
    Dde().ShowMainFrame();
}

bool CColvexDoc::Execute(const std::string& command)
{
    std::wstring text = fw::FromUtf8(command);
    // The limit is applied after the conversion, so it counts wide characters and not UTF-8 bytes.
    // A longer command is cut, not refused.
    if (text.size() > kMaxCommand) text.resize(kMaxCommand);
    if (CColvexApp* app = AppIfAny()) app->OnDDECommand(text);
    return true;
}

bool CColvexDoc::Request(const std::string& what)
{
    strRequestVal.clear();
    // The client gets the answer from this member, and the next request replaces it. The result
    // true does not say whether the name was known.
    strRequestVal = g_ServerCardata.GetValue(what);
    return true;
}

double CColvexDoc::GetPolyFriction(int16_t which)
{
    const SlopePolygon* polygon = FrictionPolygon(which);
    // The -1.0 marks a missing polygon; SetPolyFriction ignores such a number silently.
    return polygon ? polygon->m_dMue : -1.0;
}

void CColvexDoc::SetPolyFriction(int16_t which, double value)
{
    if (SlopePolygon* polygon = FrictionPolygon(which)) polygon->m_dMue = value;
}

int16_t CColvexDoc::GetNrOfFrictionPolys()
{
    // Valid numbers for GetPolyFriction run from 0 to one less than this count.
    return static_cast<int16_t>(g_FrictionPolygons.GetPolygonCount(false));
}

double CColvexDoc::EvaluateSolution()
{
    return Optimizer().EvaluateSolution();
}

double CColvexDoc::EvaluateSolutionFullRotation()
{
    return Optimizer().EvaluateSolutionFullRotation();
}

void CColvexDoc::SetParameterArray(int16_t count, int32_t a, int32_t b, int32_t c, double value)
{
    // The count only decides whether the message appears. The values are shown, not stored.
    if (count < 1) return;
    char text[160];
    // A very large double can print more than 300 digits; snprintf then cuts the text to fit the
    // buffer.
    std::snprintf(text, sizeof text, "%d, %d, %d, %lf", a, b, c, value);
    fw::ShowMessage(fw::FromUtf8(text));
}

// The caller must provide room for three numbers whatever count it passes: the count is ignored,
// and the 3 in the parameter is not enforced by the language.
void CColvexDoc::SetParameterArray1(int16_t, int16_t car[3])
{
    car[0] = 1;
    car[1] = 2;
    car[2] = 3;
}

double CColvexDoc::GetTime()
{
    // The clock of slot 0 stands for the whole simulation.
    return g_Cars[0].GetLocalTime();
}

double CColvexDoc::GetTColl()
{
    CRurovData first;
    // Entry 0 of the list supplies the time; -1.0 means there is no such entry.
    return g_RurovList.GetRurov(0, &first) ? first.time : -1.0;
}

double CColvexDoc::GetDT()
{
    // With g_SaveInter at 2, for example, the stored sets lie 0.03 s apart.
    return g_SaveInter * kStoredStepUnit;
}

void CColvexDoc::SetDriverModel(int16_t model)
{
    for (int car = 0; car < kMaxCars; ++car) g_Cars[car].m_nDriverModel = model;
}

int16_t CColvexDoc::GetDriverModel()
{
    // Only slot 0 is read, so a model given to another slot by SetDriverModelCar does not show
    // here.
    return static_cast<int16_t>(g_Cars[0].m_nDriverModel);
}

void CColvexDoc::GetPIDValues(double& p, double& i, double& d)
{
    const CPIDCtrl& pid = SteeringPID(0);
    p = pid.coeff[0];
    i = pid.coeff[1];
    d = pid.coeff[2];
}

void CColvexDoc::SetPIDValues(double p, double i, double d)
{
    for (int car = 0; car < kMaxCars; ++car) SetPIDValuesCar(static_cast<int16_t>(car), p, i, d);
}

double CColvexDoc::GetPIDValues_1(int16_t which)
{
    return GetPIDValuesCar(0, which);
}

double CColvexDoc::GetPIDValuesCar(int16_t car, int16_t which)
{
    // The numbers 0, 1 and 2 select p, i and d. A bad slot or number gives 0.0, which can also be
    // a real coefficient.
    if (!IsDriverSlot(car) || which < 0 || which > 2) return 0.0;
    return SteeringPID(car).coeff[which];
}

void CColvexDoc::SetPIDValuesCar(int16_t car, double p, double i, double d)
{
    if (!IsDriverSlot(car)) return;
    CPIDCtrl& pid = SteeringPID(car);
    pid.coeff[0] = p;
    pid.coeff[1] = i;
    pid.coeff[2] = d;
}

void CColvexDoc::ReadDxf(const std::string& path)
{
    TheFileOpeners().DxfFileIO(kDxfRead, &g_DxfDraw, fw::FromUtf8(path), 0, -1, false);
}

void CColvexDoc::SaveDxf(const std::string& path)
{
    TheFileOpeners().DxfFileIO(kDxfWrite, &g_DxfDraw, fw::FromUtf8(path), 0, -1, false);
}

void CColvexDoc::SaveProjectAs(const std::string& path)
{
    // No result reaches the client, so it has to check for itself that the project was written.
    TheFileOpeners().ProjectFileOp(FrameLink().Window(), PROJ_SAVEAS, fw::FromUtf8(path), 0, kAutomationSaveVersion);
}

void CColvexDoc::DxfSelectAll()
{
    g_DxfDraw.SelectAll(0, 0);
}

void CColvexDoc::DxfRotateSel(double phiX, double phiY, double phiZ)
{
    // With all angles zero the drawing is not touched at all.
    if (phiX == 0.0 && phiY == 0.0 && phiZ == 0.0) return;
    // The point passed along is the coordinate origin, not the middle of the selection.
    g_DxfDraw.Rotate3DSelected(phiX, phiY, phiZ, Tensa::Vector3f(0, 0, 0));
}

void CColvexDoc::DeleteAllFrictionPolygons()
{
    g_FrictionPolygons.RemoveAll();
}

void CColvexDoc::GetCameraParameters(float& posX, float& posY, float& posZ, float& rotX, float& rotY,
                                     float& focalLength, int16_t& relMode)
{
    DdeHost::Camera camera;
    // Without a camera the caller's variables keep their values, so a client should preset them if
    // it needs to notice this.
    if (!Dde().GetCameraParameters(camera)) return;
    posX = camera.posX;
    posY = camera.posY;
    posZ = camera.posZ;
    rotX = camera.rotX;
    rotY = camera.rotY;
    focalLength = camera.focalLength;
    relMode = camera.relMode;
}

void CColvexDoc::CalcCollision()
{
    // Does nothing while the dialog is not visible, and the same test guards the use of its
    // pointer. SetDefaultImpactParameters can open the dialog beforehand.
    if (IsRurovForwardsDlgVisible()) g_pRurovForwardsDlg->Calculate();
}

bool CColvexDoc::LoadCarDefinition(int16_t car, const std::string& path)
{
    // Needs a name to stay alive until the method returns; an unnamed temporary would be gone
    // before the load begins.
    const QuietObjectFiles quiet;
    return TheFileOpeners().ObjectFileIO(FrameLink().Window(), kObjectLoad, fw::FromUtf8(path), car, nullptr) != 0;
}

bool CColvexDoc::LoadCarRolloverDefinition(int16_t car, const std::string& path)
{
    if (!IsDriverSlot(car)) return false;
    return TheFileOpeners().LoadRolloverDefinition(g_Cars[car], fw::FromUtf8(path));
}

bool CColvexDoc::NumRenameAllFiles(const std::string& folder, const std::string& extension, std::string* error)
{
    return RenumberFiles(folder, extension, error);
}

void CColvexDoc::RunOptimizer(double, double)
{
    // Both arguments of the call are ignored; the optimizer runs with the settings it already has.
    Optimizer().Optimize();
}

void CColvexDoc::ResetUndo()
{
    g_bUndoOn = 0;
}

void CColvexDoc::GotoColl(int16_t)
{
    Optimizer().ResetToStart(0);
}

void CColvexDoc::SetBusy()
{
    // Written to the same store that Request reads, so a client can ask for BUSY. Nothing in this
    // method sets it back.
    g_ServerCardata.SetValue("BUSY", "1");
}

void CColvexDoc::ModelToUser(int16_t car)
{
    if (IsDriverSlot(car)) g_Cars[car].ModelToUser();
}

uint32_t CColvexDoc::CalculateCRC(const std::string& path)
{
    // Built on the first call and kept for later ones.
    static const std::array<uint32_t, 256> table = MakeCrcTable();
    std::ifstream in(path, std::ios::binary);
    // An empty file also gives 0, because the start value inverted at the end is 0, so 0 alone
    // does not prove a failure.
    if (!in) return 0;
    uint32_t crc = 0xFFFFFFFFu;
    char buffer[65536];
    // The last block is usually short: the read then fails but still delivers bytes. A file of
    // 70000 bytes gives 65536 and then 4464, and both must be counted.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize k = 0; k < n; ++k)
            crc = table[(crc ^ static_cast<unsigned char>(buffer[k])) & 0xFFu] ^ (crc >> 8);
        // Leaves after a short block, at the end of the file or on an error; the test below tells
        // the two apart.
        if (!in) break;
    }
    // A read error part way is a file that could not be read.
    if (in.bad()) return 0;
    return ~crc;
}

void CColvexDoc::LongLatToUTM(double longitude, double latitude, double& utmX, double& utmY)
{
    // One conversion supplies both values. The zone is not handed back, and UTM coordinates are
    // unique only within a zone, so the client must know it from elsewhere.
    const KZVLib::CKZVGPSInterpreter gps = Utm(longitude, latitude);
    utmX = gps.m_dUTMEasting;
    utmY = gps.m_dUTMNorthing;
}

double CColvexDoc::LongLatToUTM_X(double longitude, double latitude)
{
    return Utm(longitude, latitude).m_dUTMEasting;
}

double CColvexDoc::LongLatToUTM_Y(double longitude, double latitude)
{
    return Utm(longitude, latitude).m_dUTMNorthing;
}

std::string CColvexDoc::GetParameterStr(int16_t, int16_t param)
{
    constexpr int16_t kProgramVersion = 1;
    // An unknown number is answered with this text, not with an empty string, so a client has to
    // compare against it.
    if (param != kProgramVersion) return "parameter not found";
    return fw::ToUtf8(KZVLib::KZVGetVersionInfo());
}

int16_t CColvexDoc::GetNrOfSlopePolys()
{
    return static_cast<int16_t>(g_SlopePolygons.GetPolygonCount(false));
}
