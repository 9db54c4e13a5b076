/*
 * Keeps makers by class name and calls the matching one on request.
 */
#include "program/planview/SurveyObjects.h"

#include <map>

namespace {

std::map<std::string, SurveyObjectMaker>& Makers()
{
    // Built on first use, so registrations made during static initialisation find it ready.
    static std::map<std::string, SurveyObjectMaker> makers;
    return makers;
}

} // namespace

void SetSurveyObjectMaker(const std::string& className, SurveyObjectMaker maker)
{
    if (maker) Makers()[className] = std::move(maker);
    else Makers().erase(className);
}

Zeichna::Entity* MakeSurveyObject(const std::string& className)
{
    const auto it = Makers().find(className);
    return it != Makers().end() ? it->second() : nullptr;
}
