/*
 * Decides what a diagram window shows and fills its curves. SetCommand turns a menu command into a
 * type, with its title and the multibody and imported flags; BuildCurves then sizes the curve
 * arrays for that type and has them filled vehicle by vehicle. Multibody curves and menu texts
 * come from sources installed from outside, and without them the window gets no curves or an empty
 * title. The x axis choice is shared by all windows and affects how many curves some types have.
 */
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaWindowTexts.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/KZVWinApp.h"
#include "program/model/collision/Optimizer.h"
#include "program/core/AppHelpers.h"
#include "program/core/RefreshParams.h"
#include "program/core/UnitTexts.h"
#include "program/model/terrain/SlopePolygon.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <cstdarg>
#include <cwchar>
#include <utility>

namespace {

DiaMultibodySource* g_pDiaMultibody = nullptr;
DiaMenuTextSource g_pDiaMenuText = nullptr;

struct TypeCommand {
    int32_t type;
    int32_t command;
};
// Types 30 to 34 and 36 have no stored command: see DiaCommandOfType.
constexpr TypeCommand kTypeCommands[] = {
    {0, 341},    {1, 340},    {2, 7064},  {3, 115},   {4, 116},   {5, 117},   {6, 118},   {7, 4119},
    {8, 120},    {9, 121},    {10, 122},  {11, 129},  {12, 123},  {13, 124},  {14, 125},  {15, 126},
    {16, 40011}, {17, 40012}, {18, 7092}, {19, 8128}, {20, 7073}, {21, 7019}, {22, 7020}, {23, 7021},
    {24, 7022},  {25, 7023},  {26, 7024}, {27, 7025}, {28, 7006}, {29, 7056}, {30, 7017}, {31, 7018},
    {32, 7027},  {33, 7028},  {34, 7026}, {35, 7010}, {36, 7045}, {37, 7174},
};

} // namespace

void SetDiaMultibodySource(DiaMultibodySource* source)
{
    g_pDiaMultibody = source;
}
int DiaMultibodyBodyCount()
{
    return g_pDiaMultibody ? g_pDiaMultibody->BodyCount() : 0;
}

void SetDiaMenuTextSource(DiaMenuTextSource source)
{
    g_pDiaMenuText = source;
}

std::wstring DiaMenuText(int32_t command)
{
    return g_pDiaMenuText ? g_pDiaMenuText(command) : std::wstring();
}

// Returns a reference, so callers can also set the axis. Until g_pRefreshParams exists they share
// a local value, which is not carried over to it later.
int32_t& DiaXAxis()
{
    static int32_t withoutSettings = 0;
    return g_pRefreshParams ? g_pRefreshParams->m_DiaXAxis : withoutSettings;
}

int32_t DiaCommandOfType(int32_t type)
{
    // This test must precede the table search, because the table does list commands for these
    // types so that DiaTypeOfCommand can find them. Type 30, for example, gives 0 although 7017
    // leads to it.
    if ((type >= kDiaFirstEvaluation && type <= kDiaLastEvaluation) || type == kDiaSensorPoint) return 0;
    for (const TypeCommand& t : kTypeCommands)
        if (t.type == type) return t.command;
    return 0;
}

int32_t DiaTypeOfCommand(int32_t command)
{
    for (const TypeCommand& t : kTypeCommands)
        if (t.command == command) return t.type;
    // Not 0, which is a valid type.
    return -1;
}

std::vector<int32_t> DiaTypeCommands()
{
    std::vector<int32_t> commands;
    for (const TypeCommand& t : kTypeCommands) commands.push_back(t.command);
    return commands;
}

CDiaWindow::CDiaWindow()
    : m_DistanceDrawing(std::make_unique<Zeichna::CDxfDraw>()), m_TimeDrawing(std::make_unique<Zeichna::CDxfDraw>())
{}

CDiaWindow* g_pDiaPrintWnd = nullptr;

CDiaWindow::~CDiaWindow()
{
    // A print asked for by a window that has gone prints nothing of it.
    if (g_pDiaPrintWnd == this) g_pDiaPrintWnd = nullptr;
    // Its window must not outlive it, whoever drops the diagram.
    if (DiaWindowView* view = std::exchange(m_pView, nullptr)) view->Destroy();
}

// Command 0 selects type 0 through 341. An unknown command leaves the window unchanged.
void CDiaWindow::SetCommand(int32_t command)
{
    if (command == 0) command = 341;
    const int32_t type = DiaTypeOfCommand(command);
    if (type < 0) return;
    m_nType = type;
    m_nCommand = DiaCommandOfType(type);
    // The text is looked up with the command passed in, since m_nCommand is 0 for types without a
    // stored command.
    m_strTitle = g_pDiaMenuText ? g_pDiaMenuText(command) : std::wstring();
    m_bMultibody = type >= kDiaFirstMultibody && type <= kDiaLastMultibody ? 1 : 0;
    m_bImported = type == kDiaTimeHistory || type == kDiaTrackerFiles ? 1 : 0;
    if (m_pView) {
        m_pView->ShowReadout(L"");
        m_pView->ResetAnnotationTool();
    }
}

int32_t CDiaWindow::AskMultibodyCurves(int kind)
{
    if (g_pDiaMultibody) return g_pDiaMultibody->GetDiagramCurves(kind, m_nCurves, m_XCurves, m_YCurves, m_strTitle);
    m_XCurves.clear();
    m_YCurves.clear();
    return 0;
}

// The switch handles types with their own rule, and the lines after it the rest: one curve per
// wheel or per vehicle. With two listed vehicles, type 1 has 8 curves when MabaOn() holds on the
// time axis and 2 otherwise, while type 31 has 3 for any number of vehicles. Types with no rule
// give 0.
int32_t CDiaWindow::CalcCurveCount() const
{
    const int n = ListedCarCount();
    int w = 0;
    for (int v = 0; v < n; ++v)
        if (const CCar* car = ListedCar(v)) w += WheelCount(*car);
    const bool timeAxis = DiaXAxis() == 0;
    switch (m_nType) {
    case 1: return MabaOn() && timeAxis ? 4 * n : n;
    case 2: return MabaOn() && timeAxis ? 5 * n : 2 * n;
    case 4:
    case 11: return 3 * n;
    case 19: return MabaOn() ? 14 * n : 8 * n;
    case 31: return 3;
    case 33: return 2 * n;
    case 34: return 2;
    case 36: return 24 * n;
    default: break;
    }
    if (IsDiaPerWheelType(m_nType)) return w;
    if ((m_nType >= 0 && m_nType <= 20) || m_nType == 30 || m_nType == 32) return n;
    return 0;
}

void CDiaWindow::BuildCurves()
{
    m_strCaption = LoadAppString(40025) + L"- " + m_strTitle;
    // Imported curves cannot be recomputed from the vehicles, so only the caption is renewed.
    if (m_bImported) return;
    m_bParamAxis = 0;
    if (m_bMultibody) {
        m_nCurves = AskMultibodyCurves(m_nType - 20);
        PrepareFilteredCurves();
        return;
    }

    // A synchronisation phase shifts every vehicle but the first once.
    if (g_dSyncTimeShift != 0.0) {
        // With offsets of 0.5 for the first vehicle and 1.0 for this one, a shift of 0.2 gives 1.0
        // + 0.5 - 0.2 = 1.3.
        for (int i = 1; i < g_nCars; ++i) {
            g_Cars[i].m_dTimeOffset = g_Cars[i].m_dTimeOffset + g_Cars[0].m_dTimeOffset - g_dSyncTimeShift;
            g_Cars[i].m_dWayOffset = g_Cars[i].m_dWayOffset + g_Cars[0].m_dWayOffset - g_dSyncOffset;
        }
    }
    // The shift is shared by all windows. Clearing it here keeps the next build from moving the
    // vehicles again.
    g_dSyncTimeShift = 0.0;
    g_dSyncOffset = 0.0;

    // Must be read before the new count replaces it, as it decides below whether the curves are
    // kept.
    const int32_t oldCount = m_nCurves;
    m_nCurves = CalcCurveCount();
    if (m_nCurves == 0) {
        m_XCurves.clear();
        m_YCurves.clear();
        return;
    }
    for (CDiaCurveArray* a : {&m_XCurves, &m_YCurves}) {
        if (!a->empty()) {
            // With the same count only the values go, so names and visible flags survive a
            // rebuild. With another count the curves are made anew and are all visible.
            if (oldCount == m_nCurves) {
                for (int32_t i = 0; i < m_nCurves && i < static_cast<int32_t>(a->size()); ++i) (*a)[i].m_Values.clear();
            } else {
                a->clear();
            }
        }
        // An array of another source (an import before) may be shorter.
        if (a->size() < static_cast<size_t>(m_nCurves)) a->resize(static_cast<size_t>(m_nCurves));
    }
    if (!m_XCurves.empty() && !m_YCurves.empty())
        for (int32_t i = 0; i < m_nCurves && i < static_cast<int32_t>(m_YCurves.size()); ++i)
            m_YCurves[i].m_bSecondAxis = 0;

    // A null vehicle is skipped, but its position v still counts, so later vehicles keep their
    // numbers.
    for (int v = 0; v < ListedCarCount(); ++v) {
        CCar* car = ListedCar(v);
        if (!car) continue;
        AddVehicleValues(v, *car);
        AddEvaluationCurves(v, *car);
    }
    // Runs last because it needs the values of every vehicle in place.
    PrepareFilteredCurves();
}
