/*
 * Holds the results link in force behind a pointer that is never null, so callers can use the
 * reference unchecked.
 */
#include "program/model/vehicle/RunResultsLink.h"

namespace {
RunResultsLink g_NoResults;
RunResultsLink* g_pResults = &g_NoResults;
} // namespace

RunResultsLink& RunResults()
{
    return *g_pResults;
}

RunResultsLink* SetRunResultsLink(RunResultsLink* link)
{
    RunResultsLink* previous = g_pResults == &g_NoResults ? nullptr : g_pResults;
    g_pResults = link ? link : &g_NoResults;
    return previous;
}
