/*
 * Decides the answers to DDE initiate, execute and request messages and publishes the state of an
 * evaluation. Requests read the same g_ServerCardata table that PublishCalculatedSolution writes,
 * so a client can follow BUSY and SOLUTION by asking for those items.
 */
#include "program/automation/DdeServer.h"

#include "kzvlib/CLocaleText.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/StoredPath.h"
#include "program/core/ServerCardata.h"
#include "program/model/collision/Optimizer.h"

size_t Utf16Units(std::wstring_view text)
{
    size_t units = 0;
    // A character above 0xFFFF takes a surrogate pair in UTF-16, so U+1F600 counts as two where
    // wchar_t is 32 bits wide.
    for (const wchar_t c : text) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    return units;
}

DdeServer::DdeServer(std::wstring applicationName, std::function<bool()> frameEnabled,
                     std::function<void(const std::wstring&)> runCommand)
    : m_application(std::move(applicationName)), m_frameEnabled(std::move(frameEnabled)),
      m_runCommand(std::move(runCommand))
{}

std::optional<DdeInitiateAck> DdeServer::OnDDEInitiate(std::wstring_view application, std::wstring_view topic) const
{
    // Empty names act as wildcards in DDE, but here they get no answer.
    if (m_application.empty() || application.empty() || topic.empty()) return std::nullopt;
    if (!fw::SameNameNoCase(application, m_application) || topic != kTopic) return std::nullopt;
    return DdeInitiateAck{m_application, kSystemTopic};
}

std::optional<uint16_t> DdeServer::OnDDEExecute(std::wstring_view command) const
{
    // The text and its terminator must fit the 520-unit buffer.
    if (Utf16Units(command) >= kMaxCommand) return std::nullopt;
    const std::wstring copy(command);
    // The acknowledgement below is positive even when the command was skipped, so a client cannot
    // tell the two cases apart.
    if (m_frameEnabled && m_frameEnabled() && m_runCommand) m_runCommand(copy);
    return kDdeAckPositive;
}

DdeRequestReply DdeServer::OnDDERequest(uint16_t format, std::wstring_view item) const
{
    DdeRequestReply reply;
    if (format != CF_TEXT) return reply;
    const std::string text = " " + g_ServerCardata.GetValue(fw::EncodeCodePage(item)) + "x";
    reply.isData = true;
    // Both words go out low byte first. For the value "5" the block is 00 30 01 00, then " 5x" and
    // the closing NUL.
    reply.block = {static_cast<uint8_t>(kDdeDataFlags & 0xFF), static_cast<uint8_t>(kDdeDataFlags >> 8),
                   static_cast<uint8_t>(CF_TEXT & 0xFF), static_cast<uint8_t>(CF_TEXT >> 8)};
    reply.block.insert(reply.block.end(), text.begin(), text.end());
    reply.block.push_back(0);
    return reply;
}

int PublishCalculatedSolution(const std::function<double()>& evaluate)
{
    g_ServerCardata.SetValue("BUSY", "1");
    const double solution = evaluate();
    // Stored before BUSY returns to "0", so a client that waits for "0" does not pick up the
    // previous solution.
    g_ServerCardata.SetValue("SOLUTION", KZVLib::FormatC("%lf", solution));
    g_ServerCardata.SetValue("BUSY", "0");
    return 1;
}

int PublishCalculatedSolution(COptimizer& optimizer)
{
    return PublishCalculatedSolution([&optimizer] { return optimizer.CalculateSolution(); });
}
