#pragma once
// The mouse cursor the program shows while it works or waits for input. The
// window layer installs a toolkit form, tests a recording one; without either
// nothing is shown.
#include <vector>

namespace fw {

enum class CursorShape {
    Arrow, // the normal pointer
    Wait,  // busy: the program does not take input now
};

// The image library's busy cursors: an arrow with a gauge filled in eighths,
// from empty (100) to full (108).
constexpr int kFirstGaugeCursor = 100;
constexpr int kLastGaugeCursor = 108;

// A cursor as one is shown and later set back: a shape, or a gauge cursor
// by its number in place of the shape.
struct Cursor {
    CursorShape shape = CursorShape::Arrow;
    int number = 0;
    bool operator==(const Cursor&) const = default;
};

class CursorService {
public:
    virtual ~CursorService() = default;
    virtual void Show(CursorShape shape) = 0;
    // A gauge cursor; a number outside 100 to 108 shows the arrow.
    virtual void ShowNumbered(int number) = 0;
};

class NoCursorService : public CursorService {
public:
    void Show(CursorShape) override {}
    void ShowNumbered(int) override {}
};

class RecordingCursorService : public CursorService {
public:
    void Show(CursorShape shape) override
    {
        shown.push_back(shape);
        cursors.push_back({shape, 0});
    }
    void ShowNumbered(int number) override { cursors.push_back({CursorShape::Arrow, number}); }
    std::vector<CursorShape> shown; // the shapes alone
    std::vector<Cursor> cursors;    // every cursor in order, gauges included
};

CursorService& Cursors();
// Installs a service (not owned); null restores the one that shows nothing.
void SetCursorService(CursorService* service);

// Shows a cursor and gives back the one shown before it.
Cursor SetCursor(const Cursor& cursor);

inline void ShowWaitCursor()
{
    SetCursor({CursorShape::Wait, 0});
}
inline void ShowArrowCursor()
{
    SetCursor({CursorShape::Arrow, 0});
}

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
