/*
 * Keeps the replaceable service that shows the about box; the pointer to it is never null.
 */
#include "rastex/AboutBox.h"

namespace rastex {

namespace {
RecordingAboutBox g_recording;
AboutBoxService* g_about = &g_recording;
} // namespace

AboutBoxService& AboutBox()
{
    return *g_about;
}

void SetAboutBoxService(AboutBoxService* service)
{
    g_about = service ? service : &g_recording;
}

} // namespace rastex
