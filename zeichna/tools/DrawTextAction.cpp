/*
 * Lets the user type text lines directly into the drawing. The line in progress is a text object
 * held only by the tool, and m_contents is its editable copy, passed on by SetContents after each
 * change. A click, Enter or leaving the tool runs FinishLine, which adds a non-empty line to the
 * drawing; Escape drops it. The caret follows the feedback: it is placed when the text is shown
 * and hidden when the text is hidden.
 */
#include "zeichna/tools/DrawTextAction.h"

#include "platform/fw/KeyState.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <cstdlib>

namespace Zeichna {

namespace {

constexpr int32_t kTextCommand = 9;
constexpr unsigned kBackspace = 8;
constexpr unsigned kEnter = 13;
constexpr unsigned kEscape = 27;
// The next line starts this many text heights lower.
constexpr float kLineSpacing = 1.2f;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kTextCommand, &DrawTextAction::Create);
    return true;
}();

} // namespace

DrawAction* DrawTextAction::Create(DrawHandler& handler)
{
    return new DrawTextAction(&handler);
}

DrawTextAction::DrawTextAction(DrawHandler* handler) : DrawAction(handler) {}

DrawTextAction::~DrawTextAction()
{
    DestroyCaret();
    m_text = nullptr;
}

// Finishing first means that switching to another tool keeps the line typed so far.
void DrawTextAction::Deactivate()
{
    FinishLine();
    DrawAction::Deactivate();
}

void DrawTextAction::MousePressed(POINT, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    const uint32_t buttons = modifiers & ModButtons;
    if (buttons == ModLeftButton) {
        FinishLine();
        m_x = pos.x;
        m_y = pos.y;
        StartLine();
    } else if (buttons == ModRightButton) {
        // The release that follows ends the tool once no line is left.
        FinishLine();
    }
}

bool DrawTextAction::KeyPressed(unsigned key, uint32_t modifiers)
{
    // Without a line in progress, keys belong to the base class. The same goes for Backspace on an
    // empty line and for keys that type no character.
    if (!m_text) return DrawAction::KeyPressed(key, modifiers);
    switch (key) {
    case kBackspace:
        if (m_contents.empty()) return DrawAction::KeyPressed(key, modifiers);
        Hide();
        m_contents.pop_back();
        SetContents();
        Show();
        return true;
    case kEnter:
        FinishLine();
        // At a text height of 2.5 the next line starts 3.0 lower at the same x. This also happens
        // after an empty line, which leaves a gap but adds no object.
        m_y -= kLineSpacing * m_pHandler->GetActTextHeight();
        StartLine();
        return true;
    case kEscape:
        Hide();
        DestroyCaret();
        // Clearing the line before the base class ends the tool keeps a later FinishLine from
        // adding the cancelled text.
        m_text = nullptr;
        m_contents.clear();
        // Ends the tool: nothing of it may be touched afterwards.
        return DrawAction::KeyPressed(key, modifiers);
    default: break;
    }
    const std::wstring typed = fw::KeyState().KeyCharacters(int32_t(key));
    if (typed.empty()) return DrawAction::KeyPressed(key, modifiers);
    Hide();
    m_contents += typed;
    SetContents();
    Show();
    return true;
}

// KeyPressed already turns keys into characters, so none are taken here.
bool DrawTextAction::HandleChar(unsigned)
{
    return false;
}

void DrawTextAction::SetContents()
{
    if (m_text) m_text->SetContents(m_contents);
}

void DrawTextAction::FinishLine()
{
    Hide();
    if (m_text && !m_contents.empty()) {
        // m_text is cleared before the hand-over, so feedback drawn meanwhile skips the line; the
        // local reference keeps the object alive.
        const util::ref_ptr<CDxfText> text = m_text;
        m_text = nullptr;
        m_pHandler->AddObjectImpl(text.get());
    }
    m_text = nullptr;
}

void DrawTextAction::StartLine()
{
    m_contents.clear();
    m_text =
        util::ref_ptr<CDxfText>(new CDxfText(Tensa::Vector3f(m_x, m_y, 0.0f), m_contents,
                                             m_pHandler->GetActTextHeight(), 0.0f, m_pHandler->GetActTextAlignment()));
    m_text->SetFont(m_pHandler->GetActFont());
    Show();
}

void DrawTextAction::DrawFeedback(DrawContext& dc)
{
    if (!m_text) return;
    DrawObject(dc, m_text.get(), 0);
    // Drawing before the flag is set means the text appears.
    if (m_bVisible)
        HideCaret();
    else
        PlaceCaret(dc);
}

void DrawTextAction::PlaceCaret(DrawContext& dc)
{
    Viewport* vp = m_pHandler->GetActiveViewport();
    ViewportWindow* window = vp ? vp->GetHWnd() : nullptr;
    if (!window) return;
    // Corners 1 and 2 are the right end of the text, one above the other.
    Tensa::Vector2f corners[4];
    m_text->GetOrientedRect(corners);
    POINT top;
    POINT bottom;
    if (!dc.MapPoint(corners[1], bottom) || !dc.MapPoint(corners[2], top)) {
        HideCaret();
        return;
    }
    const int32_t height = std::abs(bottom.y - top.y);
    // The caret is rebuilt only when its pixel height changes, for example after zooming.
    // DestroyCaret resets m_nCaretHeight to 0, so the new height must be stored after it. Zero
    // means that no caret exists.
    if (height != m_nCaretHeight) {
        DestroyCaret();
        m_nCaretHeight = height;
        if (height != 0) window->CreateCaret(2, height);
    }
    if (m_nCaretHeight == 0) return;
    window->SetCaretPos(top);
    window->ShowCaret();
}

void DrawTextAction::HideCaret()
{
    if (m_nCaretHeight == 0) return;
    if (Viewport* vp = m_pHandler->GetActiveViewport())
        if (ViewportWindow* window = vp->GetHWnd()) window->HideCaret();
}

void DrawTextAction::DestroyCaret()
{
    if (m_nCaretHeight == 0) return;
    if (Viewport* vp = m_pHandler->GetActiveViewport())
        if (ViewportWindow* window = vp->GetHWnd()) {
            window->HideCaret();
            window->DestroyCaret();
        }
    m_nCaretHeight = 0;
}

} // namespace Zeichna
