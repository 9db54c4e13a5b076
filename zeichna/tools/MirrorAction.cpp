/*
 * Mirrors the selected entities across an axis through two points. Stage 2 takes the first point
 * into m_pressPoint and stage 3 the second into m_second; typed input then applies the change and
 * NextStage returns to stage 2, ready for another axis. TransformEntity builds the axis from these
 * two members, so both must be set before ApplyModification runs.
 */
#include "zeichna/tools/MirrorAction.h"

#include "platform/tensa/Line3.h"
#include "zeichna/document/LanguageStrings.h"
#include "zeichna/entities/Entity.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/ToolFields.h"

#include <cwctype>

namespace Zeichna {

namespace {

constexpr int32_t kMirrorCommand = 38;
constexpr unsigned kFirstPrompt = 5439;
constexpr unsigned kSecondPrompt = 5440;
constexpr unsigned kCaption = 5441;
constexpr wchar_t kDefaultKey = L'e';
constexpr uint32_t kFieldStyle = tool_fields::kFirstPointStyle;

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
    : TwoPointModifyAction(handler, true, kFieldStyle, kFieldStyle, kFirstPrompt, kSecondPrompt)
{
    m_firstField.SetPoint(s_lastPoint);
    GatherSelection();
}

MirrorAction::~MirrorAction() = default;

bool MirrorAction::HandleOptionChar(unsigned ch)
{
    // An empty m_key means the caption is not loaded yet. InitOptions makes the same check, so
    // whichever runs first does the loading.
    if (!m_key) {
        LoadLanguageString(kCaption, m_caption);
        m_key = PrepareOption(m_caption, kDefaultKey);
    }
    if (ch < 0x110000) {
        const auto c = wchar_t(std::towlower(wint_t(ch)));
        // The default key keeps working even when the translated caption supplies another letter.
        if (c == m_key || c == kDefaultKey) return HandleOption(kReplaceOption, true);
    }
    return ModifyAction::HandleOptionChar(ch);
}

bool MirrorAction::HandleOption(unsigned id, bool byLetter)
{
    if (id != kReplaceOption) return ModifyAction::HandleOption(id, byLetter);
    // The option is the opposite of the copy flag: a checked button means the originals are
    // replaced, hence the negation wherever the button is set.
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

void MirrorAction::NextInput(CDrawControlEdit*)
{
    if (m_nStage == 2) {
        // Relative input for the first point counts from the last point used, and for the second
        // point from the first.
        m_firstField.GetPoint(m_pressPoint, s_lastPoint, 0.0f);
        NextStage();
    } else if (m_nStage == 3) {
        m_secondField.GetPoint(m_second, m_pressPoint, 0.0f);
        // Applied while the stage is still 3, before NextStage prepares the fields for the next
        // axis.
        ApplyModification(0);
        NextStage();
    }
}

void MirrorAction::NextStage()
{
    if (m_nStage == 2) {
        // The axis starts with no length, so TransformEntity changes nothing until a second point
        // differs from the first.
        m_second = m_pressPoint;
        m_secondField.SetPoint(m_pressPoint);
        m_nStage = 3;
        m_pHandler->NextInput(kSecondPrompt);
    } else if (m_nStage == 3) {
        s_lastPoint = m_second;
        // The next round offers the first point of the axis just used, while s_lastPoint remembers
        // its second.
        m_firstField.SetPoint(m_pressPoint);
        m_nStage = 2;
        m_pHandler->NextInput(kFirstPrompt);
    }
}

void MirrorAction::TransformEntity(Entity* entity, size_t)
{
    // Converting to double before subtracting keeps precision for points far from the origin. From
    // (1,1) to (4,5) the difference is (3,4), which normalizes to (0.6,0.8).
    Tensa::Vector3d direction(double(m_second.x) - m_pressPoint.x, double(m_second.y) - m_pressPoint.y,
                              double(m_second.z) - m_pressPoint.z);
    // Two equal points define no axis, so the entity is left as it is.
    if (!direction.Normalize()) return;
    const Tensa::Line3d axis(Tensa::Vector3d(m_pressPoint.x, m_pressPoint.y, m_pressPoint.z), direction);
    entity->Mirror_(axis);
}

} // namespace Zeichna
