/*
 * Runs the specification text import under a progress window, turning its callback for a year into
 * status text, bar position and a cancel answer.
 */
#include "program/windows/vehicledata/SpecsImportWindow.h"

#include "kzvlib/ui/KZVProgressDlg.h"
#include "program/app/VehicleDbTables.h"
#include "program/model/vehicledata/VehicleSpecsImport.h"

int ImportVehicleSpecsWithProgress(wxWindow* parent, const std::wstring& sourceFolder, const std::wstring& targetFolder)
{
    KZVLib::CKZVProgressDlg progress(parent);
    const int result = ImportVehicleSpecsText(
        sourceFolder, targetFolder,
        [&progress](int year) {
            if (progress.GetCancelState()) return false;
            progress.m_strStatus = L"SP" + std::to_wstring(year) + L".txt";
            // The + 1 counts the last year too: the first year gives 0, and the last stays below 1
            // while its file is still being read.
            progress.SetProgress(float(year - kSpecsFirstYear) / float(kSpecsLastYear - kSpecsFirstYear + 1));
            progress.UpdateFields();
            return !progress.GetCancelState();
        },
        ProgramFolder());
    progress.DestroyWindow();
    return result;
}
