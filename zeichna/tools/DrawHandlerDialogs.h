#pragma once
// The dialogs the controller's commands open. The controller only hands them
// its values and takes back what the user confirmed; each dialog is built by
// the window layer, and tests install a recording set. Windows are the
// window layer's own, passed through as opaque pointers.
#include "platform/gdi/Gdi.h"
#include "platform/tensa/Vector3.h"

#include <cstdint>
#include <string>

namespace Zeichna {

class CDxfDraw;
class DrawHandler;
class Entity;
class RoadProps;

// The values of the options dialog (130), in the order they are written back.
struct DxfOptionsValues {
    bool objectSnap = false;               // 1086
    bool gridSnap = false;                 // 1084
    float snapUnit = 0.0f;                 // 1085, drawing units
    uint32_t handleColor = 0;              // 1189
    uint32_t selectedHandleColor = 0;      // 1190
    uint32_t highlightColor = 0;           // 1191
    bool notPickAdd = false;               // 1197
    bool highlight = false;                // 1198
    float minTriangulationDistance = 0.0f; // 1087
};

// How the move dialog is used: its mode (0 scale, 1 move, 2 extrusion
// vector, 3 dimension offset, 4 scale factors, 5 move vector), whether it
// applies the result to the selection, whether it previews, and the values it
// starts with (null: the ones it remembers in the controller).
struct MoveDlgRequest {
    int mode = 1;
    bool apply = true;
    bool preview = true;
    const Tensa::Vector3f* proposed = nullptr;
};

// What the block-make dialog leaves behind on OK.
struct BlockMakeValues {
    std::wstring name;
    Tensa::Vector3d basePoint{0.0, 0.0, 0.0};
    int treatment = 0; // 0 keep, 1 replace by a reference, other values delete
};

// The save-file dialog of the selection.
struct SaveFileRequest {
    std::wstring defaultExt;
    std::wstring fileName;
    uint32_t flags = 0;
    std::wstring filter;
};

// Asks for a drawing file; non-zero with the path filled in.
using BlockFileChooser = int (*)(void* parent, std::wstring& path);

class DrawHandlerDialogs {
public:
    enum RoadSheetKind : int { StreetSheet = 0, CrossSheet = 1 };

    virtual ~DrawHandlerDialogs() = default;

    // True on OK, with the values changed as the user left them.
    virtual bool OptionsDlg(void* parent, DxfOptionsValues& values) = 0;
    virtual void PropertiesDlg(DrawHandler& handler, void* parent) = 0;
    // A survey mesh's or limit-method diagram's own attribute dialog.
    virtual void ObjectAttributesDlg(Entity& entity, void* parent, CDxfDraw& draw) = 0;
    virtual void LineStyleDlg(DrawHandler& handler, CDxfDraw* draw, int splineOption, int fillOptions,
                              void* parent) = 0;
    // True on OK; values hold the three numbers entered.
    virtual bool MoveDlg(DrawHandler& handler, void* parent, const MoveDlgRequest& request,
                         Tensa::Vector3f& values) = 0;
    // True on OK; angles hold the three angles entered.
    virtual bool RotDlg(DrawHandler& handler, void* parent, bool apply, Tensa::Vector3d& angles) = 0;
    virtual bool ZoomDlg(DrawHandler& handler, void* parent) = 0;
    virtual void BInsertDlg(DrawHandler& handler, void* parent, BlockFileChooser chooser) = 0;
    virtual bool BMakeDlg(DrawHandler& handler, int mode, void* parent, BlockMakeValues& values) = 0;
    // props is null for a new road.
    virtual void RoadSheet(RoadSheetKind kind, CDxfDraw& draw, uint16_t group, const std::wstring& caption,
                           RoadProps* props, void* parent) = 0;
    // The font dialog of the text style with the controller's text fields;
    // true on OK with the font and colour chosen.
    virtual bool TextStyleDlg(DrawHandler& handler, void* parent, gdi::LOGFONTW& font, uint32_t& color) = 0;
    // True on OK with the chosen path.
    virtual bool SaveFileDlg(void* parent, const SaveFileRequest& request, std::wstring& path) = 0;
    // The number of parts a segment is divided into (1–100); true on OK.
    virtual bool SegmentCountDlg(void* /*parent*/, int& /*count*/) { return false; }
    // Which tables to purge: 1 blocks, 2 layers, 4 linetypes; true on OK.
    virtual bool PurgeDlg(void* /*parent*/, int& /*mask*/) { return false; }
    // A new group number for the selection, starting with the picked
    // object's; true on OK.
    virtual bool GroupNrDlg(void* /*parent*/, uint16_t& /*group*/) { return false; }
    // The layer and linetype tables of the drawing; true on OK. Cancelled
    // until the window layer gives them.
    virtual bool LayersDlg(CDxfDraw& /*draw*/, void* /*parent*/) { return false; }
    virtual bool LtypesDlg(CDxfDraw& /*draw*/, void* /*parent*/) { return false; }
};

// The dialogs in use; without any installed, every dialog is cancelled.
DrawHandlerDialogs& DrawDialogs();
// Installs a set (not owned); null restores the cancelling one.
void SetDrawDialogs(DrawHandlerDialogs* dialogs);
// True while a set other than the cancelling one is installed.
bool HasDrawDialogs();

// Installs a set for the life of a scope.
class ScopedDrawDialogs {
public:
    explicit ScopedDrawDialogs(DrawHandlerDialogs& dialogs);
    ~ScopedDrawDialogs();
    ScopedDrawDialogs(const ScopedDrawDialogs&) = delete;
    ScopedDrawDialogs& operator=(const ScopedDrawDialogs&) = delete;

private:
    DrawHandlerDialogs* m_previous;
};

} // namespace Zeichna
