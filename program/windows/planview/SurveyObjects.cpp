#include "program/windows/planview/SurveyObjects.h"

#include "zeichna/entities/Entity.h"

#include <map>

namespace {

std::map<std::string, SurveyObjectMaker>& Makers()
{
    static std::map<std::string, SurveyObjectMaker> makers;
    return makers;
}

} // namespace

void SetSurveyObjectMaker(const std::string& className, SurveyObjectMaker maker)
{
    if (maker)
        Makers()[className] = std::move(maker);
    else
        Makers().erase(className);
}

Zeichna::Entity* MakeSurveyObject(const std::string& className)
{
    const auto it = Makers().find(className);
    if (it != Makers().end()) return it->second();
    // Without a maker of its own, a survey class the drawing library has
    // registered is made by its default constructor.
    if (className != "CMesh3Object" && className != "CMesh4Object" && className != "CLimitMethodObject") return nullptr;
    const fw::CRuntimeClass* cls = fw::CRuntimeClass::FromName(className);
    if (!cls || !cls->m_pfnCreateObject || !cls->IsDerivedFrom(Zeichna::Entity::GetThisClass())) return nullptr;
    return dynamic_cast<Zeichna::Entity*>(cls->CreateObject());
}
