#pragma once
// Included by exactly one source of each test program that draws text: the
// font libraries keep their caches for the life of the process, which the
// leak report would otherwise count.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libglib-2\n"
           "leak:libgobject-2\nleak:libfreetype\n";
}
