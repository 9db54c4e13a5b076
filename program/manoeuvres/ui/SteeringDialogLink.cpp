/*
 * Keeps one program-wide steering dialog link, null until set and not owned.
 */
#include "program/manoeuvres/ui/SteeringDialogLink.h"

namespace {
SteeringDialogLink* s_link = nullptr;
}

SteeringDialogLink* TheSteeringDialog()
{
    return s_link;
}

void SetSteeringDialog(SteeringDialogLink* link)
{
    s_link = link;
}
