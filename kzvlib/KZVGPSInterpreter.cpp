/*
 * Turns NMEA sentences into position, time, speed and fix values, and writes such sentences from
 * given values. FReadLine puts one line of the open file into m_strLine, and ProcessLine checks
 * and splits that line and stores the results both as display texts and as numbers. Values persist
 * from sentence to sentence, so a GGA sentence shows the date left by an earlier RMC. Each
 * accepted position is also converted to UTM metres, and UtmToLongLat goes the other way.
 */
#include "kzvlib/KZVGPSInterpreter.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace KZVLib {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr size_t kMaxFields = 50;
constexpr size_t kMaxLine = 2048;

// Copies character by character without decoding, which suits only ASCII text such as the
// formatted numbers and sentences made here.
std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Exclusive or of the characters between '$' and '*'.
unsigned NmeaChecksum(const std::wstring& s, size_t star)
{
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned>(s[i]);
    return sum;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
}

// Field i of the sentence, or an empty text when the sentence is shorter.
const std::wstring& Field(const std::vector<std::wstring>& fields, size_t i)
{
    static const std::wstring none;
    return i < fields.size() ? fields[i] : none;
}

std::wstring JoinFields(const std::wstring& a, const std::wstring& b)
{
    if (a.empty() && b.empty()) return {};
    return a + L" " + b;
}

// NMEA gives angles as degrees and minutes run together (dddmm.mmmm).
double DegreesFromNmea(const std::wstring& text, const std::wstring& hemisphere, wchar_t negative)
{
    const double v = LeadingDouble(text) / 100;
    const double deg = std::floor(v) + (v - std::floor(v)) * 100 / 60;
    return !hemisphere.empty() && hemisphere[0] == negative ? -deg : deg;
}

struct TimeText {
    std::wstring text;
    double seconds = 0;
    bool valid = false;
};

// "123519" becomes "12:35:19" and 45319 seconds. A field of fewer than six characters leaves valid
// false, and the caller then keeps its former time of day.
TimeText ParseTime(const std::wstring& field)
{
    TimeText t;
    if (field.size() < 6) return t;
    const std::wstring hh = field.substr(0, 2), mm = field.substr(2, 2), rest = field.substr(4);
    t.text = hh + L":" + mm + L":" + rest;
    t.seconds = LeadingDouble(hh) * 3600 + LeadingDouble(mm) * 60 + LeadingDouble(rest);
    t.valid = true;
    return t;
}

// Degrees and minutes as NMEA 0183 writes them: the whole degrees with the
// given number of digits (2 for a latitude, 3 for a longitude), then the
// minutes with six decimals. The angle is rounded to those decimals before it
// is split, so the minutes stay below 60: a hair below 48 degrees is 4800.000000,
// not 4760.000000.
std::string NmeaAngle(double degrees, int degreeDigits)
{
    // Whole degrees stay a double: a position that is no number or out of
    // range must not go through an integer conversion.
    constexpr double kMicroMinutesPerDegree = 60e6;
    // Counting in millionths of a minute makes the split exact to the printed decimals: 48.1173
    // degrees is 2887038000, which is 48 whole degrees and 7.038 minutes, written "4807.038000".
    const double micro = std::round(std::fabs(degrees) * kMicroMinutesPerDegree);
    const double whole = std::floor(micro / kMicroMinutesPerDegree);
    const double minutes = std::min(std::max((micro - whole * kMicroMinutesPerDegree) / 1e6, 0.0), 59.999999);
    return FormatC("%0*.0f%09.6f", degreeDigits, whole, minutes);
}

// The sentence must already hold a '*' followed by two placeholder characters; these are
// overwritten with the sum, and the line end is added after it.
std::string WithChecksum(std::string sentence)
{
    const size_t star = sentence.find('*');
    unsigned sum = 0;
    for (size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(sentence[i]);
    sentence.replace(star + 1, 2, FormatC("%02X", sum));
    return sentence + "\r\n";
}

} // namespace

CKZVGPSInterpreter::CKZVGPSInterpreter(const CKZVGPSInterpreter& other)
{
    CopyValues(other);
}

CKZVGPSInterpreter& CKZVGPSInterpreter::operator=(const CKZVGPSInterpreter& other)
{
    if (this != &other) CopyValues(other);
    return *this;
}

// The open file is left out: an assigned object keeps its own m_file and takes over only the
// values. A new value member has to be added here too, since both the copy constructor and the
// assignment rely on this list.
void CKZVGPSInterpreter::CopyValues(const CKZVGPSInterpreter& o)
{
    m_strLine = o.m_strLine;
    m_strDate = o.m_strDate;
    m_strDateTime = o.m_strDateTime;
    m_strLongitude = o.m_strLongitude;
    m_strLatitude = o.m_strLatitude;
    m_strSpeed = o.m_strSpeed;
    m_strAltitude = o.m_strAltitude;
    m_strSatellites = o.m_strSatellites;
    m_strHDOP = o.m_strHDOP;
    m_dLongitude = o.m_dLongitude;
    m_dLatitude = o.m_dLatitude;
    m_dSpeed = o.m_dSpeed;
    m_dCourse = o.m_dCourse;
    m_dAltitude = o.m_dAltitude;
    m_nSatellites = o.m_nSatellites;
    m_dHDOP = o.m_dHDOP;
    m_nValid = o.m_nValid;
    m_dUTMEasting = o.m_dUTMEasting;
    m_dUTMNorthing = o.m_dUTMNorthing;
    m_dTimeOfDay = o.m_dTimeOfDay;
}

// Replaces a file opened before and clears only the valid flag; the other values stay until a
// sentence overwrites them.
bool CKZVGPSInterpreter::OpenFile(const std::wstring& fileName)
{
    m_file.reset(std::fopen(fw::ToUtf8(fileName).c_str(), "r"));
    m_nValid = 0;
    return m_file != nullptr;
}

// False means there is no file or its end was reached during this read. A last line without a
// newline is therefore delivered in m_strLine together with false, so look at the line before
// stopping. A line longer than kMaxLine bytes arrives in pieces over several calls.
bool CKZVGPSInterpreter::FReadLine()
{
    if (!m_file) return false;
    m_strLine.clear();
    std::FILE* f = m_file.get();
    std::string bytes;
    int c = 0;
    while (bytes.size() < kMaxLine && (c = std::fgetc(f)) != EOF && c != '\n') bytes.push_back(static_cast<char>(c));
    // Text mode: a line ends with CR LF as well as with LF.
    if (c == '\n' && !bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    m_strLine = fw::DecodeCodePage(bytes, fw::kCodePage1252);
    return !std::feof(f);
}

// Percentage of the file's bytes consumed so far: position 500 of 2000 gives 25. No file, an empty
// file or a failed query gives 0.
float CKZVGPSInterpreter::GetProgress() const
{
    if (!m_file) return 0;
    struct stat st {};
    if (fstat(fileno(m_file.get()), &st) != 0 || st.st_size <= 0) return 0;
    const long pos = std::ftell(m_file.get());
    if (pos < 0) return 0;
    return static_cast<float>(static_cast<double>(pos) / static_cast<double>(st.st_size) * 100.0);
}

int CKZVGPSInterpreter::ProcessLine(const std::wstring& line)
{
    m_strLine = line;
    return ProcessLine();
}

// Returns 1 for each "$GP" sentence with a correct checksum, including types from which nothing is
// stored, so 1 does not mean a new position. With 0 the stored values are unchanged, as the checks
// come before the first assignment.
int CKZVGPSInterpreter::ProcessLine()
{
    const size_t star = m_strLine.find(L'*');
    if (star == std::wstring::npos) return 0;
    // Anything after the two checksum digits is cut off, such as leftover line-end characters or a
    // second sentence.
    const std::wstring line = m_strLine.substr(0, std::min(m_strLine.size(), star + 3));
    if (line.compare(0, 3, L"$GP") != 0) return 0;
    // Must come before the digits are read, since the line may end right after the '*'.
    if (line.size() < star + 3) return 0;
    const int hi = HexDigit(line[star + 1]), lo = HexDigit(line[star + 2]);
    if (hi < 0 || lo < 0 || static_cast<unsigned>(hi * 16 + lo) != NmeaChecksum(line, star)) return 0;

    std::vector<std::wstring> fields;
    size_t begin = 0;
    // Field 0 is the sentence name, so the indexes below count from 1 for the data. Empty fields
    // between commas are kept, otherwise later indexes would shift. The last field ends at the
    // '*'.
    while (fields.size() < kMaxFields) {
        const size_t comma = line.find(L',', begin);
        if (comma == std::wstring::npos || comma > star) {
            fields.push_back(line.substr(begin, star - begin));
            break;
        }
        fields.push_back(line.substr(begin, comma - begin));
        begin = comma + 1;
    }

    if (line.find(L"$GPRMC") != std::wstring::npos && line.size() > 9) {
        const std::wstring& date = Field(fields, 9);
        // The day comes first in the sentence, the month first in the text: "230394" becomes
        // "03/23/94".
        m_strDate =
            date.size() >= 6 ? date.substr(2, 2) + L"/" + date.substr(0, 2) + L"/" + date.substr(4, 2) : std::wstring();
        const TimeText t = ParseTime(Field(fields, 1));
        if (t.valid) m_dTimeOfDay = t.seconds;
        m_strDateTime = JoinFields(m_strDate, t.text);

        // Without an A in the status field the texts become dashes and speed and course zero,
        // while the numeric position keeps its last values. Date and time are already updated by
        // then.
        if (Field(fields, 2).find(L'A') == std::wstring::npos) {
            m_strLongitude = m_strLatitude = m_strSpeed = L"-";
            m_dSpeed = 0;
            m_dCourse = 0;
        } else {
            m_nValid = 1;
            m_strLongitude = JoinFields(Field(fields, 5), Field(fields, 6));
            m_strLatitude = JoinFields(Field(fields, 3), Field(fields, 4));
            m_dLongitude = DegreesFromNmea(Field(fields, 5), Field(fields, 6), L'W');
            m_dLatitude = DegreesFromNmea(Field(fields, 3), Field(fields, 4), L'S');
            LongLatToUTM(m_dLongitude, m_dLatitude);
            // Knots to km/h, the reverse of the factor in GenerateGPRMC: 10 knots give about
            // 18.52.
            m_dSpeed = LeadingDouble(Field(fields, 7)) / 0.53995;
            m_strSpeed = Widen(FormatC("%.1lf %s", m_dSpeed, " kph"));
            m_dCourse = LeadingDouble(Field(fields, 8));
        }
    } else if (line.find(L"$GPGGA") != std::wstring::npos) {
        const TimeText t = ParseTime(Field(fields, 1));
        if (t.valid) m_dTimeOfDay = t.seconds;
        // GGA carries no date of its own, so the one from the last RMC is used; before any RMC the
        // text is a blank and the time.
        m_strDateTime = JoinFields(m_strDate, t.text);

        // The satellite count decides here: below 1 the sentence holds no position, the valid flag
        // is cleared and the numbers keep their former values.
        if (LeadingInt(Field(fields, 7)) < 1) {
            m_nValid = 0;
            m_strLongitude = m_strLatitude = m_strAltitude = m_strSatellites = m_strHDOP = L"-";
        } else {
            m_nValid = 1;
            m_strLongitude = JoinFields(Field(fields, 4), Field(fields, 5));
            m_strLatitude = JoinFields(Field(fields, 2), Field(fields, 3));
            m_strAltitude = JoinFields(Field(fields, 9), Field(fields, 10));
            m_strSatellites = Field(fields, 7);
            m_strHDOP = Field(fields, 8);
            m_dLongitude = DegreesFromNmea(Field(fields, 4), Field(fields, 5), L'W');
            m_dLatitude = DegreesFromNmea(Field(fields, 2), Field(fields, 3), L'S');
            LongLatToUTM(m_dLongitude, m_dLatitude);
            m_dAltitude = LeadingDouble(m_strAltitude);
            m_nSatellites = LeadingInt(m_strSatellites);
            m_dHDOP = LeadingDouble(m_strHDOP);
        }
    }
    return 1;
}

// Latitude 60 with longitude 5 gives 32, and latitude 75 with longitude 25 gives 35. Upper bounds
// are exclusive, so a border belongs to the zone east of it. Longitudes outside the listed ranges
// fall through to 33.
int CKZVGPSInterpreter::GetZoneNumberFromLatLong(double latitude, double longitude)
{
    // One fixed grid (zone 33) apart from the two standard exceptions, so that
    // positions of one scene never straddle two zones.
    if (latitude >= 56 && latitude < 64 && longitude >= 3 && longitude < 12) return 32;
    if (latitude >= 72 && latitude < 84) {
        if (longitude >= 0 && longitude < 9) return 31;
        if (longitude >= 9 && longitude < 21) return 33;
        if (longitude >= 21 && longitude < 33) return 35;
        if (longitude >= 33 && longitude < 42) return 37;
    }
    return 33;
}

wchar_t CKZVGPSInterpreter::GetLetterDesignatorFromLat(double latitude)
{
    // NaN has to be caught here: it passes every comparison as false and would reach the integer
    // conversion below.
    if (latitude > 84 || latitude < -80 || std::isnan(latitude)) return L'Z';
    // Band X is 12 degrees high instead of 8. Taking it out first also keeps the index within the
    // table, because 72 would give 19, one past the last letter W.
    if (latitude >= 72) return L'X';
    static const wchar_t bands[] = L"CDEFGHJKLMNPQRSTUVW";
    const int i = static_cast<int>(std::floor((latitude + 80) / 8));
    return bands[i];
}

// Transverse Mercator as a power series in A, the scaled distance from the zone's central
// meridian, so accuracy falls with that distance. Takes degrees and sets only the two UTM members.
// Longitude 15 at the equator gives easting 500000 and northing 0.
void CKZVGPSInterpreter::LongLatToUTM(double longitude, double latitude)
{
    const double a = 6378137;
    const double e2 = 0.00669438;
    const double ep2 = e2 / (1 - e2);
    const double k0 = 0.9996;

    const double lambda = longitude * kPi / 180;
    const double phi = latitude * kPi / 180;
    const int zone = GetZoneNumberFromLatLong(latitude, longitude);
    // Central meridian of the zone: zone 33 gives 6 * 33 - 183 = 15 degrees.
    const double lambda0 = (6 * zone - 183) * kPi / 180;

    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), tanPhi = std::tan(phi);
    const double N = a / std::sqrt(1 - e2 * sinPhi * sinPhi);
    const double T = tanPhi * tanPhi;
    const double C = ep2 * cosPhi * cosPhi;
    const double A = cosPhi * (lambda - lambda0);
    const double e4 = e2 * e2, e6 = e4 * e2;
    // Length of the meridian arc from the equator to phi, in metres.
    const double M = a * ((1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256) * phi -
                          (3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024) * std::sin(2 * phi) +
                          (15 * e4 / 256 + 45 * e6 / 1024) * std::sin(4 * phi) - (35 * e6 / 3072) * std::sin(6 * phi));

    const double A2 = A * A, A3 = A2 * A, A4 = A3 * A, A5 = A4 * A, A6 = A5 * A;
    m_dUTMEasting =
        k0 * N * (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A5 / 120) + 500000.0;
    m_dUTMNorthing = k0 * (M + N * tanPhi *
                                   (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                                    (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A6 / 720));
    // The southern offset keeps northings positive below the equator; UtmToLongLat takes it off
    // again.
    if (latitude < 0) m_dUTMNorthing += 10000000.0;
}

// Radius of curvature across the meridian at latitude phi in radians; es is the squared
// eccentricity.
double CKZVGPSInterpreter::sphsn(double a, double es, double phi)
{
    const double s = std::sin(phi);
    return a / std::sqrt(1 - es * s * s);
}

double CKZVGPSInterpreter::denom(double es, double phi)
{
    const double s = std::sin(phi);
    return std::sqrt(1 - es * s * s);
}

// Radius of curvature along the meridian, which turns a small arc length into a change of
// latitude.
double CKZVGPSInterpreter::sphsr(double a, double es, double phi)
{
    const double dn = denom(es, phi);
    return a * (1 - es) / (dn * dn * dn);
}

// Meridian arc length from the equator to phi, with coefficients that UtmToLongLat derives from
// the ellipsoid.
double CKZVGPSInterpreter::sphtmd(double ap, double bp, double cp, double dp, double ep, double phi)
{
    return ap * phi - bp * std::sin(2 * phi) + cp * std::sin(4 * phi) - dp * std::sin(6 * phi) + ep * std::sin(8 * phi);
}

// Sets m_dLongitude and m_dLatitude in degrees and leaves the UTM members alone. The zone must be
// the one the easting was computed in, as the easting alone does not identify it.
void CKZVGPSInterpreter::UtmToLongLat(int zone, wchar_t letter, double easting, double northing)
{
    const double a = 6378137;
    const double f = 0.0033528106647474805;
    const double es = 2 * f - f * f;
    const double ebs = es / (1 - es);
    const double k0 = 0.9996;
    const double n = f / (2 - f);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    const double ap = a * (1 - n + 5.0 / 4 * (n2 - n3) + 81.0 / 64 * (n4 - n5));
    const double bp = 3 * a / 2 * (n - n2 + 7.0 / 8 * (n3 - n4) + 55.0 / 64 * n5);
    const double cp = 15 * a / 16 * (n2 - n3 + 3.0 / 4 * (n4 - n5));
    const double dp = 35 * a / 48 * (n3 - n4 + 11.0 / 16 * n5);
    const double ep = 315 * a / 512 * (n4 - n5);

    // Of the band letter only the hemisphere matters: C to M in either case is south, anything
    // else counts as north.
    const bool south = (letter > L'B' && letter < L'N') || (letter > L'b' && letter < L'n');
    const double falseNorthing = south ? 10000000.0 : 0.0;

    const double tmd = (northing - falseNorthing) / k0;
    // Finds the latitude whose meridian arc equals the northing. The first guess uses the radius
    // at the equator, then five Newton steps divide the remaining arc error by the local radius.
    double phi = tmd / sphsr(a, es, 0);
    for (int i = 0; i < 5; ++i) phi += (tmd - sphtmd(ap, bp, cp, dp, ep, phi)) / sphsr(a, es, phi);

    const double sr = sphsr(a, es, phi);
    const double sn = sphsn(a, es, phi);
    const double t = std::tan(phi);
    const double c = std::cos(phi);
    const double eta = ebs * c * c;
    const double d = easting - 500000;
    const double d2 = d * d, d3 = d2 * d, d4 = d3 * d;
    const double k02 = k0 * k0, k03 = k02 * k0, k04 = k03 * k0;
    const double sn3 = sn * sn * sn;

    // Corrects that latitude for the distance d from the central meridian. With an easting of
    // 500000 d is 0, and the result is phi and the central meridian itself.
    const double lat = phi - d2 * t / (2 * sr * sn * k02) +
                       d4 * t * (5 + 3 * t * t + eta - 4 * eta * eta - 9 * t * t * eta) / (24 * sr * sn3 * k04);
    // In double: a zone number from a caller may be far out of range.
    const double lambda0 = (6.0 * zone - 183) * kPi / 180;
    const double lon = lambda0 + d / (sn * c * k0) - d3 * (1 + 2 * t * t + eta) / (6 * sn3 * c * k03);

    m_dLatitude = lat * 180 / kPi;
    m_dLongitude = lon * 180 / kPi;
}

// Returns an RMC and a GGA sentence for the same moment and place, each ended by CR LF.
// ProcessLine stops at the first '*', so the two must be passed to it separately. Course and
// altitude are written as 0.
std::wstring CKZVGPSInterpreter::GenerateGPRMC(std::time_t time, double longitude, double latitude, double speedKmh)
{
    // Sentences carry UTC, whatever the zone of the machine.
    std::tm tmv{};
    gmtime_r(&time, &tmv);
    const std::string hms = FormatC("%02d%02d%02d", tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    const std::string date = FormatC("%02d%02d%02d", tmv.tm_mday, tmv.tm_mon + 1, (tmv.tm_year + 1900) % 100);
    const std::string lat = NmeaAngle(latitude, 2);
    const std::string lon = NmeaAngle(longitude, 3);
    // The sentence carries magnitudes; the hemisphere letters give the sign.
    const char ns = latitude < 0 ? 'S' : 'N';
    const char ew = longitude < 0 ? 'W' : 'E';
    const std::string knots = FormatC("%.2f", speedKmh * 0.53995);

    // Field order must match the indexes ProcessLine reads. The digits after '*' are placeholders
    // that WithChecksum replaces.
    const std::string rmc = FormatC("$GPRMC,%s,A,%s,%c,%s,%c,%s,0,%s,0,E*5B", hms.c_str(), lat.c_str(), ns, lon.c_str(),
                                    ew, knots.c_str(), date.c_str());
    const std::string gga =
        FormatC("$GPGGA,%s,%s,%c,%s,%c,1,04,1,0,M,0,M,,*5B", hms.c_str(), lat.c_str(), ns, lon.c_str(), ew);
    return Widen(WithChecksum(rmc) + WithChecksum(gga));
}

} // namespace KZVLib
