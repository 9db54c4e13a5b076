/*
 * Loads and saves single objects by file, with the extension choosing between a multibody
 * definition, an FE model and, for anything else, a vehicle. VehicleFileDlg gets a path from an
 * installed dialog or the standard one and passes it to ObjectFileIO, several times when copies
 * are wanted. ObjectFileIO hands the work to the project links or to LoadVehicle and SaveVehicle.
 * Vehicle numbers count from 1 in the dialog and from 0 below it.
 */
#include "program/project/FileIO.h"

#include "platform/fw/Cursor.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/project/ProjectHost.h"
#include "program/project/ProjectLinks.h"
#include "program/project/QuietObjectFiles.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <algorithm>
#include <cwchar>

namespace {

// Set while a QuietObjectFiles object lives; ObjectFileIO then leaves out the error box for a
// refused multibody file.
bool g_quietObjectFiles = false;

// g_nMessageLevel: ask before a vehicle file replaces a vehicle in use.
constexpr int32_t kAskReplaceVehicle = 0x40;
// g_nMabaMode: several copies of one vehicle may be loaded at once.
constexpr int32_t kMabaMultipleLoad = 0x1;
// The dialog's overwrite prompt.
constexpr uint32_t kOverwritePrompt = 0x2;

bool IsCarInUse(int vehicle)
{
    return vehicle >= 0 && vehicle < g_nCars;
}

// The next free slot as a new vehicle of the list; -1 when the table is full.
int AddNewCar()
{
    const int index = g_nCars;
    if (index < 0 || index >= kMaxCars) return -1;
    if (g_pCarList) return g_pCarList->AddCar(true) ? index : -1;
    // Without a list object the slot is set up here and the count raised last: with 3 vehicles in
    // use, index 3 is filled and g_nCars becomes 4.
    g_Cars[index].InitRurov(index);
    ++g_nCars;
    return index;
}

// Numbers count from 1 and take two places plus a blank: index 0 gives "1" and two blanks, index
// 11 gives "12" and one.
std::wstring NumberPrefix(int vehicle)
{
    wchar_t number[16];
    std::swprintf(number, 16, L"%-2d ", vehicle + 1);
    return number;
}

// Gives 0 when the user declines the replacement or no vehicle can be added. `start` may be null;
// otherwise it must point to two floats, x and y.
int LoadVehicle(const std::wstring& path, int vehicle, const float* start)
{
    const bool inUse = IsCarInUse(vehicle);
    if (inUse) {
        if ((g_nMessageLevel & kAskReplaceVehicle) && QuestionBox(kStrReplaceVehicle) != fw::IDYES) return 0;
    } else {
        // An index not in use loads into a vehicle added at the end of the
        // list, so that no slot outside the list is filled.
        if (vehicle < 0 || vehicle >= kMaxCars) return 0;
        // From here on the index asked for no longer counts: with 3 vehicles in use, a request for
        // index 5 goes on with index 3.
        vehicle = AddNewCar();
        if (vehicle < 0) return 0;
    }
    InitWertByIndex(path, vehicle, inUse ? 1 : 0, 0);
    CCar& car = g_Cars[vehicle];
    const std::wstring title = FileTitle(path);
    car.m_strName = car.m_strFileName = car.m_strText[0] = car.m_strText[1] = title;
    // The position is set before ApplyUserValues and WriteDataSet, so that both work with it.
    if (start) {
        car.m_AxleData.startPos.x = start[0];
        car.m_AxleData.startPos.y = start[1];
    }
    car.ApplyUserValues();
    car.WriteDataSet(0, true);
    car.MakeBoxName(vehicle);
    car.CreateNormalCar();
    car.Activate();
    TheProjectHost().FillCarCombo();
    return 1;
}

int SaveVehicle(void* owner, const std::wstring& path, int vehicle)
{
    if (!IsCarInUse(vehicle)) {
        InfoBox(owner, kStrNoSuchVehicle);
        return 0;
    }
    // A file that was not written renames nothing.
    if (!ProjectLink().ExportVehicleDataFile(path, vehicle)) return 0;
    CCar& car = g_Cars[vehicle];
    const std::wstring title = FileTitle(path);
    car.m_strName = title;
    // The title is cut or filled to seven characters: "Van" at index 1 gives "2", two blanks,
    // "Van" and four blanks.
    std::wstring box = title.substr(0, 7);
    box.resize(7, L' ');
    car.SetBoxName(NumberPrefix(vehicle) + box);
    return 1;
}

} // namespace

// The earlier value is kept so that objects can be nested: when an inner one ends, the files stay
// quiet until the outer one ends too.
QuietObjectFiles::QuietObjectFiles() : m_previous(g_quietObjectFiles)
{
    g_quietObjectFiles = true;
}

QuietObjectFiles::~QuietObjectFiles()
{
    g_quietObjectFiles = m_previous;
}

void CCar::SetBoxName(const std::wstring& text)
{
    m_strBoxName = text;
}

int ObjectFileIO(void* owner, int op, const std::wstring& path, int vehicle, const float* start)
{
    fw::ScopedWaitCursor wait;
    ProjectLinks& links = ProjectLink();
    const std::wstring ext = UpperExtension(path);
    if (ext == L".MBDEF") {
        if (op == kObjectLoad) {
            // Stays false without a question when there are no bodies that could be replaced.
            bool replace = false;
            if (links.MultibodyHasBodies())
                replace =
                    fw::ShowMessage(LoadAppString(kStrReplaceMultibody), fw::MB_YESNO, L"", g_hwndView) == fw::IDYES;
            const bool read = links.ReadMultibodyDefinition(path, replace, start);
            TheProjectHost().InvalidatePlanView();
            if (!read && !g_quietObjectFiles) ErrorBoxText(links.MultibodyRefusalMessage(), path);
            return read ? 1 : 0;
        }
        if (op == kObjectSave) return links.WriteMultibodyDefinition(path) ? 1 : 0;
        return 0;
    }
    if (ext == L".IN") {
        if (op == kObjectLoad) {
            const bool read = links.LoadFEModel(path);
            TheProjectHost().InvalidatePlanView();
            return read ? 1 : 0;
        }
        if (op == kObjectSave) return links.SaveFEModel(path) ? 1 : 0;
        return 0;
    }
    if (op == kObjectLoad) return LoadVehicle(path, vehicle, start);
    if (op == kObjectSave) return SaveVehicle(owner, path, vehicle);
    return 0;
}

namespace {
VehicleFileDialog g_vehicleFileDialog;
}

// An empty dialog makes VehicleFileDlg use the standard one again.
void SetVehicleFileDialog(VehicleFileDialog dialog)
{
    g_vehicleFileDialog = std::move(dialog);
}

// `number` counts from 1. The result is 1 on every path, after a cancelled dialog or a failed load
// as well, so it does not tell success.
int VehicleFileDlg(void* owner, int open, int number, int)
{
    std::wstring path;
    if (g_vehicleFileDialog) {
        if (!g_vehicleFileDialog(owner, open != 0, number, path)) return 1;
    } else {
        FileDialogSetup setup;
        setup.open = open != 0;
        setup.title = LoadAppString(open ? kStrOpenTitle : kStrSaveTitle);
        setup.filters = {{L"XML (*.xml)", L"*.xml"}, {LoadAppString(kStrAllFilesFilter), L"*.*"}};
        setup.defaultExtension = L"xml";
        if (!open) setup.flags |= kOverwritePrompt;
        if (!ShowFileDialog(owner, setup, path)) return 1;
    }

    if (!open) {
        ObjectFileIO(owner, kObjectSave, path, number - 1);
        return 1;
    }
    // -1 stands for the plain single load; only the question about several copies sets another
    // value.
    int count = -1;
    if (g_nMabaMode & kMabaMultipleLoad) {
        if (fw::ShowMessage(L"Sollen mehrere gleichartige Objekte geladen werden ?", fw::MB_YESNO, L"MABA", owner) ==
            fw::IDYES) {
            const int most = kMaxCars - g_nCars;
            if (!TheProjectHost().AskLoadCount(most, count)) return 1;
            // Raising a negative answer to 0 keeps it from being taken for the single load below.
            count = std::clamp(count, 0, most);
        }
    }
    if (count < 0) {
        ObjectFileIO(owner, kObjectLoad, path, number - 1);
        return 1;
    }
    for (int i = 0; i <= count; ++i) {
        const int vehicle = number - 1 + i;
        // A multibody or FE file can give 1 as well without a vehicle standing at this index, so
        // the index is checked before g_Cars is used.
        if (ObjectFileIO(owner, kObjectLoad, path, vehicle) && IsCarInUse(vehicle)) g_Cars[vehicle].InitSequences(2);
    }
    return 1;
}
