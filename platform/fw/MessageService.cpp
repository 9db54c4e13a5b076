/*
 * Routes message boxes and prompts to the installed service, or to a console one when none is set.
 * ShowMessage packs its arguments into a record and returns the button that service picks.
 * Services without a queued answer share DefaultButton, so unattended runs get the answer the
 * box's flags preselect.
 */
#include "platform/fw/MessageService.h"

#include "platform/fw/CodePage.h"

#include <cstdio>

namespace fw {

namespace {
MessageService* g_service = nullptr;
}

int DefaultButton(uint32_t type)
{
    // For MB_YESNO | MB_DEFBUTTON2 (0x104) the set is 4 and the default 1, which gives IDNO.
    const uint32_t buttons = type & MB_TYPEMASK;
    const uint32_t def = (type & MB_DEFMASK) >> 8; // 0 first, 1 second, 2 third
    // Indexed by the button set, so rows must stay in the order of the MB_ values; shorter sets
    // repeat their last button.
    static const int sets[][3] = {
        {IDOK, IDOK, IDOK},            // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},    // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},  // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},       // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},           // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL}, // MB_RETRYCANCEL
    };
    if (buttons > MB_RETRYCANCEL) return IDOK;
    return sets[buttons][def > 2 ? 0 : def];
}

int ConsoleMessageService::Show(const MessageRecord& m)
{
    std::fprintf(stderr, "%s: %s\n", ToUtf8(m.caption).c_str(), ToUtf8(m.text).c_str());
    return DefaultButton(m.type);
}

bool ConsoleMessageService::PromptText(const std::wstring&, const std::wstring&, std::wstring&)
{
    return false;
}

int RecordingMessageService::Show(const MessageRecord& m)
{
    shown.push_back(m);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    return DefaultButton(m.type);
}

bool RecordingMessageService::PromptText(const std::wstring& question, const std::wstring& caption,
                                         std::wstring& answer)
{
    // Recorded as an OK/Cancel box. An empty queue counts as cancelling and leaves answer
    // untouched.
    shown.push_back({question, caption, MB_OKCANCEL, nullptr});
    if (prompts.empty()) return false;
    answer = prompts.front();
    prompts.erase(prompts.begin());
    return true;
}

MessageService& Messages()
{
    static ConsoleMessageService console;
    return g_service ? *g_service : console;
}

void SetMessageService(MessageService* service)
{
    g_service = service;
}

int ShowMessage(const std::wstring& text, uint32_t type, const std::wstring& caption, void* owner)
{
    return Messages().Show({text, caption, type, owner});
}

ScopedRecordingMessages::ScopedRecordingMessages() : m_previous(g_service)
{
    SetMessageService(&service);
}

ScopedRecordingMessages::~ScopedRecordingMessages()
{
    // Runs before the service member is destroyed, so the global pointer never outlives it.
    SetMessageService(m_previous);
}

} // namespace fw
