#pragma once
// The steering dialog of a braking or acceleration phase in steering mode 11,
// as the braking and acceleration dialog reaches it. The dialog itself comes
// later and installs itself here; until then there is none and the calls do
// nothing.
class wxWindow;

class SteeringDialogLink {
public:
    virtual ~SteeringDialogLink() = default;
    virtual bool Exists() const = 0;
    // Creates and shows the dialog for the braking dialog's phase and vehicle.
    virtual void Create(wxWindow* parent) = 0;
    // Shows the phase's steering values again.
    virtual void LoadCarValues() = 0;
    virtual void Destroy() = 0;
};

// The installed dialog link, null while none is installed.
SteeringDialogLink* TheSteeringDialog();
// Installs a link (not owned); null removes it.
void SetSteeringDialog(SteeringDialogLink* link);
