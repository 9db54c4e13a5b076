#pragma once
// Splits and joins delimited text, takes tokens off the front of a text and
// splits Windows paths into drive, folder, name and extension.
#include <string>
#include <vector>

namespace KZVLib {

class CTokenEx {
public:
    // Appends the tokens of the text; an empty delimiter means ",". An empty
    // last token is never appended.
    void Split(const std::wstring& text, std::wstring delimiter, std::vector<std::wstring>& tokens,
               int keepEmpty) const;
    std::wstring Join(std::wstring delimiter, const std::vector<std::wstring>& items) const;
    // Takes the first token off the text; without keepLeading, delimiters at
    // the start are skipped first.
    std::wstring GetString(std::wstring& text, std::wstring delimiter, int keepLeading) const;
    void SplitPath(int folderOnly, const std::wstring& path, std::wstring& drive, std::wstring& folder,
                   std::wstring& name, std::wstring& extension) const;
};

} // namespace KZVLib
