/*
 * Checks how the catalogue of deformation speeds is queried and how its pictures are found on
 * disk. Source settings, read from the profile or built by hand, go with the chosen range and
 * direction into a filter text. The picture folder list, separated by semicolons, goes with a PICT
 * name into a photo search, whose entries then lead to a thumbnail, a full photo and a document.
 * The file tests work in temporary folders, and the settings test installs its own profile as the
 * application's and has to remove it again.
 */
#include "program/model/collision/EESCatalogueData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

TEST(EESCatalogueData, FilterTexts)
{
    // Factors from the displayed unit to m/s. The filter compares in km/h, so a range in mph is
    // converted first: 10 · 0.44703 · 3.6 = 16.09 gives 16, and 20 gives 32.19 and so 32.
    const double kmh = 1 / 3.6, mph = 0.4470277777777778;
    // AZT is used by default and the three Varnok sources are not, so switching those on leaves no
    // source to exclude and the filter has no source term.
    EESSourceSettings all;
    all.useVarnok1999 = all.useVarnok2002 = all.useVarnok2005 = 1;
    // Switching off AZT is enough, since the Varnok sources are already off by default.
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
    // Terms are joined by AND in a fixed order: sources, manufacturer, range, direction. The
    // manufacturer appears only as a ? to be bound later, and a range of * or a direction of 0
    // adds no term. Limits are cut to whole numbers, not rounded, as 20.9 becoming 20 shows.
    const Case cases[] = {
        {"defaults", false, L"*", 0, EESSourceSettings(), kmh,
         L"([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2002') AND ([SOURCE] <> 'Varnok 2005')"},
        {"every source excluded", false, L"*", 0, none, kmh,
         L"([SOURCE] <> 'AZT') AND ([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2002') AND "
         L"([SOURCE] <> 'Varnok 2005')"},
        {"range in km/h", false, L"10 - 20", 0, all, kmh, L"(([EES] >= 10) AND ([EES] <= 20))"},
        {"range in mph", false, L"10 - 20", 0, all, mph, L"(([EES] >= 16) AND ([EES] <= 32))"},
        {"decimal point whatever the locale", false, L"10.5 - 20.9", 0, all, kmh, L"(([EES] >= 10) AND ([EES] <= 20))"},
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

// The index counts from 0 over the positions between semicolons. A leading semicolon still takes
// up position 0, so B/ does not move up into it.
TEST(EESCatalogueData, PictureFolderEntries)
{
    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 0), L"A/");
    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 1), L"B/");
    EXPECT_EQ(EESPictureDirEntry(L"A/;B/", 2), L"");
    EXPECT_EQ(EESPictureDirEntry(L";B/", 0), L"");
    EXPECT_EQ(EESPictureDirEntry(L"", 0), L"");
}

#include "tests/support/TempFolder.h"

namespace {

// The base names in the order found, each with its photo letter but without k, n or extension, so
// one comparison checks both content and order.
std::vector<std::wstring> Bases(const std::vector<EESPhotoEntry>& photos)
{
    std::vector<std::wstring> bases;
    for (const EESPhotoEntry& e : photos) bases.push_back(e.base);
    return bases;
}

// Drops the folder, which changes from run to run, and turns a missing file into text that reads
// well in a failure message.
std::string Name(const std::optional<std::filesystem::path>& p)
{
    return p ? p->filename().string() : std::string("(none)");
}

} // namespace

TEST(EESCatalogueData, PhotoRules)
{
    test_support::TempFolder tmp;
    // The letter b in A has only its k file, and AZ1 also has a letter c in B. These two gaps
    // drive the fallback and the folder order checked below.
    for (const char* name : {"A/VX1a.jpg", "A/VX1n.jpg", "A/AZ1a.jpg", "A/AZ1ak.jpg", "A/AZ1bk.jpg", "A/az1.PDF",
                             "B/AZ1c.jpg", "B/AZ1ck.jpg", "B/AZ1c.pdf", "B/only2a.jpg"})
        tmp.Write(name, "");
    // A comes first, so it decides for a PICT that has photos in both folders.
    const std::wstring dirs = tmp.Wide("A") + L"/;" + tmp.Wide("B") + L"/";

    // Varnok: Xa and Xn pair up into one entry with Xn as thumbnail.
    const auto varnok = EESPhotoSet(dirs, L"VX1", L"Varnok 2002");
    ASSERT_EQ(Bases(varnok), std::vector<std::wstring>{L"VX1a"});
    EXPECT_EQ(Name(EESThumbnail(varnok[0], L"Varnok 2002")), "VX1n.jpg");

    // AZT: two letters with their k thumbnails; B is not searched since A has photos.
    const auto azt = EESPhotoSet(dirs, L"AZ1", L"AZT");
    ASSERT_EQ(Bases(azt), (std::vector<std::wstring>{L"AZ1a", L"AZ1b"}));
    EXPECT_EQ(Name(EESThumbnail(azt[0], L"AZT")), "AZ1ak.jpg");
    EXPECT_EQ(Name(EESThumbnail(azt[1], L"AZT")), "AZ1bk.jpg");
    EXPECT_EQ(Name(EESFullPhoto(azt[0])), "AZ1a.jpg");
    // There is no AZ1b.jpg, so the k file stands in as the full photo.
    EXPECT_EQ(Name(EESFullPhoto(azt[1])), "AZ1bk.jpg");
    // The letter-a document is the PICT's own, found whatever its case.
    EXPECT_EQ(Name(EESDocument(azt[0])), "az1.PDF");
    // The document without a letter belongs to letter a only; letter b does not borrow it.
    EXPECT_EQ(Name(EESDocument(azt[1])), "(none)");

    // Only B holds photos of this entry; the letter-c document carries its letter.
    const auto second = EESPhotoSet(dirs, L"only2", L"AZT");
    ASSERT_EQ(Bases(second), std::vector<std::wstring>{L"only2a"});
    // Appending an empty part adds a trailing separator. Paths compare element by element, so the
    // same folder without the separator would count as different.
    EXPECT_EQ(second[0].folder, std::filesystem::path(tmp.Path("B")) / "");
    // Built by hand, because a search over both folders stops at A and does not return the letter
    // c.
    const EESPhotoEntry c{tmp.Path("B"), L"AZ1c"};
    EXPECT_EQ(Name(EESDocument(c)), "AZ1c.pdf");

    EXPECT_EQ(Name(EESFirstPhoto(dirs, L"AZ1")), "AZ1a.jpg");
    EXPECT_EQ(Name(EESFirstPhoto(dirs, L"only2")), "only2a.jpg");

    // An empty first folder entry ends the search; a PICT leading out names nothing.
    EXPECT_TRUE(EESPhotoSet(L";" + dirs, L"AZ1", L"AZT").empty());
    // From folder A, ../A/AZ1 leads back to photos that do exist, so an empty result shows that
    // the name was refused and not merely that nothing was found.
    for (const wchar_t* pict : {L"../A/AZ1", L"/etc/AZ1", L"C:\\A\\AZ1"}) {
        SCOPED_TRACE(testing::Message() << pict);
        EXPECT_TRUE(EESPhotoSet(dirs, pict, L"AZT").empty());
        EXPECT_FALSE(EESFirstPhoto(dirs, pict).has_value());
    }
}

// Alternates between ageing the folder and changing it. Adding or removing a file sets the
// folder's time to now, and a listing kept from before must then give way to a new one.
TEST(EESCatalogueData, FolderListingFollowsChangesOfTheFolder)
{
    test_support::TempFolder tmp;
    tmp.Write("P/X1a.jpg", "");
    const std::filesystem::path folder = tmp.Path("P");
    const std::wstring dirs = tmp.Wide("P") + L"/";
    // A folder last changed long ago: its listing is kept for the next entries.
    const auto age = [&] {
        // An hour back puts a clear gap between this time and the next change. Without it both
        // could fall into the same step of the file clock and look alike.
        std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    age();
    EXPECT_EQ(Bases(EESPhotoSet(dirs, L"X1", L"AZT")), std::vector<std::wstring>{L"X1a"});
    tmp.Write("P/X1b.jpg", "");
    EXPECT_EQ(Bases(EESPhotoSet(dirs, L"X1", L"AZT")), (std::vector<std::wstring>{L"X1a", L"X1b"}));
    age();
    EXPECT_EQ(Bases(EESPhotoSet(dirs, L"X1", L"AZT")), (std::vector<std::wstring>{L"X1a", L"X1b"}));
    std::filesystem::remove(folder / "X1a.jpg");
    EXPECT_EQ(Bases(EESPhotoSet(dirs, L"X1", L"AZT")), std::vector<std::wstring>{L"X1b"});
    // X1b is still there but does not serve as the first photo once the letter a is gone.
    EXPECT_EQ(Name(EESFirstPhoto(dirs, L"X1")), "(none)");
}

#include "platform/fw/Profile.h"

TEST(EESCatalogueData, SettingsAndTheirDefaults)
{
    fw::Profile profile;
    // The application keeps a pointer to this local profile, so it must be taken out again before
    // the test returns.
    fw::SetAppProfile(&profile);
    const EESSourceSettings defaults = EESSourceSettings::Read();
    EXPECT_EQ(BuildEESFilter(false, L"*", 0, defaults, 1 / 3.6),
              L"([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2002') AND ([SOURCE] <> 'Varnok 2005')");
    EXPECT_EQ(EESPictureDirs(), L"G:\\EESCat\\EES_PIC\\");

    // Only two of the four sources are written. AZT drops out and Varnok 2002 comes in, while 1999
    // and 2005 keep their default and stay excluded.
    profile.WriteInt(L"EESCAT", L"USEAZT", 0);
    profile.WriteInt(L"EESCAT", L"USEVARNOK2002", 1);
    profile.WriteString(L"EESCAT", L"PICTUREDIR", L"/photos/;/more/");
    // A second read is needed: the settings read earlier are a separate object that does not
    // follow the profile.
    const EESSourceSettings set = EESSourceSettings::Read();
    EXPECT_EQ(BuildEESFilter(false, L"*", 0, set, 1 / 3.6),
              L"([SOURCE] <> 'AZT') AND ([SOURCE] <> 'Varnok 1999') AND ([SOURCE] <> 'Varnok 2005')");
    EXPECT_EQ(EESPictureDirEntry(EESPictureDirs(), 1), L"/more/");
    // The checks above are EXPECT and not ASSERT, so this line is reached even when one of them
    // fails.
    fw::SetAppProfile(nullptr);
}
