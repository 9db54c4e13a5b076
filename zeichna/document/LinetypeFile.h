#pragma once
// Linetype files (".lin"): pairs of lines "*name,description" and
// "A,dash,-gap,..." in drawing units, as CAD programs exchange dash patterns.
#include <string>
#include <string_view>

namespace Zeichna {

class SymbolTable;

// The linetypes behind the table's three fixed entries, as UTF-8 with a
// byte-order mark; false, and nothing written, when the file cannot be created.
bool WriteLinetypeFile(const SymbolTable& linetypes, const std::wstring& path);

// Adds the file's valid definitions to the table. A definition already
// present with the same pattern is counted, not added; one whose name is
// taken by another pattern gets a "(n)" name. When any were present, the
// information message 65082 tells how many. A file starting with the UTF-8
// mark is read as UTF-8, any other as Windows-1252. Returns the number added,
// -1 when the file cannot be opened.
int ReadLinetypeFile(SymbolTable& linetypes, const std::wstring& path);

// The same on text already read (bytes as in the file).
int ReadLinetypeText(SymbolTable& linetypes, std::string_view bytes);

} // namespace Zeichna
