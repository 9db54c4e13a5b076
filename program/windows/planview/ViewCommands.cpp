/*
 * Joins the rows of all command groups into one table and answers the view's commands by searching
 * it in order. Running, updating and the handler check share that table, so the order in which
 * groups are joined decides between rows with the same id.
 */
#include "program/windows/planview/ViewCommands.h"

#include "program/windows/planview/ColvexView.h"

const ViewCommandRows& ViewCommandTable()
{
    // Built on the first call and kept for the life of the program.
    static const ViewCommandRows table = [] {
        ViewCommandRows rows;
        // The file rows come before the print rows: they give 346 its rule.
        for (ViewCommandRows part :
             {FileCommandRows(), RunCommandRows(), SimCommandRows(), ModelCommandRows(), SceneCommandRows(),
              SceneDialogCommandRows(), PictureCommandRows(), ToolCommandRows(), DrawToolCommandRows(),
              PrintCommandRows(), DialogCommandRows(), HelpCommandRows(), VideoCommandRows(), DisplayCommandRows()})
            rows.insert(rows.end(), part.begin(), part.end());
        return rows;
    }();
    return table;
}

bool CColvexView::OnCommand(int32_t id)
{
    for (const ViewCommandRow& row : ViewCommandTable()) {
        // A row with only an update rule does not end the search; a later row may hold the
        // handler.
        if (id < row.first || id > row.last || !row.run) continue;
        row.run(*this, id);
        return true;
    }
    return false;
}

bool CColvexView::OnUpdateCommand(int32_t id, ViewCmdUI& ui)
{
    for (const ViewCommandRow& row : ViewCommandTable()) {
        if (id < row.first || id > row.last || !row.update) continue;
        row.update(*this, id, ui);
        return true;
    }
    // Without a rule ui keeps the values it came with.
    return false;
}

bool CColvexView::HasCommand(int32_t id) const
{
    for (const ViewCommandRow& row : ViewCommandTable())
        if (id >= row.first && id <= row.last && row.run) return true;
    return false;
}
