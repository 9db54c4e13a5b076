#include "program/app/PrintFrame.h"

#include "platform/fw/CodePage.h"
#include "platform/fw/Profile.h"
#include "program/project/FileIO.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/interchange/DxfReader.h"
#include "zeichna/tools/DrawHandler.h"

#include <filesystem>
#include <system_error>

Zeichna::CDxfDraw& PrintFrameDrawing()
{
    static Zeichna::CDxfDraw drawing;
    return drawing;
}

Zeichna::CDxfDraw& g_PrintFrameDraw = PrintFrameDrawing();
int g_bStdPrintFrame = 1;

namespace {

// The default template in metres of paper: the outer border, the title row of
// three boxes under a heading, the picture, and two boxes at the foot.
struct FrameBox {
    float left, bottom, right, top;
};
constexpr FrameBox kDefaultFrame[8] = {
    {0.005f, 0.005f, 0.195f, 0.28f},  {0.008f, 0.264f, 0.192f, 0.277f}, {0.008f, 0.246f, 0.043f, 0.264f},
    {0.043f, 0.246f, 0.157f, 0.264f}, {0.157f, 0.246f, 0.192f, 0.264f}, {0.008f, 0.061f, 0.192f, 0.246f},
    {0.008f, 0.008f, 0.1f, 0.058f},   {0.1f, 0.008f, 0.192f, 0.058f},
};

bool IsFile(const std::wstring& path)
{
    if (path.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(fw::ToUtf8(path), ec);
}

void BuildDefaultFrame(Zeichna::CDxfDraw& drawing)
{
    for (uint16_t group = 0; group < 8; ++group) {
        const FrameBox& b = kDefaultFrame[group];
        // Corners run up the left edge, then down the right one.
        drawing.AppendToSolid(b.left, b.bottom, 0, b.left, b.top, 0, b.right, b.top, 0, b.right, b.bottom, 0, 0, 0,
                              group, nullptr, nullptr, 0, nullptr, 0.0f, 0.0f, 0);
    }
}

} // namespace

void CheckPrintFrame(const std::wstring& path, Zeichna::DrawHandler& drawTools)
{
    // Each start loads the template afresh; the application may start more than once in a process.
    g_PrintFrameDraw.ClearAll();
    if (!IsFile(path)) {
        BuildDefaultFrame(g_PrintFrameDraw);
        return;
    }
    if (UpperExtension(path) == L".DXF") {
        drawTools.SetDxfPointer(&g_PrintFrameDraw);
        try {
            // Read at every start: objects the template leaves out are not told each time.
            Zeichna::DxfReader().Read(path.c_str(), &g_PrintFrameDraw, 0);
        } catch (const Zeichna::DxfFormatException& e) {
            // The reader left the template untouched; start-up goes on without it.
            e.ReportError();
        }
        return;
    }
    ReadIDF(path, &g_PrintFrameDraw, false);
    fw::AppProfile().WriteString(L"PARAMETERS", L"PRINTFRAME", path);
}
