#pragma once
// The mouse cursor the program shows while it works or waits for input. The
// window layer installs a toolkit form, tests a recording one; without either
// nothing is shown.
#include <vector>

namespace fw {

enum class CursorShape {
    Arrow,  // the normal pointer
    Wait,   // busy: the program does not take input now
};

class CursorService {
public:
    virtual ~CursorService() = default;
    virtual void Show(CursorShape shape) = 0;
};

class NoCursorService : public CursorService {
public:
    void Show(CursorShape) override {}
};

class RecordingCursorService : public CursorService {
public:
    void Show(CursorShape shape) override { shown.push_back(shape); }
    std::vector<CursorShape> shown;
};

CursorService& Cursors();
// Installs a service (not owned); null restores the one that shows nothing.
void SetCursorService(CursorService* service);

inline void ShowWaitCursor() { Cursors().Show(CursorShape::Wait); }
inline void ShowArrowCursor() { Cursors().Show(CursorShape::Arrow); }

// The wait cursor for one scope; the arrow comes back on every way out.
class ScopedWaitCursor {
public:
    ScopedWaitCursor() { ShowWaitCursor(); }
    ~ScopedWaitCursor() { ShowArrowCursor(); }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;
};

class ScopedRecordingCursors {
public:
    ScopedRecordingCursors();
    ~ScopedRecordingCursors();
    ScopedRecordingCursors(const ScopedRecordingCursors&) = delete;
    ScopedRecordingCursors& operator=(const ScopedRecordingCursors&) = delete;
    RecordingCursorService service;
private:
    CursorService* m_previous;
};

} // namespace fw
