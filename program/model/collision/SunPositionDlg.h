#pragma once
// The sun-position dialog's calculations that need no window: the
// illuminance at an elevation and the clock times of sunrise, sunset and the
// twilights. The dialog itself adds its members to this class.
#include <array>
#include <string>
#include <vector>

class CSunPositionDlg {
public:
    // Illuminance [lux] at a sun elevation h [deg]; 0 outside the fitted
    // ranges and exactly at their limits.
    static double CalcIlluminance(double h);

    // The clock time "hh:mm" at which the sun passes the elevation h [deg]
    // on side b (-1 morning, +1 evening), for latitude phi [deg, +N],
    // longitude lambda [deg, +E], declination delta [deg], equation of time
    // E [min] and time-zone offset Z [h]. Empty when there is no such time.
    // A negative time is not wrapped.
    static std::wstring CalcSunTime(double h, int b, double phi, double lambda, double delta, double E, double Z);

    // The midpoint of two clock times, across midnight when t1 is later
    // than t2. Empty when either text is not a clock time.
    static std::wstring MidTime(const std::wstring& t1, const std::wstring& t2);

    // Day of the year 1..366; every year divisible by 4 counts as a leap
    // year, and months outside 1..12 are clamped.
    static int DayOfYear(int year, int month, int day);

    // Azimuth [deg, clockwise from north] and elevation [deg, no refraction]
    // of the sun at the place and local clock time; keeps the declination and
    // equation of time of that day for the event times.
    void CalcSunPosition(int year, int month, int day, int hour, int minute, double& azimuth, double& elevation);

    // The clock time at which the sun passes h0 [deg] on side (-1 morning,
    // +1 evening) on the day of the last sun position; empty when never.
    std::wstring CalcSunEventTime(double h0, int side) const;

    static double SunIlluminance(double elevation) { return CalcIlluminance(elevation); }

    // Index 0..15 into the compass names (the first at 22.5 deg, the last
    // north) of an azimuth [deg].
    static int CompassIndex(double azimuth);

    // Sunrise, sunset, then dawn and dusk of civil, nautical and
    // astronomical twilight; an event that does not happen is filled from
    // the middle of the night so that no text stays empty.
    enum EventTime { Sunrise, Sunset, CivilDawn, CivilDusk, NauticalDawn, NauticalDusk, AstroDawn, AstroDusk };
    std::array<std::wstring, 8> CalcEventTimes() const;

    // The dialog's time-zone list, in its order.
    static const std::array<const wchar_t*, 74>& TimeZoneEntries();
    // The offset [h] an entry of that list names: "-03:30" gives -3.5, an
    // entry without a number 0.
    static double ParseUTCOffset(const std::wstring& entry);
    // The first entry of the list that names the offset [h]; -1 for none.
    static int FindTimeZone(double offset);

    // Where a clock time "hh:mm" lies on the 24-hour dial [deg,
    // counter-clockwise from the right]: midnight at the top, clockwise.
    static double DialAngle(const std::wstring& time);
    // The shaded segments of the day dial over the yellow day, each from
    // the earlier to the later time clockwise, in painting order.
    enum DialShade { CivilShade, NauticalShade, AstroShade, NightShade };
    struct DialSegment {
        std::wstring from, to;
        DialShade shade;
    };
    static std::vector<DialSegment> DialSegments(const std::array<std::wstring, 8>& events);
    // A sun at azimuth and elevation [deg] on the sky chart of radius R,
    // from its centre in pixels (x right, y down); north is up.
    static void SkyChartOffset(double azimuth, double elevation, double R, double& x, double& y);

    double m_Latitude = 0;    // [deg, +N]
    double m_Longitude = 0;   // [deg, +E]
    double m_UTCOffset = 0;   // [h], daylight saving included
    double m_Declination = 0; // [deg], of the last sun position
    double m_EqTime = 0;      // [min], of the last sun position
};
