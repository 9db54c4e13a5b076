/*
 * Feeds hand-written NMEA sentences, coordinates and a small file to CKZVGPSInterpreter and
 * compares its public members with values worked out by hand. ProcessLine puts its results into
 * those members and returns 1 or 0, so a test first asserts the return value and then reads the
 * members, which persist from one sentence to the next on the same object. WithChecksum frames a
 * sentence body so that a test can vary the fields without computing a checksum itself. KruegerUtm
 * is a second route to the UTM coordinates, used to judge LongLatToUTM without trusting its own
 * formulas. The generator tests go the other way: they check the written text and, in part, read
 * it back through ProcessLine.
 */
#include "kzvlib/KZVGPSInterpreter.h"

#include "tests/support/TempFolder.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

using KZVLib::CKZVGPSInterpreter;

namespace {

// The NMEA rule, written out here: exclusive or of everything between $ and *.
std::wstring WithChecksum(const std::wstring& body)
{
    // The sentences are plain ASCII, so the exclusive or stays below 0x80 and fits the two hex
    // digits. %02X pads with a zero and writes capitals, the form the generator's output is
    // compared with.
    unsigned sum = 0;
    for (wchar_t c : body) sum ^= static_cast<unsigned>(c);
    wchar_t hex[8];
    std::swprintf(hex, 8, L"%02X", sum);
    return L"$" + body + L"*" + hex;
}

TEST(GPSInterpreter, AcceptsKnownChecksumsAndRejectsOthers)
{
    CKZVGPSInterpreter gps;
    // Receiver examples with their published checksums.
    EXPECT_EQ(gps.ProcessLine(L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"), 1);
    EXPECT_EQ(gps.ProcessLine(L"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n"), 1);

    // A copy taken after two good sentences. Comparing with it proves that a refused line leaves
    // the earlier position in place, not merely that it returns 0.
    CKZVGPSInterpreter before = gps;
    // The first entry differs from the good sentence by one in the checksum, the second has none.
    // The GNRMC line has a right checksum, since P to N changes the sum by 0x1E and 6A xor 1E is
    // 74, so it is refused for its prefix alone. Then come a single hex digit, a digit that is not
    // hex, and lines too short to hold a sentence.
    const wchar_t* rejected[] = {
        L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B",
        L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
        L"$GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*74",
        L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6",
        L"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*G6",
        L"*",
        L"",
        L"$GP*",
    };
    for (const wchar_t* line : rejected) {
        EXPECT_EQ(gps.ProcessLine(line), 0) << line;
        EXPECT_EQ(gps.m_dLatitude, before.m_dLatitude);
        EXPECT_EQ(gps.m_strLatitude, before.m_strLatitude);
        EXPECT_EQ(gps.m_nValid, before.m_nValid);
    }
}

TEST(GPSInterpreter, RecommendedMinimumSentence)
{
    CKZVGPSInterpreter gps;
    // Angles arrive as degrees times 100 plus minutes: 4530.000 is 45 + 30/60 = 45.5 and 01130.000
    // is 11 + 30/60 = 11.5. The date field 240213 is day, month, year, while m_strDate puts the
    // month first.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,081836.75,A,4530.000,N,01130.000,E,10.7995,84.4,240213,,")), 1);
    EXPECT_EQ(gps.m_nValid, 1);
    EXPECT_DOUBLE_EQ(gps.m_dLatitude, 45.5);
    EXPECT_DOUBLE_EQ(gps.m_dLongitude, 11.5);
    EXPECT_EQ(gps.m_strLatitude, L"4530.000 N");
    EXPECT_EQ(gps.m_strLongitude, L"01130.000 E");
    EXPECT_EQ(gps.m_strDate, L"02/24/13");
    EXPECT_EQ(gps.m_strDateTime, L"02/24/13 08:18:36.75");
    // Seconds since midnight with the fraction kept: 28800 + 1080 + 36.75 = 29916.75.
    EXPECT_DOUBLE_EQ(gps.m_dTimeOfDay, 8 * 3600 + 18 * 60 + 36.75);
    // 10.7995 knots / 0.53995 = 20.001 km/h
    EXPECT_NEAR(gps.m_dSpeed, 20.0, 0.01);
    EXPECT_EQ(gps.m_strSpeed, L"20.0  kph");
    EXPECT_DOUBLE_EQ(gps.m_dCourse, 84.4);
    // Latitude 45.5 lies a little over 5000 km from the equator. The bound is loose because it
    // only has to show that ProcessLine also fills the UTM members.
    EXPECT_GT(gps.m_dUTMNorthing, 5000000.0);
}

TEST(GPSInterpreter, SouthAndWestGiveNegativeValues)
{
    CKZVGPSInterpreter gps;
    // 33 + 30/60 gives 33.5, and the letter S turns it into -33.5. The sign lives in the number
    // only: the text keeps the digits as received, followed by the hemisphere letter.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,120000,A,3330.000,S,07030.000,W,0,0,010120,,")), 1);
    EXPECT_DOUBLE_EQ(gps.m_dLatitude, -33.5);
    EXPECT_DOUBLE_EQ(gps.m_dLongitude, -70.5);
    EXPECT_EQ(gps.m_strLatitude, L"3330.000 S");

    // The southern hemisphere gets the false northing.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,120000,A,3330.000,S,01530.000,E,0,0,010120,,")), 1);
    // 33.5 degrees south is roughly 3700 km below the equator. With 10000000 added the northing
    // comes to about 6.3 million, between the two bounds; without it the value would be negative.
    EXPECT_GT(gps.m_dUTMNorthing, 6000000.0);
    EXPECT_LT(gps.m_dUTMNorthing, 10000000.0);

    // GGA has no status letter; after the position come fix quality 1, satellite count 05, HDOP
    // 1.2 and altitude 12.5 with its unit. The unit reappears in m_strAltitude.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPGGA,120001,3330.000,S,07030.000,W,1,05,1.2,12.5,M,0,M,,")), 1);
    EXPECT_DOUBLE_EQ(gps.m_dLatitude, -33.5);
    EXPECT_DOUBLE_EQ(gps.m_dLongitude, -70.5);
    EXPECT_DOUBLE_EQ(gps.m_dAltitude, 12.5);
    EXPECT_EQ(gps.m_nSatellites, 5);
    EXPECT_DOUBLE_EQ(gps.m_dHDOP, 1.2);
    EXPECT_EQ(gps.m_strAltitude, L"12.5 M");
}

TEST(GPSInterpreter, NoFixSentences)
{
    CKZVGPSInterpreter gps;
    // A valid fix comes first, so that the members hold real values which the two sentences
    // without a fix then have to clear or keep.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,120000,A,4530.000,N,01130.000,E,5,0,010120,,")), 1);
    ASSERT_EQ(gps.m_nValid, 1);
    // Status V with speed 5 and course 7 still in the fields: both numbers must come out as 0 and
    // the texts as a dash, so the fields are not taken over. m_nValid stays at 1 here; in this
    // test it is the GGA sentence that brings it to 0.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,120001,V,4530.000,N,01130.000,E,5,7,010120,,")), 1);
    EXPECT_EQ(gps.m_nValid, 1);
    EXPECT_EQ(gps.m_strLatitude, L"-");
    EXPECT_EQ(gps.m_strLongitude, L"-");
    EXPECT_EQ(gps.m_strSpeed, L"-");
    EXPECT_EQ(gps.m_dSpeed, 0);
    EXPECT_EQ(gps.m_dCourse, 0);

    // Fix quality 0 sets m_nValid to 0 and the altitude and satellite texts to a dash. The
    // sentence carries the same position as before, so 45.5 holds whether the number is kept or
    // read anew.
    ASSERT_EQ(gps.ProcessLine(WithChecksum(L"GPGGA,120002,4530.000,N,01130.000,E,0,00,,,M,,M,,")), 1);
    EXPECT_EQ(gps.m_nValid, 0);
    EXPECT_EQ(gps.m_strAltitude, L"-");
    EXPECT_EQ(gps.m_strSatellites, L"-");
    EXPECT_DOUBLE_EQ(gps.m_dLatitude, 45.5);
}

TEST(GPSInterpreter, ShortSentencesGiveEmptyValues)
{
    CKZVGPSInterpreter gps;
    // Fields that are missing at the end read as empty text. With status A present the latitude is
    // therefore an empty string, not the dash that stands for no fix.
    EXPECT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,1,A")), 1);
    EXPECT_EQ(gps.m_strDate, L"");
    EXPECT_EQ(gps.m_strLatitude, L"");
    EXPECT_EQ(gps.m_strLongitude, L"");
    // Here the status itself is missing, which counts as no fix and gives the dash.
    EXPECT_EQ(gps.ProcessLine(WithChecksum(L"GPRMC,")), 1);
    EXPECT_EQ(gps.m_strLatitude, L"-");
    EXPECT_EQ(gps.ProcessLine(WithChecksum(L"GPGGA")), 1);
    EXPECT_EQ(gps.m_nValid, 0);
    // Quality 1 and four satellites are the last fields, so the count is read while the absent
    // altitude stays empty.
    EXPECT_EQ(gps.ProcessLine(WithChecksum(L"GPGGA,1,2,N,3,E,1,4")), 1);
    EXPECT_EQ(gps.m_nSatellites, 4);
    EXPECT_EQ(gps.m_strAltitude, L"");
    // A sentence type without a reader of its own still returns 1, so the return value tells that
    // prefix and checksum were accepted, not that any member changed.
    EXPECT_EQ(gps.ProcessLine(WithChecksum(L"GPXYZ,1,2")), 1);
}

TEST(GPSInterpreter, LetterDesignators)
{
    // Bands are 8 degrees high and own their lower edge: 72 is X, 71.9 is W. X reaches on to 84
    // inclusive and C starts at -80 inclusive; beyond those limits the answer is Z.
    const struct {
        double lat;
        wchar_t letter;
    } cases[] = {
        {84, L'X'},   {72, L'X'},  {71.9, L'W'},  {48, L'U'}, {0, L'N'},
        {-0.1, L'M'}, {-80, L'C'}, {-72.1, L'C'}, {85, L'Z'}, {-80.1, L'Z'},
    };
    for (const auto& c : cases) EXPECT_EQ(CKZVGPSInterpreter::GetLetterDesignatorFromLat(c.lat), c.letter) << c.lat;
}

TEST(GPSInterpreter, ZoneNumbers)
{
    // The regular zones are six degrees wide from 180 west: (16 + 180) / 6 is 32.67, cut to 32,
    // plus 1 is 33.
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(48, 16), 33);
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(48, 10), 33);
    // South-west Norway is an exception to the grid. Longitude 5 would fall in zone 31, but at
    // latitude 60 zone 32 is widened westwards.
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(60, 5), 32);
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(64, 5), 33);
    // Around Svalbard the even zones 32, 34 and 36 drop out and their neighbours widen. Longitude
    // 9 would regularly be zone 32, (189 / 6 = 31.5, cut, plus 1), and becomes 33.
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(75, 5), 31);
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(75, 9), 33);
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(75, 25), 35);
    EXPECT_EQ(CKZVGPSInterpreter::GetZoneNumberFromLatLong(75, 40), 37);
}

// Transverse Mercator by the Krueger n-series (to n^4), an independent method
// that is exact to well below a millimetre this close to the meridian.
void KruegerUtm(double lonDeg, double latDeg, double lon0Deg, double& east, double& north)
{
    const double pi = 3.141592653589793;
    // The WGS84 ellipsoid with the UTM scale on the central meridian. LongLatToUTM can agree to
    // millimetres only if it uses the same figures.
    const double a = 6378137, f = 1 / 298.257223563, k0 = 0.9996;
    // n is the third flattening, the small quantity the series runs in; A is the radius of the
    // circle as long as the meridian.
    const double n = f / (2 - f), n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    const double A = a / (1 + n) * (1 + n2 / 4 + n4 / 64);
    const double alpha[4] = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180,
                             13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440, 61 * n3 / 240 - 103 * n4 / 140,
                             49561 * n4 / 161280};
    const double phi = latDeg * pi / 180, dl = (lonDeg - lon0Deg) * pi / 180;
    // c equals the eccentricity of the ellipsoid, written in terms of n. t is then the tangent of
    // the conformal latitude, which lets the next two lines project as if from a sphere.
    const double c = 2 * std::sqrt(n) / (1 + n);
    const double t = std::sinh(std::atanh(std::sin(phi)) - c * std::atanh(c * std::sin(phi)));
    const double xi = std::atan(t / std::cos(dl));
    const double eta = std::atanh(std::sin(dl) / std::sqrt(1 + t * t));
    double e = eta, nn = xi;
    // Four correction terms bring the spherical result back to the ellipsoid. j starts at 1
    // because it is also the multiple of the angle, hence the index j - 1.
    for (int j = 1; j <= 4; ++j) {
        e += alpha[j - 1] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
        nn += alpha[j - 1] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    }
    // 500000 is the false easting. No false northing is added, so the function can be compared
    // with LongLatToUTM for northern points only.
    east = 500000 + k0 * A * e;
    north = k0 * A * nn;
}

TEST(GPSInterpreter, LongLatToUTMMatchesAnIndependentProjection)
{
    // All three points belong to zone 33, whose central meridian 15.0 is passed to KruegerUtm
    // below. The last lies west of it, so eastings below 500000 are covered too.
    for (const auto& p : {std::pair{16.0, 48.0}, std::pair{15.5, 48.0}, std::pair{14.2, 47.3}}) {
        CKZVGPSInterpreter gps;
        gps.LongLatToUTM(p.first, p.second);
        double e = 0, n = 0;
        KruegerUtm(p.first, p.second, 15.0, e, n);
        EXPECT_NEAR(gps.m_dUTMEasting, e, 0.005) << p.first << " " << p.second;
        EXPECT_NEAR(gps.m_dUTMNorthing, n, 0.005) << p.first << " " << p.second;
    }
    // Longitude 10 stays in zone 33 (central meridian 15 east).
    CKZVGPSInterpreter gps;
    // Five degrees west of the meridian at latitude 48 is about 373 km, giving an easting near
    // 127000. Measured from zone 32's meridian at 9 east the point would lie above 500000, so the
    // bound tells the zones apart.
    gps.LongLatToUTM(10, 48);
    EXPECT_LT(gps.m_dUTMEasting, 200000.0);
}

TEST(GPSInterpreter, UtmRoundTrip)
{
    CKZVGPSInterpreter gps;
    gps.LongLatToUTM(15.5, 48.0);
    // The inverse writes m_dLatitude and m_dLongitude, which LongLatToUTM was not given through
    // members, so the values read below come from this call.
    gps.UtmToLongLat(33, L'U', gps.m_dUTMEasting, gps.m_dUTMNorthing);
    // A millimetre is 9e-9 degrees of latitude, 1.3e-8 degrees of longitude at 48 north.
    EXPECT_NEAR(gps.m_dLatitude, 48.0, 9e-9);
    EXPECT_NEAR(gps.m_dLongitude, 15.5, 1.3e-8);

    // Any zone number moves the central meridian by six degrees a zone,
    // also one far out of range.
    const double easting = gps.m_dUTMEasting, northing = gps.m_dUTMNorthing;
    // The expected shift, about 1.29e10 degrees, does not fit an int, so it is formed in double
    // here and must not overflow inside the call either. Neighbouring doubles of that size are
    // about 2e-6 apart, hence the coarser tolerance of 1e-3. Latitude does not depend on the zone
    // and keeps its tight one.
    gps.UtmToLongLat(INT_MAX, L'U', easting, northing);
    EXPECT_NEAR(gps.m_dLongitude - 15.5, 6.0 * (double(INT_MAX) - 33), 1e-3);
    EXPECT_NEAR(gps.m_dLatitude, 48.0, 9e-9);

    gps.LongLatToUTM(15.5, -33.0);
    EXPECT_GT(gps.m_dUTMNorthing, 6000000.0);
    // Band H covers 40 to 32 south. The letter is what tells the inverse that the northing
    // contains the southern offset; the number alone would also fit a northern point.
    gps.UtmToLongLat(33, L'H', gps.m_dUTMEasting, gps.m_dUTMNorthing);
    EXPECT_NEAR(gps.m_dLatitude, -33.0, 1e-8);
    EXPECT_NEAR(gps.m_dLongitude, 15.5, 1e-8);
}

TEST(GPSInterpreter, GeneratedSentencesReadBack)
{
    const std::time_t t = 1700000000;
    // Longitude comes before latitude in the arguments, the reverse of the order in the sentence.
    // Despite the name the result holds an RMC and a GGA sentence, both ended by a carriage return
    // and line feed.
    const std::wstring s = CKZVGPSInterpreter::GenerateGPRMC(t, -70.25, -47.1, 20.0);
    const size_t split = s.find(L"\r\n");
    ASSERT_NE(split, std::wstring::npos);
    const std::wstring rmc = s.substr(0, split), gga = s.substr(split + 2);
    ASSERT_EQ(gga.substr(gga.size() - 2), L"\r\n");
    // 47.1 degrees is 47 and 0.1 * 60 = 6 minutes, 70.25 is 70 and 15 minutes. 20 km/h times
    // 0.53995 is 10.799 knots, written with two decimals as 10.80.
    EXPECT_NE(rmc.find(L",4706.000000,S,07015.000000,W,10.80,"), std::wstring::npos) << rmc;
    // Dropping four characters removes the leading $ and the three of *hh, which leaves the body
    // to be summed again. The GGA text still has its line end, hence six on the next line.
    EXPECT_EQ(rmc, WithChecksum(rmc.substr(1, rmc.size() - 4)));
    EXPECT_EQ(gga.substr(0, gga.size() - 2), WithChecksum(gga.substr(1, gga.size() - 6)));

    CKZVGPSInterpreter gps;
    ASSERT_EQ(gps.ProcessLine(rmc), 1);
    EXPECT_NEAR(gps.m_dLatitude, -47.1, 1e-9);
    EXPECT_NEAR(gps.m_dLongitude, -70.25, 1e-9);
    // The speed went through the rounded 10.80, so it reads back as about 20.002; comparing with
    // 20.0 at this tolerance would fail.
    EXPECT_NEAR(gps.m_dSpeed, 10.80 / 0.53995, 1e-9);
    ASSERT_EQ(gps.ProcessLine(gga), 1);
    EXPECT_EQ(gps.m_nSatellites, 4);
    EXPECT_NEAR(gps.m_dLatitude, -47.1, 1e-9);

    const std::wstring north = CKZVGPSInterpreter::GenerateGPRMC(t, 11.5, 47.1, 0);
    EXPECT_NE(north.find(L",4706.000000,N,01130.000000,E,"), std::wstring::npos);

    // Positions out of range are written as they stand, never through an
    // integer conversion; one that is no number still gives two sentences
    // whose checksums hold.
    const std::wstring far = CKZVGPSInterpreter::GenerateGPRMC(t, 0.25, 1e10, 0);
    // 1e10 degrees times 100 plus zero minutes is 1e12, printed in full. The longitude 0.25 shows
    // the zero padding to three degree digits.
    EXPECT_NE(far.find(L",1000000000000.000000,N,00015.000000,E,"), std::wstring::npos) << far;
    const std::wstring nan = CKZVGPSInterpreter::GenerateGPRMC(t, std::nan(""), 47.1, 0);
    const size_t cut = nan.find(L"\r\n");
    ASSERT_NE(cut, std::wstring::npos);
    EXPECT_EQ(nan.substr(0, cut), WithChecksum(nan.substr(1, cut - 4)));
}

// Latitude ddmm.mmmmmm, longitude dddmm.mmmmmm: the angle is rounded to the
// written decimals before degrees and minutes are split.
TEST(GPSInterpreter, GeneratedAnglesInDegreesAndMinutes)
{
    // If degrees were split off first, 12.9999999999 would leave 59.999999994 minutes, print as
    // 60.000000 and give the impossible field 01260.000000. Rounding the whole angle first carries
    // into the degrees and gives 01300.000000.
    const struct {
        double longitude, latitude;
        const wchar_t* fields;
    } cases[] = {
        {8.25, 5.5, L",0530.000000,N,00815.000000,E,"},
        // 1e-10 degrees is 6e-9 minutes: below the last decimal.
        {12.9999999999, 47.9999999999, L",4800.000000,N,01300.000000,E,"},
        {-179.9999999999, -89.9999999999, L",9000.000000,S,18000.000000,W,"},
        // 0.0000004 minutes round down, 0.0000006 round up.
        {10 + 0.0000004 / 60, 10 + 59.9999996 / 60, L",1100.000000,N,01000.000000,E,"},
        {10 + 59.9999994 / 60, 10 + 0.0000006 / 60, L",1000.000001,N,01059.999999,E,"},
    };
    for (const auto& c : cases) {
        const std::wstring s = CKZVGPSInterpreter::GenerateGPRMC(0, c.longitude, c.latitude, 0);
        EXPECT_NE(s.find(c.fields), std::wstring::npos) << s;
    }
}

// The time of day and the date are UTC, also on a machine fourteen hours ahead.
TEST(GPSInterpreter, GeneratedTimeIsUtc)
{
    {
        // The sign in a POSIX TZ value is reversed, so -14 means fourteen hours ahead of UTC. The
        // block ends before the last tzset, which lets the C library take up the zone in force
        // after the override is gone.
        const test_support::ScopedEnv zone("TZ", "XYZ-14");
        ::tzset();
        // 1700000000 s after 1970-01-01 00:00 UTC: 19675 days and 80000 s, 2023-11-14 22:13:20.
        const std::wstring s = CKZVGPSInterpreter::GenerateGPRMC(1700000000, 0, 0, 0);
        // Local time in that zone would be 12:13:20 on the 15th, so a generator using it would
        // write 121320 and 151123.
        EXPECT_EQ(s.rfind(L"$GPRMC,221320,A,", 0), 0u) << s;
        EXPECT_NE(s.find(L",141123,0,E*"), std::wstring::npos) << s;
        EXPECT_NE(s.find(L"$GPGGA,221320,"), std::wstring::npos) << s;
    }
    ::tzset();
}

TEST(GPSInterpreter, ReadsFileLineByLine)
{
    const test_support::TempFolder dir;
    const auto path = dir / "gps.nmea";
    {
        // Binary mode keeps the mixed line ends as written: the first line ends in CR LF, the
        // second in LF and the last in nothing.
        std::ofstream out(path, std::ios::binary);
        out << "$GPRMC,120000,A,4530.000,N,01130.000,E,5,0,010120,,*";
        out << "00\r\n";
        out << "garbage\n";
        out << "last";
    }
    CKZVGPSInterpreter gps;
    // Reading without an open file has to fail quietly and report no progress.
    EXPECT_FALSE(gps.FReadLine());
    EXPECT_EQ(gps.GetProgress(), 0);
    ASSERT_TRUE(gps.OpenFile(path.wstring()));
    EXPECT_TRUE(gps.FReadLine());
    EXPECT_EQ(gps.m_strLine.substr(0, 6), L"$GPRMC");
    // The last character is the checksum digit, so both CR and LF have been removed.
    EXPECT_EQ(gps.m_strLine.back(), L'0');
    EXPECT_GT(gps.GetProgress(), 0);
    // FReadLine splits lines without judging them; deciding whether one is a sentence is left to
    // ProcessLine.
    EXPECT_TRUE(gps.FReadLine());
    EXPECT_EQ(gps.m_strLine, L"garbage");
    // A last line without a line end returns false and still fills m_strLine. A reading loop
    // therefore has to look at m_strLine once more after the false, or it loses that line.
    EXPECT_FALSE(gps.FReadLine());
    EXPECT_EQ(gps.m_strLine, L"last");
    EXPECT_FLOAT_EQ(gps.GetProgress(), 100);
    // Only a further call empties m_strLine, so the last line cannot be taken twice.
    EXPECT_FALSE(gps.FReadLine());
    EXPECT_EQ(gps.m_strLine, L"");

    EXPECT_FALSE(gps.OpenFile(L"/nonexistent/colvex.nmea"));
}

} // namespace
