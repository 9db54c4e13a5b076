/*
 * Copies, duplicates and deletes vehicles in the global table g_Cars and keeps what refers to them
 * by index in step. A copy starts with plain assignment, then rebuilds in the target what has to
 * be its own: index, phases, ellipsoids, box name, contact mesh and drawing. Deleting is built on
 * copying: the vehicles behind the gap move down one by one and the last slot is dropped. Sight
 * lines and user-defined positions are corrected before the move. An open sequence editor is told
 * about new phases along the way.
 */
#include "program/core/AutomationLinks.h"
#include "program/model/manoeuvres/SeqHelper.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/model/vehicledata/SightLines.h"
#include "program/model/vehicledata/VehicleTable.h"

#include "program/model/vehicle/Car3DModel.h"

namespace {

// Copying writes data sets; whatever a step does to the keep-results flags,
// the user's choice stands afterwards.
class KeepResultsFlags {
public:
    // Reads both flags on entry; the destructor puts them back on every way out of the function
    // that holds the object.
    KeepResultsFlags() : m_forward(g_bKeepForwardResults), m_backward(g_bKeepBackwardResults) {}
    ~KeepResultsFlags()
    {
        g_bKeepForwardResults = m_forward;
        g_bKeepBackwardResults = m_backward;
    }
    // A second object would write the flags back at a time of its own, so copying is ruled out.
    KeepResultsFlags(const KeepResultsFlags&) = delete;
    KeepResultsFlags& operator=(const KeepResultsFlags&) = delete;

private:
    const int32_t m_forward;
    const int32_t m_backward;
};

// Null while the editor is closed, so callers test the result before each use.
SeqDialogWindows* OpenSequenceEditor()
{
    return g_SeqHelper.pSequenzDlg ? g_SeqHelper.windows : nullptr;
}

// Adds src's phases behind one another in their order. The position grows only when a phase is
// really added: of three phases with the start point left out, the other two get 1000 and 1001.
void AppendPhases(CCar& dst, const CCar& src, bool withStart)
{
    const int count = src.GetNrOfSequences();
    int pos = 1000;
    for (int i = 0; i < count; ++i) {
        CNewSeq50 seq;
        if (!src.GetSequence(i, &seq)) continue;
        if (!withStart && seq.type == SeqType::StartPoint) continue;
        dst.AddSequence(pos++, seq);
    }
}

void CopyDrawings(CCar& dst, const CCar& src)
{
    dst.m_DxfTime.Detach(src.m_DxfTime, -1);
    dst.m_DxfTime.SetColor(dst);
}

} // namespace

// Overwrites slot dst with the vehicle in slot src. As unsigned, a negative index becomes huge and
// fails the same test as one too large; kExchangeSlot itself is accepted on both sides. Returns 0
// with nothing changed for a bad index or equal slots.
int CCar::CopyCar(int src, int dst)
{
    if (static_cast<unsigned>(src) > kExchangeSlot || static_cast<unsigned>(dst) > kExchangeSlot || src == dst)
        return 0;
    const KeepResultsFlags keep;
    const CCar& from = g_Cars[src];
    CCar& to = g_Cars[dst];

    to = from;
    // Set after the assignment, so that the vehicle carries the number of its own slot and not
    // that of the source.
    to.m_nIndex = static_cast<uint8_t>(dst);
    to.WriteDataSet(0, true);
    to.m_strName = from.m_strName;
    to.m_strFileName = from.m_strFileName;

    if (SeqDialogWindows* editor = OpenSequenceEditor()) editor->AddStartSeqToAll();
    // Clears the target's phases, including a start phase the editor may just have added, since
    // AppendPhases brings the source's own start phase along.
    to.FreeAllSeqs();
    AppendPhases(to, from, true);
    if (SeqDialogWindows* editor = OpenSequenceEditor()) editor->UpdateCarColumn(dst);

    to.m_Rollover.CreateEllipsoids();
    to.MakeBoxName(dst);
    to.Activate();
    to.CreateNormalCar();

    // Copied after Activate and CreateNormalCar, so the source's values stand whatever those steps
    // have set.
    to.m_KinParams = from.m_KinParams;
    to.m_Path.Copy(from.m_Path);
    to.m_Path.SetSplineMode(from.m_Path.GetSplineMode());
    to.m_TrackParams = from.m_TrackParams;

    CopyDrawings(to, from);
    if (const C3DCarModel* model = to.m_DxfTime.Get3DModel(); model && !model->GetFileName().empty())
        to.m_DxfTime.Load3DModel(to, model->GetFileName());
    to.m_ContactMesh.BuildFromCarDrawing(nullptr);

    // The links are taken over as they are, as indices into the table. When DeleteCar moves
    // vehicles down, they still hold the old numbers until it corrects them at the end.
    to.m_nTowingVehicle = from.m_nTowingVehicle;
    to.m_bDecoupled = from.m_bDecoupled;
    to.m_dDrawbarLength = from.m_dDrawbarLength;
    to.m_dHitchHeight = from.m_dHitchHeight;
    to.m_dCouplingUnused = from.m_dCouplingUnused;
    to.m_dHitchOverhang = from.m_dHitchOverhang;
    for (int i = 0; i < 3; ++i) to.m_HitchLimits[i] = from.m_HitchLimits[i];
    to.m_dCouplingStrength = from.m_dCouplingStrength;
    to.m_dHitchLateral = from.m_dHitchLateral;
    to.m_dEyeLateral = from.m_dEyeLateral;
    to.m_nTowedTrailer = from.m_nTowedTrailer;

    Dde().InvalidateMainFrame();
    return 1;
}

// Appends a copy of vehicle src to the table. Returns 0 when the table is full, src is not a
// vehicle in use or the list refuses a new one. With fresh set, the copy gets a start phase of its
// own and src's phases without their start points; otherwise it gets all of src's phases.
int CCar::DuplicateCar(int src, int fresh)
{
    if (g_nCars >= kMaxCars || static_cast<unsigned>(src) >= static_cast<unsigned>(g_nCars)) return 0;
    const KeepResultsFlags keep;
    if (g_pCarList) {
        if (!g_pCarList->AddCar(false)) return 0;
    } else {
        // The old count is the index of the new slot, so it is used before it is raised.
        g_Cars[g_nCars].InitRurov(g_nCars);
        ++g_nCars;
    }
    // Read only now that the vehicle has been added: with three vehicles before, the count is 4
    // and the copy lies at index 3.
    const int n = g_nCars;
    const int index = n - 1;
    const CCar& from = g_Cars[src];
    CCar& to = g_Cars[index];

    to = from;
    to.m_nIndex = static_cast<uint8_t>(index);
    to.WriteDataSet(0, true);
    to.m_strName = L"V " + from.m_strName;
    to.m_strFileName = to.m_strName;

    if (SeqDialogWindows* editor = OpenSequenceEditor()) editor->AddStartSeqToAll();
    if (fresh) {
        // One start phase of its own whatever the index: the full default set
        // of a new vehicle would put a second braking run before src's phases.
        to.InitSequences(0);
        AppendPhases(to, from, false);
    } else {
        to.FreeAllSeqs();
        AppendPhases(to, from, true);
    }
    if (SeqDialogWindows* editor = OpenSequenceEditor()) editor->UpdateCarColumn(index);

    to.m_Rollover.CreateEllipsoids();
    to.m_ContactMesh.BuildFromCarDrawing(nullptr);
    to.MakeBoxName(index);
    to.Activate();
    to.CreateNormalCar();
    to.m_KinParams = from.m_KinParams;
    to.m_Path.Copy(from.m_Path);
    to.m_TrackParams = from.m_TrackParams;
    CopyDrawings(to, from);
    // A copy of a tractor would also tow its trailer, a copy of a trailer name
    // a vehicle that does not tow it.
    to.m_nTowingVehicle = -1;
    to.m_nTowedTrailer = -1;

    Dde().InvalidateMainFrame();
    return 1;
}

void VehicleReferencesDeleted(int i)
{
    // Runs backwards because erasing moves the later lines down. With vehicle 2 deleted, a line
    // from 1 to 4 becomes 1 to 3, and a line that touches 2 goes.
    for (size_t k = g_SightLines.size(); k-- > 0;) {
        CSightLine& line = g_SightLines[k];
        if (line.car1 == i || line.car2 == i) {
            g_SightLines.Erase(k);
            continue;
        }
        if (line.car1 > i) --line.car1;
        if (line.car2 > i) --line.car2;
    }
    g_pCustomVehPositions->VehicleDeleted(i);
}

void VehicleReferencesExchanged(int a, int b)
{
    for (CSightLine& line : g_SightLines) {
        for (int32_t* car : {&line.car1, &line.car2}) {
            // The second test must be an else: with a = 1 and b = 2, a 1 just turned into 2 would
            // otherwise turn back into 1.
            if (*car == a)
                *car = b;
            else if (*car == b)
                *car = a;
        }
    }
    g_pCustomVehPositions->VehiclesExchanged(a, b);
}

int DeleteCar(int i)
{
    // Comes first, while the count still includes the vehicle, since the range test relies on it.
    if (i >= 0 && i < g_nCars) VehicleReferencesDeleted(i);
    // Goes upwards, so each slot is overwritten only after its content has moved on. Deleting 1 of
    // four vehicles copies 2 to 1, then 3 to 2, and leaves slot 3 to be dropped.
    for (int j = i + 1; j < g_nCars; ++j) CCar::CopyCar(j, j - 1);
    if (g_pCarList) {
        g_pCarList->RemoveCar(i, true);
    } else if (i >= 0 && i < g_nCars) {
        // Without a list the table alone is trimmed, with the links the list would fix.
        const int last = g_nCars - 1;
        g_Cars[last].FreeAll();
        g_nCars = static_cast<int16_t>(last);
        for (int k = 0; k < g_nCars; ++k) {
            // With vehicle 1 deleted, a link to 1 becomes -1, a link to 3 becomes 2, and 0 or -1
            // stay.
            for (int32_t* link : {&g_Cars[k].m_nTowingVehicle, &g_Cars[k].m_nTowedTrailer}) {
                if (*link == i)
                    *link = -1;
                else if (*link > i)
                    --*link;
            }
        }
    }
    return 1;
}
