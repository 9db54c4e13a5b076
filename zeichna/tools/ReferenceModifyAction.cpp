/*
 * Holds what tools with a reference value share: three option buttons, two point fields and the
 * derived tool's value field. HandleOptionChar turns letters into option ids for HandleOption.
 * Copy is handled here by flipping m_bCopy, which ApplyModification reads; Reference and Points
 * are left to the derived tool.
 */
#include "zeichna/tools/ReferenceModifyAction.h"

#include "zeichna/document/LanguageStrings.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"

#include <cwctype>

namespace Zeichna {

namespace {

// Both arrays follow the option ids: index 0 is kCopyOption (26), 1 kReferenceOption, 2
// kPointsOption. HandleOptionChar relies on this when it adds the index to kCopyOption.
constexpr unsigned kCaptionIds[3] = {5438, 5434, 5437};
constexpr wchar_t kDefaultKeys[3] = {L'c', L'r', L'p'};

} // namespace

ReferenceModifyAction::ReferenceModifyAction(DrawHandler* handler, int coordinates)
    : ModifyAction(handler, false),
      m_baseField(CDrawControlEdit::kControlId, 2, coordinates, Tavlin::DDXControl::Manual),
      m_pointField(CDrawControlEdit::kControlId, 2, coordinates, Tavlin::DDXControl::Manual)
{
    const float lengthFactor = float(g_LibSettings.GetLengthFactor());
    m_baseField.SetStyle(868);
    m_baseField.SetRange(-1e6f, 1e6f);
    m_baseField.SetConvFactor(lengthFactor);
    m_baseField.SetFFormat(GetLinearPrecision(), 15);
    m_pointField.SetStyle(870);
    m_pointField.SetRange(-1e6f, 1e6f);
    m_pointField.SetConvFactor(lengthFactor);
}

ReferenceModifyAction::~ReferenceModifyAction() = default;

void ReferenceModifyAction::PrepareKeys()
{
    for (size_t i = 0; i < 3; ++i) {
        // A key other than 0 marks the option as prepared, so repeated calls do not load its
        // caption again.
        if (m_keys[i]) continue;
        LoadLanguageString(kCaptionIds[i], m_captions[i]);
        m_keys[i] = PrepareOption(m_captions[i], kDefaultKeys[i]);
    }
}

void ReferenceModifyAction::ShowOption(unsigned id, bool show)
{
    if (id == kPointsOption) m_bPointsShown = show;
    if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->ShowOptionButton(int(id), show);
}

bool ReferenceModifyAction::HandleOptionChar(unsigned ch)
{
    PrepareKeys();
    // Unicode ends at 0x10FFFF. The prepared letters go first, then the defaults, and an option
    // that declines at the present stage lets the search go on. An R becomes r, index 1 of the
    // defaults, and so option 27.
    if (ch < 0x110000) {
        const auto c = wchar_t(std::towlower(wint_t(ch)));
        for (size_t i = 0; i < 3; ++i)
            if (c == m_keys[i] && HandleOption(kCopyOption + unsigned(i), true)) return true;
        for (size_t i = 0; i < 3; ++i)
            if (c == kDefaultKeys[i] && HandleOption(kCopyOption + unsigned(i), true)) return true;
    }
    return ModifyAction::HandleOptionChar(ch);
}

bool ReferenceModifyAction::HandleOption(unsigned id, bool byLetter)
{
    if (id == kCopyOption) {
        m_bCopy = !m_bCopy;
        if (CDrawControlEdit* bar = m_pHandler->GetDrawInput()) bar->SetOptionChecked(int(kCopyOption), m_bCopy);
        m_pHandler->UpdateInput(0);
        return true;
    }
    return ModifyAction::HandleOption(id, byLetter);
}

void ReferenceModifyAction::InitOptions(CDrawControlEdit* bar)
{
    PrepareKeys();
    bar->AddOptionButton(int(kCopyOption), m_captions[0], true);
    bar->SetOptionChecked(int(kCopyOption), m_bCopy);
    bar->AddOptionButton(int(kReferenceOption), m_captions[1], false);
    bar->AddOptionButton(int(kPointsOption), m_captions[2], false);
    // Buttons that do not suit the stage are added but hidden, so that ShowOption can bring them
    // up later.
    if (m_nStage != 3) bar->ShowOptionButton(int(kReferenceOption), false);
    if (m_nStage != 7) bar->ShowOptionButton(int(kPointsOption), false);
    m_bPointsShown = m_nStage == 7;
}

void ReferenceModifyAction::DoneOptions(CDrawControlEdit* bar)
{
    bar->RemoveOptionButton(int(kCopyOption));
    bar->RemoveOptionButton(int(kReferenceOption));
    bar->RemoveOptionButton(int(kPointsOption));
}

void ReferenceModifyAction::InitInput(CDrawControlEdit* bar)
{
    bar->AddControl(&m_baseField);
    bar->AddControl(&m_pointField);
    // ValueField is pure virtual in this class, so InitInput and DoneInput must not be called from
    // its constructor or destructor.
    bar->AddControl(&ValueField());
}

void ReferenceModifyAction::DoneInput(CDrawControlEdit* bar)
{
    bar->RemoveControl(&m_baseField);
    bar->RemoveControl(&m_pointField);
    bar->RemoveControl(&ValueField());
}

} // namespace Zeichna
