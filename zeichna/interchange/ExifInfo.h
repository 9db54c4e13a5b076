#pragma once
// What the drawing library knows of a photograph: camera, exposure,
// resolution, GPS position, comment and image size as read from its JPEG
// sections and Exif block, and the file's metadata segments (APP1 to APP15),
// which SaveExifInfo writes into a JPEG file again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zeichna {

class CExifInfo {
public:
    static constexpr size_t kCommentSize = 1000;

    CExifInfo();
    // The copy owns its own metadata block and carries no thumbnail.
    CExifInfo(const CExifInfo& other);
    CExifInfo& operator=(const CExifInfo& other);
    ~CExifInfo();

    // Puts the record's metadata segments in place of those of the JPEG file
    // (".JPG", ".JPEG"); the picture data are copied byte for byte. 1 when the
    // new file took the old one's place; 0 leaves the file as it was (no
    // segments, another extension, no JPEG, a write that failed).
    int SaveExifInfo(const std::wstring& path) const;

    // Inches per unit of a resolution-unit code; false for codes the table
    // does not know.
    static bool UnitInInches(int code, float& inches);

    // The thumbnail's bytes, which the record holds itself.
    void SetThumbnail(const uint8_t* bytes, size_t size);
    // The metadata block: segments each with marker and length bytes.
    void SetPropertyItems(std::vector<uint8_t> block, uint32_t count);
    const uint8_t* GetPropertyItems() const { return m_pPropertyItems.get(); }

    std::wstring m_strExifVersion;
    std::wstring m_strMake;
    std::wstring m_strModel;
    std::wstring m_strDateTimeOriginal; // "2021.03.04 10:11:12"
    int32_t m_nHeight = 0;              // lines of the frame
    int32_t m_nWidth = 0;               // samples per line
    int32_t m_nOrientation = 0;         // 1 to 8, else 0
    int32_t m_bIsColor = 0;             // 1 when the frame has three components
    int32_t m_nProcess = 0;             // start-of-frame marker, 0xC0 to 0xCF
    int32_t m_bFlashUsed = 0;
    float m_fFocalLength = 0;  // [mm]
    float m_fExposureTime = 0; // [s]
    float m_fFNumber = 0;
    float m_fSubjectDistance = 0; // [m]
    float m_fSensorWidth = 0;     // [mm]
    float m_fExposureBias = 0;
    int32_t m_nLightSource = 0;
    int32_t m_nMeteringMode = 0;
    int32_t m_nExposureProgram = 0;
    int32_t m_nISOSpeed = 0;
    int32_t m_nCompressedBitsPerPixel = 0;
    float m_fFocalPlaneXResolution = 0;
    float m_fFocalPlaneYResolution = 0;
    float m_fFocalPlaneUnit = 0; // [inch per unit]
    float m_fXResolution = 0;
    float m_fYResolution = 0;
    float m_fResolutionUnit = 1.0f; // [inch per unit]
    float m_fBrightness = 0;
    char m_szComment[kCommentSize] = {}; // 8-bit text ending in a zero byte
    std::wstring m_strLatitudeRef;
    std::wstring m_strLatitude;
    std::wstring m_strLongitudeRef;
    std::wstring m_strLongitude;
    std::wstring m_strAltitudeRef;
    std::wstring m_strUnused;
    const uint8_t* m_pThumbnail = nullptr; // into the record's own copy
    int32_t m_nThumbnailSize = 0;
    uint8_t m_bIsExif = 0;
    uint32_t m_nPropertySize = 0;
    uint32_t m_nPropertyCount = 0;

private:
    void CopyFields(const CExifInfo& other);

    std::unique_ptr<uint8_t[]> m_pPropertyItems;
    std::vector<uint8_t> m_thumbnail;
};

// The metadata segments (APP1 to APP15, each with its marker and length
// bytes, in file order) of the JPEG bytes before the start of scan. False
// for bytes that are no JPEG or end before their segments do.
bool CollectJpegMetadata(const std::wstring& path, std::vector<uint8_t>& block, uint32_t& count);

} // namespace Zeichna
