#pragma once
// Reads NMEA 0183 position reports ($GPRMC, $GPGGA) from a file or line by
// line, and converts WGS 84 positions to UTM and back.
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace KZVLib {

class CKZVGPSInterpreter {
public:
    CKZVGPSInterpreter() = default;
    // A copy never takes over the source's open file: the file stays with the
    // interpreter that opened it.
    CKZVGPSInterpreter(const CKZVGPSInterpreter& other);
    CKZVGPSInterpreter& operator=(const CKZVGPSInterpreter& other);
    ~CKZVGPSInterpreter() = default;

    bool OpenFile(const std::wstring& fileName);
    bool FReadLine();
    int ProcessLine();
    int ProcessLine(const std::wstring& line);
    float GetProgress() const;

    void LongLatToUTM(double longitude, double latitude);
    void UtmToLongLat(int zone, wchar_t letter, double easting, double northing);

    static std::wstring GenerateGPRMC(std::time_t time, double longitude, double latitude, double speedKmh);
    static wchar_t GetLetterDesignatorFromLat(double latitude);
    static int GetZoneNumberFromLatLong(double latitude, double longitude);

    std::wstring m_strLine;
    std::wstring m_strDate;
    std::wstring m_strDateTime;
    std::wstring m_strLongitude;
    std::wstring m_strLatitude;
    std::wstring m_strSpeed;
    std::wstring m_strAltitude;
    std::wstring m_strSatellites;
    std::wstring m_strHDOP;

    double m_dLongitude = 0;
    double m_dLatitude = 0;
    double m_dSpeed = 0;
    double m_dCourse = 0;
    double m_dAltitude = 0;
    int m_nSatellites = 0;
    double m_dHDOP = 0;
    int m_nValid = 0;
    double m_dUTMEasting = 0;
    double m_dUTMNorthing = 0;
    double m_dTimeOfDay = 0;

protected:
    static double sphsn(double a, double es, double phi);
    static double denom(double es, double phi);
    static double sphsr(double a, double es, double phi);
    static double sphtmd(double ap, double bp, double cp, double dp, double ep, double phi);

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    void CopyValues(const CKZVGPSInterpreter& other);
    std::unique_ptr<std::FILE, FileCloser> m_file;
};

} // namespace KZVLib
