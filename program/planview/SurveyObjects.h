#pragma once
// The survey objects the plan view inserts into the scene drawing (survey
// meshes, limit-method diagrams). Their classes come with the survey part of
// the program, which registers a maker for each by its class name; until
// then nothing is made and the commands only change modes.
#include <functional>
#include <string>

namespace Zeichna {
class Entity;
}

// A new, default-constructed object; the caller hands it to the drawing.
using SurveyObjectMaker = std::function<Zeichna::Entity*()>;

// An empty maker removes the class's one.
void SetSurveyObjectMaker(const std::string& className, SurveyObjectMaker maker);
// Null when no maker is registered for the class.
Zeichna::Entity* MakeSurveyObject(const std::string& className);
