/*
 * Starts the programs named in the profile and reports a failed start to the user.
 * StartConfiguredProgram does the work for the scanner and the word processor, which both remember
 * the process number and start nothing while that process runs. The scanner is stopped when its
 * ScannerFrontEnd is destroyed; the word processor is left running.
 */
#include "program/windows/planview/OutsidePrograms.h"

#include "kzvlib/KZVHelpers.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "platform/fw/Profile.h"

#include <filesystem>
#include <system_error>

namespace {

std::wstring KeyName(const ProgramSetting& setting)
{
    return std::wstring(setting.section) + L"/" + setting.key;
}

void Report(const std::wstring& text)
{
    fw::ShowMessage(text, fw::MB_OK | fw::MB_ICONEXCLAMATION);
}

} // namespace

std::wstring ConfiguredProgram(const ProgramSetting& setting)
{
    return fw::AppProfile().GetString(setting.section, setting.key, setting.fallback);
}

bool ProgramFileExists(const ProgramSetting& setting)
{
    return MyFileExists(ConfiguredProgram(setting).c_str()) != 0;
}

fw::StartResult StartConfiguredProgram(const ProgramSetting& setting, bool keep)
{
    const std::wstring path = ConfiguredProgram(setting);
    if (path.empty()) {
        Report(L"No program is set in " + KeyName(setting) + L".");
        return {fw::StartStatus::NotFound};
    }
    // A name without a folder means the file itself, never one found in PATH.
    std::error_code ec;
    // A plain name is joined to the current folder: "calc" in /home/user becomes /home/user/calc.
    std::filesystem::path program = std::filesystem::absolute(fw::ToUtf8(path), ec);
    // If no absolute path can be formed, the text is tried as it is set.
    if (ec) program = fw::ToUtf8(path);
    fw::StartOptions options;
    options.keepChild = keep;
    const fw::StartResult started = fw::StartProgram(program, {}, options);
    if (!started.Started())
        Report(KeyName(setting) + L" \"" + path + L"\": " + fw::FromUtf8(fw::DescribeStart(started)));
    return started;
}

ScannerFrontEnd::~ScannerFrontEnd()
{
    if (m_nPid > 0) fw::Processes().Terminate(m_nPid);
}

bool ScannerFrontEnd::IsRunning() const
{
    return m_nPid > 0 && fw::Processes().IsRunning(m_nPid);
}

void ScannerFrontEnd::Select()
{
    if (IsRunning()) return;
    const fw::StartResult started = StartConfiguredProgram(kScannerProgram, true);
    // 0 stands for no process of ours, so a failed start lets the next Select try again.
    m_nPid = started.status == fw::StartStatus::Running ? started.pid : 0;
}

bool SendWordProcessorCommand(const std::wstring& command)
{
    (void)command;
    // Every exchange file would otherwise start one more word processor. The
    // one started stays when we end: it may hold the user's work.
    static int32_t s_nPid = 0;
    // s_nPid outlives the call, which is what prevents a second start; the 0 stored after a failed
    // one lets the next command try again.
    if (s_nPid > 0 && fw::Processes().IsRunning(s_nPid)) return false;
    const fw::StartResult started = StartConfiguredProgram(kWordProcessorProgram, true);
    s_nPid = started.status == fw::StartStatus::Running ? started.pid : 0;
    return false;
}
