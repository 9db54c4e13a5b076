// Mouse and keyboard of the plan view: what the current drawing tool takes,
// what goes to the drawing library's viewport and what reaches the view's own
// tool dispatcher; the keyboard as a mouse, the Ctrl+Shift shortcuts and the
// cursor of each tool.
#include "program/windows/planview/ColvexView.h"
#include "program/windows/planview/DrawActionCodes.h"

#include "platform/fw/KeyState.h"
#include "program/core/AppFrameLink.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/FileDialog.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/planview/CursorClip.h"
#include "program/windows/planview/GroundMotion.h"
#include "program/windows/planview/PanAction.h"
#include "program/windows/planview/ViewKeyLink.h"
#include "program/project/UndoRedo.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/CarPicking.h"
#include "program/model/vehicle/CarList.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <filesystem>

namespace {

// Routes the plan view's mouse and keyboard input to the active drawing tool. Button and move
// handlers end in the Tool... dispatchers, and while the drawing library handles the mouse, moves
// reach m_viewport first. Keys are offered to the current DrawAction before the Ctrl+Shift
// shortcuts and the cursor keys get them. Space becomes a mouse message to the view's window, so a
// keyboard click runs through the same button handlers as a real one. OnMouseMove keeps the last
// position in m_LastMousePoint, and OnSetCursor picks with it.
enum : uint32_t {
    kKeyG = 'G',
    kKeyP = 'P',
    kKeyQ = 'Q',
    kKeyR = 'R',
    kKeyS = 'S',
    kKeyT = 'T',
    kKeyV = 'V',
    kKeyX = 'X',
    kKeyY = 'Y',
    kKeyZ = 'Z',
};

// Flags of the shortcuts' file dialogs: resizable, hide read-only, ask before overwriting.
constexpr uint32_t kShortcutDialogFlags = 0x800006;

// The drawing tools that show the marker cursor.
constexpr int32_t kMarkerCursorCodes[] = {2,  3,  4,  5,  6,  7,  24, 31, 32, 40, 41, 42, 43, 44,
                                          45, 46, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 66};

PlanViewKeyLink& Keys()
{
    return PlanViewLinkSlot<PlanViewKeyLink>::Get();
}

// The sign bit marks a key that is down. The low bit is only the toggle state, so a test for
// non-zero would also answer true for keys that are not held.
bool IsHeld(int32_t vk)
{
    return fw::GetKeyState(vk) < 0;
}

// Serves both directions: open selects a load or a save dialog, and the flags are the same for
// both. Callers use the chosen path only when the result is true.
bool AskFile(void* owner, bool open, const wchar_t* description, const wchar_t* pattern, const wchar_t* extension,
             std::wstring& chosen)
{
    FileDialogSetup setup;
    setup.open = open;
    setup.filters = {{description, pattern}};
    setup.flags = kShortcutDialogFlags;
    setup.defaultExtension = extension;
    return ShowFileDialog(owner, setup, chosen);
}

// The project file's drive, folder and name with another extension; empty
// while the project has no file.
std::wstring ProjectFileWithExtension(const wchar_t* extension)
{
    if (g_strDocPath.empty()) return std::wstring();
    std::filesystem::path path(g_strDocPath);
    // A path that ends in a separator has no name to change; replace_extension would then make a
    // file called just ".png" in that folder.
    if (!path.has_filename()) return std::wstring();
    // Only the last extension is replaced: "crash.v2.abc" with ".png" becomes "crash.v2.png".
    return path.replace_extension(extension).wstring();
}

} // namespace

// A click made with the space key arrives with kKeyboardClick set. Press and release are then
// handled in this one call, and the flag is taken off before the release is passed on.
void CColvexView::OnLButtonDown(uint32_t flags, POINT pt)
{
    // The cursor is confined to the view for as long as the button is down; OnLButtonUp and
    // OnMButtonUp lift this again.
    if (m_pWindow) ClipCursorToWindow(m_pWindow->Surface());
    ToolLButtonDown(pt);
    // Without a car list the index is -1, which IsCarIndex has to turn down before g_Cars is
    // indexed.
    const int car = g_pCarList ? g_pCarList->GetCurrentIndex() : -1;
    // Tested after the tool had the click, so a track point set by this very click is counted.
    // Exactly one point switches the wheel force flags to the value for the current simulation
    // model.
    if (IsCarIndex(car) && g_Cars[car].GetNumTrackPoints() == 1)
        g_nWheelForceFlags = g_nSimModel != 0 ? 0x8402 : 0x8001;
    // The release that followed a keyboard click in the queue.
    if (flags & kKeyboardClick) OnLButtonUp(flags & ~kKeyboardClick, pt);
}

void CColvexView::OnLButtonUp(uint32_t, POINT pt)
{
    ReleaseCursorClip();
    ToolLButtonUp(pt);
}

void CColvexView::OnLButtonDblClk(uint32_t, POINT pt)
{
    ToolLButtonDblClk(pt);
}

int32_t CColvexView::OnRButtonDown(uint32_t, POINT pt)
{
    return ToolRButtonDown(pt);
}

int32_t CColvexView::OnRButtonUp(uint32_t, POINT)
{
    // While a follow path is edited, the right button takes the spline fit bit out of the style
    // and leaves the other bits alone. This happens before ToolRButtonUp, so the tool already
    // meets the changed style.
    if (g_bEditFollowPath) {
        Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
        handler.SetActStyle(static_cast<uint16_t>(handler.GetActStyle() & ~Zeichna::DrawHandler::StyleSplineFit));
    }
    return ToolRButtonUp();
}

// Pans with the middle button whatever tool is active: a PanAction goes on top of the handler's
// stack, and the press is then fed through the left button path so that the pan starts at this
// point.
void CColvexView::OnMButtonDown(uint32_t flags, POINT pt)
{
    if (m_pWindow) SetWindowClassCursor(*m_pWindow, kPanCursor);
    Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
    // The push must come before OnLButtonDown, otherwise the press would go to the tool below.
    handler.PushAction(new PanAction(&handler, &Params()), kCodePan);
    OnLButtonDown(flags, pt);
}

// The pan gets its button release first and is taken off the stack afterwards, which makes the
// tool below current again.
void CColvexView::OnMButtonUp(uint32_t, POINT pt)
{
    ReleaseCursorClip();
    ToolLButtonUp(pt);
    // Only the pan this button pushed; a pan that ended itself leaves the tool below alone.
    Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
    if (handler.GetCurrDrawAction() == kCodePan && handler.GetAction()) handler.PopAction();
}

void CColvexView::OnMouseMove(uint32_t, POINT pt)
{
    // Windows also sends move messages when the mouse has not moved; these end here and cause no
    // redraw or status text.
    if (pt.x == m_LastMousePoint.x && pt.y == m_LastMousePoint.y) return;
    m_LastMousePoint = pt;

    Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
    if (handler.IsDxfDrawMouseOperation()) {
        if (CColvexApp* app = AppIfAny()) app->SetActiveDxf(app->GetActiveDxf());
        // The viewport wants both the device point and the world point. The plan lies in the plane
        // z = 0, so the third coordinate is fixed.
        Tensa::Vector2f world;
        m_dcGDI.GetWVT().DevToLog(pt, world);
        m_viewport.MouseMove(pt, Tensa::Vector3f(world.x, world.y, 0.0f));
        m_strStatus.clear();
        const Zeichna::DrawAction* tool = handler.GetAction();
        // A tool's own status text counts only from stage 1 on; before that, or when the tool has
        // none, the viewport's default text is shown.
        if (!(tool && tool->GetStage() >= 1 && tool->GetStatusText(m_strStatus))) {
            // GetStatusText works on the string itself and may have left something in it before it
            // returned false.
            m_strStatus.clear();
            m_viewport.GetDefaultStatusText(m_strStatus, m_bLButtonDown != 0);
        }
        ShowAppMessage(m_strStatus, false);
    }
    // The camera follows the mouse while the button is held.
    if (handler.GetCurrDrawAction() == kCodeCamera && m_bLButtonDown) ToolLButtonDown(pt);
    ToolMouseMove(pt);
}

// The result is true only when the tool took the key. Shortcuts and cursor keys are carried out
// here but still return false.
bool CColvexView::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
    // Tab steps through the snap candidates and goes on to the tool.
    if (key == fw::VK_TAB) m_viewport.CycleObjectSnap(IsHeld(fw::VK_SHIFT));
    // The tool comes first: a key it accepts starts no shortcut and does not move the cursor.
    if (Zeichna::DrawAction* tool = handler.GetAction()) {
        if (tool->KeyPressed(key, static_cast<uint32_t>(Zeichna::DrawAction::GetModifiers(0)))) return true;
    }
    // In this mode keys that the tool refused have no further use in the view, neither as shortcut
    // nor as mouse.
    if (handler.IsDxfDrawMouseOperation() && handler.GetCurrDrawAction() == kCodeLibraryNoKeys) return false;

    if (IsHeld(fw::VK_CONTROL) && IsHeld(fw::VK_SHIFT)) RunShortcut(key);
    if (!m_pWindow) return false;

    // Read after the shortcut has run, because the mouse may have moved while a file dialog was
    // open.
    POINT cursor = m_pWindow->CursorPos();
    const POINT client = m_pWindow->ClientSize();
    switch (key) {
    case fw::VK_SPACE:
        // When cars are moved, space only presses the button and OnKeyUp releases it, so the arrow
        // keys can drag a car while space is held. For the other tools the added flag makes
        // OnLButtonDown finish the click at once.
        if (handler.GetCurrDrawAction() == kCodeMoveCars)
            m_pWindow->PostLButtonDown(kMkLButton, cursor);
        else
            m_pWindow->PostLButtonDown(kMkLButton | kKeyboardClick, cursor);
        break;
    case fw::VK_END: cursor = client; break;
    case fw::VK_HOME: cursor = POINT{0, 0}; break;
    // Arrow keys move the cursor by one pixel per key message: from (100, 50), Left gives (99,
    // 50).
    case fw::VK_LEFT: --cursor.x; break;
    case fw::VK_RIGHT: ++cursor.x; break;
    case fw::VK_UP: --cursor.y; break;
    case fw::VK_DOWN: ++cursor.y; break;
    default: break;
    }
    m_pWindow->SetCursorPos(cursor);
    return false;
}

// Runs the Ctrl+Shift shortcut that belongs to the letter; other keys do nothing. Where a file is
// asked for, a cancelled dialog skips the reading or writing.
void CColvexView::RunShortcut(uint32_t key)
{
    std::wstring path;
    switch (key) {
    case kKeyG: Keys().RunFiniteElementsToEnd(); break;
    case kKeyP: Keys().OpenTableDialog(*this); break;
    case kKeyQ:
        if (FrameLink().HasMainFrame()) {
            // The image lands beside the project file under the same name, without a dialog. A
            // project that has no file yet gives an empty path, and nothing is saved.
            const std::wstring image = ProjectFileWithExtension(L".png");
            if (!image.empty()) FrameLink().SaveWindowImage(image);
        }
        break;
    case kKeyR:
        if (AskFile(FrameLink().Window(), true, L"dynamic data (*.txt)", L"*.txt", L"txt", path)) {
            Keys().ReadSimDataFile(path);
            Invalidate();
        }
        break;
    case kKeyS:
        g_DxfDraw.RemoveSymLines(3);
        Invalidate();
        break;
    case kKeyT: LoadGroundMotion(); break;
    case kKeyV:
        // The file is read only after a confirmed dialog, and the view is repainted only when the
        // reading succeeded.
        if (AskFile(FrameLink().Window(), true, L"traffic participants (*.xml)", L"*.xml", L"xml", path) &&
            Keys().ReadTrafficParticipants(path))
            Invalidate();
        break;
    case kKeyX:
        if (AskFile(FrameLink().Window(), true, L"DirectX mesh (*.x)", L"*.x", L"x", path))
            g_DxfDraw.AddDXMesh(path, false);
        break;
    case kKeyY:
    case kKeyZ: {
        // Z loads the command bars and Y saves them; the same flag chooses the kind of dialog and
        // the call that follows.
        const bool load = key == kKeyZ;
        if (AskFile(nullptr, load, L"XML File (*.xml)", L"*.xml", L"xml", path)) {
            if (CColvexApp* app = AppIfAny()) {
                if (load)
                    app->LoadMainCommandBars(path);
                else
                    app->SaveMainCommandBars(path);
            }
        }
        FrameLink().CommandBarsReloaded();
        break;
    }
    default: break;
    }
}

void CColvexView::LoadGroundMotion()
{
    // The old table goes at once, also when the dialog is then cancelled.
    FreeGroundMotion();
    // Unlike in the other shortcuts the path starts out as a pattern. It is used as a file name
    // only after AskFile has returned true.
    std::wstring path = L"*.txt";
    if (AskFile(FrameLink().Window(), true, L"Beschleunigungspuls (*.txt)", L"*.txt", L"txt", path))
        ReadGroundMotionFile(path);
}

void CColvexView::OnKeyUp(uint32_t key, uint32_t, uint32_t)
{
    Zeichna::DrawHandler& handler = m_viewport.GetDrawHandler();
    if (Zeichna::DrawAction* tool = handler.GetAction()) {
        // Asked before KeyReleased, because the tool may end during that call and must not be
        // touched afterwards.
        const bool readOnly = tool->IsReadOnly();
        if (tool->KeyReleased(key, static_cast<uint32_t>(Zeichna::DrawAction::GetModifiers(0)))) {
            // The tool ended without changing anything: its snapshot is not wanted.
            if (!handler.GetAction() && !readOnly) g_UndoRedo.DiscardLastStep();
            return;
        }
    }
    if (handler.IsDxfDrawMouseOperation() && handler.GetCurrDrawAction() == kCodeLibraryNoKeys) return;
    if (!m_pWindow) return;
    // The position is taken before the button release is sent and set again after it, so the
    // cursor stays where the key was let go.
    const POINT cursor = m_pWindow->CursorPos();
    // Ends the press that space began in OnKeyDown when cars are being moved.
    if (key == fw::VK_SPACE) m_pWindow->SendLButtonUp(kMkLButton, cursor);
    m_pWindow->SetCursorPos(cursor);
}

// Offers the key to the current tool alone; unlike OnKeyDown it runs no shortcut and leaves the
// mouse cursor where it is. Without a tool the answer is false.
bool CColvexView::OnTypedKey(uint32_t key)
{
    Zeichna::DrawAction* tool = m_viewport.GetDrawHandler().GetAction();
    return tool && tool->KeyPressed(key, static_cast<uint32_t>(Zeichna::DrawAction::GetModifiers(0)));
}

bool CColvexView::OnChar(wchar_t ch)
{
    Zeichna::DrawAction* tool = m_viewport.GetDrawHandler().GetAction();
    return tool && tool->HandleChar(static_cast<unsigned>(ch));
}

// True means that a cursor was chosen here; false leaves the choice to the caller, as for tool
// codes that are not listed.
bool CColvexView::OnSetCursor()
{
    if (!m_pWindow) return false;
    // The mapping has to be in place before DevToLog, which converts the mouse point with the
    // transformation of m_dcGDI.
    SetupViewMapping();
    Tensa::Vector2f world;
    m_dcGDI.GetWVT().DevToLog(m_LastMousePoint, world);
    const int32_t t = m_viewport.GetDrawHandler().GetCurrDrawAction();

    if (std::find(std::begin(kMarkerCursorCodes), std::end(kMarkerCursorCodes), t) != std::end(kMarkerCursorCodes)) {
        SetWindowClassCursor(*m_pWindow, kShowMarkCursor);
        return true;
    }
    switch (t) {
    case kCodeMoveCars: {
        double distance = 0;
        int kind = 0;
        int subsystem = -1;
        // The cursor depends on what lies under the mouse. Car 2 with kind 1 gives the move cursor
        // and car 2 with another kind the turn cursor. A hit on a subsystem without a car also
        // gives the turn cursor, and no hit at all the arrow.
        const int car = PickCarAt(world, g_nMBPickState, distance, kind, &subsystem);
        if (car < 0 && subsystem < 0)
            SetWindowClassCursor(*m_pWindow, kArrowCursor);
        else
            SetWindowClassCursor(*m_pWindow, car >= 0 && kind == 1 ? kMoveCarCursor : kTurnCarCursor);
        return true;
    }
    case kCodePan:
    case kCodeMoveDrawing:
    case kCodeMovePictures: SetWindowClassCursor(*m_pWindow, kPanCursor); return true;
    case kCodeZoomWindow: SetWindowClassCursor(*m_pWindow, kZoomCursor); return true;
    case kCodeRotatePictures:
    case kCodeScalePictures: SetWindowClassCursor(*m_pWindow, kShowMarkCursor); return true;
    case kCodeNone:
    case kCodeSelectCars: SetWindowClassCursor(*m_pWindow, kArrowCursor); return true;
    default: return false;
    }
}

bool CColvexView::OnHelp()
{
    Keys().OpenHelp();
    return true;
}
