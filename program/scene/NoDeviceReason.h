#pragma once
// Why the program runs without its 3D device. The start of the device keeps
// the platform's reason; what needs the device tells the user from it.
#include <string>

namespace dx {

// Empty while the program has its device, or none was asked for yet.
const std::wstring& NoDeviceReason();
void SetNoDeviceReason(std::wstring reason);
// True the first time it is asked after a reason was kept: for what tells
// the user only once.
bool TakeNewNoDeviceReason();

} // namespace dx
