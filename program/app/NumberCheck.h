#pragma once
// The check that a text typed into a plain dialog is a number within a range.

// True when the text has the form of a decimal number: leading and trailing
// white space, one point (within the first 21 characters, before an exponent),
// one sign not directly after a digit, one exponent letter that may carry its
// own sign. A text without digits (".", "+", "e") passes; its value is 0.
bool IsNumberText(const char* text);

// 2222 when the text is a number within [minimum, maximum], 1111 otherwise.
int CheckNumberInRange(double minimum, double maximum, const char* text);
