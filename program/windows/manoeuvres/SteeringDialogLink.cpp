/*
 * Keeps the single installed dialog link, which it does not own.
 */
#include "program/windows/manoeuvres/SteeringDialogLink.h"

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
