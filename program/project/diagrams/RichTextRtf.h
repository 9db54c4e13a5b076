#pragma once
// The values window's text as files: RTF as word processors exchange it, and
// plain text as 8-bit bytes with "\r\n" line ends. The reader takes what the
// report's own files and the usual word processors write and drops the rest;
// damaged input gives whatever could be read.
#include "program/project/diagrams/RichText.h"

#include <string>
#include <string_view>

namespace rich_text {

// Braces balanced; characters outside Windows-1252 as \uN?.
std::string WriteRtf(const RichTextDocument& document);
// Bytes that do not begin with "{\rtf" are read as plain text. damaged, when
// given, tells whether the file was cut short or nested beyond the bound:
// what could be read is returned all the same.
RichTextDocument ReadRtf(std::string_view bytes, bool* damaged = nullptr);

std::string WritePlainText(const RichTextDocument& document, unsigned codePage);
RichTextDocument ReadPlainText(std::string_view bytes, unsigned codePage);

// A string as RTF text: "\", "{" and "}" escaped, Windows-1252 as \'hh, the
// rest as \uN?.
void AppendRtfText(std::string& out, std::wstring_view text);

} // namespace rich_text
