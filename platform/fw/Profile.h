#pragma once
// The profile store: one INI file of sections and keys that stands for both the
// registry key "KZV" and the INI profiles of the system. Numbers are written
// and read in the C locale. Section and key names compare without regard to
// ASCII case, as the profiles this replaces did.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace fw {

class Profile {
public:
    // An empty path gives a profile held in memory only (tests).
    explicit Profile(std::filesystem::path file = {});

    const std::filesystem::path& File() const { return m_file; }

    std::wstring GetString(std::wstring_view section, std::wstring_view key, std::wstring_view def) const;
    // Reads the leading decimal integer like the profile API did: white space
    // and a sign allowed, clamped to the 32-bit range, the default when absent
    // or when the text does not start with a number.
    int32_t GetInt(std::wstring_view section, std::wstring_view key, int32_t def) const;
    bool HasKey(std::wstring_view section, std::wstring_view key) const;

    // Each write goes to disk at once, through a new file renamed over the old.
    bool WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    bool WriteInt(std::wstring_view section, std::wstring_view key, int32_t value);
    bool DeleteKey(std::wstring_view section, std::wstring_view key);

    // Reads the file again (another process or a test may have changed it).
    bool Reload();

    // The text the file holds, and a profile held in memory only that was
    // read from such a text: the copy of a worker that never writes back.
    std::string Text() const;
    static Profile FromText(std::string_view bytes);

private:
    struct NoCase {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    using Section = std::map<std::wstring, std::wstring, NoCase>;

    bool Save() const;
    void Parse(std::string_view bytes);

    std::filesystem::path m_file;
    std::map<std::wstring, Section, NoCase> m_sections;
};

// The folder of the user's settings: $COLVEX_CONFIG_DIR when set, otherwise
// $XDG_CONFIG_HOME/colvex (or ~/.config/colvex); created with mode 0700.
std::filesystem::path ConfigDir();

// The application's profile ("KZV.ini" in ConfigDir) unless another was set.
Profile& AppProfile();
// Replaces the application's profile (tests); null restores the default one.
void SetAppProfile(Profile* profile);

} // namespace fw
