/*
 * Keeps one borrowed link per window kind in a table that starts out null, with a shared
 * do-nothing link standing in for empty slots.
 */
#include "program/windows/planview/ViewWindowLinks.h"

#include <array>
#include <cstddef>

namespace {

std::array<ViewWindowLink*, static_cast<std::size_t>(ViewWindowKind::Count)> s_links{};

} // namespace

ViewWindowLink& GetViewWindow(ViewWindowKind kind)
{
    static ViewWindowLink none;
    ViewWindowLink* link = s_links[static_cast<std::size_t>(kind)];
    return link ? *link : none;
}

void SetViewWindow(ViewWindowKind kind, ViewWindowLink* link)
{
    s_links[static_cast<std::size_t>(kind)] = link;
}
