/*
 * Checks the tables that tie control ids to members of LimitMethodValues: Row finds an entry by
 * its id, and the load and store functions move a number through that entry, some of them changing
 * its sign on the way.
 */
#include "zeichna/survey/LimitSheetFields.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Zeichna;

namespace {

const LimitField& Row(const std::vector<LimitField>& fields, int id)
{
    for (const LimitField& f : fields)
        if (f.id == id) return f;
    throw std::out_of_range("no field");
}

} // namespace

TEST(LimitSheetFields, PositionsShownNegatedAndStoredBack)
{
    const std::vector<LimitField> fields = LimitSettingFields();
    LimitMethodValues v;
    EXPECT_EQ(LoadLimitField(v, Row(fields, 1139)), -2.0);
    EXPECT_EQ(LoadLimitField(v, Row(fields, 1019)), 10.0);
    EXPECT_EQ(LoadLimitField(v, Row(fields, 1012)), 7.0);
    StoreLimitField(v, Row(fields, 1019), 12.5);
    EXPECT_EQ(v.m_dFirstSplinters, -12.5);
    StoreLimitField(v, Row(fields, 1014), 1.5); // a float member
    EXPECT_EQ(v.m_fTolBeforeUpper, 1.5f);
}

TEST(LimitSheetFields, AFlagBoxTouchesItsOwnBitOnly)
{
    LimitMethodValues v;
    v.m_nFlags = 0x81 | 0x20;
    const std::vector<LimitFlag> flags = LimitSettingFlags();
    // Clearing 0x01 turns 0xA1 into 0xA0, and setting 0x10 then gives 0xB0, so 0x80 and 0x20
    // survive both writes.
    StoreLimitFlag(v, flags[0], false);
    EXPECT_EQ(v.m_nFlags, 0x80u | 0x20u);
    StoreLimitFlag(v, LimitLimitsFlags()[3], true);
    EXPECT_EQ(v.m_nFlags, 0x80u | 0x20u | 0x10u);
}

TEST(LimitSheetFields, TheDiagramsSetterFieldsAreLeftToThePage)
{
    LimitMethodValues v;
    const LimitMethodValues before = v;
    const std::vector<LimitField> fields = LimitDiagFields();
    // Storing through these six entries changes nothing, whereas 1012 from the same table does
    // write its member.
    for (int id : {1141, 1008, 1009, 1015, 1016, 1017}) StoreLimitField(v, Row(fields, id), 3.0);
    EXPECT_TRUE(v == before);
    StoreLimitField(v, Row(fields, 1012), 0.5);
    EXPECT_EQ(v.m_fTextHeight, 0.5f);
}
