#pragma once
// The survey objects the plan view inserts into the scene drawing (survey
// meshes, limit-method diagrams). The drawing library makes each by its
// class name; a maker registered for a class takes its place.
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
