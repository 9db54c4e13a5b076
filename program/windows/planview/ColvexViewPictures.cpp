// The plan view's background pictures: saving one or all changed ones into
// files of their own, pictures from a scanner or camera, and their drawing
// into the scene.
#include "program/windows/planview/ColvexView.h"

#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"
#include "program/core/AppHelpers.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/RasterImages.h"
#include "program/core/RefreshParams.h"
#include "program/windows/planview/AppSceneLink.h"
#include "program/windows/planview/SceneCommandHooks.h"
#include "program/windows/planview/ViewRunLinks.h"
#include "program/project/ImageFiles.h"
#include "rastex/DepthConversion.h"
#include "rastex/Dib.h"
#include "zeichna/document/BmpFile.h"
#include "zeichna/document/FileHelpers.h"
#include "zeichna/render/DrawContext.h"

namespace {

// Saves, acquires and draws the background pictures kept in the list g_pRasterImages. Both ways of
// saving end in SavePictureAs, which writes the pixels and ties the picture to its new file. Pages
// from a device are turned into 24-bit bitmaps, handed to the list and centred in the view. The
// flag g_bRasterImagesChanged links the two sides: acquiring sets it, and SaveChangedPictures acts
// on it and clears it. Drawing depends on a bit in the refresh mode, which saving and acquiring
// switch on.
enum : int32_t {
    kCmdSavePicture = 7001,
    kCmdAcquireImage = 32826,
};

constexpr uint32_t kStrAcquireFailed = 8;
constexpr uint32_t kStrRemovePictures = 293;
constexpr uint32_t kStrPictureTitle = 5117;
constexpr uint32_t kStrPictureSaveFilter = 5161;
// The JPEG entry of the picture save filter.
constexpr int kJpegFilterIndex = 5;
constexpr uint32_t kSaveFileFlags = 0x800006;
constexpr uint32_t kShowPicturesBit = 0x20;

// Adds the picture bit and keeps all other bits of the refresh mode. Without refresh parameters
// nothing happens.
void SwitchOnPictures()
{
    if (g_pRefreshParams) g_pRefreshParams->SetRefreshMode(g_pRefreshParams->m_RefreshMode | kShowPicturesBit);
}

// Holds what both save commands have in common; the caller supplies the default extension, the
// proposed path and, if wanted, the starting folder.
FileDialogSetup PictureSaveSetup(const wchar_t* extension)
{
    FileDialogSetup setup;
    setup.open = false;
    setup.defaultExtension = extension;
    setup.filters = SplitFileFilter(LoadAppString(kStrPictureSaveFilter));
    setup.title = LoadAppString(kStrPictureTitle);
    setup.flags = kSaveFileFlags;
    return setup;
}

// The chosen file: display on, folder remembered, pixels written, and the
// picture now stands for that file.
void SavePictureAs(RasterImage& picture, const std::wstring& path)
{
    SwitchOnPictures();
    fw::Profile& profile = fw::AppProfile();
    // The default of 1 means that a profile without this entry also remembers the folder.
    // SaveSelectedPicture starts its dialog there next time.
    if (profile.GetInt(L"DIRECTORIES", L"AUTOUPDATE_BMPPATH", 1) != 0)
        profile.WriteString(L"DIRECTORIES", L"BMPPATH", DxfGetDrivePath(path));
    if (Zeichna::CTextureEntry* texture = picture.GetTexture())
        SaveDIBToFile(path, texture->GetHDib(), kImageByExtension);
    picture.m_strFileName = path;
}

// A page from the device as a 24-bit bitmap; null when the reader refuses it.
HDIB ReadDevicePage(const std::vector<uint8_t>& bytes)
{
    HDIB dib = Zeichna::ReadBmpImage(bytes.data(), bytes.size());
    // Returns null for a page that could not be read, and a page that already has 24 bits as it
    // is, without a copy.
    if (!dib || GetDIBBitPerPixel(dib) == 24) return dib;
    HDIB converted = nullptr;
    switch (GetDIBBitPerPixel(dib)) {
    case 1: converted = DIB1To24(dib); break;
    case 4: converted = DIB4To24(dib); break;
    case 8: converted = DIB8To24(dib, 0); break;
    case 16: converted = DIB16To24(dib, 0); break;
    case 32: converted = DIB32To24(dib, 0); break;
    default: break;
    }
    // The source is freed in every case, also when its depth is not supported and the result is
    // null. An 8-bit page, for example, gives a new 24-bit bitmap and the old one goes. The caller
    // owns what is returned.
    fw::GlobalFree(dib);
    return converted;
}

// Moves the picture so that the middle of its four corners lies on the point.
void CentreOn(RasterImage& picture, const Tensa::Vector2f& centre)
{
    Tensa::Vector2f corners[4];
    picture.GetCorners(corners);
    double x = 0, y = 0;
    for (const Tensa::Vector2f& c : corners) {
        x += c.x;
        y += c.y;
    }
    // Move takes a shift, not a target. Corners (0,0), (4,0), (4,2) and (0,2) add up to (8,4), so
    // their middle is (2,1); for the centre (10,5) the picture moves by (8,4). The mean of the
    // corners also holds for a rotated picture.
    picture.Move(centre.x - x / 4, centre.y - y / 4);
}

} // namespace

// Saves one picture, the first selected one, even when several are selected. A cancelled dialog
// leaves the picture and its file name as they were.
void CColvexView::SaveSelectedPicture()
{
    RasterImage* picture = g_pRasterImages ? g_pRasterImages->GetFirstSelected() : nullptr;
    if (!picture) return;
    FileDialogSetup setup = PictureSaveSetup(L".bmp");
    setup.initialFolder = fw::AppProfile().GetString(L"DIRECTORIES", L"BMPPATH", L"");
    std::wstring path = picture->m_strFileName;
    int filterIndex = 1;
    if (!RunSaveFileDialog(g_hwndView, setup, path, filterIndex) || path.empty()) return;
    SavePictureAs(*picture, path);
}

// The flag stands for the whole list, so once it is set the dialog comes up for every picture in
// turn, not just for those that changed.
void CColvexView::SaveChangedPictures()
{
    if (!g_bRasterImagesChanged) return;
    if (g_pRasterImages)
        for (RasterImage* picture = g_pRasterImages->GetHead(); picture; picture = picture->m_pNext) {
            const FileDialogSetup setup = PictureSaveSetup(L".jpg");
            // The present file name is only the proposal; the dialog may replace it.
            std::wstring path = picture->m_strFileName;
            int filterIndex = kJpegFilterIndex;
            if (RunSaveFileDialog(g_hwndView, setup, path, filterIndex) && !path.empty())
                SavePictureAs(*picture, path);
            else
                // No file: the project keeps the pixels only when it stores pictures itself.
                picture->m_strFileName.clear();
        }
    // Cleared even when dialogs were cancelled, so the questions do not come again until something
    // sets the flag anew.
    g_bRasterImagesChanged = 0;
}

void CColvexView::AcquireImage()
{
    std::vector<std::vector<uint8_t>> pages;
    const auto& acquire = TheSceneCommandHooks().acquireImages;
    // Without an acquire function the result counts as a failure, so the user gets the same
    // message as for a device error.
    const int32_t result = acquire ? acquire(g_hwndView, pages) : kAcquireFailed;
    // Pages received before a failure are still added.
    if (result < 0)
        fw::ShowMessage(LoadAppString(kStrAcquireFailed), fw::MB_OK | fw::MB_ICONERROR, L"Colvex", g_hwndView);
    if (!g_pRasterImages) return;
    for (const std::vector<uint8_t>& page : pages) {
        HDIB dib = ReadDevicePage(page);
        // A page that cannot be read is left out, and the remaining pages are still added.
        if (!dib) continue;
        SwitchOnPictures();
        // Asked only when there are pictures already; any answer but yes adds the page to them.
        if (g_pRasterImages->GetCount() > 0 && QuestionBox(kStrRemovePictures) == fw::IDYES)
            g_pRasterImages->RemoveAll();
        // The list takes the bitmap over.
        if (RasterImage* picture = g_pRasterImages->AddFromDib(dib)) CentreOn(*picture, Params().centre);
        // The new picture has no file yet; the flag makes SaveChangedPictures ask for one.
        g_bRasterImagesChanged = 1;
        Invalidate(false);
    }
}

// Draws the pictures in list order, under the given transformation if there is one. All early
// returns lie before PushMatrix, so each push meets its pop.
void AppSceneLink::DrawRasterImages(Zeichna::DrawContext& dc, const Tensa::AffineTransformation3d* transform)
{
    if (!g_pRefreshParams || !(g_pRefreshParams->m_RefreshMode & kShowPicturesBit)) return;
    if (!g_pRasterImages || g_pRasterImages->GetCount() == 0) return;
    if (transform) {
        dc.PushMatrix();
        dc.MultMatrixLocal(*transform);
    }
    for (RasterImage* picture = g_pRasterImages->GetHead(); picture; picture = picture->m_pNext)
        picture->Draw(dc.GetDC(), dc, true);
    // Must test the same condition as the push above, otherwise the matrix stack would be left
    // unbalanced.
    if (transform) dc.PopMatrix();
}

ViewCommandRows PictureCommandRows()
{
    ViewCommandRow save{kCmdSavePicture, kCmdSavePicture,
                        [](CColvexView& view, int32_t) { view.SaveSelectedPicture(); },
                        [](CColvexView&, int32_t, ViewCmdUI& ui) {
                            // The same test as at the start of SaveSelectedPicture, so the entry
                            // is enabled just when there is a picture to save.
                            ui.enabled = g_pRasterImages && g_pRasterImages->GetFirstSelected() != nullptr;
                        }};
    // Always enabled; whether a device delivers anything shows only when AcquireImage runs, and
    // that reports a failure itself.
    ViewCommandRow acquire{kCmdAcquireImage, kCmdAcquireImage, [](CColvexView& view, int32_t) { view.AcquireImage(); },
                           [](CColvexView&, int32_t, ViewCmdUI& ui) { ui.enabled = true; }};
    return {save, acquire};
}
