#pragma once
// The version record of a program file. The programs and libraries of this
// build carry the record made at build time; other files have none.
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace KZVLib {

class CFileVersionInfo {
public:
    CFileVersionInfo() { Reset(); }
    virtual ~CFileVersionInfo() = default;
    virtual void Reset();

    // 1 when the file carries a version record.
    int Create(const std::wstring& path);
    // The running program's own record.
    int CreateForProgram();

    uint16_t GetFileVersion(int part) const { return Part(m_fileMS, m_fileLS, part); }
    uint16_t GetProductVersion(int part) const { return Part(m_productMS, m_productLS, part); }
    uint32_t GetFileFlagsMask() const { return m_fileFlagsMask; }
    uint32_t GetFileFlags() const { return m_fileFlags; }
    uint32_t GetFileOs() const { return m_fileOs; }
    uint32_t GetFileType() const { return m_fileType; }
    uint32_t GetFileSubtype() const { return m_fileSubtype; }
    std::time_t GetFileDate() const;

    const std::wstring& GetCompanyName() const { return m_strings[0]; }
    const std::wstring& GetFileDescription() const { return m_strings[1]; }
    const std::wstring& GetFileVersion() const { return m_strings[2]; }
    const std::wstring& GetInternalName() const { return m_strings[3]; }
    const std::wstring& GetLegalCopyright() const { return m_strings[4]; }
    const std::wstring& GetOriginalFileName() const { return m_strings[5]; }
    const std::wstring& GetProductName() const { return m_strings[6]; }
    const std::wstring& GetProductVersion() const { return m_strings[7]; }
    const std::wstring& GetComments() const { return m_strings[8]; }
    const std::wstring& GetLegalTrademarks() const { return m_strings[9]; }
    const std::wstring& GetPrivateBuild() const { return m_strings[10]; }
    const std::wstring& GetSpecialBuild() const { return m_strings[11]; }

    // The translation (language, code page) a user of that default language
    // reads: same language, same primary language, neutral, English, first.
    static std::pair<uint16_t, uint16_t> ChooseTranslation(const std::vector<std::pair<uint16_t, uint16_t>>& table,
                                                           uint16_t userLanguage);

private:
    static uint16_t Part(uint32_t ms, uint32_t ls, int part);
    void FillFromBuild();

    uint32_t m_signature, m_structVersion, m_fileMS, m_fileLS, m_productMS, m_productLS;
    uint32_t m_fileFlagsMask, m_fileFlags, m_fileOs, m_fileType, m_fileSubtype, m_dateMS, m_dateLS;
    std::wstring m_strings[12];
};

// "Ver. a.b.c.d" of the running program; empty without a record.
std::wstring KZVGetVersionInfo();

} // namespace KZVLib
