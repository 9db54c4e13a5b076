#pragma once
// Command bars of a window: rows of buttons and pop-up menus at the top of
// it, each control known by its command number. The bars are a model that
// the window shows; changing a control and calling RecalcLayout shows the
// change. Commands reach the window as menu events with their numbers.
#include <string>
#include <vector>

namespace fw {
class Profile;
}

class wxWindow;
class wxPanel;
class wxBoxSizer;

namespace ui {

// Combo, slider, edit and custom controls are windows the bars' owner makes
// for them; the model keeps their place and state.
enum class BarControlType { Button, Popup, Combo, Slider, Edit, Custom };

struct CommandBarControl {
    int id = 0;
    BarControlType type = BarControlType::Button;
    std::wstring caption;
    std::wstring tooltip;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    // A dividing line goes before the control.
    bool beginGroup = false;
    // The entries of a pop-up.
    std::vector<CommandBarControl> controls;
};

enum class BarPosition { Top, Bottom, Left, Right };

struct CommandBar {
    int barId = 0;
    std::wstring title;
    bool visible = true;
    std::vector<CommandBarControl> controls;
    // Where the bar stands: the side it docks to, its row there (counted
    // from the client area outwards) and its place in that row; or floating
    // at a screen point.
    BarPosition position = BarPosition::Top;
    int row = 0;
    int rowPos = 0;
    bool floating = false;
    int floatX = 0, floatY = 0;
};

class CommandBars;

// Shows the bars in a window of its own kind in place of the plain rows.
class BarPresenter {
public:
    virtual void ShowBars(CommandBars& bars) = 0;
    virtual wxWindow* GetBarWindow(int barId) const = 0;
    virtual wxWindow* GetControlWindow(int id) const = 0;

protected:
    ~BarPresenter() = default;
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
    // A new bar with a number of its own (a dialog bar's window id, 1 to
    // 65535); null when a bar already has that number.
    CommandBar* AddBar(std::wstring title, int barId);
    CommandBar* FindBar(int barId);
    std::vector<CommandBar>& Bars() { return m_bars; }
    const std::vector<CommandBar>& Bars() const { return m_bars; }

    // The visible control with that number in any bar or pop-up; hidden
    // controls and what they hold are not searched.
    CommandBarControl* FindControl(int id);

    // Shows the bars as the model now stands.
    void RecalcLayout();
    // Null gives back the plain rows; the presenter outlives its use here.
    void SetPresenter(BarPresenter* presenter);
    // The row that shows a bar; null when the bar is hidden or unknown.
    wxWindow* GetBarWindow(int barId) const;
    // The window of the visible control with that number in a bar's row
    // (pop-up entries have none).
    wxWindow* GetControlWindow(int id) const;

    // The place and visibility of every bar in a profile section, one key
    // per bar; loading takes the values of the bars the model holds and
    // leaves a bar whose entry is missing or damaged as it is. A failed
    // write gives false.
    bool SaveLayout(fw::Profile& profile, const std::wstring& section) const;
    void LoadLayout(const fw::Profile& profile, const std::wstring& section);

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
    BarPresenter* m_presenter = nullptr;
};

} // namespace ui
