#include "platform/fw/Cursor.h"

namespace fw {

namespace {
NoCursorService g_none;
CursorService* g_cursors = &g_none;
} // namespace

CursorService& Cursors() { return *g_cursors; }

void SetCursorService(CursorService* service) { g_cursors = service ? service : &g_none; }

ScopedRecordingCursors::ScopedRecordingCursors() : m_previous(g_cursors) { SetCursorService(&service); }

ScopedRecordingCursors::~ScopedRecordingCursors() { SetCursorService(m_previous); }

} // namespace fw
