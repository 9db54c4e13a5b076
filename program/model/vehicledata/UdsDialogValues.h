#pragma once
// What the recorder window's start-time and correction dialogs do to the
// vehicle selected in that window, without the windows.
class CCar;

// The recorder window as its dialogs reach it.
class UdsWindowLink {
public:
    // The selected vehicle, an index into the vehicle list; -1 for none.
    virtual int SelectedCar() const = 0;
    virtual void Redraw() = 0;
    // Its two flags for the start-time dialog, which the dialog's Cancel clears.
    virtual void ClearStartTimeFlags() = 0;

protected:
    ~UdsWindowLink() = default;
};

// The open recorder window; null while there is none.
extern UdsWindowLink* g_pUDSWnd;

// The recorder window's vehicle; null without a window or selection, or when
// the index lies outside the vehicle list (the vehicle was removed).
CCar* UdsSelectedCar();

// The recorded heading at start time t laid onto the vehicle's start values:
// the start velocity turned to it (its magnitude kept), the start yaw set,
// and the model state taken from them. False, changing nothing, without a
// recorded sample after t or with a heading that is no number.
bool ApplyUdsStartTime(CCar& car, double t);
