#pragma once
// A diagram window: the curves of one quantity over time or travelled way for
// every vehicle, or curves from the multibody system, imported result files
// or the optimiser's results. Headless; the window layer draws it.
#include "program/diagrams/DiaCurve.h"
#include "program/diagrams/MadymoTimeHistory.h"
#include "zeichna/render/fRect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zeichna {
class CDxfDraw;
}

class CDiaWindowList;

// The diagram types that are not plain vehicle quantities.
enum DiaType : int32_t {
    kDiaSpeed = 0,
    kDiaWay = 1,
    kDiaWayAndSpeed = 2,
    kDiaFirstMultibody = 21,
    kDiaLastMultibody = 29,
    kDiaFirstEvaluation = 30,
    kDiaLastEvaluation = 34,
    kDiaTimeHistory = 35,
    kDiaSensorPoint = 36,
    kDiaTrackerFiles = 37,
    kDiaTypeCount = 38,
};

// The multibody system's curves for a diagram; the multibody subsystem
// installs it. Fills both arrays for the kind (1 to 9) and may set the
// title; returns the number of curves.
class DiaMultibodySource {
public:
    virtual ~DiaMultibodySource() = default;
    virtual int GetDiagramCurves(int kind, int currentCount, CDiaCurveArray& x, CDiaCurveArray& y,
                                 std::wstring& title) = 0;
};
// Not owned; null: no multibody curves.
void SetDiaMultibodySource(DiaMultibodySource* source);

// What the window layer does for a diagram: range, repaint. Installed per
// window; without one (headless) nothing is shown.
class DiaWindowView {
public:
    virtual ~DiaWindowView() = default;
    virtual void AutoRange() = 0;
    // All four limits from the data.
    virtual void FitRange() = 0;
    virtual void Repaint(bool erase) = 0;
};

// The menu text of a diagram command, which becomes the title; the window
// layer installs it. Without one the title is empty.
using DiaMenuTextSource = std::wstring (*)(int32_t command);
void SetDiaMenuTextSource(DiaMenuTextSource source);

// The diagrams' x axis: 0 time, otherwise travelled way (DIAGRAMS/XAXIS).
int32_t& DiaXAxis();

// The command that selects a diagram type; 0 for types without one.
int32_t DiaCommandOfType(int32_t type);
// The type a command selects; -1 when it selects none.
int32_t DiaTypeOfCommand(int32_t command);

class CDiaWindow {
public:
    CDiaWindow();
    ~CDiaWindow();
    CDiaWindow(const CDiaWindow&) = delete;
    CDiaWindow& operator=(const CDiaWindow&) = delete;

    // Number of curve slots the type gives the current vehicles; 0 for the
    // types whose curves come from their source.
    int32_t CalcCurveCount() const;
    void BuildCurves();
    // Type, title and the two flags of the command; 341 for 0.
    void SetCommand(int32_t command);
    int32_t GetCommand() const { return DiaCommandOfType(m_nType); }
    void PrepareFilteredCurves();
    // The import commands; nothing changes when the dialog is cancelled.
    void ImportTimeHistory();
    void ImportFEResults();

    // Not owned.
    DiaWindowView* m_pView = nullptr;

    CDiaWindowList* m_pList = nullptr;
    CDiaWindow* m_pNext = nullptr;
    CDiaWindow* m_pPrev = nullptr;
    CMadymoTimeHistory m_TimeHistory;
    std::unique_ptr<Zeichna::CDxfDraw> m_DistanceDrawing;
    std::unique_ptr<Zeichna::CDxfDraw> m_TimeDrawing;
    Zeichna::fRect m_Range;            // x minimum, y maximum, x maximum, y minimum
    int32_t m_bAutoX = 0, m_bAutoY = 0;
    int32_t m_bMultibody = 0;
    int32_t m_bImported = 0;
    std::wstring m_strTitle;
    int32_t m_nCurves = 0;
    int32_t m_nCFCClass = 0;           // 0: no filtering
    CDiaCurveArray m_XCurves;
    CDiaCurveArray m_YCurves;
    CDiaCurveArray m_FilteredCurves;
    int32_t m_bParamAxis = 0;          // x axis shows an optimiser parameter
    int32_t m_nType = 1;

    // The command the project file stores for the window.
    int32_t m_nCommand = 341;
    // What the window's caption shows.
    std::wstring m_strCaption;

private:
    void AddVehicleValues(int v, CCar& car);
    void AddEvaluationCurves(int v, CCar& car);
    void LabelSensorCurves(int v, CCar& car);
};
