#pragma once
// Writes dBASE III tables as a copy of a template table with records
// appended, for the tables the program makes from other sources.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// One record: 8-bit values by field name; fields it does not name stay blank.
using DbfRecordValues = std::vector<std::pair<std::string, std::string>>;

// Writes the target as the template's header and records followed by the new
// records (deletion flag blank, each value padded with blanks to its field's
// width and cut to it), the record count updated and 0x1A at the end. Every
// required name, and every name a record gives, must be a character field of
// the template. The target is replaced in one step: on any fault it stays as
// it was and the reason is given.
bool WriteDbfFromTemplate(const std::filesystem::path& templateFile, const std::filesystem::path& target,
                          const std::vector<DbfRecordValues>& records,
                          const std::vector<std::string>& requiredCharFields, std::string* error = nullptr);
