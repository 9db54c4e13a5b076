/*
 * Holds the single dialog service the program shares; until a caller installs its own, or after it
 * passes null, a recorder without an answer function cancels every dialog.
 */
#include "rastex/FormatDialogs.h"

#include "platform/fw/MessageService.h"

namespace rastex {

namespace {
RecordingFormatDialogs g_cancelling;
FormatDialogService* g_dialogs = &g_cancelling;
} // namespace

int RecordingFormatDialogs::Show(FormatDialogModel& model)
{
    shown.push_back(model.DialogId());
    return answer ? answer(model) : fw::IDCANCEL;
}

FormatDialogService& FormatDialogs()
{
    return *g_dialogs;
}

void SetFormatDialogService(FormatDialogService* service)
{
    g_dialogs = service ? service : &g_cancelling;
}

} // namespace rastex
