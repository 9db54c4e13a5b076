#pragma once
// A tool, an input bar and a window surface that write down what is done to
// them, for the tool and controller tests.
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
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
    {
    }
    ~RecordingTool() override
    {
        Note("Destroy");
        if (m_destroyed) ++*m_destroyed;
    }

    void Deactivate() override { Note("Deactivate"); DrawAction::Deactivate(); }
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

// Records what the controller asks of the bar; connecting tools is the
// bar's own.
class RecordingBar : public Zeichna::CDrawControlEdit {
public:
    explicit RecordingBar(Log* log) : m_log(log) {}
    void SetInitText(wchar_t ch) override { m_log->push_back(std::string("bar.SetInitText ") + char(ch)); }
    void OnExecute() override { m_log->push_back("bar.OnExecute"); }
    void NextInput(unsigned) override { m_log->push_back("bar.NextInput"); }
    int UpdateInput(int) override { return 1; }

protected:
    void ClearInput() override { m_log->push_back("bar.Clear"); }

private:
    Log* m_log;
};

// A window surface on a white buffer in memory; the pixels are read back.
class OffscreenWindow : public Zeichna::ViewportWindow {
public:
    OffscreenWindow(int32_t w, int32_t h) : m_cdc(std::make_unique<gdi::RasterDevice>(w, h)), m_w(w), m_h(h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) m_cdc.SetPixelV(x, y, gdi::RGB(255, 255, 255));
        m_cdc.SelectStockObject(gdi::BLACK_PEN);
    }
    CDC* AcquireDC() override { ++m_acquired; return &m_cdc; }
    void ReleaseDC(CDC*) override { ++m_released; }
    void Invalidate() override { ++m_invalidated; }

    std::vector<uint32_t> Pixels() const
    {
        const gdi::Bitmap* b = m_cdc.m_hDC->GetPixels();
        b->Flush();
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < b->Height(); ++y) out.insert(out.end(), b->Row(y), b->Row(y) + b->Width());
        return out;
    }
    bool IsBlack(int32_t x, int32_t y) const { return (Pixels()[size_t(y * m_w + x)] & 0xFFFFFF) == 0; }
    size_t CountBlack() const
    {
        size_t n = 0;
        for (uint32_t p : Pixels()) n += (p & 0xFFFFFF) == 0;
        return n;
    }

    int m_acquired = 0;
    int m_released = 0;
    int m_invalidated = 0;

private:
    CDC m_cdc;
    int32_t m_w;
    int32_t m_h;
};

} // namespace tool_test
