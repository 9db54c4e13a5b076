#pragma once
// The main frame's side of a DDE conversation, without a transport: the
// automation socket carries the messages, this decides the answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COptimizer;

enum : uint16_t { CF_TEXT = 1 };
enum : uint16_t { kDdeAckPositive = 0x8000, kDdeAckNegative = 0 };
// The flag word of a reply to a request: fResponse and fRelease, no fAckReq.
enum : uint16_t { kDdeDataFlags = 0x3000 };

// An accepted conversation is acknowledged with the application's name and
// its system topic.
struct DdeInitiateAck {
    std::wstring application;
    std::wstring topic;
};

// A request's answer: the data block, or an acknowledgement with a status.
struct DdeRequestReply {
    bool isData = false;
    std::vector<uint8_t> block; // flag word, format, the text in the 8-bit code page, a NUL
    uint16_t ackStatus = kDdeAckNegative;
};

class DdeServer {
public:
    static constexpr size_t kMaxCommand = 520; // UTF-16 units, the terminator included
    static constexpr const wchar_t* kTopic = L"DDE";
    static constexpr const wchar_t* kSystemTopic = L"System";

    // frameEnabled: false while a modal dialog holds the frame; runCommand
    // hands a command to the application's interpreter.
    DdeServer(std::wstring applicationName, std::function<bool()> frameEnabled,
              std::function<void(const std::wstring&)> runCommand);

    // Answered only for this program's name (without regard to case) and the
    // topic "DDE" (exactly); no answer otherwise.
    std::optional<DdeInitiateAck> OnDDEInitiate(std::wstring_view application, std::wstring_view topic) const;
    // Nothing for a text of 520 UTF-16 units or more; otherwise the positive
    // acknowledgement, the command having run only while the frame is enabled.
    std::optional<uint16_t> OnDDEExecute(std::wstring_view command) const;
    // The text format gets " " + value + "x" from the automation table (an
    // empty value for a name it lacks); any other format a negative acknowledgement.
    DdeRequestReply OnDDERequest(uint16_t format, std::wstring_view item) const;

private:
    std::wstring m_application;
    std::function<bool()> m_frameEnabled;
    std::function<void(const std::wstring&)> m_runCommand;
};

// The length of a text in UTF-16 units, as the command limit counts it.
size_t Utf16Units(std::wstring_view text);

// The evaluation posted as WM_USER + 12: "BUSY" is "1" while the optimiser's
// evaluation runs, its result goes to "SOLUTION" as "%lf", then "BUSY" is "0".
// Returns 1.
int PublishCalculatedSolution(COptimizer& optimizer);
// The same around any evaluation (tests, and whatever stands for the optimiser).
int PublishCalculatedSolution(const std::function<double()>& evaluate);
