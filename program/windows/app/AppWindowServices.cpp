/*
 * Supplies the windowed side of services that the rest of the program reaches through interfaces:
 * messages, dialogs, clipboard, frame capture, automation commands and the optimiser's host.
 * InstallAppWindowServices registers the static objects once the toolkit has started, and
 * RemoveAppWindowServices takes them back. SetAppMainFrame supplies the frame they share through a
 * weak reference, so it may arrive later or vanish earlier, and its users test it. Commands from
 * automation and the optimiser do their work through the command router or directly on the plan
 * view, the 3D window and the pictures.
 */
#include "program/windows/app/AppWindowServices.h"

#include "kzvlib/ui/KZVDialog.h"
#include "platform/fw/BitmapInfo.h"
#include "platform/fw/Clock.h"
#include "platform/gdi/MemDC.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/GlobalMemory.h"
#include "platform/fw/MessageService.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Operation.h"
#include "platform/ui/UiApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ClipboardPictures.h"
#include "program/core/RasterImages.h"
#include "program/app/ColvexApp.h"
#include "program/app/ColvexDoc.h"
#include "program/app/LibraryPictures.h"
#include "program/app/No3DDevice.h"
#include "program/core/FileDialog.h"
#include "program/core/MessageBoxes.h"
#include "program/windows/app/MessagePopup.h"
#include "program/windows/collision/RurovForwardsWnd.h"
#include "program/app/OptimizerWorkerPool.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/PlanViewWindow.h"
#include "program/windows/planview/ViewFileCommands.h"
#include "program/windows/planview/ui/BmpFileDlg.h"
#include "program/windows/planview/ui/DatFileDlg.h"
#include "program/windows/planview/ui/DxfFileDlg.h"
#include "program/project/FileIO.h"
#include "program/project/ProjectPreview.h"
#include "program/windows/project/WindowImages.h"
#include "program/model/vehicle/CarDrawingUtils.h"
#include "program/windows/view3d/View3DRecord.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "rastex/ui/AboutDialog.h"
#include "zeichna/document/PictureDib.h"
#include "zeichna/entities/DXMeshObject.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// The reference turns null by itself when the frame is destroyed, so a late message or timer finds
// no frame instead of a dangling pointer.
wxWeakRef<wxFrame> g_mainFrame;

// The pointer must have been a wxWindow when it was turned into a plain one; this cast cannot
// correct the address of any other type.
wxWindow* AsWindow(void* owner)
{
    return static_cast<wxWindow*>(owner);
}

class WxMessageOutput : public AppMessageOutput {
public:
    // False tells the caller that the text was not shown, because there is no frame or the frame
    // has no status bar.
    bool SetStatusText(const std::wstring& text) override
    {
        wxFrame* frame = g_mainFrame.get();
        wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
        if (!bar) return false;
        bar->SetStatusText(text, 0);
        // Shown at once: long calculations do not return to the event loop.
        bar->UpdateWindowUI();
        bar->Refresh();
        bar->Update();
        return true;
    }
    void ShowPopup(const std::wstring& text) override { MessagePopup::Show(g_mainFrame.get(), text); }
};

class WxTaskDialog : public TaskDialogService {
public:
    int Show(const TaskDialogRequest& request, bool& verified) override
    {
        wxRichMessageDialog dialog(AsWindow(request.parent), request.question, request.title,
                                   wxYES_NO | wxICON_INFORMATION);
        dialog.ShowCheckBox(request.verification, verified);
        const int answer = ui::RunModal(dialog);
        // Read after the dialog has closed and whatever the answer was, so a tick made before
        // pressing No is reported too.
        verified = dialog.IsCheckBoxChecked();
        // Anything but Yes counts as No, including a dialog closed in another way.
        return answer == wxID_YES ? fw::IDYES : fw::IDNO;
    }
};

// The toolkit's filter: description and pattern pairs joined by '|'.
std::wstring JoinFilters(const FileDialogSetup& setup)
{
    // The pairs (Text, *.txt) and (All, *.*) give "Text|*.txt|All|*.*". The separator goes in
    // front of every pair but the first, since a trailing one would spoil the pairing.
    std::wstring filter;
    for (const auto& [description, pattern] : setup.filters) {
        if (!filter.empty()) filter += L'|';
        filter += description + L'|' + pattern;
    }
    return filter;
}

bool IsFolder(const std::wstring& path)
{
    std::error_code ec;
    // The error-code form answers false for a folder that cannot be reached, where the plain form
    // would throw.
    return !path.empty() && std::filesystem::is_directory(fw::ToUtf8(path), ec);
}

class WxFileDialog : public FileDialogService {
public:
    bool Show(void* owner, const FileDialogSetup& setup, std::wstring& chosen) override
    {
        // Pictures and drawings have dialog classes of their own, picked by the template id; all
        // other requests use the general chooser below.
        if (setup.dialogTemplate == CBmpFileDlg::IDD) return ShowPictureDialog(owner, setup, chosen);
        if (setup.dialogTemplate == CDxfFileDlg::IDD) return ShowDrawingDialog(owner, setup, chosen);
        KZVLib::CKZVFileDialog dialog(setup.open ? 1 : 0, std::wstring(), setup.fileName, setup.flags,
                                      JoinFilters(setup), AsWindow(owner));
        // The message is the chooser's title: none keeps the dialog's own.
        if (!setup.title.empty()) dialog.SetMessage(setup.title);
        // A folder that is not on this system (a stored "C:\") leaves the toolkit's choice.
        if (IsFolder(setup.initialFolder)) dialog.SetDirectory(setup.initialFolder);
        // Filters count from 0, so the first pair of the setup is the one selected at the start.
        dialog.SetFilterIndex(0);
        if (ui::RunModal(dialog) != wxID_OK) return false;
        chosen = ui::ChosenPath(dialog);
        return !chosen.empty();
    }

private:
    // The drawing dialog starts on ".dxf" in the folder it remembers itself.
    static bool ShowDrawingDialog(void* owner, const FileDialogSetup& setup, std::wstring& chosen)
    {
        CDxfFileDlg dialog(setup.open ? 1 : 0, setup.defaultExtension, L".dxf", setup.flags, AsWindow(owner));
        dialog.SetTitleAndFolder();
        if (ui::RunModal(dialog) != wxID_OK) return false;
        chosen = ui::ChosenPath(dialog);
        // The dialog's own path is the second source, used only when the general helper gives
        // none. If that is empty too, the choice counts as cancelled.
        if (chosen.empty()) chosen = dialog.GetPathName();
        return !chosen.empty();
    }

    static bool ShowPictureDialog(void* owner, const FileDialogSetup& setup, std::wstring& chosen)
    {
        CBmpFileDlg dialog(setup.open ? 1 : 0, setup.defaultExtension, std::wstring(), setup.flags, JoinFilters(setup),
                           AsWindow(owner));
        if (!setup.title.empty()) dialog.SetTitle(setup.title);
        dialog.SetStartFolder(setup.initialFolder);
        if (ui::RunModal(dialog) != wxID_OK) return false;
        chosen = ui::ChosenPath(dialog);
        if (chosen.empty()) chosen = dialog.GetPathName();
        return !chosen.empty();
    }
};

class WxClipboard : public ClipboardService {
public:
    bool SetData(void*, uint32_t format, const std::string& bytes) override
    {
        if (format != kClipboardOemText) return false;
        // The program's 8-bit texts are Windows-1252; the other programs here read Unicode text.
        const std::string text(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
        wxClipboardLocker lock;
        if (!lock) return false;
        // The clipboard takes ownership of the data object, so it is created with new and not
        // deleted here.
        return wxTheClipboard->SetData(new wxTextDataObject(fw::DecodeCodePage(text)));
    }

    bool AddData(void*, uint32_t format, const std::string& bytes) override
    {
        if (format != kClipboardOemText) return false;
        // The text ends at the first zero byte: the four bytes "abc" and zero give three letters.
        // The terminator would otherwise become a character of the pasted text.
        const std::string text(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
        wxClipboardLocker lock;
        if (!lock) return false;
        // GTK's clipboard holds one data object: a vector picture already
        // there goes into one object with the text.
        const wxDataFormat svgFormat{wxString(kSvgClipboardFormat)};
        wxCustomDataObject svg(svgFormat);
        if (wxTheClipboard->IsSupported(svgFormat) && wxTheClipboard->GetData(svg) && svg.GetSize() > 0) {
            // The composite owns both parts and the clipboard owns the composite, so nothing is
            // deleted here. The flag true makes the vector picture the preferred format, and a
            // program that reads only text still finds the text.
            auto* both = new wxDataObjectComposite();
            auto* vector = new wxCustomDataObject(svgFormat);
            vector->SetData(svg.GetSize(), svg.GetData());
            both->Add(vector, true);
            both->Add(new wxTextDataObject(fw::DecodeCodePage(text)));
            return wxTheClipboard->SetData(both);
        }
        return wxTheClipboard->AddData(new wxTextDataObject(fw::DecodeCodePage(text)));
    }
};

class WxClipboardPictures : public ClipboardPictureService {
public:
    ClipboardResult SetDib(void*, const void* dib, size_t bytes) override
    {
        HDIB block = fw::GlobalAlloc(fw::GHND, bytes);
        if (!block) return ClipboardResult::CannotSet;
        {
            // The inner block ends the lock before the memory is converted and freed.
            fw::GlobalLockScope to(block);
            std::memcpy(to.get(), dib, bytes);
        }
        gdi::HBITMAP bitmap = Zeichna::DibToBitmap(block);
        fw::GlobalFree(block);
        if (!bitmap) return ClipboardResult::CannotSet;
        bitmap->Flush();
        wxImage image(bitmap->Width(), bitmap->Height());
        for (int32_t y = 0; y < bitmap->Height(); ++y) {
            const uint32_t* row = bitmap->Row(y);
            // The pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000
            // becomes red 255, green 128, blue 0. Any higher byte is masked away.
            for (int32_t x = 0; x < bitmap->Width(); ++x)
                image.SetRGB(x, y, (row[x] >> 16) & 0xFF, (row[x] >> 8) & 0xFF, row[x] & 0xFF);
        }
        gdi::DeleteObject(bitmap);
        return PutBitmapOnClipboard(wxBitmap(image), true);
    }

    ClipboardResult GetDib(void*, std::vector<uint8_t>& dib) override
    {
        dib.clear();
        if (!wxTheClipboard->Open()) return ClipboardResult::CannotOpen;
        wxBitmapDataObject data;
        const bool has = wxTheClipboard->IsSupported(wxDF_BITMAP) && wxTheClipboard->GetData(data);
        // Closed by hand before the conversion, so other programs are not locked out while the
        // pixels are copied; the data object already has its own picture.
        wxTheClipboard->Close();
        // A clipboard without a picture is not an error: the result is Done and the vector stays
        // empty, so callers have to test its size.
        if (!has || !data.GetBitmap().IsOk()) return ClipboardResult::Done;
        // 24 bits, rows bottom-up and padded to four bytes, as a packed bitmap.
        const wxImage image = data.GetBitmap().ConvertToImage();
        const int32_t w = image.GetWidth(), h = image.GetHeight();
        // A row is rounded up to a multiple of four bytes. Five pixels take 15 bytes and (15 + 3)
        // / 4 * 4 gives 16; four pixels take 12 and stay at 12.
        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biSizeImage = static_cast<uint32_t>(stride * size_t(h));
        dib.assign(sizeof header + stride * size_t(h), 0);
        std::memcpy(dib.data(), &header, sizeof header);
        for (int32_t y = 0; y < h; ++y) {
            // The first image row goes to the end of the buffer, as a positive height in the
            // header means bottom-up. With three rows, y = 0 lands at 2 * stride after the header
            // and y = 2 at 0.
            uint8_t* row = dib.data() + sizeof header + stride * size_t(h - 1 - y);
            for (int32_t x = 0; x < w; ++x) {
                // Packed 24-bit bitmaps store blue first, the reverse of the order in which the
                // image is usually read.
                row[3 * x] = image.GetBlue(x, y);
                row[3 * x + 1] = image.GetGreen(x, y);
                row[3 * x + 2] = image.GetRed(x, y);
            }
        }
        return ClipboardResult::Done;
    }

    ClipboardResult HasDib(void*, bool& has) override
    {
        has = false;
        wxClipboardLocker lock;
        if (!lock) return ClipboardResult::CannotOpen;
        // Only the offered format is asked for; no picture is transferred, so this is cheaper than
        // GetDib.
        has = wxTheClipboard->IsSupported(wxDF_BITMAP);
        return ClipboardResult::Done;
    }

    ClipboardResult SetSvg(void*, const std::string& svg) override
    {
        wxClipboardLocker lock;
        if (!lock) return ClipboardResult::CannotOpen;
        auto* data = new wxCustomDataObject(wxDataFormat(wxString(kSvgClipboardFormat)));
        data->SetData(svg.size(), svg.data());
        return wxTheClipboard->SetData(data) ? ClipboardResult::Done : ClipboardResult::CannotSet;
    }

    ClipboardResult AddWindowBitmap(void* window) override
    {
        if (!window) return ClipboardResult::CannotSet;
        CopyWindowToClipboard(static_cast<wxWindow*>(window));
        return ClipboardResult::Done;
    }
};

// The main frame's screen area, whatever covers it, as the save's preview.
class WxMainFrameCapture : public MainFrameCapture {
public:
    fw::HGLOBAL CaptureMainFrame() override
    {
        wxFrame* frame = g_mainFrame.get();
        if (!frame) return nullptr;
        const wxRect area = frame->GetScreenRect();
        // RECT wants edges and not sizes, and its right and bottom lie just outside the area: x
        // 100 with width 800 gives the right edge 900.
        return CaptureScreenRectDIB(RECT{area.x, area.y, area.x + area.width, area.y + area.height});
    }
};

// Closes the main frame once the program's clock has passed the delay. It
// polls that clock, so a test that moves the clock decides the moment.
class DelayedFrameClose : public wxTimer {
public:
    void Begin(uint32_t ms)
    {
        // A second Begin starts the wait again with the new delay and drops the old one.
        m_start = fw::Clock().TickCount();
        m_delay = ms;
        Start(kPollMs);
    }
    void Notify() override
    {
        // The moment is only noticed at a poll. With a delay of 120 ms and polls at about 50, 100
        // and 150 ms, the frame closes at the third.
        if (fw::Clock().TickCount() - m_start < m_delay) return;
        // Stopped before the close, because closing may open a question whose event loop would let
        // the timer fire again.
        Stop();
        if (g_mainFrame) g_mainFrame->Close();
    }

private:
    static constexpr int kPollMs = 50;
    uint32_t m_start = 0;
    uint32_t m_delay = 0;
};

// Automation commands for the main frame and the plan view go through the
// command router, whose owners register their handlers.
class WxDdeHost : public DdeHost {
public:
    ~WxDdeHost() override
    {
        // A timer cannot outlive the toolkit; at exit without it, it is left.
        if (!wxTheApp) (void)m_close.release();
    }
    void ShowMainFrame() override
    {
        if (!g_mainFrame) return;
        g_mainFrame->Show();
        g_mainFrame->Raise();
    }
    void CloseMainFrameAfter(uint32_t ms) override
    {
        if (!wxTheApp) return;
        // Created on first use, since the host is a static object built before the toolkit runs,
        // and a timer needs the toolkit.
        if (!m_close) m_close = std::make_unique<DelayedFrameClose>();
        m_close->Begin(ms);
    }
    // Destroys the timer while the toolkit still lives, so the destructor normally has nothing
    // left to release.
    void StopTimers() { m_close.reset(); }
    bool HasMainFrame() override { return g_mainFrame.get() != nullptr; }
    void PostCommand(Target, int id) override
    {
        // Returns before the command has run: it is carried out from the event loop later, with
        // the id copied into the lambda. SendCommand below finishes routing before it returns.
        if (wxTheApp) wxTheApp->CallAfter([id] { ui::CommandRouter::Instance().Route(id); });
    }
    void SendCommand(Target, int id) override { ui::CommandRouter::Instance().Route(id); }
    void InvalidateMainFrame() override
    {
        // The plan view's picture is drawn anew only when the view is invalidated.
        if (CColvexView* view = ThePlanView(); view && g_mainFrame) view->Invalidate();
        if (g_mainFrame) g_mainFrame->Refresh();
    }
    void RedrawPlanView() override
    {
        if (CColvexView* view = ThePlanView()) view->Invalidate(true);
    }
    void RecolourVehicles() override
    {
        // The colours are changed first, so that the redraw already shows them.
        RecolourVehicles3D();
        if (CColvexApp* app = AppIfAny()) app->RedrawAll();
    }
    bool HasBackgroundPicture() override { return g_pRasterImages && g_pRasterImages->GetCount() > 0; }
    // The video goes into the named file, seen from the driver's seat of the
    // given vehicle when one is given; without the 3D window nothing is made,
    // and without the 3D device the caller hears why.
    void CreateVideo(const std::string& file, int driversView, int front) override
    {
        if (!g_p3DWindow) {
            TellNoSceneDevice();
            return;
        }
        // The camera is placed before the video starts. A driversView of 0 means no vehicle and
        // leaves the camera where it is.
        if (driversView != 0) g_p3DWindow->SetCameraRelativeTo(driversView, front != 0);
        g_p3DWindow->CreateVideo(true, fw::DecodeCodePage(file, fw::GetAnsiCodePage()));
    }
    // Without the 3D window the caller's values stay as sent.
    bool GetCameraParameters(Camera& camera) override
    {
        if (!ToolWindows().Has(ToolSlot::View3DWnd)) return false;
        GetAutomationCamera(camera);
        return true;
    }
    void SetCameraParameters(const Camera& camera) override
    {
        ToolWindow* window = ToolWindows().Get(ToolSlot::View3DWnd);
        // The window is updated only when the camera was accepted; refused values cause no redraw.
        if (window && SetAutomationCamera(camera)) window->Update();
    }
    // The paste command's reading. A clipboard without a picture leaves no
    // picture; one whose header does not match its bytes changes nothing.
    // The reading gives 24 bits, so nothing is ever below the 8 asked for.
    bool ReplaceBackgroundFromClipboard(bool toEightBits) override
    {
        (void)toEightBits;
        ClipboardPictureRead how;
        HDIB dib = ReadClipboardPicture(g_hwndView, &how);
        // Only a clipboard that cannot be opened gives false. Damaged data and a missing picture
        // list give true, although the background stays as it was.
        if (how == ClipboardPictureRead::CannotOpen) return false;
        if (how == ClipboardPictureRead::Damaged || !g_pRasterImages) {
            // The block belongs to this method until it is passed to AddFromDib, so the early way
            // out has to free it.
            if (dib) fw::GlobalFree(dib);
            return true;
        }
        // Emptied even when no block was read, which is how a clipboard without a picture leaves
        // none in the plan.
        g_pRasterImages->RemoveAll();
        if (dib) g_pRasterImages->AddFromDib(dib);
        return true;
    }
    void ReloadBackground(const std::wstring& path) override
    {
        // Only the first picture of the list is reloaded, and the scale below goes to the same
        // one; an empty or missing list is ignored.
        if (RasterImage* first = g_pRasterImages ? g_pRasterImages->GetHead() : nullptr)
            first->Load(path, false, false);
    }
    void SetBackgroundScale(double percent) override
    {
        if (RasterImage* first = g_pRasterImages ? g_pRasterImages->GetHead() : nullptr) first->SetScale(percent);
    }
    void InvalidatePlanView() override
    {
        if (CColvexView* view = ThePlanView()) view->Invalidate();
    }
    void CalcCrash0(bool deltaV, const std::wstring& value) override { RurovForwardsCalcCrash0(deltaV, value); }
    void WriteWordExchangeFile() override
    {
        if (CColvexView* view = ThePlanView()) view->WriteWordExchangeFile();
    }
    void FocusMainFrame() override
    {
        if (g_mainFrame) g_mainFrame->SetFocus();
    }
    // The document keeps the recording; the frame comes back through DrawPlanViewFrame.
    void Save2DAnimFrame() override
    {
        CColvexApp* app = AppIfAny();
        if (!g_mainFrame || !app) return;
        if (CColvexDoc* document = app->GetDocument()) document->Save2DAnimFrame();
    }
    bool DrawPlanViewFrame(const std::function<void(Zeichna::CMemDC& frame)>& use) override
    {
        // A minimised frame has no useful client area to draw in, so it is brought back before the
        // size is taken.
        if (g_mainFrame && g_mainFrame->IsIconized()) {
            g_mainFrame->Maximize(true);
            g_mainFrame->Show();
        }
        CColvexView* view = ThePlanView();
        if (!view || !view->Window()) return false;
        gdi::WindowSurface& surface = view->Window()->Surface();
        CDC* dc = surface.AcquireDC();
        if (!dc) return false;
        const POINT size = view->Window()->ClientSize();
        const RECT whole{0, 0, size.x, size.y};
        {
            // Gone before the view's device is given back: it copies itself there.
            Zeichna::CMemDC frame(dc, &whole);
            // The mapping has to be set before the scene is drawn, as it decides where the plan's
            // coordinates land in the frame.
            view->SetupViewMapping(false);
            DrawScene2D(*view, &frame, nullptr, 1000.0);
            // The caller gets the finished frame while it still exists; it must not keep the
            // reference, as the frame dies at the end of this block.
            use(frame);
        }
        // Pairs with AcquireDC above; once a device was given, no return lies between the two.
        surface.ReleaseDC(dc);
        return true;
    }
    // Vector pictures cross the clipboard as SVG here.
    bool SaveClipboardPicture(const std::wstring& path) override
    {
        wxClipboardLocker lock;
        if (!lock) return false;
        const wxDataFormat svg{wxString(kSvgClipboardFormat)};
        if (!wxTheClipboard->IsSupported(svg)) return false;
        wxCustomDataObject data(svg);
        // The bytes are copied into the local object, and the lock stays held until the file is
        // written.
        if (!wxTheClipboard->GetData(data)) return false;
        return WriteWholeFile(path, static_cast<const char*>(data.GetData()), data.GetSize());
    }
    bool SaveClipboardBitmap(const std::wstring& path) override
    {
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->IsSupported(wxDF_BITMAP)) return false;
        wxBitmapDataObject data;
        if (!wxTheClipboard->GetData(data) || !data.GetBitmap().IsOk()) return false;
        return data.GetBitmap().ConvertToImage().SaveFile(wxString(path), wxBITMAP_TYPE_BMP);
    }

private:
    std::unique_ptr<DelayedFrameClose> m_close;

    // A new file renamed over the old, so a failed write leaves the old one.
    static bool WriteWholeFile(const std::wstring& path, const char* bytes, size_t size)
    {
        const std::filesystem::path target(fw::ToUtf8(path));
        std::filesystem::path temp = target;
        // The name is extended and not replaced, so picture.svg is written as picture.svg.tmp in
        // the same folder. The rename then stays on one file system, where it swaps the file in
        // one step.
        temp += ".tmp";
        {
            // The inner block closes the file before it is renamed.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            if (!out) return false;
            out.write(bytes, static_cast<std::streamsize>(size));
            // Flushing here brings out a write error, such as a full disk, while the old file is
            // still in place.
            if (!out.flush()) return false;
        }
        std::error_code ec;
        std::filesystem::rename(temp, target, ec);
        if (!ec) return true;
        // A second error code for the clean-up: whether the leftover file could be removed does
        // not change the answer, which is false already.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
};

// The optimiser's commands go through the router at once; the run holds the
// long-operation guard, under which the commands that destroy the project or
// start another run wait until it ends.
class WxOptimizerHost : public OptimizerHost {
public:
    void SendCommand(int id) override { ui::CommandRouter::Instance().RouteNow(id); }
    bool HasMainFrame() const override { return g_mainFrame.get() != nullptr; }
    // Each Begin adds a guard and each End removes the latest one, so operations may nest: after
    // two Begins and one End the program still counts as busy.
    void BeginOperation() override { m_operations.push_back(std::make_unique<ui::OperationScope>()); }
    void EndOperation() override
    {
        // An End without a Begin is ignored, since removing from an empty vector is undefined.
        if (!m_operations.empty()) m_operations.pop_back();
    }

    static void HoldRunCommands()
    {
        // These commands are registered once at installation; they are what the guard of
        // BeginOperation holds back during a run.
        const int held[] = {kCmdResetSimulation, kCmdSimulateForward,  kCmdRunForward,
                            kCmdRunBackward,     kCmdPlanViewStartPos, kCmdPlanViewNewSim};
        for (const int id : held) ui::RegisterDestroyingCommand(id);
    }

private:
    static constexpr int kCmdRunBackward = 32792;
    std::vector<std::unique_ptr<ui::OperationScope>> m_operations;
};

// Static objects, because the services are registered as plain pointers and have to exist for as
// long as anyone may call them.
WxMessageOutput g_output;
WxDdeHost g_ddeHost;
WxOptimizerHost g_optimizerHost;
std::unique_ptr<OptimizerWorkerPool> g_optimizerWorkers;
WxTaskDialog g_taskDialog;
WxFileDialog g_fileDialog;
WxClipboard g_clipboard;
WxClipboardPictures g_clipboardPictures;
WxMainFrameCapture g_mainFrameCapture;
bool g_installed = false;

} // namespace

bool InstallAppWindowServices()
{
    // Refused before anything is registered, so a program without the toolkit keeps whatever
    // services it had.
    if (!ui::IsAppStarted()) return false;
    SetAppMessageOutput(&g_output);
    SetTaskDialogService(&g_taskDialog);
    SetFileDialogService(&g_fileDialog);
    SetVehicleFileDialog(RunVehicleFileDialog);
    SetClipboardService(&g_clipboard);
    SetClipboardPictureService(&g_clipboardPictures);
    SetMainFrameCapture(&g_mainFrameCapture);
    InstallLibraryPictureFunctions();
    rastex::InstallAboutBoxWindow();
    SetDdeHost(&g_ddeHost);
    WxOptimizerHost::HoldRunCommands();
    SetOptimizerHost(&g_optimizerHost);
    // The workers are the program beside the one running, started without a window.
    std::error_code ownPath;
    // The link names the running program's file on Linux, so the workers are found beside it
    // whatever the current folder is. If it cannot be read, no pool is made.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ownPath);
    // A pool that is already set is kept, and g_optimizerWorkers then stays empty, which the
    // removal checks for.
    if (!ownPath && !GetOptimizerTrialPool()) {
        g_optimizerWorkers = std::make_unique<OptimizerWorkerPool>(self.parent_path() / "colvex100");
        SetOptimizerTrialPool(g_optimizerWorkers.get());
    }
    SetBeepHandler([] { wxBell(); });
    // A 3D model of a drawing whose file is gone: the user may point to it.
    Zeichna::CDXMeshObject::SetFileDialogHook([](std::wstring& path, uint32_t flags) {
        KZVLib::CKZVFileDialog dialog(1, std::wstring(), path, flags, std::wstring(), g_mainFrame.get());
        // Cancelling leaves the path as it was and returns false; only a confirmed choice
        // overwrites it.
        if (ui::RunModal(dialog) != wxID_OK) return false;
        path = ui::ChosenPath(dialog);
        return !path.empty();
    });
    g_installed = true;
    return true;
}

void RemoveAppWindowServices()
{
    // Services a test or another layer put in place stay.
    if (!g_installed) return;
    // Cleared at once, so a second removal without a new installation returns above and touches
    // nothing.
    g_installed = false;
    // Compared before it is cleared: a service that someone else set after the installation
    // remains in use.
    if (GetAppMessageOutput() == &g_output) SetAppMessageOutput(nullptr);
    SetTaskDialogService(nullptr);
    SetFileDialogService(nullptr);
    SetVehicleFileDialog(nullptr);
    SetClipboardService(nullptr);
    if (GetClipboardPictureService() == &g_clipboardPictures) SetClipboardPictureService(nullptr);
    if (GetMainFrameCapture() == &g_mainFrameCapture) SetMainFrameCapture(nullptr);
    RemoveLibraryPictureFunctions();
    rastex::RemoveAboutBoxWindow();
    if (&Dde() == &g_ddeHost) SetDdeHost(nullptr);
    // Done here and not left to the static host's destructor, which runs at program exit, when the
    // toolkit may be gone.
    g_ddeHost.StopTimers();
    if (&GetOptimizerHost() == &g_optimizerHost) SetOptimizerHost(nullptr);
    // Taken out of use before it is destroyed in the next step, so no one can be handed a pool
    // that no longer exists.
    if (g_optimizerWorkers && GetOptimizerTrialPool() == g_optimizerWorkers.get()) SetOptimizerTrialPool(nullptr);
    g_optimizerWorkers.reset();
    SetBeepHandler(nullptr);
    Zeichna::CDXMeshObject::SetFileDialogHook(nullptr);
    g_mainFrame = nullptr;
}

void SetAppMainFrame(wxFrame* frame)
{
    // Null is accepted and means no frame. The services read this reference at each call, so the
    // frame may be set before or after they are installed.
    g_mainFrame = frame;
}
