#pragma once
// Draws an axis-parallel rectangle from two corners: a four-point solid, or
// with the Polyline option a closed polyline whose corners may be rounded or
// cut off.
#include "platform/util/RefBase.h"
#include "tavlin/DDXVector.h"
#include "zeichna/tools/DrawAction.h"

#include <string>

namespace Zeichna {

class CDxfLine;

class DrawRectAction : public DrawAction {
public:
    enum Option : unsigned { OptPolyline = 26, OptFillet = 27, OptChamfer = 28 };

    DrawRectAction(DrawHandler* handler, bool polyline);
    static DrawAction* Create(DrawHandler& handler);

    bool GetStatusText(std::wstring& text) const override;
    void MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    void MouseReleased(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers) override;
    bool HandleOptionChar(unsigned ch) override;
    bool HandleOption(unsigned id, bool byLetter) override;
    void InitOptions(CDrawControlEdit* bar) override;
    void DoneOptions(CDrawControlEdit* bar) override;
    void InitInput(CDrawControlEdit* bar) override;
    void DoneInput(CDrawControlEdit* bar) override;
    void StartInput(CDrawControlEdit* bar) override;
    void NextInput(CDrawControlEdit* bar) override;
    void NextStage() override;
    ~DrawRectAction() override;
    void DrawFeedback(DrawContext& dc) override;

    // The corner geometry of a rectangle polyline from p1 to p2 with a fillet
    // radius or two chamfer distances; all points at the height of p1.
    static void SetCorners(CDxfLine& line, const Tensa::Vector3f& p1, const Tensa::Vector3f& p2, float fillet,
                           float chamfer1, float chamfer2);

    // The remembered Polyline option, for the program's run.
    static bool s_polyline;

    bool IsPolyline() const { return m_bPolyline; }
    CDxfLine* GetRectangle() const { return m_rect.get(); }

private:
    void SetCorner(const Tensa::Vector3f& p);
    void Commit();
    void BuildPolyline();
    // Point A of a distance picked with two points: on to the B stage.
    void StartDistance(const Tensa::Vector2f& a);
    // A distance of the current distance stage; clears as the controller does.
    void TakeDistance(float d);
    void ShowOptionButtons(CDrawControlEdit* bar);
    void ActivateFirstCorner(CDrawControlEdit* bar);

    bool m_bPolyline;
    Tensa::Vector3f m_p1;
    Tensa::Vector3f m_p2;
    Tensa::Vector2f m_a;
    Tensa::Vector2f m_b;
    Tavlin::DDXFloatVector m_firstField;
    Tavlin::DDXFloatVector m_secondField;
    Tavlin::DDXFloatVector m_distField;
    Tavlin::DDXFloatVector m_distPointField;
    std::wstring m_captions[3];
    wchar_t m_letters[3] = {L'p', L'f', L'c'};
    int32_t m_nReturnStage = 0;
    util::ref_ptr<CDxfLine> m_rect;
};

} // namespace Zeichna
