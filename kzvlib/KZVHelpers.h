#pragma once
// Small file, folder and number-format helpers for the program and the
// drawing library.
#include <string>

// 1 when the path names a regular file that can be opened for reading;
// 0 for an empty path, a folder or anything else.
int MyFileExists(const wchar_t* path);
// The path with a separator appended, unless it is empty or ends in one.
std::wstring KZVFixPath(std::wstring path);
// The user's private temporary folder with a trailing separator; empty when
// it cannot be had.
std::wstring KZVGetTempPath();
// The decimal separator of the user's locale (from the environment).
std::wstring KZVGetDecimalDelim();
