#pragma once
// Message boxes and prompts go through one service, so that the logic runs
// headless: the window layer installs a wx implementation, tests a recording one.
#include <cstdint>
#include <string>
#include <vector>

namespace fw {

// Button sets, icons and answers keep the numbers of the message-box API the
// system was written against, since stored settings and callers compare them.
enum : uint32_t {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_APPLMODAL = 0x0,
    MB_TASKMODAL = 0x2000,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
    MB_DEFMASK = 0xF00,
};
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

struct MessageRecord {
    std::wstring text;
    std::wstring caption;
    uint32_t type = 0;
    void* owner = nullptr;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows a message and returns the button chosen (IDOK, IDYES, ...).
    virtual int Show(const MessageRecord& message) = 0;
    // Asks for a line of text; false when the user cancels.
    virtual bool PromptText(const std::wstring& question, const std::wstring& caption, std::wstring& answer) = 0;
};

// Writes each message to standard error and answers with the default button.
class ConsoleMessageService : public MessageService {
public:
    int Show(const MessageRecord& message) override;
    bool PromptText(const std::wstring& question, const std::wstring& caption, std::wstring& answer) override;
};

// Keeps every message and answers from a queue (then with the default button).
class RecordingMessageService : public MessageService {
public:
    int Show(const MessageRecord& message) override;
    bool PromptText(const std::wstring& question, const std::wstring& caption, std::wstring& answer) override;

    std::vector<MessageRecord> shown;
    std::vector<int> answers;          // taken from the front
    std::vector<std::wstring> prompts; // answers for PromptText, from the front
};

// The answer a box gives when nobody is there to press a button.
int DefaultButton(uint32_t type);

MessageService& Messages();
// Installs a service (not owned); null restores the console service.
void SetMessageService(MessageService* service);

// Shorthand for the common case.
int ShowMessage(const std::wstring& text, uint32_t type = MB_OK, const std::wstring& caption = L"Colvex",
                void* owner = nullptr);

// Installs a recording service for the life of a scope (tests).
class ScopedRecordingMessages {
public:
    ScopedRecordingMessages();
    ~ScopedRecordingMessages();
    ScopedRecordingMessages(const ScopedRecordingMessages&) = delete;
    ScopedRecordingMessages& operator=(const ScopedRecordingMessages&) = delete;
    RecordingMessageService service;

private:
    MessageService* m_previous;
};

} // namespace fw
