#pragma once
// The line reader of rule files and sample files. It keeps ASCII letters and
// digits, blanks, '-', '.' and '=', turns tabs into blanks, drops every other
// byte and upper-cases the line.
#include <cstdio>
#include <memory>
#include <string>

// 1 when the line ended in a line feed; 0 at the end of the file, where a last
// line without a line feed is still delivered in line.
int ReadFuzzyLine(std::FILE* file, std::wstring& line);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
