/*
 * Checks how the property grid draws its items and how a newly chosen precision reaches the
 * displayed values. The theme derives check box states and colours from an item's value, emptiness
 * and read-only flag. The precision test runs a whole dialog model over a drawing with one circle,
 * and because it changes the global g_LibSettings it must put the old values back at the end.
 */
#include "zeichna/propui/PropGridTheme.h"

#include "tests/zeichna/propui/PropUiTestSupport.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfCircle.h"
#include "zeichna/propui/PropertiesDlgModel.h"
#include "zeichna/tools/DrawHandler.h"

#include <gtest/gtest.h>

using namespace Zeichna;

TEST(PropGridTheme, CheckBoxStates)
{
    // States come in groups of four: 0 for unchecked, 4 for checked and 8 for differing values,
    // with 3 added when read-only, so 8 + 3 = 11. For differing values the stored bool has no
    // effect, as the two mixed cases with opposite values show.
    struct Case {
        const char* what;
        bool value, empty, changed, readOnly;
        int state;
    } cases[] = {
        {"unchecked", false, false, false, false, 0},        {"checked", true, false, false, false, 4},
        {"entities differ", true, true, false, false, 8},    {"differ, read-only", false, true, false, true, 11},
        {"checked, read-only", true, false, false, true, 7}, {"typed over a mixed value", true, false, true, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PropGridItem item(PropGridKind::Bool, 2504, L"");
        item.SetBool(c.value);
        item.SetDefaultValue(c.empty ? L"" : item.GetValueText());
        if (c.empty) item.SetEmpty();
        // The default now differs from the value True, as after an edit, and the box must show
        // plain checked instead of mixed.
        if (c.changed) item.SetDefaultValue(L"False");
        item.SetReadOnly(c.readOnly);
        EXPECT_EQ(CPropertiesDlgTheme::CheckBoxState(item), c.state);
    }
}

TEST(PropGridTheme, ReadOnlyItemsTakeTheirOwnColours)
{
    CPropertiesDlgTheme theme;
    // Each colour in this test is distinct, so a result shows which source was used. A missing
    // item is treated like a read-only one for its text, but gets the passed-in background, not
    // the theme's read-only one.
    theme.m_crReadOnlyBack = 0xABCDEF;
    PropGridItem item(PropGridKind::Double, 2204, L"");
    EXPECT_EQ(theme.ItemTextColour(&item, 0x808080, 0x000000), 0x000000u);
    EXPECT_EQ(theme.ItemBackColour(&item, 0xFFFFFF, 0x111111), 0x111111u);
    item.SetReadOnly(true);
    EXPECT_EQ(theme.ItemTextColour(&item, 0x808080, 0x000000), 0x808080u);
    EXPECT_EQ(theme.ItemBackColour(&item, 0xFFFFFF, 0x111111), 0xABCDEFu);
    EXPECT_EQ(theme.ItemTextColour(nullptr, 0x808080, 0x000000), 0x808080u);
    EXPECT_EQ(theme.ItemBackColour(nullptr, 0xFFFFFF, 0x111111), 0xFFFFFFu);
}

TEST(PropGridTheme, PrecisionChosenRebuildsTheFormats)
{
    propui_test::EnglishStrings language;
    // An entry's index equals its number of decimals, so choosing entry 3 below means three
    // decimals.
    EXPECT_EQ(PrecisionEntries(), (std::vector<std::wstring>{L"0", L"0.0", L"0.00", L"0.000", L"0.0000"}));
    // Formats are saved along with the precisions because PrecisionChosen rewrites them too.
    const int linear = g_LibSettings.m_nLinearPrecision, angular = g_LibSettings.m_nAngularPrecision;
    const std::wstring lengths = g_LibSettings.m_strLinearFormat, angles = g_LibSettings.m_strAngularFormat;
    CDxfDraw draw;
    DrawHandler handler;
    handler.SetDxfPointer(&draw);
    {
        const util::ref_ptr<CDxfCircle> circle(
            new CDxfCircle(Tensa::Vector3f(0, 0, 0), 1.5f, Tensa::Vector3f(0, 0, 1), 0));
        draw.AddEntityImpl(circle.get(), true);
        PropertiesDlgModel m(handler);
        m.CountSelection();
        // Decimals already at 3 with a format that does not show them: made anew all the same.
        g_LibSettings.m_nLinearPrecision = 3;
        g_LibSettings.m_strLinearFormat = L"%g";
        m.PrecisionChosen(3, 1);
        const PropGridItem* radius = m.Grid().Find(2403);
        ASSERT_NE(radius, nullptr);
        // The expected text is built from the current unit and factor, so the check holds for
        // whichever length unit is set. With a factor of 1, the number would read 1.500.
        const std::wstring unit = g_LibSettings.GetLengthUnitName();
        EXPECT_EQ(radius->GetValueText(),
                  FormatGridDouble(L"%.3f", 1.5 * g_LibSettings.GetLengthFactor()) + L" " + unit);
        EXPECT_EQ(g_LibSettings.m_nAngularPrecision, 1);
    }
    handler.SetDxfPointer(nullptr);
    // Back as they were, formats included.
    g_LibSettings.m_nLinearPrecision = linear;
    g_LibSettings.m_nAngularPrecision = angular;
    g_LibSettings.m_strLinearFormat = lengths;
    g_LibSettings.m_strAngularFormat = angles;
}
