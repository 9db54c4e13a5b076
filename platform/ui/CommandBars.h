#pragma once
// Command bars of a window: rows of buttons and pop-up menus at the top of
// it, each control known by its command number. The bars are a model that
// the window shows; changing a control and calling RecalcLayout shows the
// change. Commands reach the window as menu events with their numbers.
#include <string>
#include <vector>

class wxWindow;
class wxPanel;
class wxBoxSizer;

namespace ui {

enum class BarControlType { Button, Popup };

struct CommandBarControl {
    int id = 0;
    BarControlType type = BarControlType::Button;
    std::wstring caption;
    std::wstring tooltip;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    // The entries of a pop-up.
    std::vector<CommandBarControl> controls;
};

struct CommandBar {
    int barId = 0;
    std::wstring title;
    bool visible = true;
    std::vector<CommandBarControl> controls;
};

// Bar window numbers lie in the control-bar range.
constexpr int kFirstBarId = 0xE800;
constexpr int kLastBarId = 0xE8FF;

class CommandBars {
public:
    explicit CommandBars(wxWindow* owner);
    ~CommandBars();
    CommandBars(const CommandBars&) = delete;
    CommandBars& operator=(const CommandBars&) = delete;

    // A new bar with the next free number of the range.
    CommandBar& AddBar(std::wstring title);
    std::vector<CommandBar>& Bars() { return m_bars; }
    const std::vector<CommandBar>& Bars() const { return m_bars; }

    // The visible control with that number in any bar or pop-up; hidden
    // controls and what they hold are not searched.
    CommandBarControl* FindControl(int id);

    // Shows the bars as the model now stands.
    void RecalcLayout();
    // The row that shows a bar; null when the bar is hidden or unknown.
    wxPanel* GetBarWindow(int barId) const;
    // The window of the visible control with that number in a bar's row
    // (pop-up entries have none).
    wxWindow* GetControlWindow(int id) const;

private:
    void Clear();
    void ShowBar(const CommandBar& bar);

    wxWindow* m_owner;
    std::vector<CommandBar> m_bars;
    std::vector<wxPanel*> m_rows;
    std::vector<int> m_rowBars;
    struct Shown {
        int id;
        wxWindow* window;
    };
    std::vector<Shown> m_shown;
};

} // namespace ui
