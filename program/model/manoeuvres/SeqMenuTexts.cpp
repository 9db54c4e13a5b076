/*
 * Reads the category menu once into a map from command id to cleaned label, and maps phase types
 * to those command ids. A caller turns a type into a command with SeqTypeCommand and passes it to
 * Text. Both steps have an empty result, 0 and an empty string, so unknown types need no special
 * handling.
 */
#include "program/model/manoeuvres/SeqMenuTexts.h"

#include "kzvlib/KZVResourceHandler.h"
#include "kzvlib/ResourceModule.h"
#include "program/model/manoeuvres/NewSeq50.h"

#include <vector>

namespace {

// "&Braking\tCtrl+B" reads "Braking"; "&&" stands for one "&".
std::wstring LabelText(const std::wstring& item)
{
    // The text ends at the first tab. A single mark is dropped, also at the very end, while a pair
    // keeps its second character: "A&&B\tF2" becomes "A&B".
    std::wstring out;
    for (size_t i = 0; i < item.size() && item[i] != L'\t'; ++i) {
        if (item[i] == L'&') {
            if (i + 1 < item.size() && item[i + 1] == L'&') out += item[++i];
            continue;
        }
        out += item[i];
    }
    return out;
}

// Descends into popups at any depth and flattens them into one map. If a command occurs twice,
// try_emplace keeps the text met first in menu order.
void Collect(const std::vector<KZVLib::MenuEntry>& entries, std::map<uint32_t, std::wstring>& texts)
{
    for (const KZVLib::MenuEntry& e : entries) {
        if (e.kind == KZVLib::MenuEntry::Kind::Popup)
            Collect(e.entries, texts);
        else if (e.kind == KZVLib::MenuEntry::Kind::Command)
            texts.try_emplace(e.command, LabelText(e.text));
    }
}

} // namespace

SeqMenuTexts::SeqMenuTexts()
{
    const KZVLib::KZVResourceHandler* handler = KZVLib::KZVResourceHandler::pKZVResourceHandler;
    const KZVLib::ResourceHandle lang = handler ? handler->GetLangResourceHandle() : nullptr;
    // Without a handler or a loaded language the built-in strings serve instead. If the chosen
    // module lacks the menu, the map stays empty and every Text call returns an empty string.
    const KZVLib::ResourceModule& module = lang ? *lang : KZVLib::BuiltinStrings();
    std::vector<KZVLib::MenuEntry> entries;
    m_bLoaded = module.FindMenu(kSeqCategoryMenu, entries);
    if (m_bLoaded) Collect(entries, m_texts);
}

std::wstring SeqMenuTexts::Text(uint32_t command) const
{
    const auto it = m_texts.find(command);
    return it == m_texts.end() ? std::wstring() : it->second;
}

// The two acceleration types share item 112. A type added to the menu needs a case here, or it is
// treated as having no item.
uint32_t SeqTypeCommand(int type)
{
    switch (type) {
    case SeqType::Braking: return 110;
    case SeqType::Acceleration:
    case SeqType::DriveTrain: return 112;
    case SeqType::EndOfMotion: return 114;
    case SeqType::DiagramZero: return 115;
    case SeqType::Synchronisation: return 116;
    case SeqType::DeltaV: return 117;
    case SeqType::WheelFriction: return 120;
    case SeqType::Reaction: return 125;
    case SeqType::WetFriction: return 251;
    case SeqType::SpeedLimits: return 132;
    case SeqType::WheelGeometry: return 7065;
    case SeqType::Event: return 7087;
    case SeqType::Uncouple: return 7088;
    default: return 0;
    }
}
