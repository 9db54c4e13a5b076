/*
 * Answers one request at a time, sending "$dde." methods to the frame's DDE server and everything
 * else to the dispatch table. Handle swaps in HeldMessages while Run works, so message boxes and
 * prompts are collected instead of waiting for a person. Collected text turns the reply into an
 * error, even if the request itself succeeded. m_conversations remembers which connections have
 * initiated, and HandleDde refuses execute and request from the others.
 */
#include "program/automation/AutoHost.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/automation/DdeServer.h"
#include "program/core/AppHelpers.h"

#include <vector>

namespace automation {

namespace {

constexpr const char* kDdePrefix = "$dde.";

// The n-th argument as text; AutoError when it is missing or not text.
std::wstring TextArgument(const Json& params, size_t i, const char* name)
{
    // Requests with missing or wrongly typed arguments end here as AutoError, which Run turns into
    // an error reply.
    if (!params.is_array() || params.size() <= i || !params[i].is_string())
        throw AutoError(kErrParams, std::string("parameter ") + name + ": expected a string");
    return fw::FromUtf8(params[i].get<std::string>());
}

// The answer of a person who says no: nothing goes ahead on a consent nobody gave.
int Declined(uint32_t type)
{
    // The mask leaves only the button set, so icon and default-button flags do not affect the
    // choice. A box outside the listed sets gets IDOK.
    switch (type & fw::MB_TYPEMASK) {
    case fw::MB_OKCANCEL:
    case fw::MB_YESNOCANCEL:
    case fw::MB_RETRYCANCEL: return fw::IDCANCEL;
    case fw::MB_ABORTRETRYIGNORE: return fw::IDABORT;
    case fw::MB_YESNO: return fw::IDNO;
    default: return fw::IDOK;
    }
}

// Takes the message boxes, prompts and pop-ups of one request instead of the
// window's, and gives the window's back at the end.
class HeldMessages : public fw::MessageService, public AppMessageOutput {
public:
    // The current service and output are saved before either is replaced; the destructor puts them
    // back, also when the request throws.
    HeldMessages() : m_messages(&fw::Messages()), m_output(GetAppMessageOutput())
    {
        fw::SetMessageService(this);
        SetAppMessageOutput(this);
    }
    ~HeldMessages() override
    {
        SetAppMessageOutput(m_output);
        fw::SetMessageService(m_messages);
    }
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    int Show(const fw::MessageRecord& message) override
    {
        texts.push_back(message.text);
        return Declined(message.type);
    }
    bool PromptText(const std::wstring& question, const std::wstring&, std::wstring&) override
    {
        texts.push_back(question);
        // False reports a cancelled prompt, and the caller's text is left untouched.
        return false;
    }
    // Status text still reaches the window's output and is not collected, so it does not make a
    // request fail.
    bool SetStatusText(const std::wstring& text) override { return m_output && m_output->SetStatusText(text); }
    void ShowPopup(const std::wstring& text) override { texts.push_back(text); }

    std::vector<std::wstring> texts;

private:
    fw::MessageService* m_messages;
    AppMessageOutput* m_output;
};

} // namespace

// The table is kept by reference and must outlive the host. The dde function is asked again for
// each DDE request, so the frame may come and go in between.
AutoHost::AutoHost(const AutoTable& table, std::function<const DdeServer*()> dde)
    : m_table(table), m_dde(std::move(dde))
{}

bool AutoHost::IsDdeForm(const Json& request)
{
    if (!request.is_object() || !request.contains("method") || !request["method"].is_string()) return false;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    return request["method"].get<std::string>().rfind(kDdePrefix, 0) == 0;
}

Json AutoHost::Handle(ConnectionId connection, const Json& request)
{
    Json reply;
    std::vector<std::wstring> texts;
    {
        // The inner block ends the swap before the reply is put together; the texts are moved out
        // first because they go with the object.
        HeldMessages held;
        reply = Run(connection, request);
        texts = std::move(held.texts);
    }
    if (texts.empty()) return reply;
    std::string message;
    for (const std::wstring& text : texts) message += (message.empty() ? "" : "\n") + fw::ToUtf8(text);
    // An error reply keeps its own code and its message comes last: texts "A" and "B" with error
    // "C" give "A\nB\nC". A successful result is replaced under kErrFailed.
    int code = kErrFailed;
    if (reply.contains("error")) {
        code = reply["error"].value("code", kErrFailed);
        message += "\n" + reply["error"].value("message", std::string());
    }
    return ErrorReply(request.value("id", Json()), code, message);
}

Json AutoHost::Run(ConnectionId connection, const Json& request)
{
    if (!IsDdeForm(request)) return m_table.Dispatch(request);
    const Json id = request.value("id", Json());
    try {
        // Cuts the prefix off: "$dde.execute" becomes "execute".
        const std::string form =
            request["method"].get<std::string>().substr(std::char_traits<char>::length(kDdePrefix));
        return Json{{"id", id}, {"result", HandleDde(connection, form, request)}};
    } catch (const AutoError& e) {
        return ErrorReply(id, e.Code(), e.what());
    }
}

Json AutoHost::HandleDde(ConnectionId connection, const std::string& form, const Json& request)
{
    const Json params = request.value("params", Json::array());
    const DdeServer* dde = m_dde ? m_dde() : nullptr;
    // Handled before the server check, so a conversation can be ended after the frame has gone.
    // Ending one that was never begun also succeeds.
    if (form == "terminate") {
        m_conversations.erase(connection);
        return true;
    }
    if (!dde) throw AutoError(kErrFailed, "no DDE server: the main frame does not exist");
    if (form == "initiate") {
        const std::optional<DdeInitiateAck> ack =
            dde->OnDDEInitiate(TextArgument(params, 0, "application"), TextArgument(params, 1, "topic"));
        if (!ack) throw AutoError(kErrFailed, "no DDE server answered");
        // Recorded only after an acknowledgement, so a failed initiate opens nothing. Repeating
        // initiate leaves a single entry, which one terminate removes.
        m_conversations.insert(connection);
        return Json{{"application", fw::ToUtf8(ack->application)}, {"topic", fw::ToUtf8(ack->topic)}};
    }
    if (form != "execute" && form != "request") throw AutoError(kErrUnknown, "unknown DDE form " + form);
    if (!m_conversations.count(connection)) throw AutoError(kErrFailed, "no DDE conversation: initiate first");
    if (form == "execute") {
        const std::optional<uint16_t> ack = dde->OnDDEExecute(TextArgument(params, 0, "command"));
        if (!ack) throw AutoError(kErrFailed, "the DDE command was not acknowledged");
        if (*ack != kDdeAckPositive) throw AutoError(kErrFailed, "the DDE command was refused");
        return true;
    }
    uint16_t format = CF_TEXT;
    if (params.is_array() && params.size() > 1) {
        // Checked before the narrowing cast: -1 is not unsigned and 65536 is above 0xFFFF, so both
        // are refused rather than wrapped.
        if (!params[1].is_number_unsigned() || params[1].get<uint64_t>() > 0xFFFF)
            throw AutoError(kErrParams, "parameter format: expected a clipboard format number");
        format = static_cast<uint16_t>(params[1].get<uint64_t>());
    }
    const DdeRequestReply reply = dde->OnDDERequest(format, TextArgument(params, 0, "item"));
    if (!reply.isData) throw AutoError(kErrFailed, "the DDE request was refused");
    // Flag word, format, the text, its terminator.
    if (reply.block.size() < 5) throw AutoError(kErrFailed, "the DDE answer is empty");
    // Skips two 16-bit words in front and one byte at the end: a 7-byte block yields 2 bytes of
    // text, and a 5-byte block an empty string.
    const std::string text(reply.block.begin() + 4, reply.block.end() - 1);
    return fw::ToUtf8(fw::DecodeCodePage(text));
}

} // namespace automation
