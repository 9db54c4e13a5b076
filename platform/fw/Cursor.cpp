/*
 * Passes each cursor change to the installed service and remembers the last cursor set. The
 * service pointer is never null, because a service that shows nothing stands in.
 */
#include "platform/fw/Cursor.h"

namespace fw {

namespace {
NoCursorService g_none;
CursorService* g_cursors = &g_none;
Cursor g_current;
} // namespace

CursorService& Cursors()
{
    return *g_cursors;
}

void SetCursorService(CursorService* service)
{
    g_cursors = service ? service : &g_none;
}

Cursor SetCursor(const Cursor& cursor)
{
    const Cursor before = g_current;
    g_current = cursor;
    // A non-zero number takes precedence over the shape.
    if (cursor.number != 0)
        g_cursors->ShowNumbered(cursor.number);
    else
        g_cursors->Show(cursor.shape);
    return before;
}

ScopedRecordingCursors::ScopedRecordingCursors() : m_previous(g_cursors)
{
    SetCursorService(&service);
}

ScopedRecordingCursors::~ScopedRecordingCursors()
{
    // Nested scopes must end in reverse order.
    SetCursorService(m_previous);
}

} // namespace fw
