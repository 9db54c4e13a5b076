#pragma once
// The drawing file dialog: the file list with a preview of the drawing and,
// for a vehicle, the choice of the vehicle, of its time-dependent drawing and
// whether the drawing is fitted to the vehicle.
#include "program/windows/planview/ui/FileListDialog.h"
#include "rastex/Dib.h"

#include <functional>

class CDC;
class CFzCombo;
class wxCheckBox;
class wxChoice;
struct RECT;

namespace ui {
class DrawingSurface;
}

class CDxfFileDlg : public FileListDialog {
public:
    enum : int { IDD = 173, IDC_CARS = 1825, IDC_PREVIEW = 1826, IDC_ADAPT = 1827, IDC_DRAWINGS = 1828 };
    using PictureLoader = std::function<HDIB(const std::wstring& path)>;

    // open (1) or save, the default extension ("dxf"), the start name (".dxf"
    // or a file), the OFN_ flags. Reads PARAMETERS/DXFADAPT and writes it back.
    CDxfFileDlg(int open, const std::wstring& defaultExt, const std::wstring& fileName, uint32_t flags,
                wxWindow* parent);
    ~CDxfFileDlg() override;

    // Title and start folder by the vehicle index, then the dialog; IDOK (1) or IDCANCEL.
    int DoModal();
    // What DoModal sets before the dialog shows.
    void SetTitleAndFolder();

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    // The file name change: path is the current path, folder the one shown.
    // A path of 3 characters or fewer changes nothing.
    void PathChanged(const std::wstring& path, const std::wstring& folder);
    void PaintPreview(CDC& dc, const RECT& client);

    HDIB GetPreviewPicture() const { return m_hPreview; }
    const std::wstring& GetCurrentPath() const { return m_strPath; }
    ui::DrawingSurface* GetPreviewPane() const { return m_pPreview; }
    // The loader of preview pictures; tests record it.
    void SetPictureLoader(PictureLoader loader) { m_loadPicture = std::move(loader); }

    // Set by the caller before DoModal, read after IDOK.
    int32_t m_nCarIndex = -1; // -1: the dialog works for no vehicle
    int32_t m_nDxfIndex = -1; // -1: no drawing choice
    int32_t m_bAdapt = 1;

protected:
    void OnFileNameChange() override;

private:
    void FillDrawingCombo();

    std::wstring m_strPath;
    CFzCombo* m_pCars = nullptr;
    wxChoice* m_pDrawings = nullptr;
    wxCheckBox* m_pAdapt = nullptr;
    ui::DrawingSurface* m_pPreview = nullptr;
    HDIB m_hPreview = nullptr;
    std::wstring m_strTitle;
    PictureLoader m_loadPicture;
};
