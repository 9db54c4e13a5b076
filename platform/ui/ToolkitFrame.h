#pragma once
// A frame window of the toolkit: one that can carry command bars. The
// program's main window is one; the application finds its bars through it.
namespace ui {

class CommandBars;

class ToolkitFrame {
public:
    // Null while the frame has no command bars.
    virtual CommandBars* GetCommandBars() const = 0;
    // Places the bars and the client area anew after the bars changed.
    virtual void RecalcLayout() = 0;

protected:
    ~ToolkitFrame() = default;
};

} // namespace ui
