// The plan view's simulation and analysis commands.
#include "program/planview/ColvexView.h"

void CColvexView::OnGotoFirstDataSets() {}
void CColvexView::OnCalcImpactForwards() {}

ViewCommandRows SimCommandRows()
{
    return {};
}
