#pragma once
// What the road sheet's pages share.
class wxWindow;

// The profile's MARKING/key: the value in metres, "%f" in the C locale (the
// unit in which a new road reads it).
void WriteMarkingDefault(const wchar_t* key, float metres);
