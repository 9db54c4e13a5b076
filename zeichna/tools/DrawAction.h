#pragma once
// The base of every interactive tool: a small state machine fed with pointer,
// key and input-bar events, drawing its rubber band in XOR into the active
// viewport and handing finished entities to its controller. The program
// derives tools of its own, so the order of the virtual operations is fixed.
#include "platform/gdi/GdiTypes.h"
#include "platform/tensa/Vector2.h"
#include "platform/tensa/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Zeichna {

class CDrawControlEdit;
class DrawContext;
class DrawHandler;
class Entity;

class DrawAction {
public:
    // Modifier-word bits.
    enum : uint32_t {
        ModLeftShift = 0x0001,
        ModLeftCtrl = 0x0002,
        ModLeftAlt = 0x0004,
        ModRightShift = 0x0010,
        ModRightCtrl = 0x0020,
        ModRightAlt = 0x0040,
        ModShift = 0x0011,
        ModCtrl = 0x0022,
        ModLeftButton = 0x1000,
        ModMiddleButton = 0x2000,
        ModRightButton = 0x4000,
        ModButtons = 0xF000,
        // The call came from the input bar or the right button, not the keyboard.
        ModFromBar = 0xFFFFFFFFu,
    };

    DrawAction(const DrawAction&) = delete;
    DrawAction& operator=(const DrawAction&) = delete;

    // --- Virtual operations, in this order ---
    virtual void Deactivate();
    virtual void Execute();
    virtual bool CanSnapLine(Tensa::Vector3f& basePoint) const;
    virtual bool SnapPoint(Tensa::Vector3f& point);
    virtual bool GetStatusText(std::wstring& text) const;
    virtual void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers);
    virtual void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers);
    virtual void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers);
    virtual bool KeyPressed(unsigned key, uint32_t modifiers);
    virtual bool KeyReleased(unsigned key, uint32_t modifiers);
    virtual bool HandleChar(unsigned ch);
    virtual bool HandleOptionChar(unsigned ch);
    virtual bool HandleOption(unsigned id, bool byLetter);
    virtual void InitOptions(CDrawControlEdit* bar);
    virtual void DoneOptions(CDrawControlEdit* bar);
    virtual void InitInput(CDrawControlEdit* bar);
    virtual void DoneInput(CDrawControlEdit* bar);
    virtual void StartInput(CDrawControlEdit* bar);
    virtual void NextInput(CDrawControlEdit* bar);
    virtual void NextStage();
    virtual void OnFeedback(DrawContext& dc, DrawAction* child);
    virtual bool OnFinish(DrawAction* child);
    virtual ~DrawAction();
    virtual void DrawFeedback(DrawContext& dc);
    virtual void LineFeedback(DrawContext& dc);
    virtual void DrawObject(DrawContext& dc, Entity* entity, size_t index);

    // Destroys the tool when it deletes itself; otherwise nothing.
    void Delete();

    DrawHandler* GetHandler() const { return m_pHandler; }
    DrawAction* GetPrevAction() const { return m_pPrevAction; }
    int32_t GetStage() const { return m_nStage; }
    bool IsVisible() const { return m_bVisible; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsAutoDelete() const { return m_bAutoDelete; }

    void Show();
    void Hide();
    // After a repaint wiped the XOR picture while the flag still says shown.
    void OnDraw();
    void Apply() { KeyPressed(13, 0); }
    void Cancel() { KeyPressed(27, 0); }

    // Window-message button flags (0x01 left, 0x02 right, 0x10 middle) or 0
    // to ask the mouse as it is held.
    static unsigned long GetModifiers(int buttons);
    static wchar_t IsNumChar(unsigned code);
    // Takes the letter marked <x> out of the caption.
    static wchar_t PrepareOption(std::wstring& caption, wchar_t defaultLetter);
    static void DrawBasePoint(DrawContext& dc, const Tensa::Vector2f& point);
    // Holds (x, y) straight above, beside or at 45° from (x0, y0).
    static void Restrict(float x0, float y0, float& x, float& y);

    // The last point any tool fixed.
    static Tensa::Vector3f s_lastPoint;

protected:
    explicit DrawAction(DrawHandler* handler);

    void Draw();
    void InitRotate(const Tensa::Vector2f& start);
    double RotateAngle(const Tensa::Vector2f& centre, const Tensa::Vector2f& point, bool reverse);

    DrawHandler* m_pHandler;
    int32_t m_nStage = 0;
    bool m_bReadOnly = false;
    bool m_bAutoDelete = true;
    DrawAction* m_pPrevAction = nullptr;
    int32_t m_nSavedCode = -1;
    bool m_bVisible = false;
    Tensa::Vector2f m_rotRef;
    double m_dRotAngle = 0.0;

private:
    friend class DrawHandler;
};

} // namespace Zeichna
