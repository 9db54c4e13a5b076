#pragma once
// Vehicle files: the XML form goes to the vehicle-data reader, every other
// file is read as the older text form of "KEY: value" lines with German keys.
#include <cstddef>
#include <string>
#include <string_view>

// 1 when the file was read into slot index of g_Cars, 2 otherwise.
int LoadVehicleFile(const std::wstring& path, int index);

// The text form from its bytes; 0 after a complete read, 2 for a slot
// outside the vehicle table.
int ReadVehicleTextFile(std::string_view bytes, int index);

// Reads one "KEY: value" line after another from the file's bytes.
class VehicleTextLineReader {
public:
    explicit VehicleTextLineReader(std::string_view bytes) : m_bytes(bytes) {}
    // -1 at the end of the file before a key, 1 for a line without a colon,
    // 0 when key and value were read. The key comes upper-cased (CP437).
    int ReadVehicleTextLine();
    const std::string& Key() const { return m_key; }
    const std::string& Value() const { return m_value; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
    std::string m_key;
    std::string m_value;
};

// Where ".XML" vehicle files go; the vehicle-data subsystem installs it.
// true when the file was read into the slot.
using VehicleXmlImporter = bool (*)(const std::wstring& path, int index);
void SetVehicleXmlImporter(VehicleXmlImporter importer);
