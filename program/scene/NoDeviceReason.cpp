/*
 * Keeps one reason text and a flag that a non-empty reason raises and the first query afterwards
 * lowers.
 */
#include "program/scene/NoDeviceReason.h"

#include <utility>

namespace dx {

namespace {

std::wstring g_strReason;
bool g_bReasonNew = false;

} // namespace

const std::wstring& NoDeviceReason()
{
    return g_strReason;
}

void SetNoDeviceReason(std::wstring reason)
{
    g_strReason = std::move(reason);
    g_bReasonNew = !g_strReason.empty();
}

bool TakeNewNoDeviceReason()
{
    return std::exchange(g_bReasonNew, false);
}

} // namespace dx
