// The plan view's model switches, dialogs and outside programs.
#include "program/planview/ColvexView.h"

ViewCommandRows ModelCommandRows()
{
    return {};
}
