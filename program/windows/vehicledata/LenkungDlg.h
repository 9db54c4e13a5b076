#pragma once
// The steering dialog: wheel angles per axle, turning circle, steering wheel
// and steering time of the phase the braking and acceleration dialog edits.
// Modeless beside that dialog, one at a time; it edits only while a phase is
// being edited.
#include "kzvlib/ui/KZVDialog.h"
#include "program/windows/app/ValueDialogs.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicledata/SteeringGeometry.h"

class CCar;
class wxScrollEvent;
struct CNewSeq50;

enum : int {
    IDD_LENKUNG = 299,

    IDC_STEER_CIRCLE = 980,
    IDC_STEER_CIRCLE_UNIT = 3999,
    IDC_STEER_WHEEL = 671,
    IDC_STEER_TIME = 699,
};

// Edits of wheels 0 .. 9 (left, right of axles 1 .. 5) and the axles' bars.
extern const int kSteerAngleEdits[kSteerWheels];
extern const int kSteerBars[kSteerAxles];

// The braking dialog's vehicle and phase: the same variables, under the
// names the steering dialog knows them by.
inline int& g_nSeqEditCar = g_SeqDlgCar[11];
inline CNewSeq50*& g_pSeqEditPhase = g_SeqHelper.phase[kSeqDlgBrakingForces];

class CLenkungDlg : public KZVLib::CKZVDialog {
public:
    explicit CLenkungDlg(wxWindow* parent);
    ~CLenkungDlg() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;
    void OnOK() override;
    bool Destroy() override;

    // Takes the phase's angles and shows them; also when the braking dialog
    // selects another phase.
    void LoadCarValues();
    // Reads (save) or shows every value; also writes the angles into the
    // phase. False when an entry was refused or no phase is edited.
    bool ExchangeData(bool save);
    void PlaceWindow();
    // One scroll request of axle a's bar; thumb for the thumb requests.
    void Scroll(int axle, ScrollRequest request, int thumb = 0);

    const SteeringView& View() const { return m_view; }

private:
    static CCar* Car();
    void Redraw();
    void OnScrollEvent(wxScrollEvent& event);
    void OnClose(wxCloseEvent& event);

    WxValueDialog m_items{this};
    SteeringView m_view;
};

extern CLenkungDlg* g_pSteeringDlg;

// Installs the dialog on the braking dialog's link.
void InstallSteeringDialog();
void RemoveSteeringDialog();
