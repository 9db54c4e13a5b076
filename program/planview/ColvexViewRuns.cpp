// Runs, resets, backward steps and replay, and the project saves of the plan view.
#include "program/planview/ColvexView.h"

void CColvexView::ResetSimulation() {}
void CColvexView::ResetToStart() {}
void CColvexView::SimulateBackward() {}
void CColvexView::RunForward() {}
void CColvexView::DetectFirstContact() {}
void CColvexView::SaveProject() {}
void CColvexView::SaveProjectAs() {}

ViewCommandRows RunCommandRows()
{
    return {};
}
