#pragma once
// The plan view's command table: every menu, tool-bar and accelerator
// command the view carries, with its update rule. Headless: the window
// registers each row with the toolkit's router, tests call the view.
#include <cstdint>
#include <functional>
#include <vector>

class CColvexView;

// What an update rule decides for a menu item or button.
struct ViewCmdUI {
    bool enabled = true;
    bool checked = false;
};

// One row: a command id or a range of ids. A row may carry only a handler or
// only an update rule (a rule given with another command's handler).
struct ViewCommandRow {
    int32_t first = 0;
    int32_t last = 0;
    std::function<void(CColvexView& view, int32_t id)> run;
    std::function<void(CColvexView& view, int32_t id, ViewCmdUI& ui)> update;
};
using ViewCommandRows = std::vector<ViewCommandRow>;

// The rows of each command group, in the source file of that group.
ViewCommandRows RunCommandRows();         // runs, resets, saves (ColvexViewRuns.cpp)
ViewCommandRows SimCommandRows();         // simulation and analysis (ColvexViewSimCommands.cpp)
ViewCommandRows ModelCommandRows();       // models, dialogs, outside programs (ColvexViewModelCommands.cpp)
ViewCommandRows SceneCommandRows();       // files, zoom, display and selection (ColvexViewSceneCommands.cpp)
ViewCommandRows SceneDialogCommandRows(); // dialogs over the scene, slope polygons (ColvexViewSceneDialogs.cpp)
ViewCommandRows PictureCommandRows();     // saving and scanning pictures (ColvexViewPictures.cpp)
ViewCommandRows ToolCommandRows();        // the view's own mouse tools (ColvexViewToolCommands.cpp)
ViewCommandRows DrawToolCommandRows();    // the drawing library's tools and edits (ColvexViewDrawCommands.cpp)
ViewCommandRows PrintCommandRows();       // print modes, print and preview (PlanViewPrinting.cpp)
ViewCommandRows FileCommandRows();        // files, templates, clipboard pictures (ColvexViewFileCommands.cpp)
ViewCommandRows HelpCommandRows();        // help, manual, catalogue (ColvexViewHelpCommands.cpp)
ViewCommandRows VideoCommandRows();       // animation and cross-fade videos (PlanViewVideo.cpp)
ViewCommandRows DialogCommandRows();      // vehicle dialogs, tool windows, options (ColvexViewDialogCommands.cpp)
ViewCommandRows DisplayCommandRows();     // grid, edit modes, pictures, Direct3D (ColvexViewDisplayCommands.cpp)

// All rows; the first row of an id with a handler runs it, the first with an
// update rule decides its state.
const ViewCommandRows& ViewCommandTable();
