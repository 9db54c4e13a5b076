/*
 * Keeps the one current set of dialogs that DrawDialogs hands out. The pointer starts on the
 * cancelling set and goes back to it on null, so callers need no null test. ScopedDrawDialogs
 * swaps in another set and restores the former one at its end.
 */
#include "zeichna/tools/DrawHandlerDialogs.h"

namespace Zeichna {

namespace {

// Without a window layer nobody can answer: every dialog ends as cancelled
// and changes nothing.
class CancelledDialogs final : public DrawHandlerDialogs {
public:
    bool OptionsDlg(void*, DxfOptionsValues&) override { return false; }
    void PropertiesDlg(DrawHandler&, void*) override {}
    void ObjectAttributesDlg(Entity&, void*, CDxfDraw&) override {}
    void LineStyleDlg(DrawHandler&, CDxfDraw*, int, int, void*) override {}
    bool MoveDlg(DrawHandler&, void*, const MoveDlgRequest&, Tensa::Vector3f&) override { return false; }
    bool RotDlg(DrawHandler&, void*, bool, Tensa::Vector3d&) override { return false; }
    bool ZoomDlg(DrawHandler&, void*) override { return false; }
    void BInsertDlg(DrawHandler&, void*, BlockFileChooser) override {}
    bool BMakeDlg(DrawHandler&, int, void*, BlockMakeValues&) override { return false; }
    void RoadSheet(RoadSheetKind, CDxfDraw&, uint16_t, const std::wstring&, RoadProps*, void*) override {}
    bool TextStyleDlg(DrawHandler&, void*, gdi::LOGFONTW&, uint32_t&) override { return false; }
    bool SaveFileDlg(void*, const SaveFileRequest&, std::wstring&) override { return false; }
};

CancelledDialogs s_cancelled;
DrawHandlerDialogs* s_dialogs = &s_cancelled;

} // namespace

DrawHandlerDialogs& DrawDialogs()
{
    return *s_dialogs;
}

void SetDrawDialogs(DrawHandlerDialogs* dialogs)
{
    // Only the address is kept, so an installed set must stay alive until another one replaces it.
    s_dialogs = dialogs ? dialogs : &s_cancelled;
}

bool HasDrawDialogs()
{
    return s_dialogs != &s_cancelled;
}

ScopedDrawDialogs::ScopedDrawDialogs(DrawHandlerDialogs& dialogs) : m_previous(&DrawDialogs())
{
    SetDrawDialogs(&dialogs);
}

ScopedDrawDialogs::~ScopedDrawDialogs()
{
    // Nested scopes must end in reverse order: with A outside B, the end of B restores A, and the
    // end of A restores what came before.
    SetDrawDialogs(m_previous);
}

} // namespace Zeichna
