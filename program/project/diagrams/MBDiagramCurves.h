#pragma once
// The diagram windows' source of multibody curves: the program's system.
#include "program/project/diagrams/DiaWindow.h"

DiaMultibodySource& MultibodyDiagramSource();
