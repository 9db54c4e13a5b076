#pragma once
// The forward run: every active vehicle advances in steps of the run's step
// width, pass by pass, storing data sets every storage interval, until the
// vehicles stop, a contact is found or the user ends it. With secondary
// collisions calculated automatically, each contact is calculated and the run
// goes on from the post-impact state. Headless: the window that hosts it
// supplies the stop flag, the repaints and the pump.
#include "program/model/vehicle/PolygonClip.h"

#include <cstdint>
#include <string>

struct CollisionPair;

class CRurovBackwardsDlg;

// The step width chosen for runs [s]; runs work with g_dCurTimeStep.
extern double g_dTimeStep;
// Store a data set after every step, not only every storage interval.
extern int32_t g_bSaveEveryStep;
extern int32_t g_bSimStarted;
extern int32_t g_bDataModified;
extern int32_t g_NewImpactCalculated;
// 1 when the last run stopped at a contact.
extern int32_t g_nLastDetectResult;
// No display refresh per pass.
extern int32_t g_bSilentRun;
extern int32_t g_bCollisionFound;
// The main frame's time display follows runs.
extern int32_t g_bShowSimProgress;

// Sets g_dTimeStep and g_dCurTimeStep; false, changing nothing, for a width
// that is not a positive finite number.
bool SetSimTimeStep(double dt);
// Steps of dt per 5 ms of simulated time, at least one.
int StepsPer5ms(double dt);

class ForwardRunHost {
public:
    virtual ~ForwardRunHost() = default;
    // The view's stop flag: non-zero ends the run after the current pass.
    virtual int32_t& StopFlag() = 0;
    // Pumps the window messages; true when the user pressed Esc or clicked.
    virtual bool CheckUserAbort();
    // The left mouse button or Ctrl is held: the run passes on.
    virtual bool ContinueHeld() { return false; }
    virtual void RepaintAfterPass() {}
    virtual void EraseAtEnd() {}
    // A command the user dynamics library returned.
    virtual void RunCommand(const std::wstring& /*command*/) {}
    // The document the user dynamics library is given with its commands.
    virtual void* Document() { return nullptr; }
    // Puts every vehicle back at its start position.
    virtual void ResetSimulation() {}
    // Before the first cycle of a run: two vehicles touching in their start
    // positions open the forward impact calculation.
    virtual void DetectFirstContact() {}
    // Recomputes the values window after a silent run.
    virtual void UpdateValues() {}
};

class ForwardRun {
public:
    explicit ForwardRun(ForwardRunHost& host) : m_Host(host) {}
    void SimulateForward();
    // Latest local time of the vehicles advanced in the last step.
    double LastTime() const { return m_tMax; }
    int Passes() const { return m_nPasses; }

private:
    // One cycle of passes; true when an automatically calculated collision
    // asks for the next cycle.
    bool RunCycle(bool firstCycle);
    void RunPasses();
    bool SimulatePass();
    void StoreDataSets();
    // The pending contacts of a run that stopped at one; true when the run
    // goes on from the post-impact state.
    bool HandleContacts();
    // A contact's collision calculated and taken over without the forward
    // impact window: the pair's defaults, the secondary-collision restitution
    // unless the collision counts as a primary one or a vehicle fixes k.
    void CalcContactImpact(const CollisionPair& contact);

    ForwardRunHost& m_Host;
    double m_tMax = -1e30;
    int m_nPasses = 0;
    bool m_bAbort = false;
    bool m_bStopAtContact = false;
    PointVector2f m_Overlap;
};

// The forward impact controller's new impact becomes the vehicles' state:
// both impact vehicles store a data set, the collision record takes them, every
// vehicle goes on with the motion the calculation left in it, and the next
// collision of the run begins.
void TakeOverForwardImpact();
// The backward impact window's new impact becomes the pair's state: both store
// a data set, take the calculation's post-impact velocities and yaw rates,
// store them as a backward data set at the front of their histories and are
// read back from it.
void TakeOverBackwardImpact(const CRurovBackwardsDlg& backward);

// The view of the main frame that silent runs use; null while there is none.
void SetActiveRunHost(ForwardRunHost* host);
// A run from the start positions without display refresh, in the active view.
void RunForwardSimulation(int32_t, int32_t);
void SaveAllCurrPos(int slot);
void RestoreAllCurrPos(int slot);
