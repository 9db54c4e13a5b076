#pragma once
// Which phases the modeless phase dialogs are editing, so that no dialog
// writes into a phase that was freed. The dialogs themselves live in the
// window layer, which installs the service that closes them.
struct CNewSeq50;

// The phase dialogs, in the order of their pointers.
enum SeqDialog : int {
    kSeqDlgFriction = 0,
    kSeqDlgSpeedLimits,
    kSeqDlgWetFriction,
    kSeqDlgDeltaV,
    kSeqDlgSynchronisation,
    kSeqDlgReaction,
    kSeqDlgBrakingForces,
    kSeqDlgCount
};

// What the window layer does for the bookkeeping below; none in tests.
class SeqDialogWindows {
public:
    virtual ~SeqDialogWindows() = default;
    // After a phase was forgotten: closes the dialogs left without a phase.
    virtual void CloseOrphanedDialogs() = 0;
    // Posts a close request to every open phase dialog.
    virtual void CloseAll() = 0;
    // Shows the vehicle's phases again in the open sequence editor.
    virtual void UpdateCarColumn(int car) = 0;
    // Gives every vehicle without one its start phase in the open sequence editor.
    virtual void AddStartSeqToAll() {}
};

struct SeqHelper {
    CNewSeq50* phase[kSeqDlgCount] = {};
    CNewSeq50* geometryPhase = nullptr;  // of the geometry-change dialog
    void* pSequenzDlg = nullptr;         // the open sequence editor
    SeqDialogWindows* windows = nullptr; // not owned

    void InitSeqHelper();
    // Nulls every dialog pointer equal to p, then closes the dialogs left without one.
    void ForgetSeqDialogPhase(const CNewSeq50* p);
};

extern SeqHelper g_SeqHelper;

// The vehicle index each phase dialog shows: entries 5..11 for the reaction,
// synchronisation, delta-v, speed-limit, wet-friction, per-wheel friction and
// braking-forces dialogs.
extern int g_SeqDlgCar[12];

void CloseSeqDialogs();
