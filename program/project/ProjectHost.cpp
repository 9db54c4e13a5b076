/*
 * Keeps the current host in a pointer that is never null: it starts at the headless host and null
 * restores that.
 */
#include "program/project/ProjectHost.h"

#include "kzvlib/KZVWinApp.h"

namespace {
HeadlessProjectHost g_headlessHost;
ProjectHost* g_host = &g_headlessHost;
} // namespace

std::wstring HeadlessProjectHost::GetProgramDirectory()
{
    return KZVLib::CKZVWinApp::GetModulePath();
}

ProjectHost& TheProjectHost()
{
    return *g_host;
}

void SetProjectHost(ProjectHost* host)
{
    g_host = host ? host : &g_headlessHost;
}
