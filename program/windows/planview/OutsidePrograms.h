#pragma once
// The outside programs of the plan view: the calculator, the image
// rectification program, the scanner front-end and the word processor. Each
// is one executable whose path the profile holds; it starts from an argument
// vector, never through a shell or a search of PATH.
#include "platform/fw/Process.h"

#include <cstdint>
#include <string>

struct ProgramSetting {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* fallback; // the profile's default
};

inline constexpr ProgramSetting kCalculatorProgram{L"PROGRAMS", L"CALCULATOR", L""};
inline constexpr ProgramSetting kRectificationProgram{L"DIRECTORIES", L"LUMAVO", L"c:\\"};
inline constexpr ProgramSetting kScannerProgram{L"PROGRAMS", L"SCANNER", L""};
inline constexpr ProgramSetting kWordProcessorProgram{L"PROGRAMS", L"WORDPROCESSOR", L""};

// The setting's text as the profile holds it.
std::wstring ConfiguredProgram(const ProgramSetting& setting);
// The setting names a regular file that can be read.
bool ProgramFileExists(const ProgramSetting& setting);
// Starts the program without arguments and without waiting; a missing
// setting or a failed start is reported with the key and the path. keep
// leaves the child ours for IsRunning and Terminate.
fw::StartResult StartConfiguredProgram(const ProgramSetting& setting, bool keep = false);

// The scanner front-end that the view started: one at a time, and stopped
// (SIGTERM) when the view goes.
class ScannerFrontEnd {
public:
    ScannerFrontEnd() = default;
    ~ScannerFrontEnd();
    ScannerFrontEnd(const ScannerFrontEnd&) = delete;
    ScannerFrontEnd& operator=(const ScannerFrontEnd&) = delete;

    // Starts the front-end unless the one started before still runs. With no
    // conversation to the program there is nothing to send it.
    void Select();
    bool IsRunning() const;

private:
    int32_t m_nPid = 0;
};

// Hands a command to the word processor. No conversation with it exists
// here: the program is started when it is set and the one started before
// has ended, and the answer is false.
bool SendWordProcessorCommand(const std::wstring& command);
