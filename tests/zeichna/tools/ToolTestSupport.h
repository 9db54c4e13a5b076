#pragma once
// A tool, an input bar and a window surface that write down what is done to
// them, for the tool and controller tests.
#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/fw/FwException.h"
#include "tavlin/DDXEdit.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawAction.h"
#include "zeichna/tools/DrawControlEdit.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tool_test {

using Log = std::vector<std::string>;

// Records its calls as "name.Operation"; optionally draws a fixed line as its
// feedback (pixels (x0, y0) to (x1, y1)) and counts its destruction.
class RecordingTool : public Zeichna::DrawAction {
public:
    RecordingTool(Zeichna::DrawHandler* handler, std::string name, Log* log, int* destroyed = nullptr)
        : DrawAction(handler), m_name(std::move(name)), m_log(log), m_destroyed(destroyed)
    {}
    ~RecordingTool() override
    {
        Note("Destroy");
        if (m_destroyed) ++*m_destroyed;
    }

    void Deactivate() override
    {
        Note("Deactivate");
        DrawAction::Deactivate();
    }
    void Execute() override { Note("Execute"); }
    bool KeyPressed(unsigned key, uint32_t modifiers) override
    {
        Note("KeyPressed " + std::to_string(key));
        if (m_takesKeys) return true;
        return DrawAction::KeyPressed(key, modifiers);
    }
    bool HandleOptionChar(unsigned ch) override
    {
        Note(std::string("HandleOptionChar ") + char(ch));
        return DrawAction::HandleOptionChar(ch);
    }
    void InitOptions(Zeichna::CDrawControlEdit*) override { Note("InitOptions"); }
    void DoneOptions(Zeichna::CDrawControlEdit*) override { Note("DoneOptions"); }
    void InitInput(Zeichna::CDrawControlEdit*) override { Note("InitInput"); }
    void DoneInput(Zeichna::CDrawControlEdit*) override { Note("DoneInput"); }
    void StartInput(Zeichna::CDrawControlEdit*) override { Note("StartInput"); }
    void LineFeedback(Zeichna::DrawContext& dc) override
    {
        if (m_line) dc.DrawLineT(m_line[0], m_line[1], m_line[2], m_line[3]);
        if (m_basePoint) DrawBasePoint(dc, *m_basePoint);
    }

    void SetAutoDelete(bool on) { m_bAutoDelete = on; }
    void SetLine(const int* line) { m_line = line; }
    void SetBasePoint(const Tensa::Vector2f* p) { m_basePoint = p; }
    void SetStage(int32_t stage) { m_nStage = stage; }
    bool m_takesKeys = false;

    using DrawAction::InitRotate;
    using DrawAction::RotateAngle;

private:
    void Note(const std::string& what)
    {
        if (m_log) m_log->push_back(m_name + "." + what);
    }

    std::string m_name;
    Log* m_log;
    int* m_destroyed;
    const int* m_line = nullptr;
    const Tensa::Vector2f* m_basePoint = nullptr;
};

// An input bar whose edit, label and option buttons are plain values; it
// notes what is done to them as "bar.<what>". Fields are transferred through
// their own formatting and parsing, as the window's exchange does.
class RecordingBar : public Zeichna::CDrawControlEdit {
public:
    explicit RecordingBar(Log* log) : m_log(log) {}
    ~RecordingBar() override { DetachFromHandler(); }

    void AddOptionButton(int id, const std::wstring&, bool check) override
    {
        Note("AddOption " + std::to_string(id) + (check ? " check" : ""));
    }
    void RemoveOptionButton(int id) override { Note("RemoveOption " + std::to_string(id)); }
    void SetOptionChecked(int id, bool on) override { Note("Check " + std::to_string(id) + (on ? " on" : " off")); }
    void ShowOptionButton(int id, bool show) override
    {
        Note((show ? "ShowOption " : "HideOption ") + std::to_string(id));
    }

    // What the user does in the edit.
    void Type(const std::wstring& text)
    {
        editText += text;
        modified = true;
    }
    void TypeOver(const std::wstring& text)
    {
        editText = text;
        modified = true;
    }

    std::wstring editText;
    bool modified = false;
    bool visible = true;
    bool editable = false;
    int focused = 0;
    int selectedAll = 0;
    int caretToEnd = 0;
    int layouts = 0;
    // Pixels per character of the label's font.
    int charWidth = 7;
    // Texts a field refused.
    std::vector<std::wstring> refused;

protected:
    bool IsBarVisible() const override { return visible; }
    std::wstring GetEditText() const override { return editText; }
    void SetEditText(const std::wstring& text) override
    {
        editText = text;
        modified = false;
        Note("text=" + std::string(text.begin(), text.end()));
    }
    bool IsEditModified() const override { return modified; }
    void SetEditModified(bool on) override { modified = on; }
    void FocusEdit() override { ++focused; }
    void SelectAllText() override { ++selectedAll; }
    void PlaceCaretAtEnd() override { ++caretToEnd; }
    void SetEditable() override { editable = true; }
    void RepositionControls() override
    {
        ++layouts;
        UpdateLabelWidth();
    }
    int TextExtent(const std::wstring& text) const override { return charWidth * int(text.size()); }
    wxWindow* GetBarWindow() const override { return nullptr; }
    bool TransferField(Tavlin::DDXControl* control, bool save) override
    {
        auto* field = dynamic_cast<Tavlin::DDXEdit*>(control);
        if (!field) return false;
        if (!save) {
            SetEditText(field->Format());
            return true;
        }
        // An untouched proposal is not parsed again.
        if (!modified) return true;
        std::wstring text = editText;
        try {
            field->Parse(text);
            ui::DataExchange dx(nullptr, true);
            field->Validate(&dx);
        } catch (const fw::Exception&) {
            refused.push_back(editText);
            return false;
        } catch (const ui::UserException&) {
            refused.push_back(editText);
            return false;
        }
        modified = false;
        return true;
    }

private:
    void Note(const std::string& what)
    {
        if (m_log) m_log->push_back("bar." + what);
    }
    Log* m_log;
};

// A window surface on a white buffer in memory; the pixels are read back.
class OffscreenWindow : public gdi::OffscreenSurface {
public:
    OffscreenWindow(int32_t w, int32_t h) : OffscreenSurface(w, h), m_w(w) {}

    bool IsBlack(int32_t x, int32_t y) const { return Pixels()[size_t(y * m_w + x)] == 0; }
    size_t CountBlack() const
    {
        size_t n = 0;
        for (uint32_t p : Pixels()) n += p == 0;
        return n;
    }

private:
    int32_t m_w;
};

} // namespace tool_test
