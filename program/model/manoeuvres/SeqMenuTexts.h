#pragma once
// The item texts of the sequence editor's category menu, by command id. The
// editor builds its menu bar from the same menu of the language file; the
// value report names the phase types with these texts.
#include <cstdint>
#include <map>
#include <string>

// The language file's menu that holds the editor's categories.
constexpr uint32_t kSeqCategoryMenu = 187;

class SeqMenuTexts {
public:
    // Reads the menu of the current language once.
    SeqMenuTexts();

    // False when the language has no such menu.
    bool Loaded() const { return m_bLoaded; }
    // The item's text without its mnemonic marks and shortcut; empty when the
    // menu has no item with that command.
    std::wstring Text(uint32_t command) const;

private:
    bool m_bLoaded = false;
    std::map<uint32_t, std::wstring> m_texts;
};

// The command of the category item that adds a phase of the type; 0 for none.
uint32_t SeqTypeCommand(int type);
