#include "zeichna/tools/MirrorAction.h"

#include "platform/tensa/Line3.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kMirrorCommand = 38;
constexpr unsigned kFirstPrompt = 5439;
constexpr unsigned kSecondPrompt = 5440;
constexpr unsigned kCaption = 5441;
constexpr wchar_t kDefaultKey = L'e';
// Blank, limits in display units, relative and polar input.
constexpr uint32_t kFieldStyle = 866;

[[maybe_unused]] const bool s_row = [] {
    DrawHandler::SetToolFactory(kMirrorCommand, &MirrorAction::Create);
    return true;
}();

} // namespace

DrawAction* MirrorAction::Create(DrawHandler& handler)
{
    return new MirrorAction(&handler);
}

MirrorAction::MirrorAction(DrawHandler* handler)
    : ModifyAction(handler, true), m_firstField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual),
      m_secondField(CDrawControlEdit::kControlId, 2, 3, Tavlin::DDXControl::Manual)
{
    const float lengthFactor = float(g_LibSettings.GetLengthFactor());
    for (Tavlin::DDXFloatVector* field : {&m_firstField, &m_secondField}) {
        field->SetStyle(kFieldStyle);
        field->SetRange(-1e6f, 1e6f);
        field->SetConvFactor(lengthFactor);
    }
    m_firstField.SetPoint(s_lastPoint);
    GatherSelection();
}

MirrorAction::~MirrorAction() = default;

void MirrorAction::FollowPointer(const Tensa::Vector3f& pos, uint32_t modifiers)
{
    m_second = pos;
    if (modifiers & ModShift) Restrict(m_pressPoint.x, m_pressPoint.y, m_second.x, m_second.y);
}

void MirrorAction::MousePressed(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage < 2) {
        ModifyAction::MousePressed(pixel, pos, modifiers);
        return;
    }
    if ((modifiers & ModButtons) != ModLeftButton) return;
    if (m_nStage == 2) {
        m_pressPoint = pos;
        NextStage();
    } else if (m_nStage == 3) {
        Hide();
        FollowPointer(pos, modifiers);
        ApplyModification(modifiers);
        NextStage();
    }
}

void MirrorAction::MouseMoved(POINT pixel, const Tensa::Vector3f& pos, uint32_t modifiers)
{
    if (m_nStage != 3) {
        ModifyAction::MouseMoved(pixel, pos, modifiers);
        return;
    }
    Hide();
    ClearPreview();
    FollowPointer(pos, modifiers);
    MakePreview();
    Show();
}

bool MirrorAction::HandleOptionChar(unsigned ch)
{
    if (!m_key) {
        LoadLanguageString(kCaption, m_caption);
        m_key = PrepareOption(m_caption, kDefaultKey);
    }
    if (ch < 0x110000) {
        const auto c = wchar_t(std::towlower(wint_t(ch)));
        if (c == m_key || c == kDefaultKey) return HandleOption(kReplaceOption, true);
    }
    return ModifyAction::HandleOptionChar(ch);
}

bool MirrorAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kReplaceOption) return ModifyAction::HandleOption(id, byLetter);
    m_bCopy = !m_bCopy;
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->SetOptionChecked(int(kReplaceOption), !m_bCopy);
    m_pHandler->UpdateInput(0);
    return true;
}

void MirrorAction::InitOptions(CDrawControlEdit* bar)
{
    if (!m_key) {
        LoadLanguageString(kCaption, m_caption);
        m_key = PrepareOption(m_caption, kDefaultKey);
    }
    bar->AddOptionButton(int(kReplaceOption), m_caption, true);
    bar->SetOptionChecked(int(kReplaceOption), !m_bCopy);
}

void MirrorAction::DoneOptions(CDrawControlEdit* bar)
{
    bar->RemoveOptionButton(int(kReplaceOption));
}

void MirrorAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_firstField);
    bar->AddControl(&m_secondField);
}

void MirrorAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_firstField);
    bar->RemoveControl(&m_secondField);
}

void MirrorAction::StartInput(CDrawControlEdit* bar)
{
    if (m_nStage == 2)
        bar->SetInput(&m_firstField, kFirstPrompt, false);
    else if (m_nStage == 3)
        bar->SetInput(&m_secondField, kSecondPrompt, false);
    else
        ShowSelectionPrompt(bar);
}

void MirrorAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 2) {
        m_firstField.GetPoint(m_pressPoint, s_lastPoint, 0.0f);
        NextStage();
    } else if (m_nStage == 3) {
        m_secondField.GetPoint(m_second, m_pressPoint, 0.0f);
        ApplyModification(0);
        NextStage();
    }
}

void MirrorAction::NextStage()
{
    if (m_nStage == 2) {
        m_second = m_pressPoint;
        m_secondField.SetPoint(m_pressPoint);
        m_nStage = 3;
        m_pHandler->NextInput(kSecondPrompt);
    } else if (m_nStage == 3) {
        s_lastPoint = m_second;
        m_firstField.SetPoint(m_pressPoint);
        m_nStage = 2;
        m_pHandler->NextInput(kFirstPrompt);
    }
}

void MirrorAction::LineFeedback(DrawContext& dc)
{
    if (m_nStage == 3) dc.DrawLine(m_pressPoint, m_second);
}

void MirrorAction::TransformEntity(Entity* entity, size_t)
{
    Tensa::Vector3d direction(double(m_second.x) - m_pressPoint.x, double(m_second.y) - m_pressPoint.y,
                              double(m_second.z) - m_pressPoint.z);
    if (!direction.Normalize()) return;
    const Tensa::Line3d axis(Tensa::Vector3d(m_pressPoint.x, m_pressPoint.y, m_pressPoint.z), direction);
    entity->Mirror_(axis);
}

} // namespace Zeichna
