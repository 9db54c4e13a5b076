#pragma once
// The shipped English strings and an empty user-colour list for one test.
#include "kzvlib/KZVResourceHandler.h"
#include "platform/fw/CodePage.h"
#include "tests/support/SourcePaths.h"
#include "zeichna/propui/ColorCells.h"
#include "zeichna/propui/DrawColors.h"

#include <gtest/gtest.h>

#include <vector>

namespace propui_test {

class EnglishStrings {
public:
    EnglishStrings()
    {
        m_resources.SetLangDir(fw::FromUtf8(test_support::LangDirUtf8()));
        EXPECT_EQ(m_resources.SetLangFile(L"eng64.dll"), 1);
        Zeichna::UserColors::Clear();
    }
    ~EnglishStrings() { Zeichna::UserColors::Clear(); }

private:
    KZVLib::KZVResourceHandler m_resources;
};

// Answers the full colour dialog as told and records what it was shown.
class ScriptedColorDialog : public Zeichna::FullColorDialog {
public:
    bool Run(Zeichna::COLORREF current, uint32_t styleBits, Zeichna::COLORREF& chosen) override
    {
        shown.push_back(current);
        bits = styleBits;
        if (!ok) return false;
        chosen = answer;
        return true;
    }
    bool ok = true;
    Zeichna::COLORREF answer = 0;
    uint32_t bits = 0;
    std::vector<Zeichna::COLORREF> shown;
};

} // namespace propui_test
