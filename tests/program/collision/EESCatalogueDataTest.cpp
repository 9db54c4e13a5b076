/*
 * Checks the text helpers behind the EES catalogue: the filter built from the user's choices, the
 * database file name and the entries of a picture folder list. The functions are called directly
 * with literal input and compared with exact strings, so a change in clause order, brackets or
 * spacing fails a test.
 */
#include "program/collision/EESCatalogueData.h"

#include <gtest/gtest.h>

TEST(EESCatalogueData, FilterTexts)
{
    const double kmh = 1 / 3.6, mph = 0.4470277777777778;
    EESSourceSettings all;
    // AZT is switched on by default and the three Varnok sources are off. Setting those three
    // admits every source, and clearing AZT alone excludes all four.
    all.useVarnok1999 = all.useVarnok2002 = all.useVarnok2005 = 1;
    EESSourceSettings none;
    none.useAZT = 0;
    struct Case {
        const char* name;
        bool manufacturer;
        const wchar_t* range;
        int direction;
        EESSourceSettings sources;
        double vel2Mps;
        const wchar_t* want;
    };
    // Range limits are converted to km/h and cut to whole numbers: 10 mph is 16.09 and becomes 16,
    // and 20.9 km/h becomes 20, not 21. A star or direction 0 adds no clause, and the manufacturer
    // appears only as a placeholder to be bound later.
    const Case cases[] = {
        {"defaults", false, L"*", 0, EESSourceSettings(), kmh,
         L"([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2002') AND ([SOURCE] <> 'Varnok 2005')"},
        {"every source excluded", false, L"*", 0, none, kmh,
         L"([SOURCE] <> 'AZT') AND ([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2002') AND "
         L"([SOURCE] <> 'Varnok 2005')"},
        {"range in km/h", false, L"10 - 20", 0, all, kmh, L"(([EES] >= 10) AND ([EES] <= 20))"},
        {"range in mph", false, L"10 - 20", 0, all, mph, L"(([EES] >= 16) AND ([EES] <= 32))"},
        {"decimal point whatever the locale", false, L"10.5 - 20.9", 0, all, kmh,
         L"(([EES] >= 10) AND ([EES] <= 20))"},
        {"everything chosen", true, L"10 - 20", 1, all, kmh,
         L"([MANUFACTURER] = ?) AND (([EES] >= 10) AND ([EES] <= 20)) AND ([PDOF] = 1)"},
        {"direction alone", false, L"*", 3, all, kmh, L"([PDOF] = 3)"},
        {"nothing", false, L"*", 0, all, kmh, L""},
        {"unreadable range adds nothing", false, L"ten - x", 0, all, kmh, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildEESFilter(c.manufacturer, c.range, c.direction, c.sources, c.vel2Mps), c.want);
    }
}

TEST(EESCatalogueData, DatabaseNameAndPictureFolders)
{
    EXPECT_EQ(EESDatabaseName(L"eescat AZT 2008.mdb"), L"eescat AZT 2008.db");
    // Each .mdb in the name is replaced, not just the one at the end.
    EXPECT_EQ(EESDatabaseName(L"a.mdb.mdb"), L"a.db.db");
    EXPECT_EQ(EESDatabaseName(L"plain.db"), L"plain.db");

    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 0), L"A/");
    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 1), L"B/");
    // An index past the last entry gives an empty text. So does an empty entry before a semicolon,
    // which is not skipped in favour of B/.
    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 2), L"");
    EXPECT_EQ(EESPictureDirEntry(L";B/", 0), L"");
    EXPECT_EQ(EESPictureDirEntry(L"", 0), L"");
}
