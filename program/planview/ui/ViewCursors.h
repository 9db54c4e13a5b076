#pragma once
// The plan view's cursors as the toolkit shows them: the pictures of the
// program's cursor resources, loaded once each.
#include <cstdint>
#include <string>

#include <wx/cursor.h>

// The cursor of a resource name or number (CursorResourceFile); the standard
// arrow for none, and for a picture that cannot be loaded.
const wxCursor& LoadViewCursor(const std::wstring& name, int32_t id);
