#pragma once
// The diagram windows' source of multibody curves: the program's system.
#include "program/diagrams/DiaWindow.h"

DiaMultibodySource& MultibodyDiagramSource();
