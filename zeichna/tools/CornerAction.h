#pragma once
// The distance stages the fillet and chamfer tools share, over either tool
// base: each distance is asked in three stages from FirstDistanceStage on,
// 3k for the number (or a click or typed point as its first point), 3k + 1
// passing, 3k + 2 for the second point that follows the pointer.
#include "platform/tensa/Vector3.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/CornerInput.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

namespace Zeichna {

template <class Base>
class CornerAction : public Base {
public:
    bool GetStatusText(std::wstring& text) const override
    {
        if (Viewport* vp = this->m_pHandler->GetActiveViewport())
            vp->GetDefaultStatusText(text, !(InDistances() && Phase() == 0));
        return true;
    }

    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override
    {
        if (!InDistances()) {
            Base::MouseMoved(pixel, pos, modifiers);
            return;
        }
        if (Phase() != 2) return;
        this->Hide();
        m_end = pos;
        this->Show();
    }

    void InitInput(CDrawControlEdit* bar) override { m_input.Add(bar); }
    void DoneInput(CDrawControlEdit* bar) override { m_input.Remove(bar); }

    void NextInput(CDrawControlEdit*) override
    {
        if (!InDistances()) return;
        if (Phase() == 0) {
            float value = 0;
            Tensa::Vector3f point;
            if (m_input.ReadValue(value, point, DrawAction::s_lastPoint)) {
                StoreDistance(Distance(), PositiveOrZero(value));
                Advance();
            } else {
                TakeFirstPoint(point);
            }
        } else if (Phase() == 2) {
            m_end = m_input.ReadSecondPoint(m_start);
            AcceptSecondPoint();
        }
    }

    void DrawFeedback(DrawContext& dc) override
    {
        if (InDistances() && Phase() == 2) dc.DrawLine(m_start, m_end);
    }

protected:
    using Base::Base;

    virtual int FirstDistanceStage() const = 0;
    virtual int DistanceCount() const = 0;
    virtual float ProposedDistance(int k) const = 0;
    virtual void StoreDistance(int k, float value) = 0;
    virtual unsigned DistancePrompt(int k) const = 0;
    // Makes the corner with the stored distances and ends the tool.
    virtual void Finish() = 0;

    bool InDistances() const { return this->m_nStage >= FirstDistanceStage(); }
    int Distance() const { return (this->m_nStage - FirstDistanceStage()) / 3; }
    int Phase() const { return (this->m_nStage - FirstDistanceStage()) % 3; }

    void AskDistance(int k)
    {
        this->m_nStage = FirstDistanceStage() + 3 * k;
        m_input.AskValue(*this->m_pHandler, ProposedDistance(k), DistancePrompt(k));
    }

    // A left press in a distance stage.
    void ClickDistance(const Tensa::Vector3f& pos)
    {
        if (Phase() == 0) {
            TakeFirstPoint(pos);
        } else if (Phase() == 2) {
            this->Hide();
            m_end = pos;
            AcceptSecondPoint();
        }
    }

    // The right button: Enter in the distance stages, Esc elsewhere. The
    // tool may be gone afterwards.
    void RightRelease()
    {
        if (InDistances() && Phase() != 1)
            this->m_pHandler->EndInput();
        else
            this->KeyPressed(27, 0);
    }

    // Shows the stage's input again.
    void StartDistanceInput()
    {
        if (Phase() == 2)
            m_input.AskSecondPoint(*this->m_pHandler, DistancePrompt(Distance()), m_end);
        else
            AskDistance(Distance());
    }

    CornerInput m_input;
    Tensa::Vector3f m_start;
    Tensa::Vector3f m_end;

private:
    void TakeFirstPoint(const Tensa::Vector3f& p)
    {
        m_start = p;
        m_end = p;
        this->m_nStage = FirstDistanceStage() + 3 * Distance() + 2;
        m_input.AskSecondPoint(*this->m_pHandler, DistancePrompt(Distance()), m_start);
        this->Show();
    }

    void AcceptSecondPoint()
    {
        this->Hide();
        DrawAction::s_lastPoint = m_end;
        StoreDistance(Distance(), (m_end - m_start).Length());
        Advance();
    }

    void Advance()
    {
        const int next = Distance() + 1;
        if (next < DistanceCount())
            AskDistance(next);
        else
            Finish();
    }
};

} // namespace Zeichna
