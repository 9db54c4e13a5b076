/*
 * Keeps windows and drawings in step with the program's state: idle updates, the change of
 * language, the choice of the drawing being edited, redrawing and the offer to save. Tool windows
 * are reached by slot through m_ToolWindows and the main frame through FrameLink, whose default
 * link answers that there is no frame. Several small methods here pass a request on to that link,
 * so other code can call them without knowing whether a frame exists.
 */
#include "program/app/ColvexApp.h"

#include "program/app/AppDocuments.h"
#include "platform/fw/MessageService.h"
#include "program/core/AppFrameLink.h"
#include "program/core/MessageBoxes.h"
#include "program/core/ProgramState.h"
#include "program/core/SceneDrawing.h"
#include "program/project/ProjectFileOp.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/tools/DrawHandler.h"

#include <initializer_list>

namespace {

constexpr int kImpactBarId = 1006;

// A slot can hold windows that are not open; these are passed over, so the action runs on open
// windows only.
void ForEachOpen(ToolWindowTable& table, ToolSlot slot, void (ToolWindow::*action)())
{
    for (ToolWindow* window : table.All(slot))
        if (window->IsOpen()) (window->*action)();
}

} // namespace

bool CColvexApp::OnIdle(int32_t count)
{
    (void)count;
    // The dialogs bring their controls up to date between commands, never during one.
    for (ToolSlot slot :
         {ToolSlot::ForwardImpactDlg, ToolSlot::BaseValuesDlg, ToolSlot::SequenceEditor, ToolSlot::ValuesWnd})
        ForEachOpen(m_ToolWindows, slot, &ToolWindow::OnIdle);
    AppFrameLink& frame = FrameLink();
    if (frame.HasMainFrame()) {
        // The order of the two tests matters: TakePickPending clears the flag it reports. Asked
        // first, it would lose a pending pick while the impact bar is showing.
        if (!frame.IsToolBarVisible(kImpactBarId) && frame.TakePickPending()) ResetPickStates();
        frame.UpdateStatusPanes();
    }
    // The toolkit's own idle work needs nothing more from us.
    return false;
}

int CColvexApp::ChangeLanguage(const std::wstring& file, int startUp)
{
    if (GetLangFile() == file) return 1;
    // The base class changes the language first; if that fails, no window has been touched yet.
    if (!CKZVWinApp::ChangeLanguage(file, startUp)) return 0;
    // At start-up the work ends here, without closing dialogs or reloading texts, menu and title.
    if (startUp) return 1;
    // No dialog may show texts of two languages.
    DestroyModelessDlgs();
    for (ToolSlot slot : {ToolSlot::View3DWnd, ToolSlot::SideViewWnd, ToolSlot::RecorderWnd, ToolSlot::DiagramWnd,
                          ToolSlot::ValuesWnd, ToolSlot::FiniteElementWnd})
        ForEachOpen(m_ToolWindows, slot, &ToolWindow::ReloadTexts);
    FrameLink().ReloadMenu();
    // The caption names the application in the new language.
    SetTitle();
    return 1;
}

// Some windows are destroyed and others only asked to close, so a window moved to another list
// here is also ended in another way.
void CColvexApp::DestroyModelessDlgs()
{
    for (ToolSlot slot : {ToolSlot::PictureAdjustDlg, ToolSlot::BrakingForcesDlg, ToolSlot::ManoeuvreDlg1,
                          ToolSlot::ManoeuvreDlg2, ToolSlot::FurtherManoeuvreDlg1, ToolSlot::FurtherManoeuvreDlg2,
                          ToolSlot::WheelFrictionDlg, ToolSlot::WetFrictionDlg, ToolSlot::SpeedLimitsDlg,
                          ToolSlot::CameraDlg, ToolSlot::BaseValuesDlg, ToolSlot::CarShapeDlg})
        ForEachOpen(m_ToolWindows, slot, &ToolWindow::Destroy);
    ForEachOpen(m_ToolWindows, ToolSlot::ForwardImpactDlg, &ToolWindow::Close);
    ForEachOpen(m_ToolWindows, ToolSlot::BackwardImpactDlg, &ToolWindow::Close);
    for (ToolSlot slot : {ToolSlot::RecorderStartTimeDlg, ToolSlot::RecorderOffsetDlg, ToolSlot::OptimizerFrame,
                          ToolSlot::KinematicsFrame, ToolSlot::FrameToolWindow})
        ForEachOpen(m_ToolWindows, slot, &ToolWindow::Destroy);
    ForEachOpen(m_ToolWindows, ToolSlot::TableDialog, &ToolWindow::Close);
    // Follows the closing, since the loop above finds the windows through this slot.
    m_ToolWindows.Clear(ToolSlot::TableDialog);
}

// The result is never null. Later tests overrule earlier ones: with friction and slope mode both
// set, the slope polygons are returned. Without a main frame the modes are not looked at, leaving
// the edit drawing or, failing that, the scene drawing.
Zeichna::CDxfDraw* CColvexApp::GetActiveDxf()
{
    Zeichna::CDxfDraw* drawing = m_pEditDxf;
    AppFrameLink& frame = FrameLink();
    if (frame.HasMainFrame()) {
        // The last mode that is set wins.
        if (g_bFrictionPolyMode) drawing = &m_Terrain.m_FrictionPolygons;
        if (g_bSlopePolyMode) drawing = &m_Terrain.m_SlopePolygons;
        if (g_bEditFollowPath) {
            const int car = frame.ComboCarIndex();
            // An index outside the table keeps the drawing chosen so far instead of reading beyond
            // g_Cars.
            if (car >= 0 && car < kCarTableSize) drawing = &g_Cars[car].m_Path.GetTrackDxf();
        }
    }
    return drawing ? drawing : &g_DxfDraw;
}

Zeichna::CDxfDraw* CColvexApp::SetActiveDxf(Zeichna::CDxfDraw* drawing)
{
    // The 3D window follows the current drawing itself once it exists.
    return g_DrawHandler.SetDxfPointer(drawing);
}

void CColvexApp::RedrawAll()
{
    // Without a main frame even the 3D and side view windows are left alone.
    if (!FrameLink().HasMainFrame()) return;
    g_DrawHandler.RedrawAllViewports(false);
    ForEachOpen(m_ToolWindows, ToolSlot::View3DWnd, &ToolWindow::Update);
    ForEachOpen(m_ToolWindows, ToolSlot::SideViewWnd, &ToolWindow::Update);
}

void CColvexApp::InvalidateView(bool erase)
{
    FrameLink().InvalidateActiveView(erase);
}

bool CColvexApp::HasMainFrame() const
{
    return FrameLink().HasMainFrame();
}

void* CColvexApp::MainWindowHandle() const
{
    return FrameLink().Window();
}

void CColvexApp::InvalidateMainFrame()
{
    FrameLink().Invalidate();
}

void CColvexApp::RefreshValuesWindow()
{
    UpdateValuesWnd();
}

CColvexDoc* CColvexApp::ActiveDocument()
{
    // GetDocument is asked only while a main frame exists; callers have to expect null.
    return HasMainFrame() ? GetDocument() : nullptr;
}

CColvexDoc* CColvexApp::OpenProjectDocument(const std::wstring& path)
{
    return m_Documents.OpenDocumentFile(path);
}

// ProcessWndProcException calls this after its error dialog, so it can run while an exception is
// still being handled.
void CColvexApp::SaveAllModified()
{
    // Either mark is enough to raise the question: the document's own flag or g_bModified.
    CColvexDoc* document = GetDocument();
    // The project's changes are kept program-wide, the document's flag rarely.
    if (!document || (!document->IsModified() && !g_bModified)) return;
    if (QuestionBox(kStrSaveChanges) != fw::IDYES) return;
    TheFileOpeners().ProjectFileOp(nullptr, PROJ_SAVE, document->GetPathName(), 0, kProVersionCurrent);
}

uint32_t CColvexApp::ContextHelpId(uint32_t data) const
{
    // Numbers above 0x10000 name a control of the impact bar; our controls
    // carry no help ids of their own, so the control's id picks the page.
    if (data >= 0x10000 && FrameLink().IsToolBarVisible(kImpactBarId)) return data - 0x10000;
    return data;
}
