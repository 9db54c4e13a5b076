/*
 * Computes the sun's position for a place and clock time, and from it the illuminance, the times
 * of sunrise, sunset and the twilights, and the geometry of the dials that show them.
 * CalcSunPosition must run first, because it stores the declination and equation of time that
 * CalcSunEventTime and CalcEventTimes read. The event times travel on as "hh:mm" texts: an empty
 * text means no such time, and DialSegments takes equal texts to mean that there is nothing to
 * shade between two events. The time-zone functions translate between the list's entries and
 * offsets in hours.
 */
#include "program/model/collision/SunPositionDlg.h"

#include "kzvlib/CLocaleText.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

namespace {

struct IlluminanceRange {
    double lower, upper;
    double a0, a1, a2, a3;
};

// Fitted polynomials of log10(lux) over x = h / 90, tried in this order.
constexpr IlluminanceRange kRanges[] = {
    {20, 90, 3.74, 3.97, -4.07, 1.47},         {5, 20, 3.05, 13.28, -45.98, 64.33},
    {-0.8, 5, 2.88, 22.26, -207.64, 1043.3},   {-5, -0.8, 2.88, 21.81, -258.11, -858.36},
    {-12, -5, 2.70, 12.17, -431.69, -1899.83}, {-18, -12, 13.84, 262.72, 1447.42, 2797.93},
};

using Tensa::kDegToRad;

std::wstring ClockText(int hours, int minutes)
{
    // Copying char by char into a wide string is enough, since the text holds only ASCII.
    const std::string s = KZVLib::FormatC("%02d:%02d", hours, minutes);
    return std::wstring(s.begin(), s.end());
}

// "hh:mm" as the dialog writes it; false for anything else.
bool ReadClock(const std::wstring& text, double& hours)
{
    int h = 0, m = 0, used = 0;
    // %n stores the characters read but is not counted in the result, so 2 means that both numbers
    // were found. The length check then refuses trailing text. "07:45" gives 7.75.
    if (std::swscanf(text.c_str(), L"%2d:%2d%n", &h, &m, &used) != 2) return false;
    if (static_cast<size_t>(used) != text.size()) return false;
    hours = h + m / 60.0;
    return true;
}

} // namespace

double CSunPositionDlg::CalcIlluminance(double h)
{
    for (const IlluminanceRange& r : kRanges) {
        if (r.lower < h && h < r.upper) {
            // For h = 45, x is 0.5 and the first polynomial gives about 4.891, which is some 77800
            // lux.
            const double x = h / 90.0;
            return std::pow(10.0, r.a0 + r.a1 * x + r.a2 * x * x + r.a3 * x * x * x);
        }
    }
    return 0.0;
}

std::wstring CSunPositionDlg::CalcSunTime(double h, int b, double phi, double lambda, double delta, double E, double Z)
{
    // This product is near zero at the poles, where the sun's height hardly changes within a day.
    // H then stays 0 instead of coming from a division by almost nothing.
    const double cosProduct = std::cos(delta * kDegToRad) * std::cos(phi * kDegToRad);
    double H = 0.0;
    if (std::fabs(cosProduct) > 0.000001)
        H = std::acos((std::sin(h * kDegToRad) - std::sin(delta * kDegToRad) * std::sin(phi * kDegToRad)) /
                      cosProduct) /
            kDegToRad;
    // Solar noon by the clock, moved by the hour angle H at 15 degrees an hour. With latitude,
    // declination, h and E all 0, H is 90; longitude 7.5 and Z = 1 then give 06:30 for b = -1 and
    // 18:30 for b = 1.
    double T = (15.0 * Z - lambda) / 15.0 + b * H / 15.0 + 12.0 - E / 60.0;
    if (T > 24.0) T -= 24.0;
    // NaN (polar day or night) fails the comparison too.
    if (!(std::fabs(T) < 48.0)) return {};
    // Both casts cut towards zero, so hours and minutes share a sign: T = -0.5 gives 0 hours and
    // -30 minutes, which the wrap below turns into 1410 minutes, or 23:30.
    const int hours = static_cast<int>(T);
    const int minutes = static_cast<int>((T - hours) * 60.0);
    // A zone far from its meridian puts an event before midnight (T < 0):
    // the clock shows it within its 24 hours.
    const int day = 24 * 60;
    const int clock = ((hours * 60 + minutes) % day + day) % day;
    return ClockText(clock / 60, clock % 60);
}

std::wstring CSunPositionDlg::MidTime(const std::wstring& t1, const std::wstring& t2)
{
    double a = 0, b = 0;
    if (!ReadClock(t1, a) || !ReadClock(t2, b)) return {};
    double mid = 0;
    if (a <= b) {
        mid = (a + b) / 2.0;
    } else {
        // The second time belongs to the next day: 22:00 and 05:00 give 25.5 - 24, or 01:30. With
        // 20:00 and 02:00 the result is -1, which the next line turns into 23:00.
        mid = (a + b + 24.0) / 2.0 - 24.0;
        if (mid < 0) mid += 24.0;
    }
    // A midpoint that rounds up to midnight is written as 00:00.
    const int total = static_cast<int>(std::lround(mid * 60.0)) % (24 * 60);
    return ClockText(total / 60, total % 60);
}

int CSunPositionDlg::DayOfYear(int year, int month, int day)
{
    static constexpr int kCommon[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    static constexpr int kLeap[12] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    // The tables hold the days before each month, so 1 March is day 60, or 61 in a leap year.
    const int m = std::clamp(month, 1, 12) - 1;
    // Divisible by 4 only: the dialog's years never reach 2100.
    return day + (year % 4 == 0 ? kLeap[m] : kCommon[m]);
}

void CSunPositionDlg::CalcSunPosition(int year, int month, int day, int hour, int minute, double& azimuth,
                                      double& elevation)
{
    const int N = DayOfYear(year, month, day);
    const double B = (N - 1) * 360.0 / 365.0 * kDegToRad;
    m_EqTime = 229.2 * (0.000075 + 0.001868 * std::cos(B) - 0.032077 * std::sin(B) - 0.014615 * std::cos(2 * B) -
                        0.04089 * std::sin(2 * B));
    // The declination passes zero at N = 81, where the sine's angle is a full turn, and comes
    // close to its peak of 23.45 at N = 172.
    m_Declination = 23.45 * std::sin((N + 284) * 360.0 / 365.0 * kDegToRad);
    // True solar time, 12 when the sun is highest. At longitude 7.5 with offset 1 and no equation
    // of time, that is 12:30 by the clock.
    const double T = hour + minute / 60.0 + m_EqTime / 60.0 - (15.0 * m_UTCOffset - m_Longitude) / 15.0;
    const double omega = (15.0 * T - 180.0) * kDegToRad;
    const double delta = m_Declination * kDegToRad;
    const double phi = m_Latitude * kDegToRad;
    // Rounding can push the sum slightly past 1, where asin would return NaN.
    const double alpha = std::asin(
        std::clamp(std::cos(delta) * std::cos(phi) * std::cos(omega) + std::sin(delta) * std::sin(phi), -1.0, 1.0));
    double A = 0;
    const double denom = std::cos(alpha) * std::cos(phi);
    // With the sun overhead or the place at a pole the azimuth has no definite value, and the
    // division is skipped. A then ends as 0, or as 360 before noon, which both mean north.
    if (std::fabs(denom) >= 1e-6) {
        const double c = (std::sin(alpha) * std::sin(phi) - std::sin(delta)) / denom;
        A = std::acos(std::clamp(c, -1.0, 1.0)) / kDegToRad + 180.0;
    }
    // acos cannot tell morning from afternoon. The value above is the afternoon's, from south
    // through west, and mornings are its mirror image in the east.
    if (T < 12.0) A = 360.0 - A;
    azimuth = A;
    elevation = alpha / kDegToRad;
}

std::wstring CSunPositionDlg::CalcSunEventTime(double h0, int side) const
{
    return CalcSunTime(h0, side, m_Latitude, m_Longitude, m_Declination, m_EqTime, m_UTCOffset);
}

int CSunPositionDlg::CompassIndex(double azimuth)
{
    // Each name covers 11.25 degrees to either side of its direction: 90 gives 3.5 and so index 3.
    // Azimuths below 11.25 come out negative and belong to north, the last index, as does NaN.
    const double v = (azimuth + 11.25) / 22.5 - 1.0;
    if (!(v >= 0.0)) return 15;
    return std::min(static_cast<int>(v), 15);
}

std::array<std::wstring, 8> CSunPositionDlg::CalcEventTimes() const
{
    std::array<std::wstring, 8> t;
    t[Sunrise] = CalcSunEventTime(-0.8, -1);
    t[Sunset] = CalcSunEventTime(-0.8, 1);
    t[CivilDawn] = CalcSunEventTime(-6, -1);
    t[CivilDusk] = CalcSunEventTime(-6, 1);
    t[NauticalDawn] = CalcSunEventTime(-12, -1);
    t[NauticalDusk] = CalcSunEventTime(-12, 1);
    t[AstroDawn] = CalcSunEventTime(-18, -1);
    t[AstroDusk] = CalcSunEventTime(-18, 1);
    for (int i : {Sunrise, Sunset})
        if (t[i].empty()) t[i] = L"00:00";
    // A twilight the sun never reaches lies in the middle of the night
    // left by the shallower one.
    const int order[3][2] = {{Sunrise, Sunset}, {CivilDawn, CivilDusk}, {NauticalDawn, NauticalDusk}};
    // The steps must run from the shallowest twilight to the deepest, as each one needs the pair
    // before it filled. With civil dusk at 22:40, civil dawn at 02:20 and no nautical twilight,
    // both nautical times become 00:30, and missing astronomical times then become 00:30 too. The
    // index arithmetic relies on dawn and dusk alternating in EventTime.
    for (int k = 0; k < 3; ++k) {
        const int dawn = CivilDawn + 2 * k, dusk = dawn + 1;
        const std::wstring mid = MidTime(t[order[k][1]], t[order[k][0]]);
        if (t[dawn].empty()) t[dawn] = mid;
        if (t[dusk].empty()) t[dusk] = mid;
    }
    return t;
}

const std::array<const wchar_t*, 74>& CSunPositionDlg::TimeZoneEntries()
{
    // ParseUTCOffset reads the offset from these texts and FindTimeZone searches them and returns
    // positions, so sign, two-digit hours and colon must keep their form. The size must match the
    // number of entries: a shortfall would leave null pointers, from which FindTimeZone would
    // build strings.
    static const std::array<const wchar_t*, 74> entries = {
        L"(GMT -12:00) Eniwetok, Kwajalein",
        L"(GMT -11:00) Midway Island, Samoa",
        L"(GMT -10:00) Hawaii",
        L"(GMT -09:00) Alaska",
        L"(GMT -08:00) Pacific Time (US & Canada), Tijuana",
        L"(GMT -07:00) Arizona",
        L"(GMT -07:00) Mountain Time (US & Canada)",
        L"(GMT -06:00) Central America",
        L"(GMT -06:00) Central Time (US & Canada)",
        L"(GMT -06:00) Mexico City",
        L"(GMT -06:00) Saskatchewan",
        L"(GMT -05:00) Bogota, Lima, Quito",
        L"(GMT -05:00) Eastern Time (US & Canada)",
        L"(GMT -05:00) Indiana (East)",
        L"(GMT -04:00) Atlantic Time (Canada)",
        L"(GMT -04:00) Caracas, La Paz",
        L"(GMT -04:00) Santiago",
        L"(GMT -03:30) Newfoundland",
        L"(GMT -03:00) Brasilia",
        L"(GMT -03:00) Buenos Aires, Georgetown",
        L"(GMT -03:00) Greenland",
        L"(GMT -02:00) Mid-Atlantic",
        L"(GMT -01:00) Azores",
        L"(GMT -01:00) Cape Verde Is.",
        L"(GMT) Casblanca, Monrovia",
        L"(GMT) Greenwich Mean Time: Dublin, Edinburgh, Lisbon, London",
        L"(GMT +01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
        L"(GMT +01:00) Belgrade, Bratislava, Budapest, Ljubljana, Prague",
        L"(GMT +01:00) Brussels, Copenhagen, Madrid, Paris",
        L"(GMT +01:00) Sarajevo, Skopje, Sofija, Vilnius, Warsaw, Zagreb",
        L"(GMT +01:00) West Central Africa",
        L"(GMT +02:00) Athens, Istanbul, Minsk",
        L"(GMT +02:00) Bucharest",
        L"(GMT +02:00) Cairo",
        L"(GMT +02:00) Harare, Pretoria",
        L"(GMT +02:00) Helsinki, Riga, Tallinn",
        L"(GMT +02:00) Jerusalem",
        L"(GMT +03:00) Baghdad",
        L"(GMT +03:00) Kuwait, Riyadh",
        L"(GMT +03:00) Moscow, St. Petersburg, Volgograd",
        L"(GMT +03:00) Nairobi",
        L"(GMT +03:30) Tehran",
        L"(GMT +04:00) Abu Dhabi, Muscat",
        L"(GMT +04:00) Baku, Tbilisi, Yerevan",
        L"(GMT +04:30) Kabul",
        L"(GMT +05:00) Ekaterinburg",
        L"(GMT +05:00) Islamabad, Karachi, Tashkent",
        L"(GMT +05:30) Calcutta, Chennai, Mumbai, New Delhi",
        L"(GMT +05:45) Kathmandu",
        L"(GMT +06:00) Almaty, Novosibirsk",
        L"(GMT +06:00) Astana, Dhaka",
        L"(GMT +06:00) Sri Javawardenepura",
        L"(GMT +06:30) Rangoon",
        L"(GMT +07:00) Bangkok, Hanoi, Jakarta",
        L"(GMT +07:00) Krasnoyarsk",
        L"(GMT +08:00) Beijing, Chongqing, Hong Kong, Urumqi",
        L"(GMT +08:00) Irkutsk, Ulaan Bataar",
        L"(GMT +08:00) Kuala Lumpur, Singapore",
        L"(GMT +08:00) Perth",
        L"(GMT +08:00) Taipei",
        L"(GMT +09:00) Osaka, Sapporo, Tokyo",
        L"(GMT +09:00) Seoul",
        L"(GMT +09:00) Yakutsk",
        L"(GMT +09:30) Adelaide",
        L"(GMT +09:30) Darwin",
        L"(GMT +10:00) Brisbane",
        L"(GMT +10:00) Canberra, Melbourne, Sydney",
        L"(GMT +10:00) Guam, Port Moresby",
        L"(GMT +10:00) Hobart",
        L"(GMT +10:00) Vladivostok",
        L"(GMT +11:00) Magadan, Solomon Is., New Caledonia",
        L"(GMT +12:00) Auckland, Wellington",
        L"(GMT +12:00) Fiji, Kamchatka, Marshall Is.",
        L"(GMT +13:00) Nuku'alofa",
    };
    return entries;
}

double CSunPositionDlg::ParseUTCOffset(const std::wstring& entry)
{
    // Skips ahead to the sign. An entry starting with "(GMT)" stops at the closing bracket
    // instead, where no number can be read, and gives 0.
    const size_t start = entry.find_first_not_of(L"GMT( ");
    if (start == std::wstring::npos) return 0;
    double hours = 0, minutes = 0;
    const int read = std::swscanf(entry.c_str() + start, L"%lf:%lf", &hours, &minutes);
    if (read < 1) return 0;
    // signbit also sees the minus of "-00:30", whose hours are -0.0 and do not compare below zero.
    if (read < 2) minutes = 0;
    // The minutes go the way of the hours: "-03:30" is -3.5.
    return hours + (std::signbit(hours) ? -minutes : minutes) / 60.0;
}

int CSunPositionDlg::FindTimeZone(double offset)
{
    std::wstring search = L"(GMT)";
    if (std::fabs(offset) >= 0.1) {
        const double a = std::fabs(offset);
        const int hours = static_cast<int>(a);
        // The small addition keeps a product just under a whole minute from being cut to the
        // minute before. An offset of 5.75 searches for "+05:45".
        const int minutes = static_cast<int>((a - hours) * 60.0 + 1e-9);
        search = (offset > 0 ? L"+" : L"-") + ClockText(hours, minutes);
    }
    const auto& entries = TimeZoneEntries();
    // Several entries share an offset and the first one wins, so an entry chosen further down is
    // not found again from its offset alone.
    for (size_t i = 0; i < entries.size(); ++i)
        if (std::wstring(entries[i]).find(search) != std::wstring::npos) return static_cast<int>(i);
    return -1;
}

double CSunPositionDlg::DialAngle(const std::wstring& time)
{
    double hours = 0, minutes = 0;
    std::swscanf(time.c_str(), L"%lf:%lf", &hours, &minutes);
    // 06:00 gives 0 degrees, 12:00 gives -90 and 18:00 gives -180; the angle is not brought back
    // into 0 to 360. A text that cannot be read counts as midnight.
    return 90.0 - (hours + minutes / 60.0) / 24.0 * 360.0;
}

void CSunPositionDlg::SkyChartOffset(double azimuth, double elevation, double R, double& x, double& y)
{
    const double angle = (90.0 - azimuth) * kDegToRad;
    // The zenith is the centre and the horizon the rim, so a sun below the horizon falls outside
    // R. Azimuth 90 and elevation 45 with R = 100 give x = 50 and y = 0.
    const double r = (1.0 - elevation / 90.0) * R;
    x = r * std::cos(angle);
    y = -r * std::sin(angle);
}

std::vector<CSunPositionDlg::DialSegment> CSunPositionDlg::DialSegments(const std::array<std::wstring, 8>& e)
{
    std::vector<DialSegment> segments;
    auto add = [&](int from, int to, DialShade shade) { segments.push_back({e[from], e[to], shade}); };
    // Events filled with the same midpoint produce no segment here. If both nautical and
    // astronomical times are 00:30, the two nautical segments meet there and neither astronomical
    // nor night shade is added.
    if (e[Sunrise] != e[CivilDawn]) add(CivilDawn, Sunrise, CivilShade);
    if (e[Sunset] != e[CivilDusk]) add(Sunset, CivilDusk, CivilShade);
    if (e[CivilDawn] != e[NauticalDawn]) add(NauticalDawn, CivilDawn, NauticalShade);
    if (e[CivilDusk] != e[NauticalDusk]) add(CivilDusk, NauticalDusk, NauticalShade);
    if (e[NauticalDawn] != e[AstroDawn] && !e[AstroDawn].empty()) add(AstroDawn, NauticalDawn, AstroShade);
    if (e[NauticalDusk] != e[AstroDusk] && !e[AstroDusk].empty()) add(NauticalDusk, AstroDusk, AstroShade);
    if (e[AstroDawn] != e[AstroDusk] && !e[AstroDawn].empty() && !e[AstroDusk].empty())
        add(AstroDusk, AstroDawn, NightShade);
    return segments;
}
