/*
 * Lets the user filter a photo catalogue by manufacturer, EES range and direction, look at the
 * photos of the chosen row, and set where the catalogue and its pictures are found. The pages meet
 * in CEESSheet: the selection page leaves the picture name, the EES and the source of the current
 * row there, and the picture page reads them when it comes to the front. The settings page first
 * stores its values in the profile, then has the selection page rebuild its filter and query
 * again.
 */
#pragma once
// The three pages of the photo catalogue's sheet.
#include "platform/ui/Dialog.h"
#include "program/app/VehicleDbTables.h"
#include "program/windows/collision/EESCatalogueQuery.h"
#include "rastex/Dib.h"

#include <string>

class wxChoice;
class CEESPhotoList;
class CEESSheet;
class CPictureViewCtrl;
namespace KZVLib {
class CKZVListCtrl;
}

// The unit label and the photo list carry the same ids on the selection page and on the picture
// page, so a lookup by these ids has to start from the page and not from the sheet.
enum : int {
    IDC_EES_MANUFACTURER = 1361,
    IDC_EES_RANGE = 1016,
    IDC_EES_DIRECTION = 1017,
    IDC_EES_UNIT = 1365,
    IDC_EES_LIST = 1394,
    IDC_EES_PHOTOS = 1362,
    IDC_EES_PICTURE = 1359,
    IDC_EES_VALUE = 1364,
    IDC_EES_ZOOM_IN = 1623,
    IDC_EES_ZOOM_OUT = 1624,
    IDC_EES_DBASE = 1366,
    IDC_EES_CHOOSE_DBASE = 1395,
    IDC_EES_PICTUREDIR = 1367,
    IDC_EES_CHOOSE_DIR = 1368,
    IDC_EES_ADD_DIR = 1369,
    IDC_EES_USEAZT = 1633,
    IDC_EES_USEVARNOK1999 = 1634,
    IDC_EES_USEVARNOK2002 = 1635,
    IDC_EES_USEVARNOK2005 = 1636,
    IDC_EES_LINK1 = 1640,
    IDC_EES_LINK2 = 1641,
};

class CPEESSelection : public ui::PropertyPage {
public:
    CPEESSelection(wxWindow* parent, CEESSheet& sheet);
    ~CPEESSelection() override;

    int OnInitDialog() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    bool OpenCatalogue();
    std::wstring BuildFilter();
    void Requery();
    void TakeSelection();
    // The speed is given in km/h whatever unit is displayed, and its sign is dropped. If no name
    // begins with the prefix, the choice falls back to the asterisk.
    void SelectManufacturerEES(const std::wstring& prefix, double eesKmh);
    std::wstring GetItemDescription(int row) const;
    // Another catalogue file: the table is opened on it at the next requery.
    void SetDatabasePath(const std::wstring& path);

    KZVLib::CKZVListCtrl* GetList() const { return m_pList; }
    CEESPhotoList* GetPhotoList() const { return m_pPhotos; }
    const std::wstring& GetFilter() const { return m_strFilter; }
    int GetCurrentRow() const { return m_nCurrent; }

    CDaoEESDBase m_Table;

private:
    void OnPhotoDblClk();

    CEESSheet& m_sheet;
    std::wstring m_strPath;
    std::wstring m_strFilter;
    // Stays on the last valid row while the list reports no selection, and returns to 0 with each
    // requery.
    int m_nCurrent = 0;
    wxChoice* m_pManufacturer = nullptr;
    wxChoice* m_pRange = nullptr;
    wxChoice* m_pDirection = nullptr;
    KZVLib::CKZVListCtrl* m_pList = nullptr;
    CEESPhotoList* m_pPhotos = nullptr;
};

class CPEESPicture : public ui::PropertyPage {
public:
    CPEESPicture(wxWindow* parent, CEESSheet& sheet);
    ~CPEESPicture() override;

    int OnInitDialog() override;
    void OnSetActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void LoadSelectedPhoto();
    CPictureViewCtrl* GetView() const { return m_pView; }
    CEESPhotoList* GetPhotoList() const { return m_pPhotos; }
    HDIB GetPicture() const { return m_hPicture; }

private:
    // Takes the picture over and shows it; a null one changes nothing.
    void ShowPicture(HDIB picture);
    void OnPhotoDblClk();

    CEESSheet& m_sheet;
    CPictureViewCtrl* m_pView = nullptr;
    CEESPhotoList* m_pPhotos = nullptr;
    // Owned by the page, which frees it when another picture takes its place and in the
    // destructor. A caller of GetPicture must neither free the handle nor keep it.
    HDIB m_hPicture = nullptr;
};

class CPEESSettings : public ui::PropertyPage {
public:
    CPEESSettings(wxWindow* parent, CEESSheet& sheet);

    int OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    bool OnKillActive() override;
    bool OnCommand(int code, int id, wxWindow* control) override;

    void OnChooseDatabase();
    void OnChoosePictureDir(bool add);

    std::wstring m_strDatabase;
    std::wstring m_strPictureDirs;
    // These defaults last until OnInitDialog puts the stored settings over them.
    int m_nUseAZT = 1, m_nUseVarnok1999 = 0, m_nUseVarnok2002 = 0, m_nUseVarnok2005 = 0;

private:
    void WriteSources();
    void RequerySelection();

    CEESSheet& m_sheet;
};

// The public sources of the two catalogues behind the settings page's links.
inline constexpr const wchar_t* kAZTSource = L"https://www.azt-automotive.com";
inline constexpr const wchar_t* kVarnokSource = L"https://www.varnok.de";
